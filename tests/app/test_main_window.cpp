// The main window offscreen, over fake MIDI services: start-up, keys, start and stop, output kinds, the
// beat display, the code-built layout and the close sequence.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fstream>

#include "StderrCapture.h"
#include "TextsShowWhole.h"
#include "WindowFixture.h"
#include "app/AppPaths.h"
#include "app/CloseSignals.h"
#include "controls/BorderPanel.h"
#include "controls/DigitGeometry.h"
#include "controls/Digitled.h"
#include "controls/GlowColBtn.h"
#include "controls/LedClockCtl.h"
#include "engine/CustomPortaudioThread.h"
#include "engine/Engine.h"
#include "engine/MetronomeState.h"
#include "platform/Beep.h"
#include "platform/canvas/Color.h"
#include "platform/canvas/Scale.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

using apptest::ButtonCut;
using apptest::LabelCut;
using apptest::LineEditCut;
using apptest::ListCut;
using apptest::MemoCut;
using apptest::Packed;
using apptest::TWindowUnderTest;
using engine::Get;

namespace {

// Hands back a vector of its own, so a test can cut the front off its result without touching what
// the fake has recorded.
std::vector<uint32_t> SentTo(const platform::TFakeMidiSystem& midi, uint32_t port) {
    return midi.Sent(port);
}

// One entry per lamp in the order of BeatLamps, lit or not. Tests compare it with seven-entry
// vectors, so they also notice a change in the number of lamps.
std::vector<bool> LampStates(const app::TForm1& form) {
    std::vector<bool> states;
    for (controls::TBorderPanel* lamp : form.BeatLamps)
        states.push_back(lamp->LEDstatus());
    return states;
}

// Uses isHidden and not isVisible: it tells whether the lamp itself was hidden, and stays
// independent of whether the window or a panel around the lamp is showing.
std::vector<bool> LampsShown(const app::TForm1& form) {
    std::vector<bool> shown;
    for (controls::TBorderPanel* lamp : form.BeatLamps)
        shown.push_back(!lamp->isHidden());
    return shown;
}

// The boxes shown so far, for a failure message: an unexpected box says what went wrong.
std::string BoxesShown(const apptest::TWindowUnderTest& window) {
    // Each text stands in its own brackets, so an empty text or one with spaces can still be told
    // apart. With no boxes the result is just the heading.
    std::string shown = "boxes shown:";
    for (const std::string& text : window.Boxes.Texts())
        shown += " [" + text + "]";
    return shown;
}

// Counts exact matches only, a text that merely contains the wanted one is left out. The result is
// a long, which is why callers compare with 0L and 1L: QCOMPARE wants the same type on both sides.
long CountOf(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
}

// Stands in for the engine's beat report. Posting alone changes nothing yet; the delivery right
// after makes the form handle the beat before this returns, together with whatever else was
// waiting in the queue.
void PostBeat(app::TForm1& form, int beat) {
    platform::PostMessage(&form, engine::WM_BEAT, beat, 0);
    TWindowUnderTest::Deliver();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row and reads the row with
// QFETCH. Each test builds its own TWindowUnderTest, so files, fake ports and scripted boxes do
// not carry over from one row to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before every data row. The engine's values are
    // shared by the whole process, so without the reset a tempo or metre set by one row would
    // still be there when the next window opens.
    void init() { engine::ResetMetronomeState(); }

    void startUp();
    void barsSevenStillStartsInFourFour();
    void outputPorts_data();
    void outputPorts();
    void keyBindings_data();
    void keyBindings();
    void spaceReachesTheGridEditor();
    void startStopAppearanceAndStopBytes_data();
    void startStopAppearanceAndStopBytes();
    void startStopButtonTogglesOnPressOnly();
    void outputKinds_data();
    void outputKinds();
    void beatMessages_data();
    void beatMessages();
    void midiErrorMessageIsAccepted();
    void layoutBeatLampsForSixEightAndBack();
    void codeBuiltGeometryAt96();
    void fixedTextsShowWhole_data();
    void fixedTextsShowWhole();
    void settingsPageTextsShowWhole_data();
    void settingsPageTextsShowWhole();
    void plusAndMinusAreBoldAtHeight15();
    void trackBarTicksClearOfTheBevel();
    void noteListsSetTheClickNotes();
    void presetsRoundTripThroughTheWindow();
    void unreadablePresetFileStillStartsTheEngineAndIsKept();
    void failedLoadLeavesTheGrid();
    void settingsWrittenAtClose();
    void unwritableSettingsStillClose();
    void noAudioOutputIsToldOnceAndShown();
    void signalClosesOnceAndWritesEverything();
    void unwritableFilesOnASignalGoToStandardError();
};

// No settings and no preset file is written first, so everything checked here is what the program
// chooses by itself.
void MainWindowTest::startUp() {
    TWindowUnderTest window("startUp");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    QCOMPARE(form.windowTitle(), QString("Taktolino - metronome - freeware -  V 0.25 - 2021-05-23"));
    QCOMPARE(window.Ui().BPMvalueText->Caption(), std::string("120"));
    QCOMPARE(window.Ui().LabelBPMlarge->Caption(), std::string("120"));
    QCOMPARE(Get(engine::BPM), uint16_t{120});
    QCOMPARE(form.size(), QSize(801, 531));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.Ui().PageControl1->ActivePageIndex(), 0);
    QVERIFY(!window.Ui().TabSheet2->TabVisible());
    QCOMPARE(form.pos(), QPoint(5, 5));
    // Both lists offer the same entries, so one index means the same note in either of them.
    QCOMPARE(window.Ui().MidiListBoxLow->Items(), window.Ui().MidiListBoxHigh->Items());
    QCOMPARE(window.Ui().PathComboBoxEx->Text(), std::string("PathComboBoxEx"));
    QVERIFY(window.Ui().PathComboBoxEx->Items().empty());
    // The lists begin at note 35, so the index is the note number less 35: note 76 stands at 41
    // and note 77 at 42.
    QCOMPARE(window.Ui().MidiListBoxHigh->ItemIndex(), 76 - 35);
    QCOMPARE(window.Ui().MidiListBoxLow->ItemIndex(), 77 - 35);
    QCOMPARE(Get(engine::MidiVelocityHigh), uint8_t{127});
    QCOMPARE(Get(engine::MidiVelocityLow), uint8_t{90});
    QCOMPARE(window.Ui().RadioGroup1->ItemIndex(), 0);
    // Right after the controls are built: lamps silver, digit hidden, clock shown.
    QCOMPARE(LampStates(form), std::vector<bool>(7, false));
    QVERIFY(form.BeatDigit->isHidden());
    QVERIFY(!form.LedClock->isHidden());
    QCOMPARE(form.BeatDigit->Segments(), controls::BarBit(controls::bpoint)); // only the decimal point
    // On the test's JACK server the stream opens: no notice and no box about the audio output.
    if (qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER")) {
        // Checked only where the environment names a JACK server; elsewhere an audio output can't
        // be counted on and the block is skipped.
        engine::TTaktolinoPortaudioThread* thread = engine::PortAudioThread.load();
        // The latency is an optional that stays empty until there is a value to report, so the
        // test polls for it with the event loop running instead of checking once.
        QTRY_VERIFY(thread->OutputLatencyFrames().has_value());
        // That something does not happen can only be seen after giving it time: a late failure
        // report gets 200 ms to arrive and is then delivered before the notice and the boxes are
        // checked.
        QTest::qWait(200);
        TWindowUnderTest::Deliver();
        QVERIFY(!form.NoSound());
        QVERIFY(form.NoSoundLabel->isHidden());
        QCOMPARE(CountOf(window.Boxes.Texts(), app::NoSoundBoxText), 0L);
    }
}

