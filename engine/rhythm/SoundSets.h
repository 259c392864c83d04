#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "VoiceMixer.h"

namespace rhythm {

// The voices a click can sound with. The count-in sounds the set's accent sample at a level of its own.
enum class TVoice : uint8_t { Accent, Group, Normal, Subdivision, CountIn };
constexpr int VoiceCount = 5;

// The click sound sets. Classic is the program's own pair of clicks (ClickHigh, ClickLow).
enum class TSoundSet : uint8_t { Classic, Wood, Rim, Beep, Tick };
constexpr int SoundSetCount = 5;

// Names for the command line and the settings file ("classic", "wood", "rim", "beep", "tick"), and the
// captions the window shows.
std::string_view SoundSetKey(TSoundSet set);
std::string_view SoundSetCaption(TSoundSet set);
bool ParseSoundSet(std::string_view text, TSoundSet& out);

// Names of the voices for the settings file ("Accent", "Group", "Normal", "Subdivision", "CountIn").
std::string_view VoiceKey(TVoice voice);

// Every voice of every set, loaded once before the stream starts; afterwards a sound is chosen by
// index only, so the audio thread never waits for a sample to be built. The classic accent and
// normal voices are passed in: they are the engine's own click sounds, played as the engine plays
// them (their first buffer). The bank's own samples are played whole.
class TSoundBank {
public:
    // Loads the bank's resources; raises platform::Exception when one is missing or malformed.
    // `classicAccent` and `classicNormal` must outlive the bank. Threads: GUI or worker.
    TSoundBank(TVoiceSound classicAccent, TVoiceSound classicNormal);

    // Threads: any. Real-time safe.
    TVoiceSound Sound(TSoundSet set, TVoice voice) const;

private:
    std::vector<std::vector<uint8_t>> files_;
    std::array<std::array<TVoiceSound, VoiceCount>, SoundSetCount> sounds_{};
};

} // namespace rhythm
