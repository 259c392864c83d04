/*
 * Stores the practice settings as one ini section and reads them back. The two keys named below
 * are handled here; the other keys go through the rhythm engine's own parser and writer.
 */
#include "PracticeSettings.h"

#include <string>

#include "engine/rhythm/PracticeText.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace app {

namespace {

constexpr const char* StopAfterKey = "StopAfterMinutes";
constexpr const char* OutputDeviceKey = "OutputDevice";

} // namespace

TPracticeSettings ReadPracticeSection(const platform::TIniFile& ini) {
    TPracticeSettings settings;
    for (const std::string& key : ini.ReadSection(PracticeSectionName)) {
        const std::string value = ini.ReadString(PracticeSectionName, key, "");
        int minutes = 0;
        if (platform::SameText(key, StopAfterKey)) {
            // The range is that of uint8_t, so the cast cannot wrap: 256 would otherwise become 0,
            // which means never stop.
            if (rhythm::ParseNumber(value, 0, 255, minutes))
                settings.StopAfterMinutes = static_cast<uint8_t>(minutes);
            continue;
        }
        if (platform::SameText(key, OutputDeviceKey)) {
            settings.OutputDevice = value;
            continue;
        }
        rhythm::ApplyPracticeEntry(settings.Config, key, value);
    }
    // Entries are applied singly in the section's order, so normalising waits until the last one
    // is in.
    settings.Config = rhythm::Normalised(settings.Config);
    return settings;
}

void WritePracticeSection(platform::TIniFile& ini, const TPracticeSettings& settings) {
    // Without this, a key from an earlier save would survive after its value returned to the
    // default, and be read back.
    ini.EraseSection(PracticeSectionName);
    for (const auto& [key, value] : rhythm::PracticeEntries(settings.Config))
        ini.WriteString(PracticeSectionName, key, value);
    if (settings.StopAfterMinutes != 0)
        ini.WriteInteger(PracticeSectionName, StopAfterKey, settings.StopAfterMinutes);
    if (!settings.OutputDevice.empty())
        ini.WriteString(PracticeSectionName, OutputDeviceKey, settings.OutputDevice);
}

} // namespace app
