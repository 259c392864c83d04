#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rhythm {

// How a beat is divided. None is the plain click; swing delays the off-beat eighth.
enum class TSubdivision : uint8_t { None, Eighths, Triplets, Sixteenths, Swing };

constexpr uint8_t MinSwing = 50; // percent of the beat before the off-beat eighth; 50 is straight
constexpr uint8_t MaxSwing = 75; // a dotted eighth and a sixteenth
constexpr uint8_t DefaultSwing = 60;

constexpr int MaxClicksPerBeat = 4; // sixteenths; swing has two, triplets three

// Where a click lies in its beat: Num / Den of the beat's length from the beat's first frame.
struct TBeatFraction {
    uint8_t Num = 0;
    uint8_t Den = 1;

    // The click's offset in a beat of `length` units (frames or nanoseconds): length × Num / Den
    // rounded half to even. Straight clicks k of n thus lie at round(k · length / n) and a bar's length
    // is untouched; the swung eighth lies at round(length · swing / 100). Threads: any.
    uint64_t Of(uint64_t length) const;

    bool operator==(const TBeatFraction&) const = default;
};

using TClickPositions = std::array<TBeatFraction, MaxClicksPerBeat>;

// The clicks of one beat, the beat's own first (at 0); returns how many. `swingPercent` is clamped to
// MinSwing..MaxSwing. Threads: any.
uint8_t ClickPositions(TSubdivision subdivision, uint8_t swingPercent, TClickPositions& out);

// Text forms, for the command line and the settings file: "none", "eighths", "triplets",
// "sixteenths", "swing"; the parser also takes the clicks per beat "1", "2", "3", "4".
std::string_view SubdivisionKey(TSubdivision subdivision);
bool ParseSubdivision(std::string_view text, TSubdivision& out);

} // namespace rhythm
