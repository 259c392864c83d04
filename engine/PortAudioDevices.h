#pragma once

#include <vector>

#include "OutputDevices.h"

namespace engine {

// PortAudio's devices as the output list reads them; empty while the library is not initialised.
// Threads: the PortAudio worker (PortAudio belongs to it).
std::vector<TDeviceFacts> PortAudioDeviceFacts();

} // namespace engine
