/*
 * Runs the main window and connects its controls with the click engine, the MIDI ports, the preset
 * list, the song page and the practice page. Controls write shared engine values through Set;
 * beats, tempo changes and errors come back as posted messages that HandleMessage distributes. The
 * constructor wires the handlers, reads the settings and creates the engine threads, while the
 * first show builds the remaining controls and pages and starts the audio stream. Code that can
 * run before that show therefore tests BeatLamps, NoSoundLabel and the page pointers for null.
 * Closing goes through closeSequence_, which calls back into FormClose.
 */
#include "MainUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "AppPaths.h"
#include "MidiClickWiring.h"
#include "Settings.h"
#include "SongPage.h"
#include "controls/BorderPanel.h"
#include "controls/Digitled.h"
#include "controls/GlowColBtn.h"
#include "controls/LedClockCtl.h"
#include "engine/CustomPortaudioThread.h"
#include "engine/Engine.h"
#include "engine/MetronomeState.h"
#include "engine/OutputDevices.h"
#include "engine/Practice.h"
#include "midi/MidiClick.h"
#include "midi/PortSetup.h"
#include "midi/SharedDevices.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/canvas/Scale.h"
#include "platform/widgets/KeyPreview.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/PopupMenu.h"
#include "practice/PracticePage.h"
#include "practice/TapKey.h"
#include "ui_MainUnit.h"

#ifndef TAKTOLINO_DONATION_URL
// This value and the one below are defaults; a build can define the macros itself to replace them.
#define TAKTOLINO_DONATION_URL "https://example.org/donate"
#endif
#ifndef TAKTOLINO_SUPPORT_EMAIL
#define TAKTOLINO_SUPPORT_EMAIL "support@example.org"
#endif

namespace app {

using engine::Get;
using engine::Set;
using namespace platform;

namespace {

constexpr TColor RunningColor = 0xC0DCC0;
constexpr TColor PanelColor = 0xC0C0C0;
constexpr TColor GridButtonColor = 0xE0E0E0;
constexpr const char* ReleaseDate = "2021/05/23"; // YYYY/MM/DD
// The window was laid out for a narrow desktop font of 11 pixels; a condensed face keeps the designed
// captions inside their fixed bounds.
constexpr const char* WindowFontName = "DejaVu Sans Condensed";
constexpr int WindowFontPixels = 11;

// Selects an entry of a radio group and runs its click handler once, also when the entry was selected
// already (the group fires only on a change).
template <class Group, class Handler> void SelectAndApply(Group& group, int index, Handler handler) {
    // A changed index reaches the handler through the group's own click event. Calling handler in
    // that case too would run it twice.
    if (group.ItemIndex() != index)
        group.SetItemIndex(index);
    else
        handler();
}

} // namespace

// Scales a length designed for 96 pixels per inch to the screen: at 96 it stays as it is, at 144
// s(8) gives 12.
int s(int v) {
    return MulDiv(v, ScreenPPI(), 96);
}

std::string TForm1::BuildDateText() {
    std::string date = ReleaseDate;
    for (char& c : date)
        if (c == '/')
            c = '-';
    return date;
}

// The close hooks capture this but run only on a request, so it does no harm that the members they
// use are not ready yet. The event handlers and presetList_ must be in place before FormCreate,
// the last step, starts to use the window.
TForm1::TForm1(QWidget* parent, std::string dataFolder)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), dataFolderGiven_(std::move(dataFolder)),
      messagePump_(pump_), closeSequence_({[this] { return FormCloseQuery(); }, [this] { SaveUnasked(); },
                                           [this] { FormClose(); }, [this] { EndLoops(); }}) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(801, 531);
    QFont windowFont(WindowFontName);
    windowFont.setPixelSize(WindowFontPixels);
    setFont(windowFont);
    ui->BPMvalueText->SetFontHeight(13);
    // Three bold digits of our font are wider than the designed 21 pixels, which cut "130" to "l30";
    // the label is right-aligned, so it grows to the left and its right edge stays where designed.
    ui->BPMvalueText->SetBounds(438, 83, 31, 17);
    ui->LabelBPMlarge->SetFontHeight(32);
    ui->Label6->SetFontHeight(13);
    ui->PageControl1->SetFontHeight(12);
    ui->ButtonPlus->SetFontHeight(15);
    ui->ButtonMinus->SetFontHeight(15);
    ui->StaticText2->SetFontHeight(12);
    ui->StaticText3->SetFontHeight(12);
    ui->StaticText4->SetFontHeight(12);
    // One line with the address: in our font it is wider than the designed 197 pixels, and wrapped, the
    // address fell below the 17-pixel height and was cut off. It grows to the right, where the page is
    // empty.
    ui->StaticText4->setWordWrap(false);
    ui->StaticText4->SetAutoSize(true);
    ui->StaticText4->SetCaption(std::string("please write to ") + TAKTOLINO_SUPPORT_EMAIL);
    // The same for the two list captions, a few pixels too narrow for our font.
    ui->Label2->SetAutoSize(true);
    ui->Label3->SetAutoSize(true);
    ui->MidiListBoxHigh->SetItemHeight(15);
    ui->Memo1->setStyleSheet("background: palette(button)");
    SetUpGrids();

    ui->BPMTrackBar->OnChange = [this](QObject* sender) { BPMTrackBarChange(sender); };
    ui->RadioGroup1->OnClick = [this](QObject* sender) { RadioGroup1Click(sender); };
    ui->RadioGroup2->OnClick = [this](QObject* sender) { RadioGroup2Click(sender); };
    ui->MidiListBoxHigh->OnClick = [this](QObject* sender) { MidiListBoxHighClick(sender); };
    ui->MidiListBoxLow->OnClick = [this](QObject* sender) { MidiListBoxLowClick(sender); };
    ui->OutputDeviceList->OnClickCheck = [this](QObject* sender) { OutputDeviceListClickCheck(sender); };
    ui->BitBtn1->OnClick = [this](QObject* sender) { BitBtn1Click(sender); };
    ui->ButtonPlus->OnClick = [this](QObject* sender) { ButtonPlusClick(sender); };
    ui->ButtonMinus->OnClick = [this](QObject* sender) { ButtonMinusClick(sender); };
    platform::TStringGrid& grid = *ui->StringGridMetronome;
    grid.OnSelectCell = [this](QObject* sender, int col, int row, bool& canSelect) {
        StringGridMetronomeSelectCell(sender, col, row, canSelect);
    };
    grid.OnContextPopup = [this](QObject* sender, QPoint mousePos, bool& handled) {
        StringGridMetronomeContextPopup(sender, mousePos, handled);
    };
    grid.OnHeaderClick = [this](QObject* sender, bool isColumn, int index) {
        StringGridMetronomeHeaderClick(sender, isColumn, index);
    };
    grid.OnKeyDown = [this](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        StringGridMetronomeKeyDown(sender, key, shift);
    };
    // Both grids share this handler, so presetList_ hears of selections in either one and has to
    // go by the sender it is passed.
    ui->StringGrid2->OnSelectCell = grid.OnSelectCell;
    CreatePopupMenu();
    presetList_ = std::make_unique<presets::TPresetList>(grid, static_cast<presets::TPresetHost&>(*this));
    // No song page exists yet. CreateSongPage repeats this call with the real page at the first
    // show.
    presetList_->SetSongGrid(ui->StringGrid2, nullptr);

    FormCreate();
}

