/*
 * Builds the practice page in code and keeps its controls, the settings and the beat lamps in
 * agreement. The constructor fills the controls from the settings first and connects the handlers
 * last, so building the page triggers none of them. After that, most changes take one path: a
 * handler writes its field, then Changed normalises the whole configuration and publishes it to
 * the engine. Output device and stop time are not part of that configuration; the device goes to
 * the host, and the page itself watches the time while the click runs. Lists refilled by the
 * program are guarded by signal blockers, so that a refill does not pass for a choice of the user.
 */
#include "PracticePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <string>

#include "LampLook.h"
#include "controls/BorderPanel.h"
#include "controls/GlowColBtn.h"
#include "engine/Practice.h"
#include "engine/rhythm/Subdivision.h"
#include "platform/canvas/Scale.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/Timer.h"
#include "platform/widgets/TrackBar.h"

namespace app {

namespace {

using rhythm::TBeatAccent;

// Design values scaled to the window's density, as the window scales its own code-built controls.
int Scaled(int v) {
    // At 96 pixels per inch a value stays as it is; at 144 a row height of 22 becomes 33.
    return platform::MulDiv(v, platform::ScreenPPI(), 96);
}

QRect Box(int x, int y, int w, int h) {
    return {Scaled(x), Scaled(y), Scaled(w), Scaled(h)};
}

constexpr int RowHeight = 22;
// Leaves four units between rows of RowHeight.
constexpr int RowStep = 26;
// The order has to match the values of TSubdivision, because the box index is cast to that type
// and back.
constexpr const char* SubdivisionCaptions[] = {"keine", "Achtel", "Triolen", "Sechzehntel", "Swing"};
constexpr const char* StandardDeviceCaption = "Standard";
// The first caption belongs to the master level; the others follow the order of the Levels array,
// shifted by one.
constexpr const char* LevelCaptions[] = {"Lautstärke", "Akzent",       "Gruppe",
                                         "Normal",     "Unterteilung", "Einzähler"};

// The new widget gets a parent, and Qt deletes children along with their parent. The same goes for
// the helpers below, so nothing built here is deleted by hand.
QGroupBox* NewGroup(QWidget& page, const char* name, const char* title, QRect bounds) {
    auto* group = new QGroupBox(QString::fromUtf8(title), &page);
    group->setObjectName(name);
    group->setGeometry(bounds);
    return group;
}

platform::TLabel* NewLabel(QWidget& parent, const std::string& name, const char* text, QRect bounds) {
    auto* label = new platform::TLabel(&parent);
    label->setObjectName(QString::fromStdString(name));
    label->setText(QString::fromUtf8(text));
    label->setGeometry(bounds);
    label->SetLayoutCentred(true);
    return label;
}

QComboBox* NewCombo(QWidget& parent, const char* name, std::initializer_list<const char*> items,
                    QRect bounds) {
    auto* box = new QComboBox(&parent);
    box->setObjectName(name);
    for (const char* item : items)
        box->addItem(QString::fromUtf8(item));
    box->setGeometry(bounds);
    return box;
}

QSpinBox* NewSpin(QWidget& parent, const char* name, int low, int high, QRect bounds) {
    auto* box = new QSpinBox(&parent);
    box->setObjectName(name);
    // Has to be set before a caller gives the value: a spin box starts out with 0 to 99 and would
    // cut a tempo of 120 down to 99.
    box->setRange(low, high);
    box->setGeometry(bounds);
    return box;
}

QCheckBox* NewCheck(QWidget& parent, const char* name, const char* text, QRect bounds) {
    auto* box = new QCheckBox(QString::fromUtf8(text), &parent);
    box->setObjectName(name);
    box->setGeometry(bounds);
    return box;
}

// A caption left of a control in a group's row.
void Row(QWidget& group, const std::string& name, const char* caption, int y, int captionWidth) {
    NewLabel(group, name, caption, Box(8, y, captionWidth, RowHeight));
}

} // namespace

// The order matters: FillGroupings needs the box made by BuildRhythmGroup, and Connect needs all
// the controls. The host's Beats is already called in here, so it has to work before the page is
// constructed.
TPracticePage::TPracticePage(platform::TTabSheet& sheet, const std::array<controls::TBorderPanel*, 7>& lamps,
                             TPracticeSettings& settings, TPracticeHost host)
    : lamps_(lamps), settings_(settings), host_(std::move(host)) {
    BuildRhythmGroup(sheet);
    BuildSoundGroup(sheet);
    BuildTrainerGroup(sheet);
    BuildGapGroup(sheet);
    BuildTimerGroup(sheet);
    BuildOutputGroup(sheet);
    FillGroupings();
    ShowAccents(lamps_, settings_.Config.Rhythm.Accents.For(Beats()));
    Connect();
}

TPracticePage::~TPracticePage() = default;

void TPracticePage::BuildRhythmGroup(QWidget& page) {
    QGroupBox& group = *NewGroup(page, "PracticeRhythmGroup", "Rhythmus", Box(4, 4, 222, 178));
    const rhythm::TRhythmSettings& r = settings_.Config.Rhythm;
    Row(group, "SubdivisionText", "Unterteilung", 20, 82);
    SubdivisionBox = NewCombo(group, "SubdivisionBox", {}, Box(92, 20, 122, RowHeight));
    for (const char* caption : SubdivisionCaptions)
        SubdivisionBox->addItem(QString::fromUtf8(caption));
    SubdivisionBox->setCurrentIndex(static_cast<int>(r.Subdivision));
    Row(group, "SwingText", "Swing", 20 + RowStep, 82);
    SwingBox =
        NewSpin(group, "SwingBox", rhythm::MinSwing, rhythm::MaxSwing, Box(92, 20 + RowStep, 122, RowHeight));
    SwingBox->setSuffix(" %");
    SwingBox->setValue(r.SwingPercent);
    Row(group, "GroupingText", "Gruppierung", 20 + 2 * RowStep, 82);
    GroupingBox = NewCombo(group, "GroupingBox", {}, Box(92, 20 + 2 * RowStep, 122, RowHeight));
    Row(group, "CountInText", "Einzähler", 20 + 3 * RowStep, 82);
    CountInBox = NewCombo(group, "CountInBox", {"kein", "1 Takt", "2 Takte"},
                          Box(92, 20 + 3 * RowStep, 122, RowHeight));
    // The index is the number of count-in bars itself, 0 to 2.
    CountInBox->setCurrentIndex(settings_.Config.Routines.CountInBars);

    TapButton = new controls::TGlowColorButton(&group);
    TapButton->setObjectName("TapButton");
    TapButton->setGeometry(Box(8, 128, 80, 40));
    TapButton->SetColor(0xE0E0E0);
    platform::TFont font = TapButton->Font();
    font.Size = 14;
    TapButton->SetFont(font);
    TapButton->SetCaption("Tap");
    TapButton->setToolTip(QString::fromUtf8("Tempo durch Tippen (auch mit der Taste T)"));
    TapText = NewLabel(group, "TapText", "oder Taste T", Box(96, 128, 118, 40));
}

void TPracticePage::BuildSoundGroup(QWidget& page) {
    QGroupBox& group = *NewGroup(page, "PracticeSoundGroup", "Klang", Box(232, 4, 222, 212));
    const rhythm::TRhythmSettings& r = settings_.Config.Rhythm;
    Row(group, "SoundText", "Klang", 20, 82);
    SoundBox = NewCombo(group, "SoundBox", {}, Box(92, 20, 122, RowHeight));
    for (int set = 0; set < rhythm::SoundSetCount; ++set) {
        const std::string_view caption = rhythm::SoundSetCaption(static_cast<rhythm::TSoundSet>(set));
        SoundBox->addItem(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    }
    SoundBox->setCurrentIndex(static_cast<int>(r.Sound));
    // Row 0 is the master level, and row n above it stands for Levels[n - 1]. A sixth row starts
    // at 50 + 5 * 26 = 180 and ends at 202, still inside the group's height of 212.
    for (std::size_t row = 0; row < LevelBars.size(); ++row) {
        const int y = 50 + static_cast<int>(row) * RowStep;
        Row(group, "LevelText" + std::to_string(row), LevelCaptions[row], y, 82);
        auto* bar = new platform::TTrackBar(&group);
        bar->setObjectName(QString("LevelBar%1").arg(row));
        bar->SetMin(0);
        bar->SetMax(100);
        // Rows this close leave no room under a bar for its tick marks.
        bar->setTickPosition(QSlider::NoTicks);
        bar->setGeometry(Box(92, y, 86, RowHeight));
        LevelBars[row] = bar;
        LevelTexts[row] = NewLabel(group, "LevelValue" + std::to_string(row), "", Box(180, y, 36, RowHeight));
        LevelTexts[row]->SetAlignment(platform::TAlignment::taRightJustify);
        // Comes after bar and label are stored, since SetLevel uses both. OnChange is not assigned
        // yet, so this first fill publishes nothing.
        SetLevel(row, row == 0 ? r.MasterLevel : r.Levels[row - 1]);
    }
    auto* hint =
        NewLabel(page, "LampHintText",
                 "Ein Klick auf eine Lampe oben wechselt die Betonung ihres Schlags: Akzent (rot), "
                 "Gruppen-Akzent (orange), normal (gelb), stumm (aus). Jede Taktart behält ihr Muster.",
                 Box(236, 222, 214, 84));
    hint->setWordWrap(true);
}

void TPracticePage::BuildTrainerGroup(QWidget& page) {
    QGroupBox& group = *NewGroup(page, "PracticeTrainerGroup", "Tempo-Trainer", Box(460, 4, 226, 204));
    const rhythm::TTrainerSettings& t = settings_.Config.Routines.Trainer;
    TrainerOn = NewCheck(group, "TrainerOn", "Trainer ein", Box(8, 18, 210, 20));
    TrainerOn->setChecked(t.Enabled);
    const char* captions[] = {"Start (BPM)",      "Ziel (BPM)", "Schritt (± BPM)",
                              "Takte je Schritt", "Verlauf",    "Am Ziel"};
    // The last row starts at 42 + 5 * 26 = 172 and ends at 194, inside the group's height of 204.
    for (int row = 0; row < 6; ++row)
        Row(group, "TrainerText" + std::to_string(row), captions[row], 42 + row * RowStep, 100);
    TrainerStart = NewSpin(group, "TrainerStart", 25, 250, Box(110, 42, 108, RowHeight));
    TrainerStart->setValue(t.StartBpm);
    TrainerGoal = NewSpin(group, "TrainerGoal", 25, 250, Box(110, 42 + RowStep, 108, RowHeight));
    TrainerGoal->setValue(t.GoalBpm);
    TrainerStep =
        NewSpin(group, "TrainerStep", 1, rhythm::MaxTrainerStep, Box(110, 42 + 2 * RowStep, 108, RowHeight));
    // The box shows only the size of the step: a stored -5 appears as 5.
    TrainerStep->setValue(t.Step < 0 ? -t.Step : t.Step);
    TrainerStep->setToolTip(QString::fromUtf8("Die Richtung ergibt sich aus Start und Ziel"));
    TrainerBars =
        NewSpin(group, "TrainerBars", 1, rhythm::MaxTrainerBars, Box(110, 42 + 3 * RowStep, 108, RowHeight));
    TrainerBars->setValue(t.EveryBars);
    TrainerMode =
        NewCombo(group, "TrainerMode", {"in Stufen", "gleitend"}, Box(110, 42 + 4 * RowStep, 108, RowHeight));
    TrainerMode->setCurrentIndex(static_cast<int>(t.Mode));
    TrainerEnd =
        NewCombo(group, "TrainerEnd", {"halten", "stoppen"}, Box(110, 42 + 5 * RowStep, 108, RowHeight));
    TrainerEnd->setCurrentIndex(static_cast<int>(t.AtGoal));
}

void TPracticePage::BuildGapGroup(QWidget& page) {
    QGroupBox& group = *NewGroup(page, "PracticeGapGroup", "Pausentakte", Box(460, 214, 226, 100));
    const rhythm::TGapSettings& gap = settings_.Config.Routines.Gap;
    Row(group, "GapPlayText", "Takte spielen", 20, 100);
    GapPlay = NewSpin(group, "GapPlay", 0, rhythm::MaxGapBars, Box(110, 20, 108, RowHeight));
    GapPlay->setValue(gap.PlayBars);
    Row(group, "GapSilentText", "Takte stumm", 20 + RowStep, 100);
    GapSilent = NewSpin(group, "GapSilent", 0, rhythm::MaxGapBars, Box(110, 20 + RowStep, 108, RowHeight));
    GapSilent->setValue(gap.SilentBars);
    RandomBeat = NewCheck(group, "RandomBeat", "zufälliger stummer Schlag", Box(8, 72, 210, 20));
    RandomBeat->setChecked(gap.RandomBeat);
}

void TPracticePage::BuildTimerGroup(QWidget& page) {
    QGroupBox& group = *NewGroup(page, "PracticeTimerGroup", "Übungszeit", Box(4, 188, 222, 92));
    TimeText = NewLabel(group, "TimeText", "00:00", Box(8, 18, 206, 34));
    TimeText->SetAlignment(platform::TAlignment::taCenter);
    TimeText->SetFontHeight(24);
    Row(group, "StopAfterText", "Stopp nach", 58, 82);
    StopAfter = NewSpin(group, "StopAfter", 0, 255, Box(92, 58, 122, RowHeight));
    StopAfter->setSuffix(" min");
    // Qt shows this text in place of the lowest value, so 0 reads "nie" instead of "0 min".
    StopAfter->setSpecialValueText("nie");
    StopAfter->setValue(settings_.StopAfterMinutes);
    TimeTicker = new platform::TTimer(&group);
    // Stays off until Started, so a stopped metronome causes no wake-ups here.
    TimeTicker->SetEnabled(false);
}

void TPracticePage::BuildOutputGroup(QWidget& page) {
    QGroupBox& group = *NewGroup(page, "PracticeOutputGroup", "Audio-Ausgabe", Box(4, 318, 682, 50));
    Row(group, "OutputDeviceText", "Gerät", 20, 82);
    // As wide as the page allows: device names are long ("ALSA: HDA Intel PCH: ALC892 Analog (hw:0,0)").
    OutputDeviceBox = NewCombo(group, "OutputDeviceBox", {}, Box(92, 20, 582, RowHeight));
    OutputDeviceBox->setToolTip(QString::fromUtf8(
        "„Standard“ ist die Ausgabe, die Taktolino ohne Wahl nimmt (siehe TAKTOLINO_AUDIO_HOST)"));
    // Until the engine has listed the devices: the choice as stored.
    ShowOutputDevices(settings_.OutputDevice.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{settings_.OutputDevice});
}

// Rebuilds the list without touching the stored choice. A stored device that is not among the
// names leaves the standard entry showing, while the setting keeps its name.
void TPracticePage::ShowOutputDevices(const std::vector<std::string>& names) {
    // Clearing and filling the box change its index. Without the blocker the handler set in
    // Connect would take that for a choice, overwrite the stored device and have the host switch.
    const QSignalBlocker quiet(OutputDeviceBox);
    OutputDeviceBox->clear();
    OutputDeviceBox->addItem(QString::fromUtf8(StandardDeviceCaption));
    int chosen = 0;
    for (const std::string& name : names) {
        // The count before the item is added is the index it is about to get.
        if (name == settings_.OutputDevice)
            chosen = OutputDeviceBox->count();
        OutputDeviceBox->addItem(QString::fromStdString(name));
    }
    OutputDeviceBox->setCurrentIndex(chosen);
}

// The blocked box cannot report the change, so the setting is cleared directly. This also keeps
// the host from being asked to select a device again.
void TPracticePage::OutputDeviceFellBack() {
    settings_.OutputDevice.clear();
    const QSignalBlocker quiet(OutputDeviceBox);
    OutputDeviceBox->setCurrentIndex(0);
}

// The three helpers tie a kind of control to a small function that writes one field, followed by
// Changed. The handlers hold references into settings_.Config; these stay valid because Changed
// assigns to that same object instead of replacing it.
void TPracticePage::Connect() {
    rhythm::TPracticeConfig& c = settings_.Config;
    auto onIndex = [this](QComboBox* box, auto apply) {
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, apply](int index) {
            // A combo box reports -1 when it has no current item, which must not be cast to a
            // setting.
            if (index < 0)
                return;
            apply(index);
            Changed();
        });
    };
    auto onValue = [this](QSpinBox* box, auto apply) {
        QObject::connect(box, &QSpinBox::valueChanged, box, [this, apply](int value) {
            apply(value);
            Changed();
        });
    };
    auto onCheck = [this](QCheckBox* box, auto apply) {
        QObject::connect(box, &QCheckBox::toggled, box, [this, apply](bool on) {
            apply(on);
            Changed();
        });
    };
    onIndex(SubdivisionBox, [&c](int i) { c.Rhythm.Subdivision = static_cast<rhythm::TSubdivision>(i); });
    onValue(SwingBox, [&c](int v) { c.Rhythm.SwingPercent = static_cast<uint8_t>(v); });
    // Entry 0 is "keine" and stands for a grouping without groups, so entry i is groupings[i - 1].
    // Only the pattern of the current number of beats is changed. The lamps are redrawn here
    // because Changed does not do it.
    onIndex(GroupingBox, [this, &c](int i) {
        const auto groupings = rhythm::GroupingsFor(Beats());
        const rhythm::TGrouping none{Beats(), 0, {}, {}};
        const rhythm::TGrouping& grouping = i == 0 ? none : groupings[static_cast<std::size_t>(i - 1)];
        c.Rhythm.Accents.Set(Beats(), rhythm::WithGrouping(c.Rhythm.Accents.For(Beats()), grouping));
        ShowAccents(lamps_, c.Rhythm.Accents.For(Beats()));
    });
    onIndex(CountInBox, [&c](int i) { c.Routines.CountInBars = static_cast<uint8_t>(i); });
    onIndex(SoundBox, [&c](int i) { c.Rhythm.Sound = static_cast<rhythm::TSoundSet>(i); });
    for (std::size_t row = 0; row < LevelBars.size(); ++row)
        LevelBars[row]->OnChange = [this, row](QObject*) {
            // The value comes from the bar itself, so SetLevel finds it in place and only stores
            // the level and updates the text.
            SetLevel(row, LevelBars[row]->Position());
            Changed();
        };
    rhythm::TTrainerSettings& t = c.Routines.Trainer;
    onCheck(TrainerOn, [&t](bool on) { t.Enabled = on; });
    onValue(TrainerStart, [&t](int v) { t.StartBpm = static_cast<uint16_t>(v); });
    onValue(TrainerGoal, [&t](int v) { t.GoalBpm = static_cast<uint16_t>(v); });
    onValue(TrainerStep, [&t](int v) { t.Step = static_cast<int8_t>(v); });
    onValue(TrainerBars, [&t](int v) { t.EveryBars = static_cast<uint8_t>(v); });
    onIndex(TrainerMode, [&t](int i) { t.Mode = static_cast<rhythm::TTrainerMode>(i); });
    onIndex(TrainerEnd, [&t](int i) { t.AtGoal = static_cast<rhythm::TTrainerEnd>(i); });
    rhythm::TGapSettings& gap = c.Routines.Gap;
    onValue(GapPlay, [&gap](int v) { gap.PlayBars = static_cast<uint8_t>(v); });
    onValue(GapSilent, [&gap](int v) { gap.SilentBars = static_cast<uint8_t>(v); });
    onCheck(RandomBeat, [&gap](bool on) { gap.RandomBeat = on; });
    // Changed then publishes a configuration that this value is not part of. Tick reads the
    // minutes afresh, so a new limit counts from the next tick, even while running.
    onValue(StopAfter, [this](int v) { settings_.StopAfterMinutes = static_cast<uint8_t>(v); });
    // Connected without onIndex because the device is not part of the practice configuration. The
    // standard entry is stored as an empty text, not by its caption.
    QObject::connect(OutputDeviceBox, &QComboBox::currentIndexChanged, OutputDeviceBox, [this](int index) {
        if (index < 0)
            return;
        settings_.OutputDevice = index == 0 ? std::string() : OutputDeviceBox->itemText(index).toStdString();
        // The host may leave this function empty. Now, Beats, ApplyTempo and StopRunning are
        // called without such a test and have to be set.
        if (host_.SelectOutputDevice)
            host_.SelectOutputDevice(settings_.OutputDevice);
    });
    TapButton->OnClick = [this](QObject*) { Tap(); };
    TimeTicker->OnTimer = [this](QObject*) { Tick(); };
}

