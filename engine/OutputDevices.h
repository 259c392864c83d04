#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the device list needs to know of one PortAudio device, in PortAudio's order (the position is
// the device index). Threads: any; pure.
struct TDeviceFacts {
    std::string HostApi; // "JACK Audio Connection Kit", "ALSA", …
    std::string Device;  // "system", "pulse", …
    int MaxOutputChannels = 0;
};

// An output device as the user chooses it: by its name, which stays the same between runs while the
// index does not.
struct TOutputDevice {
    std::string Name;
    int Index = -1;
};

// "Standard" is the empty name: the default device of TAKTOLINO_AUDIO_HOST's host API, else
// PortAudio's default.
inline const std::string StandardOutputDevice;

// The name a device is listed and stored by: "<host API>: <device>", each without the blanks around
// it, which a settings file would not keep.
std::string OutputDeviceName(std::string_view hostApi, std::string_view device);

// The devices that can play the stereo stream, in PortAudio's order. Of two with the same name only
// the first is listed, so that a name always means one device; a name with a line break is left out.
std::vector<TOutputDevice> PlayableOutputs(const std::vector<TDeviceFacts>& devices, int channels = 2);

// The device index of a stored name in a list; nothing when it is not there (or is "Standard").
std::optional<int> FindOutputDevice(const std::vector<TOutputDevice>& list, std::string_view name);

// The list's names one a line, and back: how the worker hands the list to the window.
std::string JoinedNames(const std::vector<TOutputDevice>& list);
std::vector<std::string> SplitNames(std::string_view joined);

} // namespace engine