// Runs while the controls and pages still exist, which a close that has not happened yet needs in
// order to save.
TForm1::~TForm1() {
    FormDestroy();
}

// The order matters. The window is registered as message target before the engine threads exist,
// so their first messages have somewhere to go. The default values are set before ReadSettings,
// which overwrites those it knows, and the threads are created after it, so they start with the
// user's values.
void TForm1::FormCreate() {
    // Carries the slider's designed position into the engine and both tempo labels, as no change
    // event has done so yet.
    BPMTrackBarChange(this);
    setWindowTitle(windowTitle() + " -  V " + Version + " - " + QString::fromStdString(BuildDateText()));

    TMessagePump::Instance().Register(this);
    engine::BeatWindow.store(this);
    engine::StatusWindow.store(this);
    midi::MidiMessageWindow.store(this);

    WireMidiInput();
    OpenMidiPorts();
    ui->PageControl1->SetActivePageIndex(0);
    ui->MidiListBoxLow->SetItems(ui->MidiListBoxHigh->Items());
    Set(engine::MidiVelocityHigh, 127);
    Set(engine::MidiVelocityLow, 90);
    Set(engine::BeatsPerBar, 4);
    presets::SetGridHeaders(*ui->StringGridMetronome);
    presets::SetGridHeaders(*ui->StringGrid2);
    ReadSettings();
    // Has to follow ReadSettings, which determines DataFolder.
    DBFileName = DataFolder + "TaktolinoSonglist.dbf";
    keyPreview_ = std::make_unique<TKeyPreview>(
        this, [this](QObject* sender, int& key, TShiftState shift) { FormKeyDown(sender, key, shift); });
    engine::TaktolinoCreateThreadManagerAndPAThread();
    InstallMidiClick();
}

// Entry i of each list stands for port i, and OutputDeviceListClickCheck relies on the same
// pairing; sorting or filtering a list would tick the wrong port. The outputs are opened before
// their ticks are copied into the list, so the list shows the selection as it stands after
// opening.
void TForm1::OpenMidiPorts() {
    midi::TMidiInput& input = midi::MidiInput();
    for (int i = 0; i < input.Devices.Count(); ++i)
        ui->InputDeviceList->AddItem(input.Devices.Strings(i));
    midi::TMidiOutput& output = midi::MidiOutput();
    for (int i = 0; i < output.Devices.Count(); ++i)
        ui->OutputDeviceList->AddItem(output.Devices.Strings(i));
    midi::TPortSelection& ticked = midi::MidiOutputSelection();
    midi::OpenMidiOutputs(output, ticked);
    // Bounded by both counts, because the selection and the list are separate objects and need not
    // be equally long.
    for (int i = 0; i < ticked.Count() && i < ui->OutputDeviceList->Count(); ++i)
        ui->OutputDeviceList->SetChecked(i, ticked.Ticked(i));
}

// Copies the ticks into the shared selection that SilenceMidiOutputs later uses. No port is opened
// or closed here.
void TForm1::OutputDeviceListClickCheck(QObject*) {
    midi::TPortSelection& ticked = midi::MidiOutputSelection();
    for (int i = 0; i < ticked.Count() && i < ui->OutputDeviceList->Count(); ++i)
        ticked.SetTicked(i, ui->OutputDeviceList->Checked(i));
}

// A folder handed to the constructor wins over the search for one. practice_ is kept whole,
// because FormShow still needs its output device, while the engine gets only the Config part.
// Saved song folders that no longer exist are not offered in the list.
void TForm1::ReadSettings() {
    ProgramFolder = app::ProgramFolder();
    DataFolder = dataFolderGiven_.empty() ? app::DataFolder(ProgramFolder) : dataFolderGiven_;
    const TSettings settings = ReadSettingsFile(DataFolder + SettingsFileName, ProgramFolder);
    MP3Path = settings.MP3Path;
    Set(engine::ClickDevice, settings.ClickDevice);
    Set(engine::BeatsPerBar, settings.Bars);
    Set(engine::MidiNoteHigh, settings.MidiNoteHigh);
    Set(engine::MidiNoteLow, settings.MidiNoteLow);
    practice_ = settings.Practice;
    engine::Practice.Publish(practice_.Config);
    for (const std::string& folder : ExistingFolders(settings.Paths))
        ui->PathComboBoxEx->AddItem(folder);
}

