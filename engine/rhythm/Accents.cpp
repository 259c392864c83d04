/*
 * Decides how the beats of a bar sound and converts accent patterns to and from groupings and
 * text. One table of groupings serves the lookup by metre, the parser and the matching; laying a
 * grouping on a pattern and recognising one both derive the group starts from its sizes, so the
 * two agree.
 */
#include "Accents.h"

#include <algorithm>
#include <cctype>

namespace rhythm {

namespace {

// Rows of one metre must stay adjacent, because GroupingsFor returns them as a single span.
constexpr std::array<TGrouping, 6> Groupings{{
    {5, 2, {2, 3, 0}, "2+3"},
    {5, 2, {3, 2, 0}, "3+2"},
    {6, 2, {3, 3, 0}, "3+3"},
    {7, 3, {2, 2, 3}, "2+2+3"},
    {7, 3, {2, 3, 2}, "2+3+2"},
    {7, 3, {3, 2, 2}, "3+2+2"},
}};

// A letter's index is cast to and from the enum value, so a changed order would alter both text
// directions.
constexpr std::string_view Letters = "AGNS"; // in the order of TBeatAccent

// Marks the beats (0-based) on which a group after the first starts.
std::array<bool, MaxBeats> LaterGroupStarts(const TGrouping& grouping) {
    std::array<bool, MaxBeats> starts{};
    uint8_t beat = 0;
    // Stops before the last group: 2+2+3 marks beats 2 and 4, while adding the final 3 would give
    // index 7, past the array.
    for (uint8_t g = 0; g + 1 < grouping.Groups; ++g) {
        beat += grouping.Sizes[g];
        starts[beat] = true;
    }
    return starts;
}

} // namespace

TBeatAccent NextAccent(TBeatAccent accent) {
    switch (accent) {
    case TBeatAccent::Accent:
        return TBeatAccent::Group;
    case TBeatAccent::Group:
        return TBeatAccent::Normal;
    case TBeatAccent::Normal:
        return TBeatAccent::Silent;
    case TBeatAccent::Silent:
        break;
    }
    return TBeatAccent::Accent;
}

const TAccentPattern& TAccentPatterns::For(uint8_t beats) const {
    // Static, so that the returned reference outlives the call.
    static constexpr TAccentPattern Default = DefaultPattern();
    return beats >= MinBeats && beats <= MaxBeats ? ByMetre[beats - MinBeats] : Default;
}

void TAccentPatterns::Set(uint8_t beats, const TAccentPattern& pattern) {
    if (beats >= MinBeats && beats <= MaxBeats)
        ByMetre[beats - MinBeats] = pattern;
}

TBeatAccent AccentOf(const TAccentPatterns& patterns, uint8_t beats, uint8_t beat) {
    // The MaxBeats test keeps the index inside the pattern even when `beats` itself is larger than
    // 7.
    if (beat < 1 || beat > beats || beat > MaxBeats)
        return TBeatAccent::Normal;
    return patterns.For(beats)[beat - 1];
}

std::span<const TGrouping> GroupingsFor(uint8_t beats) {
    const auto first = std::find_if(Groupings.begin(), Groupings.end(),
                                    [beats](const TGrouping& g) { return g.Beats == beats; });
    // For a metre without groupings both searches give the table's end, hence an empty span.
    const auto last =
        std::find_if(first, Groupings.end(), [beats](const TGrouping& g) { return g.Beats != beats; });
    return {first, last};
}

TAccentPattern WithGrouping(TAccentPattern pattern, const TGrouping& grouping) {
    const auto starts = LaterGroupStarts(grouping);
    for (uint8_t beat = 0; beat < grouping.Beats; ++beat) {
        TBeatAccent& accent = pattern[beat];
        // Laying 3+2+2 on A.N.G.N.G.N.N gives A.N.N.G.N.G.N: the old group accents go and beats 4
        // and 6 gain theirs.
        if (starts[beat] && accent == TBeatAccent::Normal)
            accent = TBeatAccent::Group;
        else if (!starts[beat] && accent == TBeatAccent::Group)
            accent = TBeatAccent::Normal;
    }
    return pattern;
}

const TGrouping* GroupingOf(const TAccentPattern& pattern, uint8_t beats) {
    for (const TGrouping& grouping : GroupingsFor(beats)) {
        const auto starts = LaterGroupStarts(grouping);
        // Starts false so that at least one real group accent is needed: A.N.S.N.N breaks no rule
        // of 2+3 but shows no grouping.
        bool matches = false;
        for (uint8_t beat = 0; beat < beats; ++beat) {
            const bool group = pattern[beat] == TBeatAccent::Group;
            if ((group && !starts[beat]) || (starts[beat] && pattern[beat] == TBeatAccent::Normal)) {
                matches = false;
                break;
            }
            matches = matches || group;
        }
        // The first fitting row wins: A.N.G.N.S.S.N suits both 2+2+3 and 2+3+2 and is reported as
        // 2+2+3.
        if (matches)
            return &grouping;
    }
    return nullptr;
}

std::string FormatPattern(const TAccentPattern& pattern, uint8_t beats) {
    std::string text;
    for (uint8_t beat = 0; beat < std::min(beats, MaxBeats); ++beat) {
        if (beat > 0)
            text += '.';
        text += Letters[static_cast<std::size_t>(pattern[beat])];
    }
    return text;
}

bool ParsePattern(std::string_view text, TAccentPattern& pattern, uint8_t& beats) {
    // Parsing fills a local copy, so the caller's pattern and beats stay untouched on failure.
    TAccentPattern parsed = DefaultPattern();
    uint8_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool letterPlace = i % 2 == 0;
        if (!letterPlace) {
            if (text[i] != '.')
                return false;
            continue;
        }
        const auto letter =
            Letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
        // An eighth letter is refused before it could be written past the array.
        if (letter == std::string_view::npos || count == MaxBeats)
            return false;
        parsed[count++] = static_cast<TBeatAccent>(letter);
    }
    // A trailing dot sits at a valid dot place and passes the loop, so "A.N.N." is caught only
    // here.
    if (text.empty() || text.back() == '.' || count < MinBeats)
        return false;
    pattern = parsed;
    beats = count;
    return true;
}

const TGrouping* ParseGrouping(std::string_view text) {
    for (const TGrouping& grouping : Groupings)
        if (grouping.Name == text)
            return &grouping;
    return nullptr;
}

} // namespace rhythm
