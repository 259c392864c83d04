#pragma once

#include <string>
#include <vector>

#include <jack/jack.h>

namespace testsupport {

// The audio ports of a JACK client on the server of JACK_DEFAULT_SERVER, "client:out_1" …; one entry
// saying so when no client could be opened.
inline std::vector<std::string> PortsOfClient(const std::string& client) {
    std::vector<std::string> found;
    jack_client_t* probe = jack_client_open("taktolino-port-probe", JackNoStartServer, nullptr);
    if (!probe)
        return {"(no JACK client could be opened)"};
    if (const char** ports =
            jack_get_ports(probe, ("^" + client + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, 0)) {
        for (const char** port = ports; *port; ++port)
            found.emplace_back(*port);
        jack_free(ports);
    }
    jack_client_close(probe);
    return found;
}

} // namespace testsupport