// Collects the values from where they live while the program runs: the engine's shared values,
// practice_ and the folder list. The folder is created first, since it may not exist on the first
// run; if that fails, no write is tried and its error is returned. An empty text means success.
std::string TForm1::WriteSettings() {
    TSettings settings;
    settings.MP3Path = MP3Path;
    settings.ClickDevice = Get(engine::ClickDevice);
    settings.Bars = Get(engine::BeatsPerBar);
    settings.MidiNoteHigh = Get(engine::MidiNoteHigh);
    settings.MidiNoteLow = Get(engine::MidiNoteLow);
    settings.Practice = practice_;
    std::string error = MakeFolder(DataFolder);
    if (error.empty())
        error = WriteSettingsFile(DataFolder + SettingsFileName, settings, ui->PathComboBoxEx->Items());
    return error;
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        // Set before the call, because FormShow can open a box or process events and a second show
        // event may arrive meanwhile. Without the flag, hiding and showing the window would also
        // build all the controls again.
        shown_ = true;
        FormShow();
    }
}

// CreateRuntimeControls comes first: the song page takes MP3playButton and the practice page takes
// the lamps. The engine's values are then brought into the radio groups and lists, and the audio
// stream is started at the end, when there are controls to show its reports.
void TForm1::FormShow() {
    CreateRuntimeControls();
    CreateSongPage();
    CreatePracticePage();
    SelectAndApply(*ui->RadioGroup1, Get(engine::ClickDevice), [this] { RadioGroup1Click(ui->RadioGroup1); });
    // Entry 0 stands for note 35, so note 76 selects entry 41.
    ui->MidiListBoxHigh->SetItemIndex(Get(engine::MidiNoteHigh) - 35);
    ui->MidiListBoxLow->SetItemIndex(Get(engine::MidiNoteLow) - 35);
    Set(engine::BeatsPerBar, 4);
    // Entry 0 is 3 beats, so 4 beats select entry 1; RadioGroup2Click adds the 3 again. The
    // handler has to run even if that entry is already selected, because it also lays out the
    // lamps.
    SelectAndApply(*ui->RadioGroup2, Get(engine::BeatsPerBar) - 3,
                   [this] { RadioGroup2Click(ui->RadioGroup2); });
    // An unreadable preset file is reported there and kept; the rest of the start goes on.
    presetList_->LoadAtShow();
    // Closed from outside while that box was up: the engine is gone already.
    if (closeSequence_.Closed())
        return;
    move(5, 5);
    ui->TabSheet2->SetTabVisible(ShowSongPageTab);
    // The control first in the tab order has the focus, as the moves into the panels took it away.
    ui->BPMTrackBar->setFocus();
    // The results of these calls are not visible here: failures and the device list arrive later
    // as messages in StatusReport. The saved device must be chosen before the initialisation, and
    // without a thread the window simply stays silent.
    if (engine::TTaktolinoPortaudioThread* thread = engine::PortAudioThread.load()) {
        thread->Resume();
        // Taken at the initialisation that follows.
        if (!practice_.OutputDevice.empty())
            thread->SelectOutputDevice(practice_.OutputDevice);
        thread->InitAndOpenStream();
        thread->StartStream();
        thread->ListOutputDevices();
    }
}

// The two buttons get their handlers only here, after songPage_ exists, since the handlers use it
// without a null test. MP3playButton must already have been created.
void TForm1::CreateSongPage() {
    songPage_ = std::make_unique<TSongPage>(TSongPageParts{
        *ui->StringGrid2, *ui->PathComboBoxEx, *MP3playButton, DBFileName, MP3Path, [this] { move(0, 0); }});
    presetList_->SetSongGrid(ui->StringGrid2, songPage_.get());
    LoadGrid2Button->OnClick = [this](QObject* sender) { LoadGrid2ButtonClick(sender); };
    MP3playButton->OnClick = [this](QObject* sender) { MP3playButtonClick(sender); };
}

void TForm1::CreatePracticePage() {
    PracticeSheet = new TTabSheet(ui->PageControl1);
    PracticeSheet->setObjectName("PracticeSheet");
    // Placed directly after TabSheet3, wherever that tab stands.
    ui->PageControl1->insertTab(ui->PageControl1->indexOf(ui->TabSheet3) + 1, PracticeSheet,
                                QString::fromUtf8("Üben"));
    TPracticeHost host;
    host.ApplyTempo = [this](int bpm) { SetTempoPosition(bpm); };
    // Tests the running flag first, because a toggle on a stopped metronome would start it.
    host.StopRunning = [this] {
        if (Get(engine::MetronomeRunning))
            ToggleStartStop();
    };
    host.Beats = [] { return Get(engine::BeatsPerBar); };
    host.Now = [this] { return Clock(); };
    host.SelectOutputDevice = [](const std::string& name) {
        if (engine::TTaktolinoPortaudioThread* thread = engine::PortAudioThread.load())
            thread->SelectOutputDevice(name);
    };
    practicePage_ = std::make_unique<TPracticePage>(*PracticeSheet, BeatLamps, practice_, std::move(host));
    // Lamps are numbered from 1 and stored from 0. n is captured by value; a reference would
    // outlive the loop variable.
    for (int n = 1; n <= 7; ++n)
        BeatLamps[n - 1]->OnClick = [this, n](QObject*) {
            practicePage_->LampClicked(n, Get(engine::MetronomeRunning));
        };
}

void TForm1::LoadGrid2ButtonClick(QObject* Sender) {
    songPage_->LoadGrid2ButtonClick(Sender);
}

void TForm1::MP3playButtonClick(QObject* Sender) {
    songPage_->MP3playButtonClick(Sender);
}

