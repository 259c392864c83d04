/*
 * Turns the facts about PortAudio's devices into a list of named outputs, finds a stored name in
 * it and packs the names into one string. PlayableOutputs leaves out names with line breaks, and
 * JoinedNames and SplitNames rely on that, as a line feed separates their entries. An index found
 * by name holds only for the device order the list was built from.
 */
#include "OutputDevices.h"

#include <algorithm>

namespace engine {

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // For " pulse " the first kept position is 1 and the last is 5, which gives a length of 5.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::string OutputDeviceName(std::string_view hostApi, std::string_view device) {
    std::string name(Trimmed(hostApi));
    name += ": ";
    name += Trimmed(device);
    return name;
}

std::vector<TOutputDevice> PlayableOutputs(const std::vector<TDeviceFacts>& devices, int channels) {
    std::vector<TOutputDevice> list;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const TDeviceFacts& facts = devices[i];
        if (facts.MaxOutputChannels < channels)
            continue;
        std::string name = OutputDeviceName(facts.HostApi, facts.Device);
        // A name must survive a line of the settings file and of the list handed to the window.
        if (name.find_first_of("\r\n") != std::string::npos)
            continue;
        // The index stored is the position in `devices`, not in `list`, so skipped devices do not
        // shift it.
        if (!FindOutputDevice(list, name))
            list.push_back({std::move(name), static_cast<int>(i)});
    }
    return list;
}

std::optional<int> FindOutputDevice(const std::vector<TOutputDevice>& list, std::string_view name) {
    if (name.empty())
        return std::nullopt;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const TOutputDevice& d) { return d.Name == name; });
    if (it == list.end())
        return std::nullopt;
    return it->Index;
}

std::string JoinedNames(const std::vector<TOutputDevice>& list) {
    std::string joined;
    for (const TOutputDevice& device : list) {
        if (!joined.empty())
            joined += '\n';
        joined += device.Name;
    }
    return joined;
}

std::vector<std::string> SplitNames(std::string_view joined) {
    std::vector<std::string> names;
    while (!joined.empty()) {
        const std::size_t end = joined.find('\n');
        // Empty lines are skipped. Without a further line feed `end` is npos, and substr takes all
        // the rest.
        if (end != 0)
            names.emplace_back(joined.substr(0, end));
        if (end == std::string_view::npos)
            break;
        joined.remove_prefix(end + 1);
    }
    return names;
}

} // namespace engine
