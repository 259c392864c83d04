// The "Üben" page inside the main window, offscreen, with its real engine and fake MIDI: the accents on
// the beat lamps, the page's controls handing their values to the engine, the settings file, tap tempo by
// keys, the trainer's messages, the practice timer and the page's texts at 96 and 144 ppi.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTest>
#include <chrono>

#include <pa_jack.h>

#include "JackPorts.h"
#include "TextsShowWhole.h"
#include "WindowFixture.h"
#include "app/AppPaths.h"
#include "app/practice/LampLook.h"
#include "app/practice/PracticePage.h"
#include "controls/BorderPanel.h"
#include "controls/Digitled.h"
#include "controls/GlowColBtn.h"
#include "controls/LedClockCtl.h"
#include "engine/MetronomeState.h"
#include "engine/OutputDevices.h"
#include "engine/Practice.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Timer.h"
#include "platform/widgets/TrackBar.h"

using apptest::TWindowUnderTest;
using engine::Get;
using rhythm::TBeatAccent;
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct TTestClock {
    // Time stands still until a test adds to Now, which makes tap gaps and practice times exact to
    // the millisecond.
    platform::TMonotonicTime Now = platform::TMonotonicTime{} + 1000s;
    // The lambda captures this object's address and reads Now at each call, so later changes to
    // Now reach the form without attaching again.
    void Attach(app::TForm1& form) {
        form.Clock = [this] { return Now; };
    }
};

// The window's practice configuration as the engine's metronome thread would take it now.
rhythm::TPracticeConfig Published() {
    // Comparing this with the form's own Practice().Config shows that a change has left the window
    // and reached the exchange.
    return engine::Practice.Take(rhythm::TPracticeExchange::rdTimer);
}

// Beats count from 1, as in the WM_BEAT messages, while the lamp array counts from 0.
void ClickLamp(app::TForm1& form, int beat) {
    QTest::mouseClick(form.BeatLamps[static_cast<std::size_t>(beat - 1)], Qt::LeftButton);
}

// grab() renders the widget itself, so two lamps can be compared by their pixels and not just by
// their colour properties.
QImage LampImage(const app::TForm1& form, int beat) {
    return form.BeatLamps[static_cast<std::size_t>(beat - 1)]->grab().toImage();
}

// Every value the page has away from its default, set through its controls.
void ChangeEverything(app::TPracticePage& page) {
    // Setting the controls from code sends the same change signals as a user's choice, and that is
    // how the values get into the form's settings.
    page.SubdivisionBox->setCurrentIndex(2); // triplets
    page.SwingBox->setValue(66);
    page.CountInBox->setCurrentIndex(1);
    page.SoundBox->setCurrentIndex(4); // tick
    // Bar 0 is stored as Volume and bar 4 as LevelSubdivision; the bars between stay at their
    // defaults and so get no key in the file.
    page.LevelBars[0]->SetPosition(80);
    page.LevelBars[4]->SetPosition(35); // the subdivision's level
    // The step is left alone, so the file shows its default of 4: Trainer=100:108:+4/1.
    page.TrainerStart->setValue(100);
    page.TrainerGoal->setValue(108);
    page.TrainerBars->setValue(1);
    page.TrainerOn->setChecked(true);
    page.GapPlay->setValue(3);
    page.GapSilent->setValue(1);
    page.StopAfter->setValue(5);
}

// The name of the host API, a colon and the name of the device: the same text is the box's entry
// and the value in the settings file.
constexpr const char* JackDevice = "JACK Audio Connection Kit: system";

QStringList Entries(const QComboBox& box) {
    QStringList entries;
    for (int i = 0; i < box.count(); ++i)
        entries << box.itemText(i);
    return entries;
}

// Counting whole texts, and not just looking for one, lets a test notice a message that was shown
// twice.
long BoxesSaying(const TWindowUnderTest& window, const QString& text) {
    long n = 0;
    for (const std::string& shown : window.Boxes.Texts())
        n += QString::fromStdString(shown) == text;
    return n;
}

// Joins the messages for a failed check, so the log tells which box came up unexpectedly.
std::string BoxesShown(const TWindowUnderTest& window) {
    std::string shown;
    for (const std::string& text : window.Boxes.Texts())
        shown += text + "\n";
    return shown;
}

// Built from the program's own text, so a change of its wording does not break the comparison.
QString DeviceMissingText(const char* name) {
    return QString::fromUtf8(app::DeviceMissingBoxText).arg(QString::fromUtf8(name));
}

// The stream runs: a second of frames goes by (the count moves only while clicking).
bool StreamRuns() {
    // One second at 44.1 kHz. The count is measured from its value at the call, so frames played
    // earlier prove nothing. qWaitFor keeps handling events while it waits, and gives up with
    // false after 10 s.
    constexpr uint64_t second = 44100;
    const uint64_t from = engine::FrameCounter.load();
    return QTest::qWaitFor([&] { return engine::FrameCounter.load() >= from + second; }, 10000);
}