// Builds the controls that are not part of the designed form and moves some designed ones into the
// new panels. The top panel comes first, since the side panel is placed by its right edge and the
// lamps, clock and start button are its children. Their Qt parents own the new controls, so
// nothing deletes them here.
void TForm1::CreateRuntimeControls() {
    TopPanel = CreateTopPanel();
    for (QWidget* moved :
         std::initializer_list<QWidget*>{ui->BPMTrackBar, ui->BPMvalueText, ui->Label4, ui->Label6}) {
        // setParent moves a widget to the new parent's origin and hides it, so the position is
        // saved before and both are restored after.
        const QPoint at = moved->pos();
        moved->setParent(TopPanel);
        moved->move(at);
        moved->show();
    }
    SidePanel = CreateSidePanel(TopPanel->x() + TopPanel->width());
    ui->RadioGroup2->setParent(SidePanel);
    ui->RadioGroup2->move((SidePanel->width() - ui->RadioGroup2->width()) / 2,
                          SidePanel->height() - ui->RadioGroup2->height() - 6);
    ui->RadioGroup2->show();
    ui->LabelBPMlarge->setParent(SidePanel);
    ui->LabelBPMlarge->move(12, ui->LabelBPMlarge->y());
    ui->LabelBPMlarge->show();

    StartStopButton = CreateStartStopButton("Tastatur-Bedienung: Leer-Taste");
    // The handler is called on a change of state and asks Down() itself whether this was the
    // press.
    StartStopButton->OnStateChange = [this](QObject* sender) { StartStopButtonKeyDown(sender); };

    CloseButton = CreateGridButton(ui->TabSheet1, 4, "Beenden");
    CloseButton->OnClick = [this](QObject* sender) { CloseButtonButtonClick(sender); };
    LoadGrid1Button = CreateGridButton(ui->TabSheet1, 94, "Laden");
    LoadGrid1Button->OnClick = [this](QObject* sender) { LoadGrid1ButtonClick(sender); };
    SaveGrid1Button = CreateGridButton(ui->TabSheet1, 174, "Speichern");
    SaveGrid1Button->OnClick = [this](QObject* sender) { SaveGrid1ButtonClick(sender); };
    ButtonUp = CreateGridButton(ui->TabSheet1, 380, "Zeile hoch");
    ButtonUp->OnClick = [this](QObject* sender) { ButtonUpClick(sender); };
    ButtonDown = CreateGridButton(ui->TabSheet1, 466, "Zeile runter");
    ButtonDown->OnClick = [this](QObject* sender) { ButtonDownClick(sender); };
    LoadGrid2Button = CreateGridButton(ui->TabSheet2, 4, "Laden");

    MP3playButton = new controls::TGlowColorButton(ui->TabSheet2);
    MP3playButton->setGeometry(84, 2, 112, 20);
    MP3playButton->SetColor(GridButtonColor);
    MP3playButton->SetCaption("MP3 abspielen");
    TFont font = MP3playButton->Font();
    font.Size = 9;
    MP3playButton->SetFont(font);
    MP3playButton->show();

    // The first lamp has a colour of its own to mark the start of the bar.
    BeatLamps[0] = CreateBeatLamp(1, 0x0000FF);
    for (int n = 2; n <= 7; ++n)
        BeatLamps[n - 1] = CreateBeatLamp(n, 0x00FFFF);

    LedClock = new controls::TLedClock(TopPanel);
    LedClock->setGeometry(s(435), s(8), s(65), s(65));
    controls::TClockColors colors = LedClock->Colors();
    colors.SetBackground(clBtnFace);
    colors.SetBorder(PanelColor);
    colors.SetHands(cl3DDkShadow);
    colors.SetNumbers(0x800080);
    LedClock->SetColors(colors);
    LedClock->SetAutoUpdate(true);
    LedClock->show();

    // Shares its place with the clock: the digit shows the beat while the metronome runs, the
    // clock shows while it is stopped. ToggleStartStop swaps them, so exactly one should start out
    // visible.
    BeatDigit = new controls::TDigitLed(TopPanel);
    BeatDigit->setGeometry(s(440), s(7), s(56), s(56));
    BeatDigit->hide();
    BeatDigit->SetOnColor(clBtnFace);
    BeatDigit->SetOffColor(PanelColor);
    BeatDigit->SetCharacter(".");

    // Below the lamps, left of the slider's caption: a place the designed layout leaves empty.
    NoSoundLabel = new QLabel(QString::fromUtf8(NoSoundNoticeText), TopPanel);
    NoSoundLabel->setObjectName("NoSoundLabel");
    NoSoundLabel->setGeometry(s(8), s(62), s(186), s(16));
    QFont noticeFont = QWidget::font();
    noticeFont.setBold(true);
    NoSoundLabel->setFont(noticeFont);
    NoSoundLabel->setStyleSheet("color: #c00000");
    NoSoundLabel->setToolTip(QString::fromUtf8(NoSoundBoxText));
    NoSoundLabel->hide();
    UpdateNoSoundNotice();
}

controls::TBorderPanel* TForm1::CreateTopPanel() {
    auto* panel = new controls::TBorderPanel(this);
    panel->setGeometry(s(6), s(6), s(698), s(110));
    panel->SetColor(PanelColor);
    panel->show();
    return panel;
}

controls::TBorderPanel* TForm1::CreateSidePanel(int x) {
    auto* panel = new controls::TBorderPanel(this);
    // At 96 pixels per inch the top panel ends at 6 + 698 = 704, so this panel spans 712 to 796
    // and just fits the window's 801 pixels.
    panel->setGeometry(x + s(8), s(6), s(84), height() - s(14));
    panel->SetColor(PanelColor);
    panel->show();
    return panel;
}

controls::TBorderPanel* TForm1::CreateBeatLamp(int n, TColor color) {
    auto* lamp = new controls::TBorderPanel(TopPanel);
    lamp->SetMode(controls::MLed);
    lamp->SetColor(color);
    lamp->SetLEDOffColor(PanelColor);
    lamp->SetLEDOnColor(color);
    lamp->SetLEDstatus(false);
    // A first position, 45 pixels apart: lamp 1 starts at 8, lamp 7 at 278. LayoutBeatLamps
    // spreads them out again for the chosen metre.
    lamp->setGeometry(s((n - 1) * 45 + 8), s(8), s(33), s(50));
    lamp->show();
    return lamp;
}