void MainWindowTest::barsSevenStillStartsInFourFour() {
    TWindowUnderTest window("bars7");
    // Written before Open, because the settings are read while the window starts. Only Bars holds
    // a value that is not taken over; the other two keys show that one such value does not discard
    // the rest of the file.
    window.WriteFile("taktolino.ini", "[Settings]\r\nBars=7\r\nClickDevice=2\r\nMidiNoteHigh=42\r\n");
    QVERIFY(window.Open());
    // Index 1 is 4/4, the same as without a file. The metre's index is its number of beats less 3.
    QCOMPARE(window.Ui().RadioGroup2->ItemIndex(), 1);
    QCOMPARE(Get(engine::BeatsPerBar), uint8_t{4});
    QCOMPARE(LampsShown(*window.Form), (std::vector<bool>{true, true, true, true, false, false, false}));
    QCOMPARE(window.Ui().RadioGroup1->ItemIndex(), 2);
    // Note 42 from the file gives index 7.
    QCOMPARE(window.Ui().MidiListBoxHigh->ItemIndex(), 42 - 35);
}

// The rows spell out the rule for the start-up ticks: the software synth is ticked when it is the
// only port, and left unticked as soon as there is another one, which is ticked instead.
void MainWindowTest::outputPorts_data() {
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QList<bool>>("ticked");
    QTest::newRow("none") << QStringList{} << QList<bool>{};
    QTest::newRow("only the software synth")
        << QStringList{"Microsoft GS Wavetable Synth"} << QList<bool>{true};
    QTest::newRow("software synth and another")
        << QStringList{"Microsoft GS Wavetable Synth", "USB MIDI Interface"} << QList<bool>{false, true};
}

void MainWindowTest::outputPorts() {
    QFETCH(QStringList, ports);
    QFETCH(QList<bool>, ticked);
    TWindowUnderTest window("ports");
    // The ports have to exist before Open, since the list is filled at start-up. They are added in
    // list order, so the row number i in the checks below is also the port number of the fake.
    for (const QString& port : ports)
        window.Midi.AddOutputPort(port.toStdString());
    window.Midi.AddInputPort("Keyboard");
    QVERIFY(window.Open());
    const platform::TCheckListBox& list = *window.Ui().OutputDeviceList;
    QCOMPARE(list.Count(), static_cast<int>(ports.size()));
    for (int i = 0; i < ports.size(); ++i) {
        QCOMPARE(list.Item(i), ports[i].toStdString());
        QCOMPARE(list.Checked(i), ticked[i]);
        // The first argument of IsOpen chooses the direction, false for outputs and true for
        // inputs. A ticked output must really be open and an unticked one closed, not just drawn
        // that way.
        QCOMPARE(window.Midi.IsOpen(false, i), ticked[i]);
    }
    QCOMPARE(window.Ui().InputDeviceList->Items(), std::vector<std::string>{"Keyboard"});
    // The input is listed but start-up does not open it.
    QVERIFY(!window.Midi.IsOpen(true, 0));
    QVERIFY2(window.Boxes.Texts().empty(), BoxesShown(window).c_str());

    // The window is closed and then destroyed before looking again, while the fake MIDI system
    // lives on in the fixture and can still be asked. Every output opened at the start must have
    // been given back by then.
    window.Close();
    window.Form.reset();
    for (int i = 0; i < ports.size(); ++i)
        QVERIFY(!window.Midi.IsOpen(false, i));
}

// Tempo and metre are given before and after the key. The metre is the index in RadioGroup2, from
// 0 for 3/4 to 4 for 7/8, so Up lowers it, Down raises it, and both stop at the ends.
void MainWindowTest::keyBindings_data() {
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("metre");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tempoAfter");
    QTest::addColumn<int>("metreAfter");
    // Keys and modifiers travel through the table as plain ints and are cast back to their Qt
    // types where the key is sent.
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier,
              ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("left at the minimum") << 25 << 1 << int(Qt::Key_Left) << none << 25 << 1;
    QTest::newRow("left") << 120 << 1 << int(Qt::Key_Left) << none << 119 << 1;
    // With Shift a step is 10, as 40 to 30 shows, and the result is held within 25 to 250: 30
    // would go to 20 and stops at 25, 245 would go to 255 and stops at 250.
    QTest::newRow("shift left at 30") << 30 << 1 << int(Qt::Key_Left) << shift << 25 << 1;
    QTest::newRow("shift left at 40") << 40 << 1 << int(Qt::Key_Left) << shift << 30 << 1;
    QTest::newRow("right at the maximum") << 250 << 1 << int(Qt::Key_Right) << none << 250 << 1;
    QTest::newRow("shift right at 245") << 245 << 1 << int(Qt::Key_Right) << shift << 250 << 1;
    // Control together with Shift moves by 1 and not by 10, so the large step belongs to Shift
    // alone.
    QTest::newRow("ctrl shift right at 100") << 100 << 1 << int(Qt::Key_Right) << ctrlShift << 101 << 1;
    QTest::newRow("up") << 120 << 2 << int(Qt::Key_Up) << none << 120 << 1;
    QTest::newRow("up at 3/4") << 120 << 0 << int(Qt::Key_Up) << none << 120 << 0;
    QTest::newRow("down") << 120 << 2 << int(Qt::Key_Down) << none << 120 << 3;
    QTest::newRow("down at 7/8") << 120 << 4 << int(Qt::Key_Down) << none << 120 << 4;
}

