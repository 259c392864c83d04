// The "Üben" page's section of the settings file and its practice timer, without the window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/practice/PracticeSettings.h"
#include "app/practice/SessionTimer.h"
#include "platform/IniFile.h"

namespace {

using namespace std::chrono_literals;

// An INI file in memory: a name in a folder that does not exist is never read or written here.
struct TIniText {
    platform::TIniFile Ini{"/nonexistent-folder/taktolino.ini"};
};

// Expected fields hold the defaults wherever a case has nothing valid to say, so a refused value
// and an absent key both show up as the default.
struct TSectionCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Entries;
    uint8_t StopAfter;
    rhythm::TSoundSet Sound;
    uint8_t CountIn;
    // Kept last and with a default, so that cases not about the device can leave it out of their
    // braces.
    const char* OutputDevice = "";
};

class PracticeSectionRead : public ::testing::TestWithParam<TSectionCase> {};

TEST_P(PracticeSectionRead, TakesWhatParsesAndKeepsDefaultsElse) {
    const TSectionCase& c = GetParam();
    TIniText file;
    // Values go in as plain text, numbers included, so the reader has to parse them as it would
    // from an edited file.
    for (const auto& [key, value] : c.Entries)
        file.Ini.WriteString("Practice", key, value);
    const app::TPracticeSettings read = app::ReadPracticeSection(file.Ini);
    EXPECT_EQ(read.StopAfterMinutes, c.StopAfter);
    EXPECT_EQ(read.Config.Rhythm.Sound, c.Sound);
    EXPECT_EQ(read.Config.Routines.CountInBars, c.CountIn);
    EXPECT_EQ(read.OutputDevice, c.OutputDevice);
}

