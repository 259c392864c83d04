// Text forms of the practice settings for the command line and the settings file: the trainer and
// gap notations, and the settings-file entries, written only where a value differs from its default.
#include <gtest/gtest.h>

#include <cctype>

#include "RhythmGrid.h"
#include "engine/rhythm/PracticeText.h"

using namespace rhythm;

// One row of the notation table. The fields after ok hold the settings expected from an accepted
// text and are not looked at for a rejected one. The step is signed: it is the value the parser
// must store, which can differ from the text, as when 5 is stored as -5 because the goal lies
// below the start.
struct TrainerTextCase {
    const char* text;
    bool ok;
    uint16_t start, goal;
    int8_t step;
    uint8_t bars;
    TTrainerMode mode;
    TTrainerEnd end;
};

// Fills a row for a text the parser must refuse. The zeros and the two enum values are
// placeholders, since the test returns before it compares them.
TrainerTextCase Rejected(const char* text) {
    return {text, false, 0, 0, 0, 0, TTrainerMode::Steps, TTrainerEnd::Hold};
}

class TrainerText : public ::testing::TestWithParam<TrainerTextCase> {};

// Parses the text, compares the fields, then formats the result and parses that again. The second
// round compares settings and not texts, because two spellings can mean the same: 80:120:4/2 and
// 80:120:+4/2 both give a step of 4, so one formatted text could not equal both.
TEST_P(TrainerText, ParsesTheNotationAndFormatsItBack) {
    const TrainerTextCase& c = GetParam();
    TTrainerSettings trainer;
    // A mark that shows whether the parser wrote to the settings: no row of the table starts at
    // 99.
    trainer.StartBpm = 99;
    EXPECT_EQ(ParseTrainer(c.text, trainer), c.ok);
    if (!c.ok) {
        EXPECT_EQ(trainer.StartBpm, 99) << "a rejected text changes nothing";
        EXPECT_FALSE(trainer.Enabled);
        return;
    }
    EXPECT_TRUE(trainer.Enabled);
    EXPECT_EQ(trainer.StartBpm, c.start);
    EXPECT_EQ(trainer.GoalBpm, c.goal);
    EXPECT_EQ(trainer.Step, c.step);
    EXPECT_EQ(trainer.EveryBars, c.bars);
    EXPECT_EQ(trainer.Mode, c.mode);
    EXPECT_EQ(trainer.AtGoal, c.end);
    TTrainerSettings again;
    ASSERT_TRUE(ParseTrainer(FormatTrainer(trainer), again)) << FormatTrainer(trainer);
    EXPECT_EQ(again, trainer);
}

constexpr auto Steps = TTrainerMode::Steps, Ramp = TTrainerMode::Ramp;
constexpr auto Hold = TTrainerEnd::Hold, Stop = TTrainerEnd::Stop;

