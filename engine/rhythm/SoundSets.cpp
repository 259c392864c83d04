/*
 * Holds the text tables for the sound sets and voices, and builds the table of samples the clicks
 * are chosen from. The constructor loads the WAVE resources into files_ and stores, for each set
 * and voice, a pointer into those buffers with a frame count. Sound then only indexes that table.
 * The enum values serve as table indices, so the entries here must keep the order of TSoundSet and
 * TVoice.
 */
#include "SoundSets.h"

#include <string>

#include "Wave.h"

namespace rhythm {

namespace {

struct TSetText {
    std::string_view Key;
    std::string_view Caption;
    std::string_view Resource; // prefix of the resource names: <prefix>Accent, <prefix>Group, ...
};

constexpr std::array<TSetText, SoundSetCount> Sets{{
    {"classic", "Klassisch", "Classic"},
    {"wood", "Holzblock", "Wood"},
    {"rim", "Rand / Stock", "Rim"},
    {"beep", "Piepton", "Beep"},
    {"tick", "Tick", "Tick"},
}};

constexpr std::array<std::string_view, VoiceCount> VoiceKeys{"Accent", "Group", "Normal", "Subdivision",
                                                             "CountIn"};

// The resource of a voice drawn by tools/make_sound_sets.py.
constexpr std::array<std::string_view, 4> VoiceResource{"Accent", "Group", "Normal", "Sub"};

} // namespace

std::string_view SoundSetKey(TSoundSet set) {
    return Sets[static_cast<std::size_t>(set)].Key;
}

std::string_view SoundSetCaption(TSoundSet set) {
    return Sets[static_cast<std::size_t>(set)].Caption;
}

// The match is exact, including case. On failure `out` keeps the value the caller gave it.
bool ParseSoundSet(std::string_view text, TSoundSet& out) {
    for (std::size_t i = 0; i < Sets.size(); ++i) {
        if (Sets[i].Key == text) {
            out = static_cast<TSoundSet>(i);
            return true;
        }
    }
    return false;
}

std::string_view VoiceKey(TVoice voice) {
    return VoiceKeys[static_cast<std::size_t>(voice)];
}

TSoundBank::TSoundBank(TVoiceSound classicAccent, TVoiceSound classicNormal) {
    files_.reserve(SoundSetCount * VoiceResource.size());
    for (std::size_t set = 0; set < Sets.size(); ++set) {
        auto& voices = sounds_[set];
        for (std::size_t voice = 0; voice < VoiceResource.size(); ++voice) {
            // Classic accent and normal arrive as arguments, so 18 resources are loaded instead of
            // 5 × 4 = 20.
            if (set == static_cast<std::size_t>(TSoundSet::Classic) &&
                (voice == static_cast<std::size_t>(TVoice::Accent) ||
                 voice == static_cast<std::size_t>(TVoice::Normal)))
                continue;
            files_.push_back(
                LoadWaveResource(std::string(Sets[set].Resource) + std::string(VoiceResource[voice])));
            const std::vector<uint8_t>& file = files_.back();
            // A stereo 16-bit frame takes 4 bytes: a file of 4044 bytes holds (4044 - 44) / 4 =
            // 1000 frames.
            voices[voice] = {reinterpret_cast<const int16_t*>(file.data() + WaveHeaderSize),
                             static_cast<uint32_t>((file.size() - WaveHeaderSize) / 4)};
        }
        // For Classic this copies an accent that is still empty; the assignments after the loop
        // replace it.
        voices[static_cast<std::size_t>(TVoice::CountIn)] = voices[static_cast<std::size_t>(TVoice::Accent)];
    }
    auto& classic = sounds_[static_cast<std::size_t>(TSoundSet::Classic)];
    classic[static_cast<std::size_t>(TVoice::Accent)] = classicAccent;
    classic[static_cast<std::size_t>(TVoice::CountIn)] = classicAccent;
    classic[static_cast<std::size_t>(TVoice::Normal)] = classicNormal;
}

// An index outside the table gives an empty sound, which TVoiceMixer::Trigger ignores.
TVoiceSound TSoundBank::Sound(TSoundSet set, TVoice voice) const {
    const auto s = static_cast<std::size_t>(set);
    const auto v = static_cast<std::size_t>(voice);
    return s < sounds_.size() && v < VoiceCount ? sounds_[s][v] : TVoiceSound{};
}

} // namespace rhythm