// CountIn 3 must come back as 0 and not as the nearest accepted 2. StopAfterMinutes -1 must give
// 0, where a wrap into uint8_t would give 255. The 255 in the last case is the largest value the
// field can hold and is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, PracticeSectionRead,
    ::testing::Values(
        TSectionCase{"empty", {}, 0, rhythm::TSoundSet::Classic, 0},
        TSectionCase{"all",
                     {{"StopAfterMinutes", "15"}, {"Sound", "rim"}, {"CountIn", "2"}},
                     15,
                     rhythm::TSoundSet::Rim,
                     2},
        TSectionCase{"letter case of keys",
                     {{"stopafterminutes", "7"}, {"SOUND", "beep"}},
                     7,
                     rhythm::TSoundSet::Beep,
                     0},
        TSectionCase{"out of range",
                     {{"StopAfterMinutes", "256"}, {"CountIn", "3"}},
                     0,
                     rhythm::TSoundSet::Classic,
                     0},
        TSectionCase{
            "not numbers", {{"StopAfterMinutes", "-1"}, {"Sound", "gong"}}, 0, rhythm::TSoundSet::Classic, 0},
        TSectionCase{"output device by its whole name",
                     {{"outputdevice", "ALSA: HDA Intel PCH: ALC892 Analog (hw:0,0)"}},
                     0,
                     rhythm::TSoundSet::Classic,
                     0,
                     "ALSA: HDA Intel PCH: ALC892 Analog (hw:0,0)"},
        TSectionCase{"unknown keys left alone",
                     {{"Colour", "red"}, {"StopAfterMinutes", "255"}},
                     255,
                     rhythm::TSoundSet::Classic,
                     0}),
    [](const auto& info) {
        std::string name = info.param.Name;
        // GoogleTest accepts just letters, digits and underscores here, so "out of range" becomes
        // "out_of_range". Case names must stay distinct after this step. The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Default settings must leave the text byte for byte as it was, whether or not a [Practice]
// section is there. A blank line left behind by the removed section would fail the last
// comparison.
TEST(PracticeSectionWrite, DefaultsWriteNoSectionAndRemoveAnOldOne) {
    TIniText file;
    file.Ini.WriteString("Settings", "Bars", "4");
    const std::string before = file.Ini.Text();
    app::WritePracticeSection(file.Ini, {});
    EXPECT_EQ(file.Ini.Text(), before);
    file.Ini.WriteString("Practice", "Sound", "wood");
    app::WritePracticeSection(file.Ini, {});
    EXPECT_EQ(file.Ini.Text(), before);
}

// [Practice] goes in before [Settings] but must come out after it, so the write moves the section
// to the end. Sound=wood disappears because the new settings have the default sound; just the
// values that differ from their defaults are written.
TEST(PracticeSectionWrite, RoundTripAtTheEnd) {
    TIniText file;
    file.Ini.WriteString("Practice", "Sound", "wood");
    file.Ini.WriteString("Settings", "Bars", "4");
    app::TPracticeSettings settings;
    settings.StopAfterMinutes = 30;
    settings.Config.Rhythm.Subdivision = rhythm::TSubdivision::Swing;
    settings.Config.Rhythm.SwingPercent = 70;
    settings.Config.Routines.Gap.PlayBars = 2;
    settings.Config.Routines.Gap.SilentBars = 2;
    settings.OutputDevice = "JACK Audio Connection Kit: system";
    app::WritePracticeSection(file.Ini, settings);
    EXPECT_EQ(file.Ini.Text(),
              "[Settings]\r\nBars=4\r\n\r\n[Practice]\r\nSubdivision=swing\r\nSwing=70\r\n"
              "Gap=2:2\r\nStopAfterMinutes=30\r\nOutputDevice=JACK Audio Connection Kit: system\r\n");
    // Reading back must give an equal struct, so a value written in a form the reader refuses is
    // caught here.
    EXPECT_EQ(app::ReadPracticeSection(file.Ini), settings);
}

// The caller passes the time in, so the test needs no waiting. Before the first start nothing has
// elapsed and no stop is due, however late it is.
TEST(SessionTimer, CountsRunningTimeAndStopsWhenDue) {
    const platform::TMonotonicTime t0{1h};
    app::TSessionTimer timer;
    EXPECT_EQ(timer.Elapsed(t0), 0ns);
    EXPECT_FALSE(timer.StopDue(t0 + 10min, 1));
    timer.Start(t0);
    EXPECT_EQ(timer.Elapsed(t0 + 90s), 90s);
    // A limit of 0 minutes means no limit. Otherwise the stop falls due exactly at the limit: not
    // at 2 min less 1 ns, but at 2 min.
    EXPECT_FALSE(timer.StopDue(t0 + 90s, 0));
    EXPECT_FALSE(timer.StopDue(t0 + 2min - 1ns, 2));
    EXPECT_TRUE(timer.StopDue(t0 + 2min, 2));
    // This stop lies before the 2 min asked about above: asking whether a stop is due neither
    // stops the timer nor changes its time.
    timer.Stop(t0 + 100s);
    EXPECT_EQ(timer.Elapsed(t0 + 500s), 100s);
    // The held 100 s are over the limit of 1 minute, yet a stopped timer has no stop due.
    EXPECT_FALSE(timer.StopDue(t0 + 500s, 1));
    timer.Stop(t0 + 600s); // a second stop keeps the first
    EXPECT_EQ(timer.Elapsed(t0 + 700s), 100s);
    // A new start counts from zero again and does not add to the held 100 s.
    timer.Start(t0 + 800s);
    EXPECT_EQ(timer.Elapsed(t0 + 801s), 1s);
}

// Parts of a second are cut off, so 59.999 s still reads 00:59. Minutes do not roll over into
// hours: 125 min 7 s reads 125:07.
TEST(SessionTimer, MinutesSeconds) {
    const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases{
        {0ns, "00:00"}, {999ms, "00:00"}, {1s, "00:01"},          {59s + 999ms, "00:59"},
        {60s, "01:00"}, {65s, "01:05"},   {99min + 59s, "99:59"}, {125min + 7s, "125:07"},
    };
    for (const auto& [elapsed, text] : cases)
        EXPECT_EQ(app::MinutesSeconds(elapsed), text) << elapsed.count();
}

// The wait is what is left of the current second, rounded up to whole milliseconds, plus 5 ms. At
// 61.250 s that is 750 + 5 = 755 ms; 1 ns before a whole second it is 1 + 5 = 6 ms. On a whole
// second the full 1000 ms are left, giving 1005.
TEST(SessionTimer, NextTickJustPastTheNextWholeSecond) {
    const std::vector<std::pair<std::chrono::nanoseconds, std::chrono::milliseconds>> cases{
        {0ns, 1005ms}, {1ns, 1005ms},      {999ms, 6ms},         {999ms + 999999ns, 6ms},
        {1s, 1005ms},  {1s + 1ms, 1004ms}, {61s + 250ms, 755ms},
    };
    for (const auto& [elapsed, wait] : cases)
        EXPECT_EQ(app::UntilNextSecond(elapsed), wait) << elapsed.count();
}

} // namespace