// The keys go to a focused edit box: a consumed arrow never moves its cursor.
void MainWindowTest::keyBindings() {
    QFETCH(int, tempo);
    QFETCH(int, metre);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, tempoAfter);
    QFETCH(int, metreAfter);
    TWindowUnderTest window("keys");
    QVERIFY(window.Open());
    // Set through the controls and after Open, so start-up can't overwrite the row's starting
    // values and the engine receives them the way it does from a user.
    window.Ui().BPMTrackBar->SetPosition(tempo);
    window.Ui().RadioGroup2->SetItemIndex(metre);
    // The edit box is on the second page. A widget on a page that is not showing can't take the
    // focus, so the page has to change first.
    window.Ui().PageControl1->SetActivePageIndex(1);
    QLineEdit* edit = window.Ui().Edit2;
    edit->setFocus();
    // A place in the middle of the text: at either end, an arrow that slipped through in that
    // direction would leave the cursor where it is and go unnoticed.
    edit->setCursorPosition(5);
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // One key press has to arrive in four places that must agree: the track bar, the engine's
    // tempo, the caption and the metre with its beats.
    QCOMPARE(window.Ui().BPMTrackBar->Position(), tempoAfter);
    QCOMPARE(int(Get(engine::BPM)), tempoAfter);
    QCOMPARE(window.Ui().BPMvalueText->Caption(), std::to_string(tempoAfter));
    QCOMPARE(window.Ui().RadioGroup2->ItemIndex(), metreAfter);
    // Index plus 3 gives the beats, for instance index 4 for 7/8 gives 7.
    QCOMPARE(int(Get(engine::BeatsPerBar)), metreAfter + 3);
    QCOMPARE(edit->cursorPosition(), 5);
    QVERIFY(!Get(engine::MetronomeRunning));
}

// Space toggles the metronome from an ordinary edit box, but belongs to the grid once the grid or
// its cell editor has the focus. Both halves run in one window, so the change of focus between
// them is tested as well.
void MainWindowTest::spaceReachesTheGridEditor() {
    TWindowUnderTest window("gridSpace");
    QVERIFY(window.Open());
    QWidget* edit = window.Ui().Edit2;
    window.Ui().PageControl1->SetActivePageIndex(1);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Space);
    QVERIFY(Get(engine::MetronomeRunning));
    QCOMPARE(window.Ui().Edit2->text(), QString("MidiIn Data Monitor")); // consumed
    // A second press stops the metronome again, so the grid half below starts from a stopped one
    // and its checks can only fail because of the grid.
    QTest::keyClick(edit, Qt::Key_Space);
    QVERIFY(!Get(engine::MetronomeRunning));

    // The grid's cell editor gets the space: it goes into the cell, the metronome stays stopped.
    window.Ui().PageControl1->SetActivePageIndex(0);
    platform::TStringGrid& grid = *window.Ui().StringGridMetronome;
    grid.SetRowSelect(false);
    // A cell is chosen before any typing, so the text lands in a known place that can be read back
    // at the end.
    QVERIFY(grid.SelectCell(2, 1));
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    QTest::keyClick(&grid, Qt::Key_Space); // the grid itself has the focus
    QVERIFY(!Get(engine::MetronomeRunning));
    // Sent to whichever widget holds the focus by now, the grid or an editor inside it, so the
    // test does not depend on what the space before has already opened.
    QTest::keyClicks(QApplication::focusWidget(), "a");
    QLineEdit* editor = grid.Editor();
    QVERIFY(editor != nullptr);
    // The space stands between two letters, so it can only show up in the cell if the editor
    // itself received it.
    QTest::keyClicks(editor, " b");
    QVERIFY(!Get(engine::MetronomeRunning));
    // Looks for the letters inside the cell instead of comparing the whole text, since the cell
    // may hold other characters around them.
    QVERIFY2(grid.Cell(2, 1).find("a b") != std::string::npos, grid.Cell(2, 1).c_str());
}

// Packed puts the status in the low byte, then the two data bytes: 0x99, 76, 0 becomes 0x4C99. In
// MIDI, a note-on with velocity 0 ends the note, and controller 120 on the same channel silences
// everything. Stopping ends both click notes with either output; with the MIDI output the
// controller message goes out before them.
void MainWindowTest::startStopAppearanceAndStopBytes_data() {
    QTest::addColumn<int>("output");
    QTest::addColumn<QList<uint32_t>>("bytesOnStop");
    QTest::newRow("audio") << 0 << QList<uint32_t>{Packed(0x99, 76, 0), Packed(0x99, 77, 0)};
    QTest::newRow("midi") << 1
                          << QList<uint32_t>{Packed(0xB9, 120, 0), Packed(0x99, 76, 0), Packed(0x99, 77, 0)};
}

