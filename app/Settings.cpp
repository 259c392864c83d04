/*
 * Moves the user's choices between the INI file and TSettings. Reading checks the numbers of its
 * own section against their ranges, while folder paths are taken as text and sorted out later by
 * ExistingFolders. Writing opens the file again and changes it section by section; the practice
 * values go through their own pair of functions in both directions.
 */
#include "Settings.h"

#include "platform/IniFile.h"

#include <sys/stat.h>

namespace app {

namespace {

// The range is tested on the wide value, before narrowing: a Bars entry of 300 cast first would
// turn into 44, but here it gives the default 1.
uint8_t ReadByte(const platform::TIniFile& ini, const char* key, uint8_t def, long long lowest,
                 long long highest) {
    const long long value = ini.ReadInteger("Settings", key, def);
    return value < lowest || value > highest ? def : static_cast<uint8_t>(value);
}

} // namespace

TSettings ReadSettingsFile(const std::string& fileName, const std::string& programFolder) {
    const platform::TIniFile ini(fileName);
    TSettings settings;
    settings.MP3Path = ini.ReadString("Settings", "MP3Path", programFolder);
    settings.ClickDevice = ReadByte(ini, "ClickDevice", 0, 0, 2);
    settings.Bars = ReadByte(ini, "Bars", 1, 0, 255);
    settings.MidiNoteHigh = ReadByte(ini, "MidiNoteHigh", 76, 35, 81);
    settings.MidiNoteLow = ReadByte(ini, "MidiNoteLow", 77, 35, 81);
    for (int n = 1; n <= 3; ++n)
        settings.Paths.push_back(ini.ReadString("Path", "Path" + std::to_string(n), ""));
    settings.Practice = ReadPracticeSection(ini);
    return settings;
}

std::vector<std::string> ExistingFolders(const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        struct stat info {};
        // stat follows symbolic links, so a link to a folder counts as a folder.
        if (!path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            folders.push_back(path);
    }
    return folders;
}

std::string WriteSettingsFile(const std::string& fileName, const TSettings& settings,
                              const std::vector<std::string>& folderItems) {
    platform::TIniFile ini(fileName);
    ini.EraseSection("Settings");
    ini.WriteString("Settings", "MP3Path", settings.MP3Path);
    ini.WriteInteger("Settings", "ClickDevice", settings.ClickDevice);
    ini.WriteInteger("Settings", "Bars", settings.Bars);
    ini.WriteInteger("Settings", "MidiNoteHigh", settings.MidiNoteHigh);
    ini.WriteInteger("Settings", "MidiNoteLow", settings.MidiNoteLow);
    // The key number follows the item's position: with an empty second item, Path2 is not touched
    // and the third item still goes to Path3.
    for (std::size_t i = 0; i < 3 && i < folderItems.size(); ++i)
        if (!folderItems[i].empty())
            ini.WriteString("Path", "Path" + std::to_string(i + 1), folderItems[i]);
    WritePracticeSection(ini, settings.Practice);
    return ini.UpdateFile();
}

} // namespace app
