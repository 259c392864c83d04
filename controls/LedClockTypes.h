/*
 * Defines the choices that describe a clock's look and behaviour, and a small value type holding a
 * set of options. TClockOptions keeps one bit per option, so sets can be built, copied and
 * compared as constants.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

namespace controls {

enum class TClockStyle { csClassic, csDigital, csMovingPoints, csPieSlice };
enum class TClockKind { ckRealTime, ckStopWatch };
enum class TMarkingStyle { msNone, msQuarters, msAll };
enum class TSeparator { dsApostrophe, dsComma, dsDoublePoint, dsHyphen, dsNone, dsPoint, dsSemicolon };
enum class TClockBevel { cbNone, cbLowered, cbRaised, cbSingle };

enum class TClockOption {
    coDrawDigitShapes,
    coFadingColor,
    coShowAlarm,
    coShowDate,
    coShowKind,
    coShowSeconds,
    coShowTicks
};

// A set of clock options.
class TClockOptions {
public:
    constexpr TClockOptions() = default;
    constexpr TClockOptions(std::initializer_list<TClockOption> options) {
        for (TClockOption o : options)
            bits_ |= Bit(o);
    }
    constexpr bool Contains(TClockOption o) const { return (bits_ & Bit(o)) != 0; }
    // With and Without return a new set and leave this one alone, so the result must be assigned;
    // adding an option twice changes nothing.
    constexpr TClockOptions With(TClockOption o) const { return FromBits(bits_ | Bit(o)); }
    constexpr TClockOptions Without(TClockOption o) const { return FromBits(bits_ & ~Bit(o)); }
    friend constexpr bool operator==(TClockOptions, TClockOptions) = default;

private:
    // The enumerator's position is its bit, coShowDate being 3 and so 8; the 32-bit field limits
    // the enumeration to 32 options.
    static constexpr std::uint32_t Bit(TClockOption o) { return 1u << static_cast<unsigned>(o); }
    static constexpr TClockOptions FromBits(std::uint32_t bits) {
        TClockOptions result;
        result.bits_ = bits;
        return result;
    }
    std::uint32_t bits_ = 0;
};

} // namespace controls