void MainWindowTest::startStopAppearanceAndStopBytes() {
    QFETCH(int, output);
    QFETCH(QList<uint32_t>, bytesOnStop);
    TWindowUnderTest window("startStop");
    window.Midi.AddOutputPort("USB MIDI Interface");
    QVERIFY(window.Open());
    // Chosen before the first start. Whatever this sends to the port is left out later, because
    // only messages after sentBefore count.
    window.Ui().RadioGroup1->SetItemIndex(output);
    app::TForm1& form = *window.Form;
    QCOMPARE(form.StartStopButton->Color(), platform::TColor{0xC0C0C0}); // as built, before the first start

    // Goes to the widget that has the focus after opening, as a real key press would, without
    // naming a particular control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(Get(engine::MetronomeRunning));
    QCOMPARE(form.StartStopButton->Color(), platform::TColor{0xC0DCC0});
    QVERIFY(!form.BeatDigit->isHidden());
    QVERIFY(form.LedClock->isHidden());

    // Lights a lamp and shows a digit, so the checks after the stop see something being cleared
    // and not just a state that was dark all along.
    PostBeat(form, 1);
    const std::size_t sentBefore = SentTo(window.Midi, 0).size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!Get(engine::MetronomeRunning));
    QCOMPARE(form.StartStopButton->Color(), platform::clActiveBorder);
    QVERIFY(form.BeatDigit->isHidden());
    QVERIFY(!form.LedClock->isHidden());
    QCOMPARE(LampStates(form), std::vector<bool>(7, false));
    std::vector<uint32_t> sent = SentTo(window.Midi, 0);
    // Drops everything sent before the stop and keeps the tail.
    sent.erase(sent.begin(), sent.begin() + sentBefore);
    // MIDI beats of the metronome thread may still arrive; the stop's messages come in this order.
    std::vector<uint32_t> stopBytes;
    // Keeps controller messages (low byte 0xB9) and notes whose velocity, from bit 16 up, is 0. A
    // sounding beat such as 0x99, 76, 90 is 0x5A4C99; shifted by 16 it leaves 0x5A, so it is
    // dropped, while the stop's 0x4C99 leaves 0 and stays.
    for (uint32_t message : sent)
        if ((message & 0xFF) == 0xB9 || ((message & 0xFF) == 0x99 && (message >> 16) == 0))
            stopBytes.push_back(message);
    // Compares the order as well as the content, so the notes may not end before the controller
    // message is sent.
    QCOMPARE(QList<uint32_t>(stopBytes.begin(), stopBytes.end()), bytesOnStop);
}

// Press and release are sent separately: with a single click, a button that toggled on both would
// end up stopped, and one that toggled only on release would look right.
void MainWindowTest::startStopButtonTogglesOnPressOnly() {
    TWindowUnderTest window("button");
    QVERIFY(window.Open());
    controls::TGlowColorButton* button = window.Form->StartStopButton;
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    QVERIFY(Get(engine::MetronomeRunning));
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    QVERIFY(Get(engine::MetronomeRunning));
    // After the click the focus goes to the tempo track bar and does not stay on the button. This
    // may need another turn of the event loop, hence the waiting check.
    QTRY_VERIFY(window.Ui().BPMTrackBar->hasFocus());
}

// Only the MIDI output enables the port and note lists and draws the heading in black; the other
// two leave them disabled and silver. Going from MIDI to one of those also has to silence the MIDI
// ports.
void MainWindowTest::outputKinds_data() {
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("midiControls");
    QTest::addColumn<uint32_t>("labelColour");
    QTest::addColumn<bool>("silenced");
    QTest::newRow("Audio") << 0 << false << 0xC0C0C0u << true;
    QTest::newRow("MIDI") << 1 << true << 0x000000u << false;
    QTest::newRow("PC Speaker") << 2 << false << 0xC0C0C0u << true;
}

void MainWindowTest::outputKinds() {
    QFETCH(int, output);
    QFETCH(bool, midiControls);
    QFETCH(uint32_t, labelColour);
    QFETCH(bool, silenced);
    TWindowUnderTest window("outputs");
    window.Midi.AddOutputPort("A");
    window.Midi.AddOutputPort("B");
    // Each row starts from a different output than the one it chooses, so setting the index is a
    // real change. The MIDI row starts with the PC speaker, the other two start with MIDI, which
    // is what gives them something to silence.
    window.WriteFile("taktolino.ini",
                     output == 1 ? "[Settings]\r\nClickDevice=2\r\n" : "[Settings]\r\nClickDevice=1\r\n");
    QVERIFY(window.Open());
    // Start-up may already have sent something, so only messages after these counts are judged.
    const std::size_t before0 = window.Midi.Sent(0).size(), before1 = window.Midi.Sent(1).size();

    window.Ui().RadioGroup1->SetItemIndex(output);
    QCOMPARE(int(Get(engine::ClickDevice)), output);
    // The casts give the list a single element type, as the controls belong to different classes.
    for (QWidget* control : {static_cast<QWidget*>(window.Ui().OutputDeviceList),
                             static_cast<QWidget*>(window.Ui().InputDeviceList),
                             static_cast<QWidget*>(window.Ui().MidiListBoxHigh),
                             static_cast<QWidget*>(window.Ui().MidiListBoxLow)})
        QCOMPARE(control->isEnabled(), midiControls);
    QCOMPARE(window.Ui().Label1->FontColor(), platform::TColor{labelColour});
    // One controller 120 message on status 0xB9, the MIDI request to stop all sound on that
    // channel.
    const std::vector<uint32_t> allSoundOff{Packed(0xB9, 120, 0)};
    const std::vector<uint32_t> sent0 = window.Midi.Sent(0);
    // The new messages must be exactly this one, or none at all: anything extra fails the
    // comparison too.
    QCOMPARE(std::vector<uint32_t>(sent0.begin() + before0, sent0.end()),
             silenced ? allSoundOff : std::vector<uint32_t>{});
    // The second port gets one message as well, so every open output is silenced and not only the
    // first.
    QCOMPARE(window.Midi.Sent(1).size() - before1, silenced ? std::size_t{1} : std::size_t{0});
}

// Each row gives the beats in order of arrival and the lamps and digit after the last one. Beats
// count from 1, so beat 1 belongs to lamp 0. A new beat puts out the lamp before it.
void MainWindowTest::beatMessages_data() {
    QTest::addColumn<int>("metre");
    QTest::addColumn<QList<int>>("beats");
    QTest::addColumn<QList<bool>>("lamps");
    QTest::addColumn<QString>("digit");
    QTest::newRow("beat 1") << 1 << QList<int>{1}
                            << QList<bool>{true, false, false, false, false, false, false} << "1";
    QTest::newRow("beat 2 after 1") << 1 << QList<int>{1, 2}
                                    << QList<bool>{false, true, false, false, false, false, false} << "2";
    QTest::newRow("beat 1 clears the bar")
        << 1 << QList<int>{1, 2, 3, 4, 1} << QList<bool>{true, false, false, false, false, false, false}
        << "1";
    // Beat 4 does not belong to 3/4, yet it is still shown: the display accepts any beat from 1 to
    // 7, whatever the metre.
    QTest::newRow("4 in 3/4") << 0 << QList<int>{1, 2, 3, 4}
                              << QList<bool>{false, false, false, true, false, false, false} << "4";
    QTest::newRow("7 in 7/8") << 4 << QList<int>{6, 7}
                              << QList<bool>{false, false, false, false, false, false, true} << "7";
    // Beats outside 1 to 7 are ignored completely, so the lamp and digit of beat 2 stay as they
    // were.
    QTest::newRow("0 and 8 change nothing")
        << 1 << QList<int>{2, 0, 8} << QList<bool>{false, true, false, false, false, false, false} << "2";
}