controls::TGlowColorButton* TForm1::CreateStartStopButton(const std::string& hint) {
    auto* button = new controls::TGlowColorButton(TopPanel);
    button->setGeometry(s(508), s(8), s(178), s(92));
    button->SetCaption("Start / Stop");
    button->SetColor(PanelColor);
    button->SetChangeDirection(true);
    TFont font = button->Font();
    font.Name = WindowFontName;
    font.Size = 24;
    button->SetFont(font);
    button->setToolTip(QString::fromStdString(hint));
    button->show();
    return button;
}

controls::TGlowColorButton* TForm1::CreateGridButton(QWidget* page, int x, const std::string& caption) {
    auto* button = new controls::TGlowColorButton(page);
    button->setGeometry(s(x), s(348), s(75), s(24));
    TFont font = button->Font();
    font.Name = WindowFontName;
    font.Size = 8;
    button->SetFont(font);
    button->SetColor(GridButtonColor);
    button->SetCaption(caption);
    button->show();
    return button;
}

// Carries the slider's position to the engine and both labels. Tempo changes from the keys, the
// practice page and the trainer move the slider and so end up here, which keeps the display and
// the engine in step.
void TForm1::BPMTrackBarChange(QObject*) {
    Set(engine::BPM, ui->BPMTrackBar->Position());
    ui->BPMvalueText->SetCaption(std::to_string(ui->BPMTrackBar->Position()));
    ui->LabelBPMlarge->SetCaption(ui->BPMvalueText->Caption());
}

// Switches between the ways to sound the click. The new device is stored before the rest, because
// UpdateNoSoundNotice reads it back. The MIDI lists can be used only while MIDI is chosen, and
// choosing another device silences the ticked outputs so that no note is left sounding.
void TForm1::RadioGroup1Click(QObject*) {
    const int index = ui->RadioGroup1->ItemIndex();
    Set(engine::ClickDevice, index);
    if (index < 0 || index > 2)
        return;
    const bool midi = index == engine::cdMidi;
    for (QWidget* control : std::initializer_list<QWidget*>{ui->OutputDeviceList, ui->InputDeviceList,
                                                            ui->MidiListBoxHigh, ui->MidiListBoxLow})
        control->setEnabled(midi);
    ui->Label1->SetFontColor(midi ? clBlack : TColor{0xC0C0C0});
    if (!midi)
        SilenceMidiOutputs();
    UpdateNoSoundNotice();
}

// Entries 0 to 4 mean 3 to 7 beats. The lamps are cleared before the layout, since a lamp hidden
// while lit would show up lit again in a longer metre. The new count must be stored before
// MetreChanged, because the practice page asks for it through its host's Beats.
void TForm1::RadioGroup2Click(QObject*) {
    if (BeatLamps[0])
        ClearBeatLamps();
    Set(engine::BeatsPerBar, ui->RadioGroup2->ItemIndex() + 3);
    LayoutBeatLamps(Get(engine::BeatsPerBar));
    if (practicePage_)
        practicePage_->MetreChanged();
}

void TForm1::StartStopButtonKeyDown(QObject*) {
    // Ignores the release, which would otherwise toggle a second time and undo the press.
    if (StartStopButton->Down())
        ToggleStartStop();
    ui->BPMTrackBar->setFocus();
}

// Takes the same way as the close box: close() leads to closeEvent, where the close question may
// still refuse.
void TForm1::CloseButtonButtonClick(QObject*) {
    close();
}

namespace {

// The note of a list entry: its first two characters as a number.
uint8_t NoteOfEntry(const std::string& entry, uint8_t def) {
    const std::string digits = entry.substr(0, 2);
    // "76" followed by a name gives 76. An entry shorter than two characters or without two
    // leading digits gives def; the test also keeps std::stoi from throwing.
    if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9')
        return def;
    return static_cast<uint8_t>(std::stoi(digits));
}

} // namespace

void TForm1::MidiListBoxHighClick(QObject*) {
    // Without a selection the index is -1, the entry counts as empty and the note falls back to
    // 76; the list for the low note falls back to 77.
    const int index = ui->MidiListBoxHigh->ItemIndex();
    Set(engine::MidiNoteHigh, NoteOfEntry(index < 0 ? "" : ui->MidiListBoxHigh->Item(index), 76));
}

void TForm1::MidiListBoxLowClick(QObject*) {
    const int index = ui->MidiListBoxLow->ItemIndex();
    Set(engine::MidiNoteLow, NoteOfEntry(index < 0 ? "" : ui->MidiListBoxLow->Item(index), 77));
}

void TForm1::BitBtn1Click(QObject*) {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(TAKTOLINO_DONATION_URL)));
}

void TForm1::SetUpGrids() {
    platform::TStringGrid& presetsGrid = *ui->StringGridMetronome;
    presetsGrid.SetColCount(6);
    presetsGrid.SetFixedCols(0);
    presetsGrid.SetRowCount(2);
    TGridOptions options;
    for (TGridOption option :
         {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goEditing, goSmoothScroll})
        options.set(option);
    presetsGrid.SetOptions(options);
    // One width per column: the array, the loop bound and SetColCount have to change together.
    const int widths[] = {30, 42, 98, 18, 78, 51};
    for (int col = 0; col < 6; ++col)
        presetsGrid.SetColWidth(col, widths[col]);
    ui->StringGrid2->SetColCount(6);
    ui->StringGrid2->SetFixedCols(0);
}