// The ports of the program's PortAudio client on the JACK server.
std::vector<std::string> OurJackPorts() {
    const char* client = nullptr;
    // Without a client the list holds one entry of explanation, which cannot pass for the two
    // ports that the callers expect.
    if (PaJack_GetClientName(&client) != paNoError || !client)
        return {"(PortAudio has no JACK client)"};
    return testsupport::PortsOfClient(client);
}

} // namespace

// Qt Test runs each private slot as a test, except that init runs before every test and every data
// row, and a slot ending in _data fills the table for its namesake.
class PracticeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The engine's state and the practice exchange are global and outlive a window. Without
        // this reset, a tempo or pattern from one test would leak into the next.
        engine::ResetMetronomeState();
        engine::Practice.Publish(rhythm::TPracticeConfig{});
    }

    void pageFollowsTheSettingsPage();
    void lampClicksCycleTheAccent_data();
    void lampClicksCycleTheAccent();
    void silentLampLooksSwitchedOffWhileRunning();
    void patternsKeptPerMetreAndGroupings();
    void freshSettingsFileUnchanged();
    void changesWrittenAndRestoredAfterARestart();
    void backToDefaultsRemovesTheSection();
    void tapKeys_data();
    void tapKeys();
    void tapKeyLeavesTypingAlone();
    void trainerTempoAndEndFromTheEngine();
    void practiceTimerCountsAndStops();
    void outputDeviceChosenReopensAndIsRestored();
    void storedOutputDeviceNotThereFallsBackOnce();
    void practicePageTextsShowWhole_data();
    void practicePageTextsShowWhole();
};

void PracticeWindowTest::pageFollowsTheSettingsPage() {
    TWindowUnderTest window("practicePage");
    QVERIFY(window.Open());
    platform::TPageControl& pages = *window.Ui().PageControl1;
    // The page comes directly after TabSheet3, and adding it must not change which tab is open at
    // the start.
    QCOMPARE(pages.indexOf(window.Ui().TabSheet3) + 1, pages.indexOf(window.Form->PracticeSheet));
    QCOMPARE(pages.tabText(pages.indexOf(window.Form->PracticeSheet)), QString::fromUtf8("Üben"));
    QCOMPARE(pages.ActivePageIndex(), 0);
    // The default pattern gives the lamps their old colours.
    QCOMPARE(window.Form->BeatLamps[0]->LEDOnColor(), platform::TColor{0x0000FF});
    // Lamps 5 to 7 are checked as well, although the metre at the start has just four beats.
    for (int beat = 2; beat <= 7; ++beat)
        QCOMPARE(window.Form->BeatLamps[beat - 1]->LEDOnColor(), platform::TColor{0x00FFFF});
    for (controls::TBorderPanel* lamp : window.Form->BeatLamps)
        QCOMPARE(lamp->LEDOffColor(), platform::TColor{0xC0C0C0});
}

// The rows together give the cycle Normal, Silent, Accent, Group and back to Normal. Beat 1 starts
// as Accent, so its first click leads to Group. The lit colour of a silent beat equals the lamps'
// unlit colour, 0xC0C0C0.
void PracticeWindowTest::lampClicksCycleTheAccent_data() {
    QTest::addColumn<int>("beat");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("accent");
    QTest::addColumn<uint>("onColour");
    QTest::newRow("beat 2 once: silent") << 2 << 1 << int(TBeatAccent::Silent) << 0xC0C0C0u;
    QTest::newRow("beat 2 twice: accent") << 2 << 2 << int(TBeatAccent::Accent) << 0x0000FFu;
    QTest::newRow("beat 2 three times: group") << 2 << 3 << int(TBeatAccent::Group) << 0x0080FFu;
    QTest::newRow("beat 2 four times: normal") << 2 << 4 << int(TBeatAccent::Normal) << 0x00FFFFu;
    QTest::newRow("beat 1 once: group") << 1 << 1 << int(TBeatAccent::Group) << 0x0080FFu;
    QTest::newRow("beat 4 once: silent") << 4 << 1 << int(TBeatAccent::Silent) << 0xC0C0C0u;
}

