#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "CloseSequence.h"
#include "platform/Messages.h"
#include "platform/Sync.h"
#include "platform/canvas/Color.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/widgets/Events.h"
#include "practice/PracticeSettings.h"
#include "presets/PresetList.h"

namespace Ui {
class TForm1;
}
namespace controls {
class TBorderPanel;
class TGlowColorButton;
class TLedClock;
class TDigitLed;
} // namespace controls
namespace platform {
class TKeyPreview;
class TPopupMenu;
class TTabSheet;
} // namespace platform

class QLabel;

namespace app {

// What the user learns, once per run, when no audio output can be opened.
inline constexpr const char* NoSoundBoxText =
    "Keine Audio-Ausgabe gefunden: Der Klick der Ausgabe „Audio“ ist nicht zu hören.\n\n"
    "Starten Sie den Sound-Server Ihres Desktops (PipeWire oder PulseAudio) oder einen JACK-Server, "
    "oder wählen Sie mit der Umgebungsvariablen TAKTOLINO_AUDIO_HOST eine andere Ausgabe "
    "(zum Beispiel JACK oder ALSA).\n\n"
    "Sobald ein Sound-Server läuft, genügt ein Neustart von Taktolino. Die Ausgabe „MIDI“ ist davon "
    "nicht betroffen.";
// What the user learns when the chosen audio output device is not there or does not open; %1 is its name.
inline constexpr const char* DeviceMissingBoxText =
    "Das Audio-Ausgabegerät „%1“ ist nicht verfügbar. Taktolino spielt über die Ausgabe „Standard“.\n\n"
    "Sobald das Gerät wieder angeschlossen ist, wählen Sie es auf der Seite „Üben“ unter „Audio-Ausgabe“ "
    "neu (nach einem Neustart von Taktolino erscheint es dort wieder).";
// The window's notice while the chosen output has no sound.
inline constexpr const char* NoSoundNoticeText = "Kein Ton: keine Audio-Ausgabe";

class TCloseSignals;
class TPracticePage;
class TSongPage;

// The main window: the form description plus the controls built in code, the metronome's control
// surface, the beat display and the start-up and close sequence. Everything here runs on the GUI thread.
class TForm1 : public QWidget, public platform::TMessageTarget, private presets::TPresetHost {
    Q_OBJECT
public:
    // Builds the window from its form description, then runs FormCreate. The settings file and song
    // table live in `dataFolder` (with a trailing separator) when one is given, else in DataFolder().
    explicit TForm1(QWidget* parent = nullptr, std::string dataFolder = {});
    // Runs FormDestroy.
    ~TForm1() override;

    // The designed controls, by their names.
    Ui::TForm1& Designed() const { return *ui; }

    // Lifecycle handlers.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    // Tempo, metre, output and keys.
    void FormKeyDown(QObject* Sender, int& Key, platform::TShiftState Shift);
    void BPMTrackBarChange(QObject* Sender);
    void RadioGroup1Click(QObject* Sender);
    void RadioGroup2Click(QObject* Sender);
    void StartStopButtonKeyDown(QObject* Sender);
    void CloseButtonButtonClick(QObject* Sender);
    void MidiListBoxHighClick(QObject* Sender);
    void MidiListBoxLowClick(QObject* Sender);
    void BitBtn1Click(QObject* Sender);

    // The preset grid, its context menu and buttons: the preset list carries them out.
    void StringGridMetronomeSelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGridMetronomeContextPopup(QObject* Sender, QPoint MousePos, bool& Handled);
    void StringGridMetronomeHeaderClick(QObject* Sender, bool IsColumn, int Index);
    void StringGridMetronomeKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void PopupMenu1Popup(QObject* Sender);
    void NewRow(QObject* Sender);
    void ClearRowClick(QObject* Sender);
    void DeleteRow(QObject* Sender);
    void ButtonPlusClick(QObject* Sender);
    void ButtonMinusClick(QObject* Sender);
    void ButtonUpClick(QObject* Sender);
    void ButtonDownClick(QObject* Sender);
    void LoadGrid1ButtonClick(QObject* Sender);
    void SaveGrid1ButtonClick(QObject* Sender);

    // The song page: the song list carries them out.
    void LoadGrid2ButtonClick(QObject* Sender);
    void MP3playButtonClick(QObject* Sender);
    // Absent before the first show.
    TSongPage* SongPage() const { return songPage_.get(); }
    // The song page's tab stays visible at show (command-line option --song-page).
    bool ShowSongPageTab = false;

    // The "Üben" page, after the settings page; absent before the first show.
    TPracticePage* PracticePage() const { return practicePage_.get(); }
    platform::TTabSheet* PracticeSheet = nullptr;
    // What the page keeps in the settings file, as read at creation and changed since.
    const TPracticeSettings& Practice() const { return practice_; }
    // The clock of the tap tempo and the practice timer.
    std::function<platform::TMonotonicTime()> Clock = [] { return platform::TMonotonicClock::now(); };