// The order of the entries counts: EnableDeleteRowEntry finds "Zeile löschen" by its index 2, so
// an entry inserted before it would shift the wrong one into that place.
void TForm1::CreatePopupMenu() {
    PopupMenu1 = new TPopupMenu(this);
    TMenuItem* newRow = PopupMenu1->AddItem("neue Zeile");
    newRow->setObjectName("MenuItem1");
    newRow->OnClick = [this](QObject* sender) { NewRow(sender); };
    TMenuItem* clearRow = PopupMenu1->AddItem("Zeile leeren");
    clearRow->setObjectName("MenuItem2");
    clearRow->OnClick = [this](QObject* sender) { ClearRowClick(sender); };
    TMenuItem* deleteRow = PopupMenu1->AddItem("Zeile löschen");
    deleteRow->setObjectName("MenuItem3");
    deleteRow->OnClick = [this](QObject* sender) { DeleteRow(sender); };
    PopupMenu1->OnPopup = [this](QObject* sender) { PopupMenu1Popup(sender); };
}

// This handler and the grid, menu and button handlers that follow only pass their event on.
// presetList_ holds the logic and is created in the constructor before the window can receive
// input.
void TForm1::StringGridMetronomeSelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect) {
    presetList_->StringGridMetronomeSelectCell(Sender, ACol, ARow, CanSelect);
}
void TForm1::StringGridMetronomeContextPopup(QObject* Sender, QPoint MousePos, bool& Handled) {
    presetList_->StringGridMetronomeContextPopup(Sender, MousePos, Handled);
}
void TForm1::StringGridMetronomeHeaderClick(QObject* Sender, bool IsColumn, int Index) {
    presetList_->StringGridMetronomeHeaderClick(Sender, IsColumn, Index);
}
void TForm1::StringGridMetronomeKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    presetList_->StringGridMetronomeKeyDown(Sender, Key, Shift);
}
void TForm1::PopupMenu1Popup(QObject* Sender) {
    presetList_->PopupMenu1Popup(Sender);
}
void TForm1::NewRow(QObject* Sender) {
    presetList_->NewRow(Sender);
}
void TForm1::ClearRowClick(QObject* Sender) {
    presetList_->ClearRowClick(Sender);
}
void TForm1::DeleteRow(QObject* Sender) {
    presetList_->DeleteRow(Sender);
}
void TForm1::ButtonPlusClick(QObject* Sender) {
    presetList_->ButtonPlusClick(Sender);
}
void TForm1::ButtonMinusClick(QObject* Sender) {
    presetList_->ButtonMinusClick(Sender);
}
void TForm1::ButtonUpClick(QObject* Sender) {
    presetList_->ButtonUpClick(Sender);
}
void TForm1::ButtonDownClick(QObject* Sender) {
    presetList_->ButtonDownClick(Sender);
}
void TForm1::LoadGrid1ButtonClick(QObject* Sender) {
    presetList_->LoadGrid1ButtonClick(Sender);
}
void TForm1::SaveGrid1ButtonClick(QObject* Sender) {
    presetList_->SaveGrid1ButtonClick(Sender);
}

// Moving the slider updates the engine through the change event. If the slider is already there
// but the engine has another tempo, no event comes, so the second test calls the handler directly.
// It compares with the position the slider really took, not with the one asked for.
void TForm1::SetTempoPosition(int position) {
    if (ui->BPMTrackBar->Position() != position)
        ui->BPMTrackBar->SetPosition(position);
    if (ui->BPMTrackBar->Position() != Get(engine::BPM))
        BPMTrackBarChange(ui->BPMTrackBar);
}

// Applies the metre even if the entry is already selected, so that the engine and the lamps are
// set in either case.
void TForm1::SelectMetreEntry(int index) {
    SelectAndApply(*ui->RadioGroup2, index, [this] { RadioGroup2Click(ui->RadioGroup2); });
}

void TForm1::ClearSongFolderText() {
    ui->PathComboBoxEx->SetText("");
}

void TForm1::FocusTempoTrackBar() {
    ui->BPMTrackBar->setFocus();
}

void TForm1::EnableDeleteRowEntry(bool enabled) {
    PopupMenu1->Items(2)->SetEnabled(enabled);
}

void TForm1::PopupPresetMenu(QPoint screenPos) {
    PopupMenu1->Popup(screenPos.x(), screenPos.y());
}

QPoint TForm1::WindowOrigin() const {
    return pos();
}

int TForm1::PageControlTop() const {
    return ui->PageControl1->y();
}

int TForm1::PixelsPerInch() const {
    return ScreenPPI();
}

// Sees keys ahead of the focused control. Setting Key to 0 uses the key up; leaving it unchanged
// lets the control have it. The arrow keys are used up even at the end of their range, so they do
// not move the focused control instead.
void TForm1::FormKeyDown(QObject*, int& Key, TShiftState Shift) {
    TTrackBar& tempo = *ui->BPMTrackBar;
    // True for Shift alone. With Ctrl and Shift together the tempo moves by 1, not by 10.
    const bool onlyShift = Shift == ssShift;
    switch (Key) {
    case VK_SPACE: {
        // In the preset grid a space belongs to the text being typed, so it passes through.
        if (ui->StringGridMetronome->HasFocusWithin())
            return;
        ToggleStartStop();
        Key = 0;
        return;
    }
    case VK_LEFT:
        if (tempo.Position() > tempo.Min())
            tempo.SetPosition(std::max(tempo.Min(), tempo.Position() - (onlyShift ? 10 : 1)));
        Key = 0;
        return;
    case VK_RIGHT:
        if (tempo.Position() < tempo.Max())
            tempo.SetPosition(std::min(tempo.Max(), tempo.Position() + (onlyShift ? 10 : 1)));
        Key = 0;
        return;
    case VK_UP:
        // Up means a shorter bar, down a longer one. The change of entry fires RadioGroup2Click,
        // which does the actual work.
        if (ui->RadioGroup2->ItemIndex() > 0)
            ui->RadioGroup2->SetItemIndex(ui->RadioGroup2->ItemIndex() - 1);
        Key = 0;
        return;
    case VK_DOWN:
        if (ui->RadioGroup2->ItemIndex() < static_cast<int>(ui->RadioGroup2->Items().size()) - 1)
            ui->RadioGroup2->SetItemIndex(ui->RadioGroup2->ItemIndex() + 1);
        Key = 0;
        return;
    case TapKeyCode:
        // With Ctrl or Alt held, or while the focused control needs the key for itself, the key is
        // left alone and does not count as a tap.
        if (!practicePage_ || (Shift & (ssCtrl | ssAlt)) != 0 ||
            !TapKeyFree(QApplication::focusWidget(), ui->StringGridMetronome))
            return;
        practicePage_->Tap();
        Key = 0;
        return;
    default:
        return;
    }
}