// A click on a lamp moves its beat on to the next accent in the metre in force, shows it on the lamp
// (lit while stopped, so the click is seen) and hands the pattern to the engine at once.
void PracticeWindowTest::lampClicksCycleTheAccent() {
    QFETCH(int, beat);
    QFETCH(int, clicks);
    QFETCH(int, accent);
    QFETCH(uint, onColour);
    TWindowUnderTest window("lampClicks");
    QVERIFY(window.Open());
    // The checks below look up the pattern by its number of beats, so the metre has to be 4/4
    // here.
    QCOMPARE(Get(engine::BeatsPerBar), uint8_t{4});
    for (int i = 0; i < clicks; ++i)
        ClickLamp(*window.Form, beat);
    // The expected pattern is the default with one beat replaced, so a click that also altered
    // another beat would fail.
    rhythm::TAccentPattern expected = rhythm::DefaultPattern();
    expected[static_cast<std::size_t>(beat - 1)] = static_cast<TBeatAccent>(accent);
    QCOMPARE(window.Form->Practice().Config.Rhythm.Accents.For(4), expected);
    // The whole configuration is compared, which shows that the click published its change without
    // any start or further action.
    QCOMPARE(Published(), window.Form->Practice().Config);
    // The other metres keep their own default pattern.
    QCOMPARE(window.Form->Practice().Config.Rhythm.Accents.For(3), rhythm::DefaultPattern());
    controls::TBorderPanel& lamp = *window.Form->BeatLamps[static_cast<std::size_t>(beat - 1)];
    QCOMPARE(lamp.LEDOnColor(), platform::TColor{onColour});
    QVERIFY(lamp.LEDstatus());
    QVERIFY(!Get(engine::MetronomeRunning));
}

// A silent beat still lights its lamp (the beat message comes), and the lit lamp looks exactly like an
// unlit one; a normal beat's lit lamp does not.
void PracticeWindowTest::silentLampLooksSwitchedOffWhileRunning() {
    TWindowUnderTest window("silentLamp");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    ClickLamp(form, 3); // silent
    form.ToggleStartStop();
    // Posting just queues the beats; Deliver has to run before the lamps can be checked.
    platform::PostMessage(&form, engine::WM_BEAT, 1, 0);
    platform::PostMessage(&form, engine::WM_BEAT, 2, 0);
    platform::PostMessage(&form, engine::WM_BEAT, 3, 0);
    TWindowUnderTest::Deliver();
    QVERIFY(form.BeatLamps[2]->LEDstatus());
    QVERIFY(!form.BeatLamps[3]->LEDstatus());
    // Lamp 4 has a normal beat that has not come yet, so it serves as the picture of a lamp
    // switched off.
    QCOMPARE(LampImage(form, 3), LampImage(form, 4));
    platform::PostMessage(&form, engine::WM_BEAT, 4, 0);
    TWindowUnderTest::Deliver();
    QVERIFY(form.BeatLamps[3]->LEDstatus());
    // The counter-check: if lighting a lamp changed nothing on screen, the comparison above would
    // pass without proving anything.
    QVERIFY(LampImage(form, 4) != LampImage(form, 3));
    form.ToggleStartStop();
    // After the stop both lamps are dark, and the silent beat again cannot be told from the normal
    // one.
    QCOMPARE(LampImage(form, 3), LampImage(form, 4));
}

// 7/8 keeps its pattern while 4/4 is played; a grouping lays group accents on its later group starts;
// metres without groupings offer none.
void PracticeWindowTest::patternsKeptPerMetreAndGroupings() {
    TWindowUnderTest window("perMetre");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    app::TPracticePage& page = *form.PracticePage();
    // The window opens in 4/4, where "keine" is the box's single entry and there is nothing to
    // choose.
    QVERIFY(!page.GroupingBox->isEnabled());
    QCOMPARE(page.GroupingBox->count(), 1);
    window.Ui().RadioGroup2->SetItemIndex(4); // 7/8
    QVERIFY(page.GroupingBox->isEnabled());
    // "keine" at index 0, then three groupings for 7/8.
    QCOMPARE(page.GroupingBox->count(), 4);
    QCOMPARE(page.GroupingBox->currentIndex(), 0);
    page.GroupingBox->setCurrentText("2+2+3");
    using enum TBeatAccent;
    // 2+2+3 starts its groups on beats 1, 3 and 5. Beat 1 keeps its Accent, and the beats at
    // indexes 2 and 4 become Group.
    const rhythm::TAccentPattern grouped{Accent, Normal, Group, Normal, Group, Normal, Normal};
    QCOMPARE(form.Practice().Config.Rhythm.Accents.For(7), grouped);
    QCOMPARE(Published().Rhythm.Accents.For(7), grouped);
    QCOMPARE(form.BeatLamps[2]->LEDOnColor(), platform::TColor{0x0080FF});
    QCOMPARE(form.BeatLamps[4]->LEDOnColor(), platform::TColor{0x0080FF});
    // Beat 7 starts no group and is Normal, so one click makes it silent.
    ClickLamp(form, 7); // silent

    window.Ui().RadioGroup2->SetItemIndex(1); // 4/4: its own, default pattern
    // The same lamp showed a group accent in 7/8; on the change of metre the lamps have to be
    // coloured again from the new metre's pattern.
    QCOMPARE(form.BeatLamps[2]->LEDOnColor(), platform::TColor{0x00FFFF});
    QCOMPARE(page.GroupingBox->count(), 1);
    ClickLamp(form, 2);
    // The click belongs to the metre in force. The comparison after the return to 7/8 shows that
    // it did not reach that pattern.
    QCOMPARE(form.Practice().Config.Rhythm.Accents.For(4)[1], Silent);

    window.Ui().RadioGroup2->SetItemIndex(4); // back to 7/8: as left
    rhythm::TAccentPattern left = grouped;
    left[6] = Silent;
    QCOMPARE(form.Practice().Config.Rhythm.Accents.For(7), left);
    // The silenced beat 7 makes the pattern differ from the one the grouping laid, and the box
    // must still recognise 2+2+3.
    QCOMPARE(page.GroupingBox->currentText(), QString("2+2+3"));
    QCOMPARE(form.BeatLamps[4]->LEDOnColor(), platform::TColor{0x0080FF});
    QCOMPARE(form.BeatLamps[6]->LEDOnColor(), platform::TColor{0xC0C0C0});
    // "keine" takes the group accents away and leaves the user's silent beat.
    page.GroupingBox->setCurrentIndex(0);
    rhythm::TAccentPattern plain = rhythm::DefaultPattern();
    plain[6] = Silent;
    QCOMPARE(form.Practice().Config.Rhythm.Accents.For(7), plain);
}