void MainWindowTest::beatMessages() {
    QFETCH(int, metre);
    QFETCH(QList<int>, beats);
    QFETCH(QList<bool>, lamps);
    QFETCH(QString, digit);
    TWindowUnderTest window("beats");
    QVERIFY(window.Open());
    // The metre is set before the beats, since changing it lays out the lamps again.
    window.Ui().RadioGroup2->SetItemIndex(metre);
    // Each beat is delivered before the next one is posted, so the lamps go through every step of
    // the row.
    for (int beat : beats)
        PostBeat(*window.Form, beat);
    const std::vector<bool> states = LampStates(*window.Form);
    QCOMPARE(QList<bool>(states.begin(), states.end()), lamps);
    QCOMPARE(QString::fromStdString(window.Form->BeatDigit->Character()), digit);
    // Only the row with beat 4 uses metre 0, and beat 4 is lamp 3.
    if (metre == 0)
        QVERIFY(window.Form->BeatLamps[3]->isHidden()); // lit although hidden
}

void MainWindowTest::midiErrorMessageIsAccepted() {
    TWindowUnderTest window("midiError");
    QVERIFY(window.Open());
    // A lit lamp beforehand makes it visible if the error message were taken for a beat or reset
    // the display.
    PostBeat(*window.Form, 1);
    platform::PostMessage(window.Form.get(), platform::WM_USER + 1, 7, 0);
    TWindowUnderTest::Deliver();
    QCOMPARE(LampStates(*window.Form)[0], true);
    // The message is taken without telling the user anything: no box may appear.
    QVERIFY2(window.Boxes.Texts().empty(), BoxesShown(window).c_str());
}

void MainWindowTest::layoutBeatLampsForSixEightAndBack() {
    TWindowUnderTest window("layout");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    window.Ui().RadioGroup2->SetItemIndex(3);
    // The lamps share a width of 420 design pixels, divided by the beats of the bar. In 6/8 at 96
    // pixels per inch the step is 70, each lamp is 64 wide, and they stand at 8, 78, 148 and so
    // on. The scaling comes before the division, because both round.
    const int step = app::s(420) / 6;
    // All seven lamps are checked, also the last one, which 6/8 hides: hidden lamps are laid out
    // with the same step.
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(form.BeatLamps[k]->width(), step - app::s(6));
        QCOMPARE(form.BeatLamps[k]->x(), app::s(8) + k * step);
    }
    QCOMPARE(LampsShown(form), (std::vector<bool>{true, true, true, true, true, true, false}));
    // Back to a shorter bar: lamps that were shown have to disappear and the step grows to a third
    // of the width, 140 at 96 pixels per inch.
    window.Ui().RadioGroup2->SetItemIndex(0);
    QCOMPARE(LampsShown(form), (std::vector<bool>{true, true, true, false, false, false, false}));
    QCOMPARE(form.BeatLamps[1]->x() - form.BeatLamps[0]->x(), app::s(420) / 3);
}

void MainWindowTest::codeBuiltGeometryAt96() {
    if (platform::ScreenPPI() != 96)
        QSKIP("the design values hold at 96 pixels per inch");
    TWindowUnderTest window("geometry");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    QCOMPARE(form.TopPanel->geometry(), QRect(6, 6, 698, 110));
    QCOMPARE(form.SidePanel->geometry(), QRect(712, 6, 84, 517));
    QCOMPARE(window.Ui().RadioGroup2->pos(), QPoint(7, 108));
    QCOMPARE(window.Ui().LabelBPMlarge->pos(), QPoint(12, 33));
    // A position counts from the parent's corner, so the one checked next only means something
    // once the parent is known to be the top panel.
    QCOMPARE(window.Ui().BPMTrackBar->parentWidget(), static_cast<QWidget*>(form.TopPanel));
    QCOMPARE(window.Ui().BPMTrackBar->pos(), QPoint(6, 83));
    QCOMPARE(form.StartStopButton->geometry(), QRect(508, 8, 178, 92));
    QCOMPARE(form.LedClock->geometry(), QRect(435, 8, 65, 65));
    QCOMPARE(form.BeatDigit->geometry(), QRect(440, 7, 56, 56));
    QCOMPARE(form.CloseButton->geometry(), QRect(4, 348, 75, 24));
    QCOMPARE(form.ButtonDown->geometry(), QRect(466, 348, 75, 24));
    QCOMPARE(form.MP3playButton->geometry(), QRect(84, 2, 112, 20));
    // Laid out for 4/4 at show: the lamps stand 105 apart.
    QCOMPARE(form.BeatLamps[0]->geometry(), QRect(8, 8, 99, 50));
    // 420 divided by 4 gives the 105. The seventh lamp is hidden in 4/4 but still has its place,
    // at 638.
    QCOMPARE(form.BeatLamps[6]->x(), 8 + 6 * 105);
}

// One row per label, so a failure names the text that does not fit and the others are still
// checked.
void MainWindowTest::fixedTextsShowWhole_data() {
    QTest::addColumn<QString>("label");
    for (const char* name : {"BPMvalueText", "Label1", "Label2", "Label3", "Label7", "StaticText2",
                             "StaticText3", "StaticText4"})
        QTest::newRow(name) << QString(name);
}