// Serves both the first fill and the bar's own handler, so setting, bar and percent text change in
// one place. The value has to fit 0 to 100, the range of the bars.
void TPracticePage::SetLevel(std::size_t row, int value) {
    rhythm::TRhythmSettings& r = settings_.Config.Rhythm;
    (row == 0 ? r.MasterLevel : r.Levels[row - 1]) = static_cast<uint8_t>(value);
    // When the bar's handler calls, the bar already stands at the value and is left alone.
    if (LevelBars[row]->Position() != value) {
        const QSignalBlocker quiet(LevelBars[row]);
        LevelBars[row]->SetPosition(value);
    }
    LevelTexts[row]->SetCaption(std::to_string(value) + " %");
}

// Rebuilds the list for the current number of beats and selects the grouping that the accent
// pattern amounts to. No grouping is stored as such; it is worked out from the accents each time.
void TPracticePage::FillGroupings() {
    // Without the blocker the refill would run the box's handler, which would write a grouping
    // over the user's accents.
    const QSignalBlocker quiet(GroupingBox);
    GroupingBox->clear();
    GroupingBox->addItem(QString::fromUtf8("keine"));
    const uint8_t beats = Beats();
    const auto groupings = rhythm::GroupingsFor(beats);
    for (const rhythm::TGrouping& grouping : groupings)
        GroupingBox->addItem(
            QString::fromUtf8(grouping.Name.data(), static_cast<qsizetype>(grouping.Name.size())));
    const rhythm::TGrouping* shown = rhythm::GroupingOf(settings_.Config.Rhythm.Accents.For(beats), beats);
    // The result points into the same array that groupings covers, so the difference is its
    // position there: the second grouping gives 1 + 1 = 2, after the entry "keine". A null pointer
    // means the accents match no named grouping and selects entry 0.
    GroupingBox->setCurrentIndex(shown ? static_cast<int>(shown - groupings.data()) + 1 : 0);
    // With no groupings for this metre, "keine" is the sole entry and there is nothing to choose.
    GroupingBox->setEnabled(!groupings.empty());
}