// Opened, the page visited, closed: the settings file is what the program wrote before the page.
void PracticeWindowTest::freshSettingsFileUnchanged() {
    TWindowUnderTest window("freshIni");
    QVERIFY(window.Open());
    // Showing the page fills and lays out its controls, and none of that may count as a change by
    // the user. The events are handled before closing so that this work is done by then.
    window.Ui().PageControl1->SetActivePage(window.Form->PracticeSheet);
    QApplication::processEvents();
    window.Close();
    // MP3Path depends on where the test program lies, so it is asked for and not written out. The
    // whole file is compared, which rules out a [Practice] section as well as any other extra key.
    const std::string expected = "[Settings]\r\nMP3Path=" + app::ProgramFolder() +
                                 "\r\nClickDevice=0\r\nBars=4\r\nMidiNoteHigh=76\r\nMidiNoteLow=77\r\n";
    QCOMPARE(QString::fromStdString(window.ReadFile("taktolino.ini")), QString::fromStdString(expected));
}

// Both windows use the same settings folder: closing the first writes the file, and opening the
// second must bring the settings, the engine's configuration and the page's controls back from it.
void PracticeWindowTest::changesWrittenAndRestoredAfterARestart() {
    TWindowUnderTest window("restart");
    QVERIFY(window.Open());
    app::TPracticePage* page = window.Form->PracticePage();
    ChangeEverything(*page);
    // Turns the 4/4 pattern into A.S.N.N. The other metres keep their default patterns and
    // therefore get no key.
    ClickLamp(*window.Form, 2);
    const app::TPracticeSettings changed = window.Form->Practice();
    QCOMPARE(Published(), changed.Config);
    window.Close();
    const std::string text = window.ReadFile("taktolino.ini");
    // The order of the keys is part of what is checked, and values still at their default, such as
    // the trainer's step mode, bring no key of their own.
    const std::string section = "[Practice]\r\nSubdivision=triplets\r\nSwing=66\r\nAccents4=A.S.N.N\r\n"
                                "Sound=tick\r\nVolume=80\r\nLevelSubdivision=35\r\nCountIn=1\r\n"
                                "Trainer=100:108:+4/1\r\nTrainerOn=1\r\nGap=3:1\r\nStopAfterMinutes=5\r\n";
    // The section must be the end of the file. The size is compared first because the unsigned
    // subtraction would wrap round if the text were shorter than the section.
    QVERIFY2(text.size() > section.size() && text.substr(text.size() - section.size()) == section,
             text.c_str());
    QVERIFY(text.starts_with("[Settings]\r\n"));

    // The old form goes and the engine is set back to defaults, so the values found below can come
    // only from the file and not from what the first window left in memory.
    window.Form.reset();
    engine::Practice.Publish(rhythm::TPracticeConfig{});
    QVERIFY(window.Open());
    // The old pointer died with the old form, so the page is fetched anew.
    page = window.Form->PracticePage();
    QCOMPARE(window.Form->Practice(), changed);
    QCOMPARE(Published(), changed.Config);
    // Equal settings do not prove that the page shows them, so each control is looked at as well.
    QCOMPARE(page->SubdivisionBox->currentIndex(), 2);
    QCOMPARE(page->SwingBox->value(), 66);
    QCOMPARE(page->CountInBox->currentIndex(), 1);
    QCOMPARE(page->SoundBox->currentIndex(), 4);
    QCOMPARE(page->LevelBars[0]->Position(), 80);
    QCOMPARE(page->LevelTexts[0]->Caption(), std::string("80 %"));
    QCOMPARE(page->LevelBars[4]->Position(), 35);
    QVERIFY(page->TrainerOn->isChecked());
    QCOMPARE(page->TrainerStart->value(), 100);
    QCOMPARE(page->TrainerGoal->value(), 108);
    QCOMPARE(page->TrainerBars->value(), 1);
    QCOMPARE(page->GapPlay->value(), 3);
    QCOMPARE(page->GapSilent->value(), 1);
    QCOMPARE(page->StopAfter->value(), 5);
    QCOMPARE(window.Form->BeatLamps[1]->LEDOnColor(), platform::TColor{0xC0C0C0});
}

