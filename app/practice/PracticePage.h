#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PracticeSettings.h"
#include "SessionTimer.h"
#include "engine/rhythm/TapTempo.h"
#include "platform/Sync.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QWidget;
namespace controls {
class TBorderPanel;
class TGlowColorButton;
} // namespace controls
namespace platform {
class TLabel;
class TTabSheet;
class TTimer;
class TTrackBar;
} // namespace platform

namespace app {

// What the page asks of the window.
struct TPracticeHost {
    // Sets the tempo as a move of the tempo slider does.
    std::function<void(int bpm)> ApplyTempo;
    // Stops the metronome as the Stop button does.
    std::function<void()> StopRunning;
    // The beats of the metre in force (3..7).
    std::function<uint8_t()> Beats;
    // The clock of the tap tempo and the practice timer.
    std::function<platform::TMonotonicTime()> Now;
    // Plays through the output device of that name ("Standard" when empty) from now on.
    std::function<void(const std::string& name)> SelectOutputDevice;
};

// The "Üben" page: subdivision, grouping, count-in and tap tempo; sound set and levels; the tempo
// trainer; silent bars; the practice timer; the audio output device. It edits the practice settings the
// window keeps and hands every change to the engine at once. The beat lamps show the accents of the metre in
// force and take the clicks that change them. Threads: GUI.
class TPracticePage {
public:
    TPracticePage(platform::TTabSheet& sheet, const std::array<controls::TBorderPanel*, 7>& lamps,
                  TPracticeSettings& settings, TPracticeHost host);
    ~TPracticePage();
    TPracticePage(const TPracticePage&) = delete;
    TPracticePage& operator=(const TPracticePage&) = delete;

    // The metre changed: the lamps and the groupings follow its own pattern.
    void MetreChanged();
    // A click on the lamp of beat `beat` (1-based): the next accent. While stopped, the lamp shows its
    // new look lit.
    void LampClicked(int beat, bool running);
    // A tap, by the button or the key.
    void Tap();
    // The metronome started or stopped: the practice timer follows.
    void Started();
    void Stopped();
    // Shows the practice time and stops the metronome once the stop after N minutes is due.
    void Tick();

    // Hands the settings to the engine.
    void Publish() const;

    // The output devices to choose from, by name, after "Standard"; the chosen one is selected (not
    // chosen anew).
    void ShowOutputDevices(const std::vector<std::string>& names);
    // The engine plays through "Standard": the chosen device was not there or did not open.
    void OutputDeviceFellBack();

    const TPracticeSettings& Settings() const { return settings_; }

    // The controls, by what they set.
    QComboBox* SubdivisionBox = nullptr;
    QSpinBox* SwingBox = nullptr;
    QComboBox* GroupingBox = nullptr;
    QComboBox* CountInBox = nullptr;
    controls::TGlowColorButton* TapButton = nullptr;
    platform::TLabel* TapText = nullptr;
    QComboBox* SoundBox = nullptr;
    // The master volume first, then one per voice in the order of rhythm::TVoice.
    std::array<platform::TTrackBar*, 6> LevelBars{};
    std::array<platform::TLabel*, 6> LevelTexts{};
    QCheckBox* TrainerOn = nullptr;
    QSpinBox* TrainerStart = nullptr;
    QSpinBox* TrainerGoal = nullptr;
    QSpinBox* TrainerStep = nullptr;
    QSpinBox* TrainerBars = nullptr;
    QComboBox* TrainerMode = nullptr;
    QComboBox* TrainerEnd = nullptr;
    QSpinBox* GapPlay = nullptr;
    QSpinBox* GapSilent = nullptr;
    QCheckBox* RandomBeat = nullptr;
    platform::TLabel* TimeText = nullptr;
    QSpinBox* StopAfter = nullptr;
    platform::TTimer* TimeTicker = nullptr;
    QComboBox* OutputDeviceBox = nullptr;

private:
    void BuildRhythmGroup(QWidget& page);
    void BuildSoundGroup(QWidget& page);
    void BuildTrainerGroup(QWidget& page);
    void BuildGapGroup(QWidget& page);
    void BuildTimerGroup(QWidget& page);
    void BuildOutputGroup(QWidget& page);
    void Connect();
    void FillGroupings();
    void SetLevel(std::size_t row, int value);
    // The settings changed: within their ranges, handed to the engine.
    void Changed();
    uint8_t Beats() const;

    std::array<controls::TBorderPanel*, 7> lamps_;
    TPracticeSettings& settings_;
    TPracticeHost host_;
    rhythm::TTapTempo tap_;
    TSessionTimer timer_;
};

} // namespace app
