#pragma once

#include <cstdint>
#include <string>

#include "engine/rhythm/PracticeConfig.h"

namespace platform {
class TIniFile;
}

namespace app {

// What the "Üben" page keeps between runs: the practice configuration the engine plays, and the
// window's own stop after a number of minutes of clicking (0: never), and the audio output device by its
// name (engine/OutputDevices.h; empty: "Standard").
struct TPracticeSettings {
    rhythm::TPracticeConfig Config;
    uint8_t StopAfterMinutes = 0;
    std::string OutputDevice;

    bool operator==(const TPracticeSettings&) const = default;
};

inline const char* const PracticeSectionName = "Practice";

// The section as read; keys the program does not know and values that do not parse keep the default.
// Threads: GUI.
TPracticeSettings ReadPracticeSection(const platform::TIniFile& ini);

// Writes the section anew at the end of the file, holding only the values that differ from their
// defaults; with everything at its default the file gets no such section at all. Threads: GUI.
void WritePracticeSection(platform::TIniFile& ini, const TPracticeSettings& settings);

} // namespace app
