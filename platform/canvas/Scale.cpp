/*
 * Scales integers with rounding and reads the primary screen's resolution.
 */
#include "platform/canvas/Scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdint>

namespace platform {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    // Division truncates toward zero, so a remainder of at least half the denominator moves the
    // quotient one away from zero: 7 × 1 / 2 gives 3 remainder 1 and becomes 4; -7 gives -3 and
    // becomes -4.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator)))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}

int ScreenPPI() {
    if (qGuiApp == nullptr)
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 96;
    return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}

} // namespace platform
