/*
 * Takes the host API from the environment; unset, HostApi stays empty.
 */
#include "PAPlayerConfiguration.h"

#include <cstdlib>

namespace engine {

TPlayerConfig::TPlayerConfig() {
    if (const char* host = std::getenv("TAKTOLINO_AUDIO_HOST"))
        HostApi = host;
}

} // namespace engine
