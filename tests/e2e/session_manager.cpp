// A session manager as small as a desktop's can be (X Session Management Protocol over ICE), for the
// end-to-end test of the session's end: it lets one client register, and when told on standard input
// it ends the session the way a desktop's log-out does: "save yourself" with shutdown, then "die" once
// the client has saved. It listens on a local socket only.
//
// Standard output, one line each: SESSION_MANAGER=<address> (for the client's environment), then
// "registered", "saved <0|1>", "closed". Standard input: "end" starts the session's end.
// Exit status 0 once the client has closed its connection; 3 when a step does not come in time.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

SmsConn client = nullptr;
IceConn clientIce = nullptr;
bool connectionClosed = false;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

Bool AnyLocalHost(char*) {
    return True;
}

Status RegisterClient(SmsConn connection, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(connection);
    const Status replied =
        SmsRegisterClientReply(connection, id ? id : const_cast<char*>("taktolino-test-client"));
    std::free(id);
    std::free(previousId);
    Say("registered");
    return replied;
}

void InteractRequest(SmsConn connection, SmPointer, int) {
    SmsInteract(connection);
}

void InteractDone(SmsConn, SmPointer, Bool) {}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn connection, SmPointer) {
    SmsSaveYourselfPhase2(connection);
}

void SaveYourselfDone(SmsConn connection, SmPointer, Bool success) {
    Say(std::string("saved ") + (success ? "1" : "0"));
    SmsDie(connection);
}

void CloseConnection(SmsConn connection, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    client = nullptr;
    clientIce = nullptr;
    connectionClosed = true;
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn connection, SmPointer) {
    SmsReturnProperties(connection, 0, nullptr);
}

Status NewClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    client = connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

// A client that goes away without closing properly (it ended its process) closes the session for it.
void IoError(IceConn) {
    connectionClosed = true;
}

} // namespace

int main() {
    // A client that ends right after saving may be gone when "die" is written to it: that is an I/O
    // error for the loop to see, not a signal that ends the session manager without a word.
    std::signal(SIGPIPE, SIG_IGN);
    IceSetIOErrorHandler(IoError);
    char error[256] = "";
    if (!SmsInitialize("taktolino-test", "1.0", NewClient, nullptr, AnyLocalHost, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 2;
    }
    int listenCount = 0;
    IceListenObj* listenObjects = nullptr;
    if (!IceListenForConnections(&listenCount, &listenObjects, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 2;
    }
    std::vector<IceListenObj> local;
    std::string address;
    for (int i = 0; i < listenCount; ++i) {
        IceSetHostBasedAuthProc(listenObjects[i], AnyLocalHost);
        char* id = IceGetListenConnectionString(listenObjects[i]);
        if (std::strncmp(id, "local/", 6) == 0) {
            local.push_back(listenObjects[i]);
            address += (address.empty() ? "" : ",") + std::string(id);
        }
        std::free(id);
    }
    if (local.empty()) {
        std::fprintf(stderr, "session_manager: no local socket to listen on\n");
        return 2;
    }
    Say("SESSION_MANAGER=" + address);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string input;
    bool stdinOpen = true;
    while (!connectionClosed) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "session_manager: the client did not close its connection in time\n");
            return 3;
        }
        std::vector<pollfd> fds;
        for (IceListenObj listen : local)
            fds.push_back({IceGetListenConnectionNumber(listen), POLLIN, 0});
        const std::size_t listenFds = fds.size();
        if (stdinOpen)
            fds.push_back({0, POLLIN, 0});
        if (clientIce)
            fds.push_back({IceConnectionNumber(clientIce), POLLIN, 0});
        if (poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            if (i < listenFds) {
                IceAcceptStatus status;
                IceConn ice = IceAcceptConnection(local[i], &status);
                if (ice && status == IceAcceptSuccess)
                    clientIce = ice;
            } else if (fds[i].fd == 0) {
                char buffer[64];
                const ssize_t n = read(0, buffer, sizeof buffer);
                if (n <= 0) {
                    stdinOpen = false;
                    continue;
                }
                input.append(buffer, static_cast<std::size_t>(n));
                if (input.find("end\n") != std::string::npos && client) {
                    input.clear();
                    SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
                }
            } else if (clientIce) {
                if (IceProcessMessages(clientIce, nullptr, nullptr) == IceProcessMessagesIOError) {
                    connectionClosed = true;
                }
            }
        }
    }
    Say("closed");
    IceFreeListenObjs(listenCount, listenObjects);
    return 0;
}