// The file starts with two values away from their defaults. Once both are set back, nothing is
// left to store, and the section's heading must go along with its keys.
void PracticeWindowTest::backToDefaultsRemovesTheSection() {
    TWindowUnderTest window("backToDefaults");
    window.WriteFile("taktolino.ini",
                     "[Settings]\r\nBars=4\r\n\r\n[Practice]\r\nSound=wood\r\nCountIn=2\r\n");
    QVERIFY(window.Open());
    app::TPracticePage& page = *window.Form->PracticePage();
    // Checked before the change, because a page that had not read the file would show index 0
    // already and the rest would prove nothing.
    QCOMPARE(page.SoundBox->currentIndex(), 1);
    QCOMPARE(page.CountInBox->currentIndex(), 2);
    page.SoundBox->setCurrentIndex(0);
    page.CountInBox->setCurrentIndex(0);
    window.Close();
    const std::string text = window.ReadFile("taktolino.ini");
    QVERIFY2(text.find("Practice") == std::string::npos, text.c_str());
}

void PracticeWindowTest::tapKeys_data() {
    QTest::addColumn<QList<int>>("gapsMs"); // before each tap after the first
    QTest::addColumn<int>("tempo");
    // The tempo is 60000 divided by the interval in milliseconds: 60000 / 500 = 120.
    QTest::newRow("steady 500 ms") << QList<int>{500, 500, 500} << 120;
    QTest::newRow("one interval") << QList<int>{750} << 80;
    // The first interval of 1000 ms has dropped out by the end: (480 + 520 + 500) / 3 = 500 ms,
    // which gives 120.
    QTest::newRow("jitter, mean of the last three") << QList<int>{1000, 480, 520, 500} << 120;
    // 100 ms would be 600 beats per minute; the result is held at the upper limit of 250.
    QTest::newRow("faster than 250") << QList<int>{100, 100, 100} << 250;
    // A gap of exactly 2 s still counts and gives 30. Anything slower would need a longer gap,
    // which starts a new series.
    QTest::newRow("slower than 25: 2 s") << QList<int>{2000, 2000} << 30;
    // 2001 ms is just over the limit, so the taps before it are forgotten. The two intervals after
    // it give 60000 / 600 = 100.
    QTest::newRow("a pause over 2 s starts anew") << QList<int>{300, 300, 2001, 600, 600} << 100;
}

// T in the window's key preview taps; the tempo goes where a slider move would take it.
void PracticeWindowTest::tapKeys() {
    QFETCH(QList<int>, gapsMs);
    QFETCH(int, tempo);
    TWindowUnderTest window("tapKeys");
    QVERIFY(window.Open());
    TTestClock clock;
    clock.Attach(*window.Form);
    // The key goes to the slider, a control that takes no text, so that the window's preview
    // treats T as a tap.
    window.Ui().BPMTrackBar->setFocus();
    QTRY_VERIFY(window.Ui().BPMTrackBar->hasFocus());
    QTest::keyClick(window.Ui().BPMTrackBar, Qt::Key_T);
    QCOMPARE(window.Ui().BPMTrackBar->Position(), 120); // one tap sets nothing
    for (int gap : gapsMs) {
        // The clock moves before each tap, so the table's gap is exactly the interval that the
        // form measures.
        clock.Now += std::chrono::milliseconds(gap);
        QTest::keyClick(window.Ui().BPMTrackBar, Qt::Key_T);
    }
    // The slider, the engine and both labels must agree; moving the slider alone would leave the
    // others behind.
    QCOMPARE(window.Ui().BPMTrackBar->Position(), tempo);
    QCOMPARE(int(Get(engine::BPM)), tempo);
    QCOMPARE(window.Ui().BPMvalueText->Caption(), std::to_string(tempo));
    QCOMPARE(window.Ui().LabelBPMlarge->Caption(), std::to_string(tempo));
}

