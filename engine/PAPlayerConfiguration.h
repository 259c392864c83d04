#pragma once

#include <cstdint>
#include <string>

#include <portaudio.h>

namespace engine {

// The stream set-up of one PortAudio thread. Threads: worker (and the stream callback, which gets it
// as user data but reads nothing of it).
class TPlayerConfig {
public:
    TPlayerConfig();

    double SampleRate = 44100.0;
    uint8_t InputChannels = 2;
    uint8_t OutputChannels = 2;
    bool InputNonInterleaved = false;
    bool OutputNonInterleaved = false;
    PaSampleFormat InputSampleFormat = paInt16;
    PaSampleFormat OutputSampleFormat = paInt16;
    uint32_t FramesPerBuffer = 512;
    PaDeviceIndex InputDevice = paNoDevice;
    PaDeviceIndex OutputDevice = paNoDevice;
    PaStream* Stream = nullptr;

    // The PortAudio host API whose default devices are taken ("JACK", "ALSA", …); empty takes
    // PortAudio's own default. Starts from the environment variable TAKTOLINO_AUDIO_HOST, so a machine
    // whose ALSA default is a null device can be pointed at a JACK server.
    std::string HostApi;
    // The output device chosen by name (OutputDevices.h); empty for "Standard", the default device of
    // HostApi. A name not found, or a device that fails to open, gives way to "Standard".
    std::string OutputDeviceName;
};

} // namespace engine
