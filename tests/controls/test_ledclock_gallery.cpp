// Renders the LED clock through its real paint path (off-screen bitmap, then the screen) to PNG files in
// <build>/screenshots/ for a human look, and checks the pixels a person would look at first.
#include "test_ledclock_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <string>

using namespace controls;

namespace {

// The test program lives in <build>/tests/controls.
QString ScreenshotDir() {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../screenshots");
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

// Saves the picture as it is and four times enlarged, pixel for pixel, since the clocks are small.
void Save(const QImage& image, const std::string& name) {
    const QString base = ScreenshotDir() + "/" + QString::fromStdString(name);
    ASSERT_TRUE(image.save(base + ".png"));
    ASSERT_TRUE(
        image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(base + "_x4.png"));
}

platform::TColor PixelAt(const QImage& image, int x, int y) {
    return platform::FromQColor(image.pixelColor(x, y));
}

struct GalleryCase {
    TClockStyle style;
    const char* name;
    platform::TColor centre; // what covers the clock's centre: the seconds hand, or the inner disc
};

class LedClockGallery : public LedClockTest, public ::testing::TestWithParam<GalleryCase> {};

} // namespace

// The main window's clock: 65 × 65 in its colours at 3:30:15.
TEST_P(LedClockGallery, MainWindowClockInEachAnalogStyle) {
    auto clock = MakeClock(65, 65);
    clock->SetStyle(GetParam().style);
    UseMainWindowColours(*clock);
    clock->SetAutoUpdate(true);

    const QImage shot = clock->grab().toImage();
    Save(shot, std::string("ledclock_") + GetParam().name);
    ASSERT_EQ(shot.width(), 65);
    ASSERT_EQ(shot.height(), 65);
    EXPECT_EQ(PixelAt(shot, 0, 0), 0xC0C0C0u); // corner outside the face: Border
    EXPECT_EQ(PixelAt(shot, 32, 32), GetParam().centre);
    EXPECT_EQ(PixelAt(shot, 12, 50), 0xF0F0F0u); // lower left of the face: nothing drawn there at 3:30
}

INSTANTIATE_TEST_SUITE_P(Styles, LedClockGallery,
                         ::testing::Values(GalleryCase{TClockStyle::csClassic, "classic", 0x800080},
                                           GalleryCase{TClockStyle::csMovingPoints, "movingpoints", 0xC0C0C0},
                                           GalleryCase{TClockStyle::csPieSlice, "pieslice", 0xC0C0C0}),
                         [](const auto& info) { return std::string(info.param.name); });

class LedClockGalleryDigital : public LedClockTest, public ::testing::Test {};

// A 200 × 60 digital clock with the constructor's colours and options at 03.30.15.
TEST_F(LedClockGalleryDigital, DigitalClock200By60) {
    auto clock = MakeClock(200, 60);
    clock->SetStyle(TClockStyle::csDigital);
    const QImage shot = clock->grab().toImage();
    Save(shot, "ledclock_digital");
    ASSERT_EQ(shot.width(), 200);
    ASSERT_EQ(shot.height(), 60);
    // The first digit, a 0, sits at (3, 3): its top bar lit, its middle bar unlit.
    EXPECT_EQ(PixelAt(shot, 3 + 10, 3 + 2), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 3 + 10, 3 + 27), 0x772222u);
    // The second digit is a 3: middle bar lit.
    EXPECT_EQ(PixelAt(shot, 26 + 10, 3 + 27), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 100, 1), 0x333333u); // the face between border and digits
}

// The same clock with the alarm set, as a stopwatch, with the date line: the icons in their strip.
TEST_F(LedClockGalleryDigital, DigitalClockWithAlarmStopwatchAndDate) {
    auto clock = MakeClock(200, 76);
    clock->SetStyle(TClockStyle::csDigital);
    clock->SetOptions(clock->Options().With(TClockOption::coShowDate));
    clock->SetBevelStyle(TClockBevel::cbLowered);
    clock->SetBevelWidth(2);
    clock->SetAlarmActive(true);
    clock->SetKind(TClockKind::ckStopWatch);
    clock->StartStopWatch();
    now += (12 * 60 + 34) / 86400.0;
    clock->TimerTick();
    const QImage shot = clock->grab().toImage();
    Save(shot, "ledclock_digital_icons");
    ASSERT_EQ(shot.width(), 200);
    EXPECT_EQ(clock->TimeOfDay().Minute, 12);
    EXPECT_EQ(clock->TimeOfDay().Second, 34);
    // The bell's bottom row of brass lies in the strip right of the digits.
    bool brass = false;
    for (int x = 180; x < 198; ++x)
        brass = brass || PixelAt(shot, x, 5 + 6) == 0x30C0F0u;
    EXPECT_TRUE(brass);
}