// Only refreshes what is shown. Patterns are kept separately for each number of beats, so a change
// of metre alters no setting and nothing is published here.
void TPracticePage::MetreChanged() {
    FillGroupings();
    ShowAccents(lamps_, settings_.Config.Rhythm.Accents.For(Beats()));
}

// Beats count from 1. A lamp beyond the current metre, such as the sixth with four beats, is
// ignored. The pattern is changed as a copy and then stored with Set under the current number of
// beats.
void TPracticePage::LampClicked(int beat, bool running) {
    const uint8_t beats = Beats();
    if (beat < 1 || beat > beats)
        return;
    rhythm::TAccentPatterns& accents = settings_.Config.Rhythm.Accents;
    rhythm::TAccentPattern pattern = accents.For(beats);
    TBeatAccent& accent = pattern[static_cast<std::size_t>(beat - 1)];
    accent = rhythm::NextAccent(accent);
    accents.Set(beats, pattern);
    ShowAccents(lamps_, pattern);
    // While stopped, the clicked lamp is lit so that its new colour can be seen; while running,
    // the lamps are left to the beat.
    if (!running)
        lamps_[static_cast<std::size_t>(beat - 1)]->SetLEDstatus(true);
    // One changed accent can make the pattern match a named grouping or stop matching it, so the
    // box has to follow.
    FillGroupings();
    Changed();
}

