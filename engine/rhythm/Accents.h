#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Everything here is a pure function of values. Threads: any; the text forms allocate and are for the
// GUI thread and the command line, the rest is real-time safe.
namespace rhythm {

// What a beat of the bar sounds like: the accent, a group accent (the first beat of a later group in
// a grouped metre), a normal click, or nothing (the beat still counts and posts its beat message).
enum class TBeatAccent : uint8_t { Accent, Group, Normal, Silent };

constexpr uint8_t MinBeats = 3;
constexpr uint8_t MaxBeats = 7;
constexpr int MetreCount = MaxBeats - MinBeats + 1; // 3/4, 4/4, 5/4, 6/8, 7/8

// One entry per beat; the entries past the metre's beats are not used.
using TAccentPattern = std::array<TBeatAccent, MaxBeats>;

// Beat 1 accented, the others normal: the plain metronome.
constexpr TAccentPattern DefaultPattern() {
    TAccentPattern pattern{};
    pattern.fill(TBeatAccent::Normal);
    pattern[0] = TBeatAccent::Accent;
    return pattern;
}

// The next step of a click on a beat lamp: accent, group accent, normal, silent, and round again.
TBeatAccent NextAccent(TBeatAccent accent);

// A pattern for each metre, so that switching 7/8 -> 4/4 -> 7/8 brings the 7/8 pattern back.
struct TAccentPatterns {
    std::array<TAccentPattern, MetreCount> ByMetre{DefaultPattern(), DefaultPattern(), DefaultPattern(),
                                                   DefaultPattern(), DefaultPattern()};

    // The pattern of a metre of `beats` beats; a metre outside 3..7 has the default pattern.
    const TAccentPattern& For(uint8_t beats) const;
    // Stores the pattern of a metre of 3..7 beats; other metres are ignored.
    void Set(uint8_t beats, const TAccentPattern& pattern);

    bool operator==(const TAccentPatterns&) const = default;
};

// The accent of beat `beat` (1-based) in a bar of `beats` beats. A beat beyond the bar (right after
// the metre was shortened, before the bar restarts at 1) is a normal click.
TBeatAccent AccentOf(const TAccentPatterns& patterns, uint8_t beats, uint8_t beat);

// A grouping of an odd metre, e.g. 7/8 as 2+2+3.
struct TGrouping {
    uint8_t Beats = 0;
    uint8_t Groups = 0;
    std::array<uint8_t, 3> Sizes{};
    std::string_view Name; // "2+2+3"
};

// The groupings offered for a metre: 5/4 as 2+3 or 3+2, 6/8 as 3+3, 7/8 as 2+2+3, 2+3+2 or 3+2+2;
// none for 3/4 and 4/4.
std::span<const TGrouping> GroupingsFor(uint8_t beats);

// The pattern with a grouping laid on it: the first beat of every group after the first becomes a
// group accent where it was normal, and a group accent elsewhere becomes normal. Accents and silent
// beats are the user's and stay.
TAccentPattern WithGrouping(TAccentPattern pattern, const TGrouping& grouping);

// The grouping the pattern shows: its group accents all lie on the grouping's later group starts, and
// each of those starts is a group accent or what the user made of it (an accent, a silent beat), none
// a normal beat. nullptr when no grouping fits.
const TGrouping* GroupingOf(const TAccentPattern& pattern, uint8_t beats);

// Text forms for the command line and the settings file: one letter per beat, A accent, G group
// accent, N normal, S silent, joined by dots ("A.N.G.N.N"), and groupings as "2+2+3".
std::string FormatPattern(const TAccentPattern& pattern, uint8_t beats);
// The pattern and its number of beats (3..7); false for any other text.
bool ParsePattern(std::string_view text, TAccentPattern& pattern, uint8_t& beats);
const TGrouping* ParseGrouping(std::string_view text);

} // namespace rhythm