// Where T is typed text (the preset grid's cell editor, a number box on the page) it stays text; the Tap
// button taps as the key does.
void PracticeWindowTest::tapKeyLeavesTypingAlone() {
    TWindowUnderTest window("tapTyping");
    QVERIFY(window.Open());
    TTestClock clock;
    clock.Attach(*window.Form);
    platform::TStringGrid& grid = *window.Ui().StringGridMetronome;
    // With whole rows selected there would be no single cell to type into.
    grid.SetRowSelect(false);
    QVERIFY(grid.SelectCell(2, 1));
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    // Read after the cell is selected, since selecting a row loads its preset and may change the
    // tempo.
    const int tempo = window.Ui().BPMTrackBar->Position(); // the selected row's preset
    for (int i = 0; i < 4; ++i) {
        clock.Now += 300ms;
        // The focus is looked up for each key, because the first one can open the cell's editor,
        // which then receives the rest. Counted as taps, these keys would ask for 60000 / 300 =
        // 200.
        QTest::keyClicks(QApplication::focusWidget(), "t");
    }
    QCOMPARE(window.Ui().BPMTrackBar->Position(), tempo);
    QVERIFY(grid.Editor() != nullptr);
    // All four letters must have arrived in the cell: a key swallowed by the preview would be
    // missing here even if the tempo had not moved.
    QVERIFY2(grid.Cell(2, 1).find("tttt") != std::string::npos, grid.Cell(2, 1).c_str());

    app::TPracticePage& page = *window.Form->PracticePage();
    window.Ui().PageControl1->SetActivePage(window.Form->PracticeSheet);
    page.TrainerStart->setFocus();
    QTRY_VERIFY(page.TrainerStart->hasFocus());
    for (int i = 0; i < 4; ++i) {
        clock.Now += 300ms;
        // A number box does not accept the letter, but it is still a place for typing, so T must
        // not tap from here either.
        QTest::keyClick(page.TrainerStart, Qt::Key_T);
    }
    QCOMPARE(window.Ui().BPMTrackBar->Position(), tempo);

    // Clicks 400 ms apart give 60000 / 400 = 150.
    for (int i = 0; i < 3; ++i) {
        clock.Now += 400ms;
        QTest::mouseClick(page.TapButton, Qt::LeftButton);
    }
    QCOMPARE(window.Ui().BPMTrackBar->Position(), 150);
}

// The trainer's tempo moves the slider and the labels; its end stops the window as the Stop button does.
void PracticeWindowTest::trainerTempoAndEndFromTheEngine() {
    TWindowUnderTest window("trainerMessages");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    // The trainer's messages belong to a running metronome, so it is started first; the messages
    // are then posted by hand in place of the engine's own.
    form.ToggleStartStop();
    platform::PostMessage(&form, engine::WM_PRACTICE_TEMPO, 104, 0);
    TWindowUnderTest::Deliver();
    // A tempo from the engine must reach the slider, the labels and the engine's BPM alike, and
    // must not stop the click.
    QCOMPARE(window.Ui().BPMTrackBar->Position(), 104);
    QCOMPARE(window.Ui().BPMvalueText->Caption(), std::string("104"));
    QCOMPARE(window.Ui().LabelBPMlarge->Caption(), std::string("104"));
    QCOMPARE(int(Get(engine::BPM)), 104);
    QVERIFY(Get(engine::MetronomeRunning));
    platform::PostMessage(&form, engine::WM_PRACTICE_ENDED, 0, 0);
    TWindowUnderTest::Deliver();
    QVERIFY(!Get(engine::MetronomeRunning));
    // Stopped, the window hides the beat digit and shows the clock again, so the end message has
    // to go through the window's full stop and not just halt the engine.
    QVERIFY(form.BeatDigit->isHidden());
    QVERIFY(!form.LedClock->isHidden());
    // A late end after the stop changes nothing.
    platform::PostMessage(&form, engine::WM_PRACTICE_ENDED, 0, 0);
    // Such a message can still be in the queue when the user stops. A handler that simply toggled
    // would start the metronome again here.
    TWindowUnderTest::Deliver();
    QVERIFY(!Get(engine::MetronomeRunning));
}

void PracticeWindowTest::practiceTimerCountsAndStops() {
    TWindowUnderTest window("practiceTimer");
    QVERIFY(window.Open());
    TTestClock clock;
    clock.Attach(*window.Form);
    app::TPracticePage& page = *window.Form->PracticePage();
    // The limit is set before the start, and the times below are chosen around its 120 s.
    page.StopAfter->setValue(2);
    window.Form->ToggleStartStop();
    QVERIFY(page.TimeTicker->Enabled());
    QCOMPARE(page.TimeText->Caption(), std::string("00:00"));
    clock.Now += 65s;
    // Tick is called directly because the test's clock moves without real time passing; the ticker
    // would come too late.
    page.Tick();
    QCOMPARE(page.TimeText->Caption(), std::string("01:05"));
    // 65 s + 54.999 s = 119.999 s: one millisecond short of the limit, so the click still runs and
    // the text is cut down to 01:59.
    clock.Now += 54s + 999ms;
    page.Tick();
    QVERIFY(Get(engine::MetronomeRunning));
    QCOMPARE(page.TimeText->Caption(), std::string("01:59"));
    clock.Now += 1ms;
    page.Tick();
    // At exactly 120 s the tick itself stops the metronome and switches off its own ticker, and
    // the text must still be brought up to 02:00.
    QVERIFY(!Get(engine::MetronomeRunning));
    QVERIFY(!page.TimeTicker->Enabled());
    QCOMPARE(page.TimeText->Caption(), std::string("02:00"));
    // The time stands while stopped and starts afresh with the next start.
    clock.Now += 30s;
    page.Tick();
    QCOMPARE(page.TimeText->Caption(), std::string("02:00"));
    window.Form->ToggleStartStop();
    QCOMPARE(page.TimeText->Caption(), std::string("00:00"));
}