// The one switch for starting and stopping: the button, the space bar, the practice page and the
// end of a session all come here. It inverts the flag, so a caller that wants a definite state has
// to test MetronomeRunning first, as StopRunning and HandleMessage do.
void TForm1::ToggleStartStop() {
    const bool running = !Get(engine::MetronomeRunning);
    Set(engine::MetronomeRunning, running);
    if (running) {
        StartStopButton->SetColor(RunningColor);
        BeatDigit->show();
        LedClock->hide();
        if (practicePage_)
            practicePage_->Started();
        return;
    }
    // After the stop no next beat will turn off the last lamp, so all of them are cleared here.
    StopMidiClick();
    ClearBeatLamps();
    StartStopButton->SetColor(clActiveBorder);
    BeatDigit->hide();
    LedClock->show();
    if (practicePage_)
        practicePage_->Stopped();
}

// Needs the lamps to exist. RadioGroup2Click and BeatMessage make sure by testing BeatLamps[0]
// before they call it.
void TForm1::ClearBeatLamps() {
    for (controls::TBorderPanel* lamp : BeatLamps)
        lamp->SetLEDstatus(false);
}

// Divides 420 pixels among the beats. At 96 pixels per inch, 4 beats give a step of 105 and lamps
// 99 wide at 8, 113, 218 and 323; 7 beats give a step of 60, and the last lamp ends at 422, short
// of the clock at 435. Zero beats are turned away because of the division.
void TForm1::LayoutBeatLamps(uint8_t beats) {
    if (!BeatLamps[0] || beats == 0)
        return;
    const uint16_t step = static_cast<uint16_t>(s(420) / beats);
    for (controls::TBorderPanel* lamp : BeatLamps)
        lamp->resize(step - s(6), lamp->height());
    // Ascending order is required, since each lamp is placed by the one before it, which must
    // already have moved.
    for (int k = 2; k <= 7; ++k)
        BeatLamps[k - 1]->move(BeatLamps[k - 2]->x() + step, BeatLamps[k - 1]->y());
    // Lamps 1 to 3 need no switching, as the shortest metre has 3 beats.
    if (beats >= 3 && beats <= 7)
        for (int k = 4; k <= 7; ++k)
            BeatLamps[k - 1]->setVisible(k <= beats);
    // Shows the new layout at once, but it also delivers other waiting events, so further handlers
    // may run before this call returns.
    QCoreApplication::processEvents();
}

void TForm1::SilenceMidiOutputs() {
    midi::SilenceMidiOutputs(midi::MidiOutput(), midi::MidiOutputSelection());
}

// Receives what the engine posts to the registered window. The end of a session toggles only while
// the metronome runs; if the user has stopped it before the message arrives, a toggle would start
// it again.
void TForm1::HandleMessage(const TMessage& message) {
    if (message.Msg == engine::WM_BEAT)
        BeatMessage(message.WParam);
    else if (message.Msg == engine::WM_STATUS_REPORT)
        StatusReport(message);
    else if (message.Msg == engine::WM_PRACTICE_TEMPO)
        PracticeTempo(message.WParam);
    else if (message.Msg == engine::WM_PRACTICE_ENDED && Get(engine::MetronomeRunning))
        ToggleStartStop();
    // WM_MIDI_ERROR (1025) is accepted without effect: the MIDI layer keeps the result itself.
}

void TForm1::BeatMessage(intptr_t beat) {
    if (!BeatLamps[0] || beat < 1 || beat > 7)
        return;
    // Beat 1 can follow any beat, depending on the metre or after a restart, so all lamps are
    // cleared. Later beats turn off just their predecessor: beat 3 clears index 1 and lights index
    // 2.
    if (beat == 1) {
        ClearBeatLamps();
    } else {
        BeatLamps[beat - 2]->SetLEDstatus(false);
    }
    BeatLamps[beat - 1]->SetLEDstatus(true);
    BeatDigit->SetCharacter(std::to_string(beat));
}

// The trainer's tempo moves the slider, so the display follows the session. A value outside the
// slider's range is dropped, not clamped.
void TForm1::PracticeTempo(intptr_t bpm) {
    TTrackBar& tempo = *ui->BPMTrackBar;
    if (bpm >= tempo.Min() && bpm <= tempo.Max())
        SetTempoPosition(static_cast<int>(bpm));
}

void TForm1::StatusReport(const TMessage& message) {
    // The message carries ownership of the report, which is freed here on every return path. A
    // report must therefore be handled once and not be kept or passed on as a pointer.
    const std::unique_ptr<engine::TThreadMessageObject> report(
        reinterpret_cast<engine::TThreadMessageObject*>(message.LParam));
    const std::string& command = report->MessageName;
    // The chosen device was not found: the practice page is told about the fallback and the user
    // gets the missing name.
    if (command == engine::OutputDeviceMissingReport) {
        if (practicePage_)
            practicePage_->OutputDeviceFellBack();
        TellDeviceMissing(report->MessageData);
        return;
    }
    if (command == "ListOutputDevices") {
        if (practicePage_ && message.WParam == paNoError)
            practicePage_->ShowOutputDevices(engine::SplitNames(report->MessageData));
        return;
    }
    // A stream that cannot open cannot start either: the first failure tells, the rest are quiet.
    const bool streamCommand = command == "InitPortaudio" || command == "OpenStreamPortaudio" ||
                               command == "StartPortaudio" || command == "SelectOutputDevice";
    if (streamCommand && message.WParam != paNoError)
        TellNoSound();
    // A device chosen on the page plays where none could before.
    if (command == "SelectOutputDevice" && message.WParam == paNoError && noSound_) {
        // Also re-arms the warning, so that a later failure is reported with a box again.
        noSound_ = false;
        UpdateNoSoundNotice();
    }
}