// The accepted rows include the limits, 25 and 250 BPM, a step of 50 and 64 bars, and the rejected
// ones go one past them: 24, 251, 51 and 65. A step without a sign takes its direction from the
// two tempos, so 120:90:5/1 gives -5, while a written sign has to agree with them.
INSTANTIATE_TEST_SUITE_P(
    Table, TrainerText,
    ::testing::Values(TrainerTextCase{"80:120:+4/2", true, 80, 120, 4, 2, Steps, Hold},
                      TrainerTextCase{"80:120:4/2", true, 80, 120, 4, 2, Steps, Hold},
                      TrainerTextCase{"120:90:-5/1:ramp:stop", true, 120, 90, -5, 1, Ramp, Stop},
                      TrainerTextCase{"120:90:5/1:stop", true, 120, 90, -5, 1, Steps, Stop},
                      TrainerTextCase{"25:250:+50/64:ramp", true, 25, 250, 50, 64, Ramp, Hold},
                      TrainerTextCase{"100:100:+4/1", true, 100, 100, 4, 1, Steps, Hold},
                      Rejected("80:120:-4/2"), // away from the goal
                      Rejected("120:80:+4/2"),
                      Rejected("24:120:+4/2"), // tempo out of range
                      Rejected("80:251:+4/2"),
                      Rejected("80:120:+0/2"), // no step
                      Rejected("80:120:+51/2"),
                      Rejected("80:120:+4/0"), // no bars
                      Rejected("80:120:+4/65"), Rejected("80:120:+4"), Rejected("80:120"),
                      Rejected("80:120:+4/2:ramp:ramp"), Rejected("80:120:+4/2:fast"),
                      Rejected(" 80:120:+4/2"), Rejected("80:120:++4/2"), Rejected("")),
    [](const auto& info) {
        // The index keeps the names unique, which gtest demands: 80:120:+4/2 and 80:120:-4/2 both
        // turn into 80_120__4_2. Punctuation is replaced because gtest does not accept it in a
        // test name.
        std::string name = std::to_string(info.index) + "_" + info.param.text;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Zero is a valid count on both sides and 64 is still accepted, while 65 is not. A missing, extra,
// negative or non-numeric part rejects the whole text.
TEST(GapText, ParsesPlayedAndSilentBars) {
    struct {
        const char* text;
        bool ok;
        uint8_t played, silent;
    } const cases[] = {{"3:1", true, 3, 1},   {"0:0", true, 0, 0},  {"64:64", true, 64, 64},
                       {"65:1", false, 0, 0}, {"3", false, 0, 0},   {"3:1:1", false, 0, 0},
                       {"-1:2", false, 0, 0}, {"3:x", false, 0, 0}, {":1", false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No row uses 9, so finding 9 in both counts after a rejection shows that neither was
        // written, not even for 3:x, whose first half is a good number.
        TGapSettings gap{9, 9, false, 1};
        EXPECT_EQ(ParseGap(c.text, gap), c.ok);
        EXPECT_EQ(gap.PlayBars, c.ok ? c.played : 9);
        EXPECT_EQ(gap.SilentBars, c.ok ? c.silent : 9);
        if (c.ok) {
            EXPECT_EQ(FormatGap(gap), c.text);
        }
    }
}

TEST(PracticeEntries, ADefaultConfigurationWritesNothing) {
    EXPECT_TRUE(PracticeEntries(TPracticeConfig{}).empty());
}

// Entries are compared as a list, so their order counts as well as their content. The trainer
// takes two of them: the notation, and a separate switch that is on here because ParseTrainer
// turns the trainer on.
TEST(PracticeEntries, OnlyChangedValuesAreWrittenAndReadBackWhole) {
    TPracticeConfig config;
    config.Rhythm.Subdivision = TSubdivision::Swing;
    config.Rhythm.SwingPercent = 66;
    config.Rhythm.Accents.Set(7, rhythmtest::Pattern("A.N.G.N.G.N.S"));
    config.Rhythm.Sound = TSoundSet::Tick;
    config.Rhythm.MasterLevel = 80;
    config.Rhythm.Levels[static_cast<std::size_t>(TVoice::Subdivision)] = 40;
    config.Rhythm.MidiSubNote = 42;
    config.Rhythm.MidiSubVelocity = 100;
    config.Routines.CountInBars = 2;
    ASSERT_TRUE(ParseTrainer("100:108:+4/1:ramp", config.Routines.Trainer));
    config.Routines.Gap = {3, 1, true, 1};

    const auto entries = PracticeEntries(config);
    const std::vector<std::pair<std::string, std::string>> expected{{"Subdivision", "swing"},
                                                                    {"Swing", "66"},
                                                                    {"Accents7", "A.N.G.N.G.N.S"},
                                                                    {"Sound", "tick"},
                                                                    {"Volume", "80"},
                                                                    {"LevelSubdivision", "40"},
                                                                    {"MidiSubNote", "42"},
                                                                    {"MidiSubVelocity", "100"},
                                                                    {"CountIn", "2"},
                                                                    {"Trainer", "100:108:+4/1:ramp"},
                                                                    {"TrainerOn", "1"},
                                                                    {"Gap", "3:1"},
                                                                    {"RandomSilentBeat", "1"}};
    EXPECT_EQ(entries, expected);

    // Reading starts from the defaults, which supply what the entries leave out. Comparing the
    // whole configuration therefore also catches a changed value for which no entry was written.
    TPracticeConfig read;
    for (const auto& [key, value] : entries)
        EXPECT_TRUE(ApplyPracticeEntry(read, key, value)) << key;
    EXPECT_EQ(read, config);
}

// The notation has no place for on or off. Off is the default, so just the Trainer entry is
// written, and applying it must leave the trainer off, although ParseTrainer on the same text
// switches it on.
TEST(PracticeEntries, ATrainerSetUpButSwitchedOffKeepsItsSettings) {
    TPracticeConfig config;
    ASSERT_TRUE(ParseTrainer("60:90:+2/4:stop", config.Routines.Trainer));
    config.Routines.Trainer.Enabled = false;
    const auto entries = PracticeEntries(config);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"Trainer", "60:90:+2/4:stop"}));
    TPracticeConfig read;
    ASSERT_TRUE(ApplyPracticeEntry(read, "trainer", "60:90:+2/4:stop")) << "keys without regard to case";
    EXPECT_FALSE(read.Routines.Trainer.Enabled);
    EXPECT_EQ(read, config);
}