// Our font is wider than the one the form was designed with; every line of these texts must still fit
// inside its label, since a label cuts off what does not.
void MainWindowTest::fixedTextsShowWhole() {
    QFETCH(QString, label);
    TWindowUnderTest window("texts");
    QVERIFY(window.Open());
    // Searches by object name and type, and gives null if either does not match, so a renamed
    // label fails here and is not measured.
    const auto* text = window.Form->findChild<platform::TLabel*>(label);
    QVERIFY(text);
    const int flags = text->alignment() | (text->wordWrap() ? Qt::TextWordWrap : 0);
    // Measured at the label's own width, so the text wraps as it does on screen, and with a height
    // far beyond need, so there is room for every line. A single word too long to wrap shows up as
    // too much width, too many lines as too much height.
    const QRect needed =
        text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 10000), flags, text->text());
    QVERIFY2(needed.width() <= text->width() && needed.height() <= text->height(),
             qPrintable(QString("'%1' needs %2 x %3, has %4 x %5")
                            .arg(text->text())
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(text->width())
                            .arg(text->height())));
}

// The names are object names of quite different controls; the test finds the fitting check from
// the type of the widget.
void MainWindowTest::settingsPageTextsShowWhole_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"Label1", "MidiListBoxHigh", "MidiListBoxLow", "Memo1", "Label2", "Label3", "Edit2", "RadioGroup1"})
        QTest::newRow(name) << QString(name);
}

// Every text of the settings page shows whole in our font: the note lists' entries, the note text, the
// heading over the lists and the rest, none cut off by its box, its group or the page, none under a
// neighbour. Run at 96 and at 144 pixels per inch (QT_SCALE_FACTOR=1.5).
void MainWindowTest::settingsPageTextsShowWhole() {
    QFETCH(QString, name);
    TWindowUnderTest window("settingsTexts");
    QVERIFY(window.Open());
    // Controls on a page that was never shown may not have their final size yet, so the page is
    // brought up and the waiting layout and show events are run before measuring.
    window.Ui().PageControl1->SetActivePageIndex(1);
    QApplication::processEvents();
    // HiddenPart climbs from the control through its parents until it meets this page, so every
    // name in the table has to be of a control inside it.
    const QWidget& page = *window.Ui().TabSheet3;
    const QWidget* widget = window.Form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QString problem;
    // The real class of the widget picks the check, since each kind hides text in its own way: a
    // list scrolls, a label cuts off, a button needs room for its mark. A kind without a branch
    // fails instead of passing unmeasured.
    if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
        problem = ListCut(*list, page);
    } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) {
        problem = MemoCut(*memo, page);
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        problem = LabelCut(*label, page);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        problem = LineEditCut(*edit, page);
    } else if (const auto* group = qobject_cast<const platform::TRadioGroup*>(widget)) {
        // Checks the buttons and not the group: the climb from a button to the page passes through
        // the group anyway. The loop ends at the first problem, so the message is about that
        // button.
        for (int i = 0; i < static_cast<int>(group->Items().size()) && problem.isEmpty(); ++i)
            problem = ButtonCut(*group->Button(i), page);
    } else {
        QFAIL("no check for this kind of control");
    }
    QVERIFY2(problem.isEmpty(), qPrintable(QString("%1: %2").arg(name, problem)));
}

void MainWindowTest::plusAndMinusAreBoldAtHeight15() {
    TWindowUnderTest window("plusMinus");
    QVERIFY(window.Open());
    for (const platform::TButton* button : {window.Ui().ButtonPlus, window.Ui().ButtonMinus}) {
        QVERIFY2(button->font().bold(), qPrintable(button->text()));
        // pixelSize gives -1 for a font set in points, so this also makes sure that the size was
        // set in pixels.
        QCOMPARE(button->font().pixelSize(), 15);
    }
}

// The tempo trackbar reaches below the top panel's face into its bevel; its tick marks must stay above
// it. Every row of the bottom bevel is one colour from the panel's left bevel to its right one, under the
// trackbar as beside it.
void MainWindowTest::trackBarTicksClearOfTheBevel() {
    TWindowUnderTest window("trackBarTicks");
    QVERIFY(window.Open());
    controls::TBorderPanel& panel = *window.Form->TopPanel;
    const platform::TTrackBar& trackBar = *window.Ui().BPMTrackBar;
    // Makes sure the case still exists: if the track bar ended above the bevel, the pixel
    // comparison below would pass without testing anything.
    QVERIFY(trackBar.geometry().bottom() >= panel.height() - panel.BorderWidthNew());
    // Draws the panel with its child widgets on top, as the user sees it. The image is in device
    // pixels, so every position taken from the widgets has to be multiplied by the ratio.
    const QImage shown = panel.grab().toImage();
    const double ratio = shown.devicePixelRatio();
    const int bevel = panel.BorderWidthNew();
    for (int line = 1; line < bevel; ++line) {
        const int y = static_cast<int>((panel.height() - line - 0.5) * ratio);
        // The reference colour comes from the last column before the right bevel, in the same row
        // as the pixels compared with it.
        const QColor expected = shown.pixelColor(static_cast<int>((panel.width() - bevel - 0.5) * ratio), y);
        for (int x = static_cast<int>(bevel * ratio); x < (panel.width() - bevel) * ratio; ++x)
            QVERIFY2(shown.pixelColor(x, y) == expected,
                     qPrintable(QString("bevel line %1 differs at device x %2").arg(line).arg(x)));
    }
}

void MainWindowTest::noteListsSetTheClickNotes() {
    TWindowUnderTest window("notes");
    // Chooses the MIDI output, because the note lists are disabled with the others and a disabled
    // list takes no clicks.
    window.WriteFile("taktolino.ini", "[Settings]\r\nClickDevice=1\r\n");
    QVERIFY(window.Open());
    window.Ui().PageControl1->SetActivePageIndex(1);
    platform::TListBox& high = *window.Ui().MidiListBoxHigh;
    // Entry 7, note 42, is scrolled into view first: the rectangle of an entry out of view lies
    // outside the viewport and a click there would miss. The click goes to the viewport, since
    // that is the widget which receives the mouse in a Qt list.
    high.scrollToItem(high.item(42 - 35));
    QTest::mouseClick(high.viewport(), Qt::LeftButton, {}, high.visualItemRect(high.item(42 - 35)).center());
    QCOMPARE(Get(engine::MidiNoteHigh), uint8_t{42});
}

