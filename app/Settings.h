#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "practice/PracticeSettings.h"

namespace app {

// The choices kept in taktolino.ini between runs.
struct TSettings {
    std::string MP3Path;
    uint8_t ClickDevice = 0;
    uint8_t Bars = 1;
    uint8_t MidiNoteHigh = 76;
    uint8_t MidiNoteLow = 77;
    // Section "Path" as read: Path1 to Path3, empty where missing.
    std::vector<std::string> Paths;
    // Section "Practice": the "Üben" page.
    TPracticeSettings Practice;
};

inline const char* const SettingsFileName = "taktolino.ini";

// Reads the file (a missing one gives the defaults). A value that is not a whole number, or one the
// program cannot use (an output kind above 2, a note outside the list 35 to 81, a number outside 0 to
// 255), gives the default: the program starts, and the value in force is what is written back.
// `programFolder` is the default MP3 folder. Threads: GUI.
TSettings ReadSettingsFile(const std::string& fileName, const std::string& programFolder);

// The folders of section "Path" that exist, in key order: the items of the song page's folder box.
std::vector<std::string> ExistingFolders(const std::vector<std::string>& paths);

// Writes the section "Settings" anew at the end of the file and the non-empty folder-box items (the
// first three) as Path1 to Path3; other keys of "Path" keep their text. The section "Practice" follows
// at the end, and only while some practice value differs from its default. Returns an error text, empty on
// success; the old file stays whole when the write fails. Threads: GUI.
std::string WriteSettingsFile(const std::string& fileName, const TSettings& settings,
                              const std::vector<std::string>& folderItems);

} // namespace app
