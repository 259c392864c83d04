#pragma once

#include <functional>
#include <optional>
#include <string>

namespace controls {

// A date and time as the clock keeps it: the day number since 30 December 1899 plus the time of day as
// a fraction of a day.
using TDateTime = double;

// Where the clock reads "now". The program passes SystemNow; tests pass a time they set.
using TClockTimeSource = std::function<TDateTime()>;

struct TTimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// The local date and time of the system clock.
TDateTime SystemNow();

// Hours, minutes and seconds of the time of day of t, rounded to the millisecond first so that a value
// like 7/24 that falls a hair short of 07:00 still reads 07:00:00. Nothing for a value that is not a
// finite date between the years 1 and 9999.
std::optional<TTimeOfDay> DecodeTimeOfDay(TDateTime t);

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);

// Integer and fractional part, both with the sign of t.
double DatePart(TDateTime t);
double TimeOfDayPart(TDateTime t);

// "hh.mm.ss", the eight characters of the digital face.
std::string FormatClockTime(const TTimeOfDay& time);

// The locale's short date text of a day number.
std::string ShortDateText(int dayNumber);

} // namespace controls