void MainWindowTest::presetsRoundTripThroughTheWindow() {
    TWindowUnderTest window("presets");
    QVERIFY(window.Open());
    platform::TStringGrid& grid = *window.Ui().StringGridMetronome;
    QCOMPARE(grid.RowCount(), 6);              // no file: the example rows
    QCOMPARE(Get(engine::BPM), uint16_t{120}); // and none of them applied
    // Row 1 is the first preset; its column 1 holds the tempo and column 4 the metre. Both values
    // differ from the defaults 120 and 4/4, so they can only come back through the file.
    grid.SetCell(1, 1, "97");
    grid.SetCell(4, 1, "6/8");
    // Closing is what writes the preset file; no save button is pressed.
    window.Close();
    const std::string saved = window.ReadFile("TaktolinoPresets.tkd");
    QVERIFY(saved.find("text=\"97\"") != std::string::npos);

    // The old window has to be gone before the next Open: assigning the new one there would build
    // it first and destroy the old one afterwards, with both alive over the same engine for a
    // while. From here on the reference to the grid is dead, which is why the grid is fetched
    // again below.
    window.Form.reset();
    QVERIFY(window.Open()); // the file now: loaded, and its first row applied
    QCOMPARE(window.Ui().StringGridMetronome->Cell(1, 1), std::string("97"));
    QCOMPARE(window.Ui().BPMTrackBar->Position(), 97);
    QCOMPARE(Get(engine::BPM), uint16_t{97});
    // The text 6/8 becomes index 3 and 6 beats.
    QCOMPARE(window.Ui().RadioGroup2->ItemIndex(), 3);
    QCOMPARE(Get(engine::BeatsPerBar), uint8_t{6});
    window.Close();
    // The second close writes the loaded presets again, so nothing is lost by merely opening and
    // closing.
    QVERIFY(window.ReadFile("TaktolinoPresets.tkd").find("text=\"97\"") != std::string::npos);
}

void MainWindowTest::unreadablePresetFileStillStartsTheEngineAndIsKept() {
    TWindowUnderTest window("unreadablePresets");
    // The file breaks off in the middle of a tag, so it can't be read as XML at all.
    const std::string broken = "<?xml version=\"1.0\"?>\r\n<CONFIG><grid version=\"3\"><content><cells";
    window.WriteFile("TaktolinoPresets.tkd", broken);
    QVERIFY(window.Open());
    const std::vector<std::string> texts = window.Boxes.Texts();
    QVERIFY(!texts.empty());
    // The first box has to tell the user that the file stays as it is.
    QVERIFY(QString::fromStdString(texts.front()).contains("bleibt, wie sie ist"));
    // The same six example rows as without a file.
    QCOMPARE(window.Ui().StringGridMetronome->RowCount(), 6);
    // The rest of the show ran: the song tab hidden, the window placed, the engine resumed.
    QVERIFY(!window.Ui().TabSheet2->TabVisible());
    QCOMPARE(window.Form->pos(), QPoint(5, 5));
    engine::TTaktolinoPortaudioThread* thread = engine::PortAudioThread.load();
    QVERIFY(thread != nullptr);
    // The engine thread begins suspended and is resumed near the end of the show, so a running
    // thread proves that the failed load did not cut the start short.
    QVERIFY(!thread->Suspended());
    window.Close();
    // Closing normally saves the presets. After a failed load it must not, or the example rows
    // would replace a file the user might still repair. Compared as a whole, so not one byte may
    // change.
    QCOMPARE(window.ReadFile("TaktolinoPresets.tkd"), broken);
}

void MainWindowTest::failedLoadLeavesTheGrid() {
    TWindowUnderTest window("failedLoad");
    QVERIFY(window.Open());
    platform::TStringGrid& grid = *window.Ui().StringGridMetronome;
    // Kept from before the load, to show that the old content is still there and not merely that
    // the row count is right.
    const std::string before = grid.Cell(2, 3);
    // Announces two cells and ends before the first, so the failure comes when part of the file
    // has already been read. A load that changed the grid as it went along would be caught here.
    window.WriteFile(
        "half.tkd",
        "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\"><content><cells><cellcount value=\"2\"/>");
    // Gives the scripted dialogs the path to answer with the next time a file is asked for.
    window.Boxes.ChooseNext((window.Dir() / "half.tkd").string());
    // Calls the handler directly with the button as its sender, so no page has to be showing and
    // no mouse is needed.
    window.Form->LoadGrid1Button->OnClick(window.Form->LoadGrid1Button);
    QCOMPARE(grid.RowCount(), 6);
    QCOMPARE(grid.Cell(2, 3), before);
    // Exactly one box: the failure is told, and told once.
    QVERIFY2(window.Boxes.Texts().size() == 1, BoxesShown(window).c_str());
}

void MainWindowTest::settingsWrittenAtClose() {
    TWindowUnderTest window("settingsAtClose");
    // One number out of range and one that is no number, to see what is written back in their
    // place.
    window.WriteFile("taktolino.ini", "[Settings]\r\nBars=7\r\nMidiNoteHigh=abc\r\n");
    QVERIFY(window.Open());
    window.Ui().RadioGroup2->SetItemIndex(3);
    window.Ui().RadioGroup1->SetItemIndex(2);
    window.Close();
    // The whole file is compared, so order, line ends and keys count too. Index 3 is written as 6
    // beats, the unreadable note comes back as the default 76, and keys the old file did not have
    // are added.
    const std::string expected = "[Settings]\r\nMP3Path=" + app::ProgramFolder() +
                                 "\r\nClickDevice=2\r\nBars=6\r\nMidiNoteHigh=76\r\nMidiNoteLow=77\r\n";
    // Turned into QString so that a failure prints both texts in readable form.
    QCOMPARE(QString::fromStdString(window.ReadFile("taktolino.ini")), QString::fromStdString(expected));
    QVERIFY(!window.Form->isVisible());
}

void MainWindowTest::unwritableSettingsStillClose() {
    TWindowUnderTest window("unwritable");
    QVERIFY(window.Open());
    // Neither can be replaced by a file, also not by root.
    std::filesystem::create_directory(window.Dir() / "taktolino.ini");
    std::filesystem::create_directory(window.Dir() / "TaktolinoPresets.tkd");
    const std::size_t before = window.Boxes.Texts().size();
    window.Close();
    QVERIFY(!window.Form->isVisible());
    const std::vector<std::string> texts = window.Boxes.Texts();
    // Two more boxes, settings first and then presets: the first failure does not keep the second
    // save from being tried.
    QCOMPARE(texts.size(), before + 2);
    QVERIFY(QString::fromStdString(texts[before])
                .startsWith("Die Einstellungen konnten nicht gespeichert werden: "));
    // The text ends with the reason from the system's side, here that the target is a folder.
    QVERIFY(QString::fromStdString(texts[before]).endsWith(": Ist ein Ordner"));
    QVERIFY(QString::fromStdString(texts[before + 1])
                .startsWith("Die Preset-Liste konnte nicht gespeichert werden: Die Datei kann nicht "
                            "geschrieben werden: "));
}