void TPracticePage::Tap() {
    // A tap may give no tempo, as the first one has no earlier tap to measure from; the tempo then
    // stays as it is.
    if (const std::optional<uint16_t> bpm = tap_.Tap(host_.Now()))
        host_.ApplyTempo(*bpm);
}

void TPracticePage::Started() {
    timer_.Start(host_.Now());
    TimeTicker->SetEnabled(true);
    // Shows the time at once and sets the interval for the first wake-up. The timer has to be
    // started before, since Tick reads it.
    Tick();
}

void TPracticePage::Stopped() {
    timer_.Stop(host_.Now());
    TimeTicker->SetEnabled(false);
    // No tick follows any more, so the final time is written here.
    TimeText->SetCaption(MinutesSeconds(timer_.Elapsed(host_.Now())));
}

void TPracticePage::Tick() {
    // Read once, so that the time shown and the decision to stop rest on the same moment.
    const platform::TMonotonicTime now = host_.Now();
    const std::chrono::nanoseconds elapsed = timer_.Elapsed(now);
    TimeText->SetCaption(MinutesSeconds(elapsed));
    if (timer_.StopDue(now, settings_.StopAfterMinutes)) {
        host_.StopRunning();
        return;
    }
    // The interval is worked out anew at every tick: with 12.3 seconds elapsed, the next one comes
    // about 0.7 seconds later. Late ticks therefore do not add up, and the display changes close
    // to the full second.
    TimeTicker->SetInterval(static_cast<int>(UntilNextSecond(elapsed).count()));
}

void TPracticePage::Changed() {
    // The normalised values are stored as well as published, so the settings saved later are those
    // the engine plays. The controls are not set again here.
    settings_.Config = rhythm::Normalised(settings_.Config);
    Publish();
}

void TPracticePage::Publish() const {
    engine::Practice.Publish(settings_.Config);
}

uint8_t TPracticePage::Beats() const {
    // Asked afresh each time instead of being stored, so a new metre counts from the next call.
    return host_.Beats();
}

} // namespace app