    // The context menu of the preset grid (opened by the grid, attached to no control).
    platform::TPopupMenu* PopupMenu1 = nullptr;
    presets::TPresetList& PresetList() const { return *presetList_; }

    void ToggleStartStop();
    void ClearBeatLamps();
    void LayoutBeatLamps(uint8_t beats);
    void SilenceMidiOutputs();

    // Messages posted by the engine and the MIDI layer.
    void HandleMessage(const platform::TMessage& message) override;

    // Closes the window for a signal, the end of the desktop session or the application quitting: the
    // close sequence runs once whichever way comes first, asks nothing (a changed song table is saved),
    // ends every modal loop, and its problems go to standard error.
    void CloseOnRequestFromOutside(TCloseSequence::TWay way = TCloseSequence::TWay::Signal);
    const TCloseSequence& CloseSequence() const { return closeSequence_; }

    // Controls built in code (absent before the first show).
    controls::TBorderPanel* TopPanel = nullptr;
    controls::TBorderPanel* SidePanel = nullptr;
    std::array<controls::TBorderPanel*, 7> BeatLamps{};
    controls::TGlowColorButton* StartStopButton = nullptr;
    controls::TGlowColorButton* CloseButton = nullptr;
    controls::TGlowColorButton* LoadGrid1Button = nullptr;
    controls::TGlowColorButton* SaveGrid1Button = nullptr;
    controls::TGlowColorButton* ButtonUp = nullptr;
    controls::TGlowColorButton* ButtonDown = nullptr;
    controls::TGlowColorButton* LoadGrid2Button = nullptr;
    controls::TGlowColorButton* MP3playButton = nullptr;
    controls::TLedClock* LedClock = nullptr;
    controls::TDigitLed* BeatDigit = nullptr;
    // Shown while no audio output is open and the chosen output needs one.
    QLabel* NoSoundLabel = nullptr;

    // True once the engine has reported that no audio output could be opened.
    bool NoSound() const { return noSound_; }

    // Set at creation: the program's folder and where the settings file and song table live.
    std::string ProgramFolder;
    std::string DataFolder;
    std::string DBFileName;
    std::string MP3Path;

    // The text the caption ends with: the release date as yyyy-mm-dd.
    static std::string BuildDateText();

    // The version the caption shows.
    static constexpr const char* Version = "0.25";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The code-built controls; coordinates are design values, scaled by s().
    void CreateRuntimeControls();
    controls::TBorderPanel* CreateTopPanel();
    controls::TBorderPanel* CreateSidePanel(int x);
    controls::TBorderPanel* CreateBeatLamp(int n, platform::TColor color);
    controls::TGlowColorButton* CreateStartStopButton(const std::string& hint);
    controls::TGlowColorButton* CreateGridButton(QWidget* page, int x, const std::string& caption);

    // What the preset list asks of the window.
    void SetTempoPosition(int position) override;
    void SelectMetreEntry(int index) override;
    void ClearSongFolderText() override;
    void FocusTempoTrackBar() override;
    void EnableDeleteRowEntry(bool enabled) override;
    void PopupPresetMenu(QPoint screenPos) override;
    QPoint WindowOrigin() const override;
    int PageControlTop() const override;
    int PixelsPerInch() const override;

    // The grids' designed size, options and column widths.
    void SetUpGrids();
    void CreateSongPage();
    void CreatePracticePage();
    // The trainer's tempo, from the engine: the slider and the labels show it.
    void PracticeTempo(intptr_t bpm);
    void CreatePopupMenu();
    void ReadSettings();
    // An error text, empty when the file was written.
    std::string WriteSettings();
    void OpenMidiPorts();
    void CloseMidiPorts();
    void OutputDeviceListClickCheck(QObject* Sender);
    void BeatMessage(intptr_t beat);
    // The engine's reports on its stream: a failure to open or start it tells the user once.
    void StatusReport(const platform::TMessage& message);
    void TellNoSound();
    // The engine fell back to "Standard" from the device of that name.
    void TellDeviceMissing(const std::string& name);
    void UpdateNoSoundNotice();
    // Problems of the close sequence: a box while the window can show one, else standard error.
    void ReportCloseProblem(const std::string& text);
    // An outside close keeps the changes the close question guards.
    void SaveUnasked();
    // Hides the window, ends the loops of the boxes and dialogs still open, and leaves the main loop.
    void EndLoops();

    std::unique_ptr<Ui::TForm1> ui;
    std::string dataFolderGiven_;
    std::unique_ptr<platform::TKeyPreview> keyPreview_;
    std::unique_ptr<presets::TPresetList> presetList_;
    std::unique_ptr<TSongPage> songPage_;
    TPracticeSettings practice_;
    std::unique_ptr<TPracticePage> practicePage_;
    // The process's one queue of posted messages lives as long as the window that receives them.
    platform::TMessagePump pump_;
    platform::TQtMessagePump messagePump_;
    bool shown_ = false;
    bool noSound_ = false;
    TCloseSequence closeSequence_;
};

// s(v): a design value scaled to the window's pixel density.
int s(int v);

} // namespace app