// Several values lie one past a limit: 49 and 76 for the swing, 101 for the volume, 3 for the
// count-in, 128 for a MIDI note.
TEST(PracticeEntries, UnknownKeysAndBadValuesLeaveTheDefaults) {
    const std::pair<const char*, const char*> bad[] = {
        {"Subdivision", "5"},        {"Swing", "49"},         {"Swing", "76"},
        {"Accents4", "A.N.N"},       {"Accents4", "A.N.N.X"}, {"Accents8", "A.N.N"},
        {"Sound", "cowbell"},        {"Volume", "101"},       {"Volume", "-1"},
        {"LevelAccent", "abc"},      {"LevelSnare", "50"},    {"CountIn", "3"},
        {"Trainer", "1:2"},          {"TrainerOn", "2"},      {"Gap", "1"},
        {"RandomSilentBeat", "yes"}, {"Tempo", "120"},        {"MidiSubNote", "128"},
        {"MidiSubVelocity", "0"},    {"MidiSubNote", "x"}};
    for (const auto& [key, value] : bad) {
        SCOPED_TRACE(std::string(key) + "=" + value);
        // A new configuration for each pair, so that a value wrongly stored by one cannot affect
        // the next.
        TPracticeConfig config;
        EXPECT_FALSE(ApplyPracticeEntry(config, key, value));
        EXPECT_EQ(config, TPracticeConfig{});
    }
}

// Two kinds of repair are expected. A number is moved to the nearest limit, so 180 becomes 100 and
// 200 becomes 127; an enum value without a meaning has no nearest neighbour and falls back to a
// fixed one, as 9 does to None.
TEST(PracticeConfig, NormalisingBringsEveryValueIntoRange) {
    TPracticeConfig wild;
    wild.Rhythm.Subdivision = static_cast<TSubdivision>(9);
    wild.Rhythm.SwingPercent = 99;
    wild.Rhythm.Accents.ByMetre[2][3] = static_cast<TBeatAccent>(7);
    wild.Rhythm.Sound = static_cast<TSoundSet>(12);
    wild.Rhythm.MasterLevel = 180;
    wild.Rhythm.Levels.fill(250);
    wild.Rhythm.MidiSubNote = 200;
    wild.Rhythm.MidiSubVelocity = 0;
    wild.Routines.CountInBars = 5;
    wild.Routines.Trainer.Mode = static_cast<TTrainerMode>(4);
    wild.Routines.Trainer.AtGoal = static_cast<TTrainerEnd>(4);
    wild.Routines.Gap.PlayBars = 200;
    wild.Routines.Gap.SilentBars = 100;
    const TPracticeConfig n = Normalised(wild);
    EXPECT_EQ(n.Rhythm.Subdivision, TSubdivision::None);
    EXPECT_EQ(n.Rhythm.SwingPercent, MaxSwing);
    EXPECT_EQ(n.Rhythm.Accents.ByMetre[2][3], TBeatAccent::Normal);
    EXPECT_EQ(n.Rhythm.Sound, TSoundSet::Classic);
    EXPECT_EQ(n.Rhythm.MasterLevel, 100);
    EXPECT_EQ(n.Rhythm.Levels, (std::array<uint8_t, VoiceCount>{100, 100, 100, 100, 100}));
    EXPECT_EQ(n.Rhythm.MidiSubNote, 127);
    EXPECT_EQ(n.Rhythm.MidiSubVelocity, 1) << "a velocity of 0 would be a note off";
    EXPECT_EQ(n.Routines.CountInBars, MaxCountInBars);
    EXPECT_EQ(n.Routines.Trainer.Mode, TTrainerMode::Steps);
    EXPECT_EQ(n.Routines.Trainer.AtGoal, TTrainerEnd::Hold);
    EXPECT_EQ(n.Routines.Gap.PlayBars, MaxGapBars);
    EXPECT_EQ(n.Routines.Gap.SilentBars, MaxGapBars);
    EXPECT_EQ(Normalised(TPracticeConfig{}), TPracticeConfig{}) << "the defaults are in range";
}
