/*
 * Copies the host API, name and output channels of PortAudio's devices into plain structs.
 */
#include "PortAudioDevices.h"

#include <portaudio.h>

namespace engine {

std::vector<TDeviceFacts> PortAudioDeviceFacts() {
    std::vector<TDeviceFacts> facts;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    // Before initialisation the count is a negative error code, and the loop does not run.
    for (PaDeviceIndex i = 0; i < count; ++i) {
        TDeviceFacts entry;
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(i)) {
            const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
            entry.HostApi = host && host->name ? host->name : "";
            entry.Device = info->name ? info->name : "";
            entry.MaxOutputChannels = info->maxOutputChannels;
        }
        // A device without info still takes its place, with 0 channels, because the position is
        // the device index.
        facts.push_back(std::move(entry));
    }
    return facts;
}

} // namespace engine