// The page lists "Standard" and the server's device; choosing one while clicking re-opens the stream in
// place of the old one and the click goes on; the settings file keeps the choice and a restart plays
// through it again; "Standard" takes the key away.
void PracticeWindowTest::outputDeviceChosenReopensAndIsRestored() {
    // The device can only be listed and opened with a JACK server running, so without one the test
    // is skipped and does not fail.
    if (!qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER"))
        QSKIP("no JACK dummy server: run through `make test`, which starts one");
    TWindowUnderTest window("outputDevice");
    QVERIFY(window.Open());
    app::TPracticePage* page = window.Form->PracticePage();
    // The list of devices may arrive some time after the window opens, so the test waits for the
    // entry before choosing it.
    QTRY_VERIFY(Entries(*page->OutputDeviceBox).contains(JackDevice));
    QCOMPARE(page->OutputDeviceBox->itemText(0), QString("Standard"));
    QCOMPARE(page->OutputDeviceBox->currentIndex(), 0);
    window.Form->ToggleStartStop();
    QVERIFY(StreamRuns());

    // Chosen while the metronome runs, so the stream has to be changed without a stop and start by
    // the user.
    page->OutputDeviceBox->setCurrentText(JackDevice);
    QCOMPARE(window.Form->Practice().OutputDevice, std::string(JackDevice));
    QVERIFY(StreamRuns());
    // Two ports belong to one stream. If the old stream were still open beside the new one, there
    // would be more.
    QCOMPARE(OurJackPorts().size(), std::size_t{2});
    window.Form->ToggleStartStop();
    window.Close();
    // Changing the device must not bring up a message; the texts are printed if it does.
    QVERIFY2(window.Boxes.Texts().empty(), BoxesShown(window).c_str());
    const std::string written = window.ReadFile("taktolino.ini");
    QVERIFY2(written.ends_with("[Practice]\r\nOutputDevice=JACK Audio Connection Kit: system\r\n"),
             written.c_str());

    window.Form.reset();
    QVERIFY(window.Open());
    page = window.Form->PracticePage();
    // The stored name is selected at once, even if the search for devices has not finished.
    QCOMPARE(page->OutputDeviceBox->currentText(), QString(JackDevice));
    // More than two entries means that the list found has arrived, beyond "Standard" and the
    // stored name. Filling the box again must leave the choice as it was.
    QTRY_VERIFY(page->OutputDeviceBox->count() > 2);
    QCOMPARE(page->OutputDeviceBox->currentText(), QString(JackDevice));
    window.Form->ToggleStartStop();
    QVERIFY(StreamRuns());
    QCOMPARE(OurJackPorts().size(), std::size_t{2});
    // Back to "Standard" while clicking; the stream must go on. This time the window is then
    // closed without stopping first.
    page->OutputDeviceBox->setCurrentIndex(0);
    QVERIFY(StreamRuns());
    window.Close();
    QVERIFY2(window.Boxes.Texts().empty(), BoxesShown(window).c_str());
    const std::string back = window.ReadFile("taktolino.ini");
    // The device was the only value away from its default, so the whole section goes with it.
    QVERIFY2(back.find("Practice") == std::string::npos, back.c_str());
}

// A device stored in an earlier run and not there now: "Standard" plays, the user is told once, the
// page shows "Standard", and the file forgets the name.
void PracticeWindowTest::storedOutputDeviceNotThereFallsBackOnce() {
    if (!qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER"))
        QSKIP("no JACK dummy server: run through `make test`, which starts one");
    constexpr const char* gone = "ALSA: USB Audio CODEC (hw:3,0)";
    TWindowUnderTest window("outputDeviceGone");
    // The name is put into the file by hand, as an earlier run would have left it, because a
    // device that is not there cannot be chosen on the page.
    window.WriteFile("taktolino.ini",
                     std::string("[Settings]\r\nBars=4\r\n\r\n[Practice]\r\nOutputDevice=") + gone + "\r\n");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    // The message comes without the metronome being started, so the test simply waits for it.
    QTRY_COMPARE(BoxesSaying(window, DeviceMissingText(gone)), 1L);
    // The form forgets the name together with the message; keeping it would bring the same message
    // back at the next start.
    QVERIFY(form.Practice().OutputDevice.empty());
    QTRY_VERIFY(Entries(*form.PracticePage()->OutputDeviceBox).contains(JackDevice));
    QCOMPARE(form.PracticePage()->OutputDeviceBox->currentIndex(), 0);
    for (int i = 0; i < 2; ++i) { // start and stop tell nothing more
        form.ToggleStartStop();
        // Waiting for a second of frames shows that the fallback really plays, and gives a
        // repeated message time to appear.
        QVERIFY(StreamRuns());
        form.ToggleStartStop();
    }
    QVERIFY(!form.NoSound());
    // Counts the boxes of every text, so a different message during the starts and stops would
    // fail too.
    QCOMPARE(window.Boxes.Texts().size(), std::size_t{1});
    window.Close();
    const std::string written = window.ReadFile("taktolino.ini");
    QVERIFY2(written.find("OutputDevice") == std::string::npos, written.c_str());
}

void PracticeWindowTest::practicePageTextsShowWhole_data() {
    QTest::addColumn<QString>("name");
    // These are the controls' object names, by which the test finds them. A control renamed on the
    // page needs the same change here, and a new one needs its own row to be checked.
    for (const char* name : {"PracticeRhythmGroup",
                             "PracticeSoundGroup",
                             "PracticeTrainerGroup",
                             "PracticeGapGroup",
                             "PracticeTimerGroup",
                             "SubdivisionText",
                             "SubdivisionBox",
                             "SwingText",
                             "SwingBox",
                             "GroupingText",
                             "GroupingBox",
                             "CountInText",
                             "CountInBox",
                             "TapText",
                             "SoundText",
                             "SoundBox",
                             "LevelText0",
                             "LevelText1",
                             "LevelText2",
                             "LevelText3",
                             "LevelText4",
                             "LevelText5",
                             "LevelValue0",
                             "LevelBar0",
                             "LampHintText",
                             "TrainerOn",
                             "TrainerText0",
                             "TrainerText1",
                             "TrainerText2",
                             "TrainerText3",
                             "TrainerText4",
                             "TrainerText5",
                             "TrainerStart",
                             "TrainerGoal",
                             "TrainerStep",
                             "TrainerBars",
                             "TrainerMode",
                             "TrainerEnd",
                             "GapPlayText",
                             "GapPlay",
                             "GapSilentText",
                             "GapSilent",
                             "RandomBeat",
                             "TimeText",
                             "StopAfterText",
                             "StopAfter",
                             "PracticeOutputGroup",
                             "OutputDeviceText",
                             "OutputDeviceBox"})
        QTest::newRow(name) << QString(name);
}

// Every text of the page shows whole in our font, none cut off, none under a neighbour; every group
// inside the page. Run at 96 and at 144 pixels per inch (QT_SCALE_FACTOR=1.5).
void PracticeWindowTest::practicePageTextsShowWhole() {
    QFETCH(QString, name);
    TWindowUnderTest window("practiceTexts");
    QVERIFY(window.Open());
    // A page that is not active is hidden, and its controls would fail the check for visibility
    // below. Handling the events lets the layout settle before anything is measured.
    window.Ui().PageControl1->SetActivePage(window.Form->PracticeSheet);
    QApplication::processEvents();
    const QWidget& page = *window.Form->PracticeSheet;
    // Searches the page and what lies inside it, and gives null for an unknown name, which fails
    // here before anything is measured.
    const QWidget* widget = page.findChild<QWidget*>(name);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    // Stays empty if the control shows whole; otherwise it says what is cut off and by how much.
    // The kind of control decides how it is measured, and TrainerOn, being a check box, counts as
    // a button.
    QString problem;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        problem = apptest::LabelCut(*label, page);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        problem = apptest::ButtonCut(*button, page);
    else if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        problem = apptest::BoxCut(*widget, page);
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        // The title needs its own width plus 16 pixels: one of 100 pixels fits a group 116 wide
        // but not one of 115. Only if it fits is the group's own rectangle checked against the
        // page.
        const int title = group->fontMetrics().horizontalAdvance(group->title());
        problem = title + 16 > group->width() ? apptest::Measured("the title", title + 16, group->width())
                                              : apptest::HiddenPart(*group, group->rect(), page);
    } else if (qobject_cast<const platform::TTrackBar*>(widget))
        problem = apptest::HiddenPart(*widget, widget->rect(), page);
    else
        QFAIL("no check for this kind of control");
    QVERIFY2(problem.isEmpty(), qPrintable(QString("%1: %2").arg(name, problem)));
}

// Supplies main with a QApplication, which the widgets need. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(PracticeWindowTest)
#include "test_practice_window.moc"