// A host that does not exist stands for a machine without a sound server: the engine's own box stays,
// the window adds the German explanation once, and shows that nothing sounds while the output needs
// the stream. Start and stop still toggle.
void MainWindowTest::noAudioOutputIsToldOnceAndShown() {
    // The variable belongs to the whole process, so its value is kept for the time after this
    // test.
    const QByteArray host = qgetenv("TAKTOLINO_AUDIO_HOST");
    qputenv("TAKTOLINO_AUDIO_HOST", "NoSuchHost");
    TWindowUnderTest window("noSound");
    const bool opened = window.Open();
    // Put back before the result of Open is checked: a failing QVERIFY leaves the function at
    // once, and the tests after this one would then run without sound.
    qputenv("TAKTOLINO_AUDIO_HOST", host);
    QVERIFY(opened);
    app::TForm1& form = *window.Form;
    // The failure is reported through a posted message, so the box may appear some time after Open
    // has returned.
    QTRY_COMPARE(CountOf(window.Boxes.Texts(), app::NoSoundBoxText), 1L);
    QCOMPARE(CountOf(window.Boxes.Texts(), "Exception in Pa_GetDeviceInfo()"), 1L);
    QVERIFY(form.NoSound());
    QVERIFY(form.NoSoundLabel->isVisible());
    QCOMPARE(form.NoSoundLabel->text(), QString::fromUtf8(app::NoSoundNoticeText));

    // MIDI does not need the audio stream, so the notice goes away although the stream is still
    // missing.
    window.Ui().RadioGroup1->SetItemIndex(engine::cdMidi);
    QVERIFY(!form.NoSoundLabel->isVisible());
    window.Ui().RadioGroup1->SetItemIndex(engine::cdPcSpeaker);
    // Depends on the machine: with a PC speaker the clicks are heard and the notice is hidden,
    // without one it stays.
    QCOMPARE(form.NoSoundLabel->isVisible(), !platform::HasPcSpeaker());
    window.Ui().RadioGroup1->SetItemIndex(engine::cdAudio);
    QVERIFY(form.NoSoundLabel->isVisible());

    // Two full rounds of start and stop. The notice must survive each of them, as neither brings
    // the sound back.
    for (bool running : {true, false, true, false}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(Get(engine::MetronomeRunning), running);
        QVERIFY(form.NoSoundLabel->isVisible());
    }
    // A report that comes again (the engine retried) tells nothing new.
    platform::PostMessage(&form, engine::WM_STATUS_REPORT, paInvalidDevice,
                          reinterpret_cast<intptr_t>(new engine::TThreadMessageObject("StartPortaudio", "")));
    // Delivered, and then given another 100 ms, so that a second box opened a little later would
    // be counted as well.
    TWindowUnderTest::Deliver();
    QTest::qWait(100);
    QCOMPARE(CountOf(window.Boxes.Texts(), app::NoSoundBoxText), 1L);
}

void MainWindowTest::signalClosesOnceAndWritesEverything() {
    TWindowUnderTest window("signal");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    // Declared before the signal object whose handler counts in it, so it outlives that object.
    int closes = 0;
    app::TCloseSignals closeSignals([&](int) {
        ++closes;
        form.CloseOnRequestFromOutside();
    });
    // 3/4 differs from the default, so Bars=3 in the file shows that the current choice was
    // written.
    window.Ui().RadioGroup2->SetItemIndex(0);
    std::raise(SIGTERM);
    // The first signal gives all three their default action back: a second one would end the process
    // at once (and this test with it).
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // With no new action given, sigaction only reads the present one. The word struct is
        // needed because a function has the same name.
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        QVERIFY(action.sa_handler == SIG_DFL);
    }
    // The close runs from the event loop, so the test has to let the loop turn until the window is
    // gone.
    QTRY_VERIFY(!form.isVisible());
    // Time for a second close to show itself, which the count below would catch.
    QTest::qWait(50);
    QCOMPARE(closes, 1);
    QVERIFY(window.ReadFile("taktolino.ini").find("Bars=3\r\n") != std::string::npos);
    QVERIFY(!window.ReadFile("TaktolinoPresets.tkd").empty());
    // The engine is taken down by the close itself: the form still exists here, yet both pointers
    // are already null.
    QVERIFY(engine::PortAudioThread.load() == nullptr);
    QVERIFY(engine::EngineThreadManager == nullptr);
    form.CloseOnRequestFromOutside(); // the session end after a signal: nothing runs twice
}

void MainWindowTest::unwritableFilesOnASignalGoToStandardError() {
    TWindowUnderTest window("signalUnwritable");
    QVERIFY(window.Open());
    app::TForm1& form = *window.Form;
    app::TCloseSignals closeSignals([&](int) { form.CloseOnRequestFromOutside(); });
    // Only the settings path is blocked. The preset file can still be written, which the last
    // check uses to show that one failure does not stop the other save.
    std::filesystem::create_directory(window.Dir() / "taktolino.ini");
    const std::size_t boxes = window.Boxes.Texts().size();
    // Starts to collect before the signal is raised, so nothing written during the close is
    // missed.
    testsupport::TStderrCapture stderrText;
    std::raise(SIGINT);
    QTRY_VERIFY(!form.isVisible());
    const std::string text = stderrText.Text();
    QVERIFY2(text.find("taktolino: Die Einstellungen konnten nicht gespeichert werden") != std::string::npos,
             text.c_str());
    // On a signal nobody may be there to answer a box and it would hold up the close, so the count
    // has to stay the same.
    QVERIFY2(window.Boxes.Texts().size() == boxes, BoxesShown(window).c_str());
    QVERIFY(!window.ReadFile("TaktolinoPresets.tkd").empty());
}

// Provides main with an application object and runs the slots. The generated code included after
// it needs the full class, since the class is declared in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
