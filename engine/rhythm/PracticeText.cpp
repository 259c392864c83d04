/*
 * Converts practice settings to and from short strings: PracticeEntries collects key and value
 * pairs from a configuration, and ApplyPracticeEntry reads one pair back into it. Most keys are
 * literals repeated in both functions, so a key renamed in one must be renamed in the other; the
 * accent and level keys are built from shared parts. The trainer, gap and number parsers work on
 * locals and assign only after their checks pass, so rejected text leaves the caller's value
 * alone.
 */
#include "PracticeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Tempo.h"

namespace rhythm {

namespace {

// Returns at least one part, even for empty text, so callers may read element 0 unchecked. Empty
// parts are kept: "80::4" gives "80", "" and "4", and a trailing separator adds an empty last
// part. The parts are views into the text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

bool SameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter too: tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr std::string_view VoiceLevelPrefix = "Level";

std::string AccentsKey(uint8_t beats) {
    // The uint8_t is promoted to int, so 4 gives "Accents4" and not a character code.
    return "Accents" + std::to_string(beats);
}

} // namespace

bool ParseNumber(std::string_view text, int low, int high, int& value) {
    int parsed = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, parsed);
    // Requiring at == end rejects trailing characters, so "12x" fails although from_chars reads 12
    // from it. Overflow arrives as an error code. The caller's value is written only after these
    // checks.
    if (text.empty() || error != std::errc() || at != end || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

std::string FormatTrainer(const TTrainerSettings& t) {
    // The plus is added by hand because to_string writes only a minus: 80, 120, 4 and 2 give
    // "80:120:+4/2". Enabled is not part of the text, so PracticeEntries stores it under a key of
    // its own.
    std::string text = std::to_string(t.StartBpm) + ":" + std::to_string(t.GoalBpm) + ":" +
                       (t.Step >= 0 ? "+" : "") + std::to_string(t.Step) + "/" + std::to_string(t.EveryBars);
    if (t.Mode == TTrainerMode::Ramp)
        text += ":ramp";
    if (t.AtGoal == TTrainerEnd::Stop)
        text += ":stop";
    return text;
}

bool ParseTrainer(std::string_view text, TTrainerSettings& trainer) {
    const auto parts = Split(text, ':');
    if (parts.size() < 3 || parts.size() > 5)
        return false;
    TTrainerSettings t;
    int start = 0, goal = 0, step = 0, bars = 0;
    const auto stepAndBars = Split(parts[2], '/');
    std::string_view stepText = stepAndBars[0];
    // The sign is cut off and remembered, since from_chars does not accept a leading plus. What
    // remains must be a magnitude of at least 1, so a doubled sign such as "+-4" fails as well.
    const bool signedStep = !stepText.empty() && (stepText[0] == '+' || stepText[0] == '-');
    const bool negative = signedStep && stepText[0] == '-';
    if (signedStep)
        stepText.remove_prefix(1);
    if (!ParseNumber(parts[0], MinBpm, MaxBpm, start) || !ParseNumber(parts[1], MinBpm, MaxBpm, goal) ||
        stepAndBars.size() != 2 || !ParseNumber(stepText, 1, MaxTrainerStep, step) ||
        !ParseNumber(stepAndBars[1], 1, MaxTrainerBars, bars))
        return false;
    // "80:120:-4/2" is refused, as its minus points away from the goal. With start equal to goal
    // there is no direction, and either sign passes.
    if (signedStep && start != goal && negative != (goal < start))
        return false; // a step away from the goal would never reach it
    for (std::size_t i = 3; i < parts.size(); ++i) {
        // Each option is accepted only while its field still has the default, so the two may come
        // in either order but a repeated "ramp" or "stop" falls through to the refusal.
        if (parts[i] == "ramp" && t.Mode == TTrainerMode::Steps)
            t.Mode = TTrainerMode::Ramp;
        else if (parts[i] == "stop" && t.AtGoal == TTrainerEnd::Hold)
            t.AtGoal = TTrainerEnd::Stop;
        else
            return false;
    }
    t.Enabled = true;
    t.StartBpm = static_cast<uint16_t>(start);
    t.GoalBpm = static_cast<uint16_t>(goal);
    // The direction comes from the two tempos, not from the typed sign: "120:90:5/1" stores -5.
    // With equal tempos the step is stored as positive.
    t.Step = static_cast<int8_t>(goal < start ? -step : step);
    t.EveryBars = static_cast<uint8_t>(bars);
    trainer = t;
    return true;
}

std::string FormatGap(const TGapSettings& gap) {
    return std::to_string(gap.PlayBars) + ":" + std::to_string(gap.SilentBars);
}

bool ParseGap(std::string_view text, TGapSettings& gap) {
    const auto parts = Split(text, ':');
    int played = 0, silent = 0;
    if (parts.size() != 2 || !ParseNumber(parts[0], 0, MaxGapBars, played) ||
        !ParseNumber(parts[1], 0, MaxGapBars, silent))
        return false;
    gap.PlayBars = static_cast<uint8_t>(played);
    gap.SilentBars = static_cast<uint8_t>(silent);
    return true;
}

std::vector<std::pair<std::string, std::string>> PracticeEntries(const TPracticeConfig& config) {
    const TPracticeConfig defaults;
    const TRhythmSettings& r = config.Rhythm;
    const TRoutineSettings& routines = config.Routines;
    std::vector<std::pair<std::string, std::string>> entries;
    // The key and value arguments are built on every call, even when the pair is then dropped, so
    // the formatters also run on default values.
    auto put = [&](bool differs, std::string key, std::string value) {
        if (differs)
            entries.emplace_back(std::move(key), std::move(value));
    };
    put(r.Subdivision != defaults.Rhythm.Subdivision, "Subdivision",
        std::string(SubdivisionKey(r.Subdivision)));
    put(r.SwingPercent != defaults.Rhythm.SwingPercent, "Swing", std::to_string(r.SwingPercent));
    for (uint8_t beats = MinBeats; beats <= MaxBeats; ++beats)
        put(r.Accents.For(beats) != defaults.Rhythm.Accents.For(beats), AccentsKey(beats),
            FormatPattern(r.Accents.For(beats), beats));
    put(r.Sound != defaults.Rhythm.Sound, "Sound", std::string(SoundSetKey(r.Sound)));
    put(r.MasterLevel != defaults.Rhythm.MasterLevel, "Volume", std::to_string(r.MasterLevel));
    for (int v = 0; v < VoiceCount; ++v) {
        const auto voice = static_cast<TVoice>(v);
        put(r.Level(voice) != defaults.Rhythm.Level(voice),
            std::string(VoiceLevelPrefix) + std::string(VoiceKey(voice)), std::to_string(r.Level(voice)));
    }
    put(r.MidiSubNote != defaults.Rhythm.MidiSubNote, "MidiSubNote", std::to_string(r.MidiSubNote));
    put(r.MidiSubVelocity != defaults.Rhythm.MidiSubVelocity, "MidiSubVelocity",
        std::to_string(r.MidiSubVelocity));
    put(routines.CountInBars != 0, "CountIn", std::to_string(routines.CountInBars));
    TTrainerSettings trainer = routines.Trainer;
    // The switch is cleared before the comparison, so a trainer that was set up and turned off
    // still keeps its numbers, while one that was only turned on writes just "TrainerOn".
    trainer.Enabled = false;
    put(trainer != TTrainerSettings{}, "Trainer", FormatTrainer(trainer));
    put(routines.Trainer.Enabled, "TrainerOn", "1");
    put(routines.Gap.PlayBars != 0 || routines.Gap.SilentBars != 0, "Gap", FormatGap(routines.Gap));
    put(routines.Gap.RandomBeat, "RandomSilentBeat", "1");
    return entries;
}

bool ApplyPracticeEntry(TPracticeConfig& config, std::string_view key, std::string_view value) {
    TRhythmSettings& r = config.Rhythm;
    TRoutineSettings& routines = config.Routines;
    int number = 0;
    auto flag = [&](bool& target) {
        if (!ParseNumber(value, 0, 1, number))
            return false;
        target = number == 1;
        return true;
    };
    if (SameText(key, "Subdivision"))
        return ParseSubdivision(value, r.Subdivision);
    // In these combined tests a matching key with a bad number goes on to the later tests, matches
    // none of them and ends at the final return false.
    if (SameText(key, "Swing") && ParseNumber(value, MinSwing, MaxSwing, number)) {
        r.SwingPercent = static_cast<uint8_t>(number);
        return true;
    }
    for (uint8_t beats = MinBeats; beats <= MaxBeats; ++beats) {
        if (!SameText(key, AccentsKey(beats)))
            continue;
        TAccentPattern pattern;
        uint8_t count = 0;
        // The pattern must have as many beats as its key says: a pattern of three under "Accents4"
        // is refused.
        if (!ParsePattern(value, pattern, count) || count != beats)
            return false;
        r.Accents.Set(beats, pattern);
        return true;
    }
    if (SameText(key, "Sound"))
        return ParseSoundSet(value, r.Sound);
    if (SameText(key, "Volume") && ParseNumber(value, 0, 100, number)) {
        r.MasterLevel = static_cast<uint8_t>(number);
        return true;
    }
    for (int v = 0; v < VoiceCount; ++v) {
        const std::string levelKey =
            std::string(VoiceLevelPrefix) + std::string(VoiceKey(static_cast<TVoice>(v)));
        if (SameText(key, levelKey) && ParseNumber(value, 0, 100, number)) {
            r.Levels[static_cast<std::size_t>(v)] = static_cast<uint8_t>(number);
            return true;
        }
    }
    if (SameText(key, "MidiSubNote") && ParseNumber(value, 0, MaxMidiValue, number)) {
        r.MidiSubNote = static_cast<uint8_t>(number);
        return true;
    }
    if (SameText(key, "MidiSubVelocity") && ParseNumber(value, 1, MaxMidiValue, number)) {
        r.MidiSubVelocity = static_cast<uint8_t>(number);
        return true;
    }
    if (SameText(key, "CountIn") && ParseNumber(value, 0, MaxCountInBars, number)) {
        routines.CountInBars = static_cast<uint8_t>(number);
        return true;
    }
    if (SameText(key, "Trainer")) {
        // ParseTrainer turns the trainer on, which suits the command line's form but not an entry.
        // Putting the old switch back leaves the decision to "TrainerOn", so the two entries may
        // be applied in either order.
        const bool enabled = routines.Trainer.Enabled;
        if (!ParseTrainer(value, routines.Trainer))
            return false;
        routines.Trainer.Enabled = enabled;
        return true;
    }
    if (SameText(key, "TrainerOn"))
        return flag(routines.Trainer.Enabled);
    if (SameText(key, "Gap"))
        return ParseGap(value, routines.Gap);
    if (SameText(key, "RandomSilentBeat"))
        return flag(routines.Gap.RandomBeat);
    return false;
}

} // namespace rhythm
