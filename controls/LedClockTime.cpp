/*
 * Converts between the clock's day-count doubles, hours, minutes and seconds, and display text.
 * SystemNow, EncodeDateTime and ShortDateText all count days from DayZero, and the fraction of a
 * day is built from and read back as whole milliseconds, so a change of either unit must be made
 * in all of them.
 */
#include "LedClockTime.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdio>

namespace controls {

namespace {

constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

// Day numbers of 0001-01-01 and of the last moment of 9999-12-31.
constexpr double MinDateTime = -693593.0;
// Exclusive bound: 9999-12-31 is day 2958465, so its whole day passes the t >= MaxDateTime test.
constexpr double MaxDateTime = 2958466.0;

QDate DayZero() {
    return QDate(1899, 12, 30);
}

} // namespace

TDateTime SystemNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 day = DayZero().daysTo(now.date());
    return static_cast<double>(day) + static_cast<double>(now.time().msecsSinceStartOfDay()) / MSecsPerDay;
}

std::optional<TTimeOfDay> DecodeTimeOfDay(TDateTime t) {
    if (!std::isfinite(t) || t < MinDateTime || t >= MaxDateTime)
        return std::nullopt;
    // Rounding the whole value, not the fraction alone, carries 23:59:59.9996 into the next day
    // instead of producing hour 24.
    const auto total = static_cast<qint64>(std::llround(std::fabs(t) * MSecsPerDay));
    // The remainder drops the day count: 1.25 gives 108000000 ms in total and 21600000 here, which
    // reads 06:00:00.
    const qint64 ms = total % MSecsPerDay;
    TTimeOfDay time;
    time.Hour = static_cast<int>(ms / 3600000);
    time.Minute = static_cast<int>(ms / 60000 % 60);
    time.Second = static_cast<int>(ms / 1000 % 60);
    return time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Qt's daysTo returns 0 for an invalid date such as 30 February, so that input lands on day 0
    // without an error.
    const qint64 dayNumber = DayZero().daysTo(QDate(year, month, day));
    const qint64 ms = ((hour * 60LL + minute) * 60 + second) * 1000;
    return static_cast<double>(dayNumber) + static_cast<double>(ms) / MSecsPerDay;
}

double DatePart(TDateTime t) {
    return std::trunc(t);
}

double TimeOfDayPart(TDateTime t) {
    return t - std::trunc(t);
}

std::string FormatClockTime(const TTimeOfDay& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", time.Hour, time.Minute, time.Second);
    return text;
}

std::string ShortDateText(int dayNumber) {
    return QLocale::system().toString(DayZero().addDays(dayNumber), QLocale::ShortFormat).toStdString();
}

} // namespace controls