void TForm1::TellDeviceMissing(const std::string& name) {
    const QString text = QString::fromUtf8(DeviceMissingBoxText).arg(QString::fromStdString(name));
    // Shown from the event loop, after the delivery of messages is over. The text is captured by
    // value, as the report it came from is freed by then. The close may have run in the meantime,
    // so that is tested when the box is due; if the window is destroyed first, Qt drops the call.
    QTimer::singleShot(0, this, [this, text] {
        if (!closeSequence_.Closed())
            Dialogs().MessageDlg("", text.toStdString(), TMsgDlgType::mtWarning, mbOK);
    });
}

void TForm1::TellNoSound() {
    // Opening and starting fail together when there is no device, which gives several reports;
    // this flag reduces them to one box.
    if (noSound_)
        return;
    noSound_ = true;
    UpdateNoSoundNotice();
    // Not from inside the delivery of posted messages: the box runs a loop of its own.
    QTimer::singleShot(0, this, [this] {
        if (!closeSequence_.Closed())
            Dialogs().MessageDlg("", NoSoundBoxText, TMsgDlgType::mtWarning, mbOK);
    });
}

// Shows the notice when the stream has failed and the chosen click needs it. Switching to MIDI
// hides it but leaves noSound_ set, so switching back brings it up again. The label is null until
// the first show.
void TForm1::UpdateNoSoundNotice() {
    if (!NoSoundLabel)
        return;
    // MIDI needs no audio output; the PC speaker only where the machine has none of its own.
    const uint8_t device = Get(engine::ClickDevice);
    const bool needsStream =
        device == engine::cdAudio || (device == engine::cdPcSpeaker && !platform::HasPcSpeaker());
    NoSoundLabel->setVisible(noSound_ && needsStream);
}

// Before the first show there is no song page and so nothing to ask about.
bool TForm1::FormCloseQuery() {
    return !songPage_ || songPage_->FormCloseQuery();
}

// When Request returns true, FormClose has already run, now or earlier, so accepting the event
// merely lets the window go. A refusal leaves the window as it was.
void TForm1::closeEvent(QCloseEvent* event) {
    if (closeSequence_.Request(TCloseSequence::TWay::Window))
        event->accept();
    else
        event->ignore();
}

void TForm1::CloseOnRequestFromOutside(TCloseSequence::TWay way) {
    // The result needs no look, because a request from outside cannot be refused.
    closeSequence_.Request(way);
}

// Stands in for the close question when nobody can answer it. A message from the song page goes to
// standard error, as a box would hold up the close.
void TForm1::SaveUnasked() {
    if (songPage_)
        if (const std::string line = songPage_->SaveUnasked(); !line.empty())
            std::fprintf(stderr, "taktolino: %s\n", line.c_str());
}

void TForm1::EndLoops() {
    hide();
    // Each box and dialog runs its own event loop, nested in the main loop or, at start-up, before it;
    // hiding a dialog ends its loop, and the calls that opened them return "cancelled".
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The window itself was hidden above; closing it here would lead into closeEvent again.
        if (window == this || !window->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
        // A window may refuse to close, so what is still visible is hidden regardless.
        if (window->isVisible())
            window->hide();
    }
    QCoreApplication::exit(0);
}

// The engine is stopped first, then the MIDI click is taken out, and the files are written last,
// when no engine thread runs any more. A failure to save the settings does not keep the preset
// list from being saved; each problem is reported separately.
void TForm1::FormClose() {
    if (engine::TTaktolinoPortaudioThread* thread = engine::PortAudioThread.load())
        thread->Suspend();
    engine::TerminateThreadManagerAndPAThread();
    UninstallMidiClick();
    if (const std::string error = WriteSettings(); !error.empty())
        ReportCloseProblem("Die Einstellungen konnten nicht gespeichert werden: " + error);
    if (const std::string error = presetList_->SaveAtClose(); !error.empty())
        ReportCloseProblem("Die Preset-Liste konnte nicht gespeichert werden: " + error);
}

void TForm1::ReportCloseProblem(const std::string& text) {
    // The close sequence sets this flag before it calls FormClose, so it is valid here. With an
    // outside close a box would wait for an answer that may never come.
    if (closeSequence_.FromOutside())
        std::fprintf(stderr, "taktolino: %s\n", text.c_str());
    else
        Dialogs().ShowMessage(text);
}

// The request does nothing if the window has already closed; otherwise the close runs now and
// stops the engine. Only then are the message targets cleared and the window unregistered, so that
// nothing is posted to a window that is going away.
void TForm1::FormDestroy() {
    closeSequence_.Request(TCloseSequence::TWay::Destroy);
    CloseMidiPorts();
    engine::BeatWindow.store(nullptr);
    engine::StatusWindow.store(nullptr);
    midi::MidiMessageWindow.store(nullptr);
    TMessagePump::Instance().Unregister(this);
}

void TForm1::CloseMidiPorts() {
    for (int i = 0; i < ui->InputDeviceList->Count(); ++i)
        ui->InputDeviceList->SetChecked(i, false);
    // The inputs have no selection object, hence the null; the outputs hand over theirs along with
    // the ports.
    midi::CloseMidiPorts(midi::MidiInput(), nullptr);
    for (int i = 0; i < ui->OutputDeviceList->Count(); ++i)
        ui->OutputDeviceList->SetChecked(i, false);
    midi::CloseMidiPorts(midi::MidiOutput(), &midi::MidiOutputSelection());
}

} // namespace app
