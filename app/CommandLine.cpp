/*
 * Turns the argument list into a TCommandLine and, for --render, writes the click track.
 * ParseCommandLine reads the arguments in one pass, gathers the sound and practice options in a
 * TPracticeOptions, and checks how the options fit together after the pass, because they may come
 * in any order. Bad input leaves as std::invalid_argument with a German message for the user.
 * ClickTrackFrames supplies the length both to the size check while parsing and to RunRender,
 * which expects a command the parser has accepted.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "engine/ClickPlayer.h"
#include "engine/ClickTrackRenderer.h"
#include "engine/rhythm/PracticeText.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace app {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "120x" leaves end short of the text's end and gives nullopt. Leading blanks and a plus sign are
// refused as well, and so is a value that does not fit T.
template <typename T> std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Only the number of beats is passed on, so 6/8 becomes 6 and the note value is dropped. A metre
// missing from the table raises an error that lists the choices; a new entry needs that text
// extended too.
uint8_t BeatsOfMetre(const std::string& metre) {
    static const std::pair<const char*, uint8_t> metres[] = {
        {"3/4", 3}, {"4/4", 4}, {"5/4", 5}, {"6/8", 6}, {"7/8", 7}};
    for (const auto& [name, beats] : metres)
        if (metre == name)
            return beats;
    throw std::invalid_argument("unbekanntes Taktmaß '" + metre + "' (3/4, 4/4, 5/4, 6/8 oder 7/8)");
}

// The options that shape the rendered bar and its routines.
constexpr const char* PracticeOptionNames[] = {"--subdivide",
                                               "--swing",
                                               "--accents",
                                               "--groups",
                                               "--sound",
                                               "--volume",
                                               "--level",
                                               "--count-in",
                                               "--trainer",
                                               "--gap",
                                               "--random-silent-beat"};

// Decides which arguments reach TPracticeOptions::Parse. A name added to the list needs a branch
// there as well, since Parse has no error for a name it does not know and would merely set Given.
bool IsPracticeOption(const std::string& arg) {
    return std::find(std::begin(PracticeOptionNames), std::end(PracticeOptionNames), arg) !=
           std::end(PracticeOptionNames);
}

// Raises std::invalid_argument for a value it cannot use.
struct TPracticeOptions {
    rhythm::TPracticeConfig Config;
    // Kept apart from Config until Finish, because --metre may follow --accents on the command
    // line.
    std::optional<rhythm::TAccentPattern> Accents;
    // Number of beats the --accents pattern has; Finish compares it with the metre.
    uint8_t AccentBeats = 0;
    // Null without --groups. It is not owned here, and Finish reads it after the whole command
    // line has been parsed.
    const rhythm::TGrouping* Grouping = nullptr;
    // Set by any practice option, so that ParseCommandLine can refuse these options when --render
    // is absent.
    bool Given = false;

    void Parse(const std::string& arg, const std::string& text);
    // Lays the accents and the grouping on the metre's pattern once the metre is known.
    void Finish(uint8_t beats);
};

// Never returns, so code after a failed check can rely on the parsed value.
[[noreturn]] void BadValue(const std::string& arg, const std::string& text, const std::string& expected) {
    throw std::invalid_argument("Wert '" + text + "' für " + arg + " ungültig (" + expected + ")");
}

// Serves other small ranges besides percentages, such as the swing share and the count-in bars.
// The bounds must stay within 0 to 255, because the checked value is narrowed to uint8_t.
uint8_t PercentOf(const std::string& arg, const std::string& text, int low = 0, int high = 100) {
    int value = 0;
    if (!rhythm::ParseNumber(text, low, high, value))
        BadValue(arg, text, std::to_string(low) + " bis " + std::to_string(high));
    return static_cast<uint8_t>(value);
}

// Handles one option with its value. A repeated option replaces its earlier value, while --level
// sets one voice at a time, so several --level options add up.
void TPracticeOptions::Parse(const std::string& arg, const std::string& text) {
    rhythm::TRhythmSettings& r = Config.Rhythm;
    rhythm::TRoutineSettings& routines = Config.Routines;
    if (arg == "--subdivide") {
        if (!rhythm::ParseSubdivision(text, r.Subdivision))
            BadValue(arg, text, "1, 2, 3, 4 oder swing");
    } else if (arg == "--swing") {
        r.SwingPercent = PercentOf(arg, text, rhythm::MinSwing, rhythm::MaxSwing);
    } else if (arg == "--accents") {
        rhythm::TAccentPattern pattern;
        if (!rhythm::ParsePattern(text, pattern, AccentBeats))
            BadValue(arg, text,
                     "ein Buchstabe A, G, N oder S je Schlag, mit Punkten getrennt, z. B. A.N.G.S");
        Accents = pattern;
    } else if (arg == "--groups") {
        Grouping = rhythm::ParseGrouping(text);
        if (!Grouping)
            BadValue(arg, text, "2+3, 3+2, 3+3, 2+2+3, 2+3+2 oder 3+2+2");
    } else if (arg == "--sound") {
        if (!rhythm::ParseSoundSet(text, r.Sound))
            BadValue(arg, text, "classic, wood, rim, beep oder tick");
    } else if (arg == "--volume") {
        r.MasterLevel = PercentOf(arg, text);
    } else if (arg == "--level") {
        // "accent=80" splits into the voice "accent" and the level "80". Without an equals sign
        // substr returns the whole text as the voice, which might even match a key, so npos is
        // tested separately before equals + 1 is used.
        const std::size_t equals = text.find('=');
        const std::string voice = text.substr(0, equals);
        int index = -1;
        for (int v = 0; v < rhythm::VoiceCount; ++v)
            if (platform::SameText(voice, std::string(rhythm::VoiceKey(static_cast<rhythm::TVoice>(v)))))
                index = v;
        if (equals == std::string::npos || index < 0)
            BadValue(arg, text, "STIMME=N mit accent, group, normal, subdivision oder countin");
        r.Levels[static_cast<std::size_t>(index)] = PercentOf(arg, text.substr(equals + 1));
    } else if (arg == "--count-in") {
        routines.CountInBars = PercentOf(arg, text, 0, rhythm::MaxCountInBars);
    } else if (arg == "--trainer") {
        if (!rhythm::ParseTrainer(text, routines.Trainer))
            BadValue(arg, text, "START:ZIEL:SCHRITT/TAKTE[:ramp][:stop], z. B. 80:120:+4/2");
    } else if (arg == "--gap") {
        if (!rhythm::ParseGap(text, routines.Gap))
            BadValue(arg, text, "GESPIELT:STUMM in Takten, z. B. 3:1");
    } else if (arg == "--random-silent-beat") {
        int seed = 0;
        // The upper bound is the largest 32-bit int, the type the seed is parsed into before the
        // cast.
        if (!rhythm::ParseNumber(text, 1, 2147483647, seed))
            BadValue(arg, text, "ein Startwert ab 1");
        routines.Gap.RandomBeat = true;
        routines.Gap.Seed = static_cast<uint32_t>(seed);
    }
    Given = true;
}

// Starts from the pattern Config holds for this metre, replaces it with --accents if given, and
// lays --groups over the result last. Both must have as many beats as the metre: A.N.G.S has 4, so
// it raises an error with 3/4. Only the entry for this metre is written back.
void TPracticeOptions::Finish(uint8_t beats) {
    rhythm::TAccentPattern pattern = Config.Rhythm.Accents.For(beats);
    if (Accents) {
        if (AccentBeats != beats)
            throw std::invalid_argument("--accents hat " + std::to_string(AccentBeats) +
                                        " Schläge, das Taktmaß " + std::to_string(beats));
        pattern = *Accents;
    }
    if (Grouping) {
        if (Grouping->Beats != beats)
            throw std::invalid_argument("--groups " + std::string(Grouping->Name) + " passt nicht zu " +
                                        std::to_string(beats) + " Schlägen im Takt");
        pattern = rhythm::WithGrouping(pattern, *Grouping);
    }
    Config.Rhythm.Accents.Set(beats, pattern);
}

} // namespace

// The limits in this text are repeated by hand from the checks in ParseCommandLine and
// TPracticeOptions::Parse, so a change there has to be made here too.
std::string UsageText() {
    return "Aufruf: taktolino [--render DATEI.wav --bpm N [--metre 3/4|4/4|5/4|6/8|7/8]\n"
           "                   (--seconds S | --bars B)] [--song-page] [--help] [--version]\n"
           "\n"
           "Ohne Optionen öffnet sich das Metronom-Fenster.\n"
           "  --song-page         das Fenster zeigt die Registerkarte seiner MP3-Songliste\n"
           "  --render DATEI.wav  schreibt eine Klickspur (16 Bit, Stereo, 44,1 kHz), statt das Fenster "
           "zu öffnen\n"
           "  --bpm N             Tempo, 25 bis 250 Schläge pro Minute\n"
           "  --metre M           Taktmaß der Spur, ohne Angabe 4/4; Schlag 1 ist betont\n"
           "  --seconds S         Länge der Spur in Sekunden\n"
           "  --bars B            Länge der Spur in ganzen Takten (nach dem Einzählen)\n"
           "Klang und Übungen der Spur, wie das Metronom sie spielt (ohne Angabe der schlichte Klick):\n"
           "  --subdivide U       Unterteilung: 1 keine, 2 Achtel, 3 Triolen, 4 Sechzehntel, swing\n"
           "  --swing P           Swing-Anteil des ersten Achtels, 50 bis 75 %, ohne Angabe 60\n"
           "  --accents MUSTER    je Schlag A betont, G Gruppenakzent, N normal, S stumm, z. B. A.N.G.S\n"
           "  --groups G          Gruppierung: 5/4 als 2+3 oder 3+2, 6/8 als 3+3, 7/8 als 2+2+3, 2+3+2, "
           "3+2+2\n"
           "  --sound S           Klang: classic, wood, rim, beep, tick\n"
           "  --volume N          Gesamtlautstärke 0 bis 100 %\n"
           "  --level STIMME=N    Pegel einer Stimme 0 bis 100 %: accent, group, normal, subdivision, "
           "countin\n"
           "  --count-in N        0, 1 oder 2 Takte Einzählen\n"
           "  --trainer T         Tempo-Trainer START:ZIEL:SCHRITT/TAKTE[:ramp][:stop], z. B. 80:120:+4/2\n"
           "  --gap X:Y           X Takte spielen, Y Takte stumm, immer wieder\n"
           "  --random-silent-beat N  ein zufälliger stummer Schlag je Takt, Startwert N\n";
}

// --help and --version return at once: arguments after them are not looked at and the checks below
// are skipped. An unknown option before them still raises its error.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine command;
    TPracticeOptions practice;
    bool haveBpm = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read the value as an
        // option. Whatever follows counts as the value, even with leading dashes: "--render --bpm"
        // makes "--bpm" the path. arg still refers to the option, which keeps the error text
        // right.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(arg + " braucht einen Wert");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            command.Action = TCommandLine::TAction::Help;
            return command;
        } else if (arg == "--version") {
            command.Action = TCommandLine::TAction::Version;
            return command;
        } else if (arg == "--song-page") {
            command.SongPage = true;
        } else if (arg == "--render") {
            command.Action = TCommandLine::TAction::Render;
            command.RenderPath = value();
        } else if (arg == "--bpm") {
            const std::string& text = value();
            auto bpm = ParseNumber<int>(text);
            if (!bpm || *bpm < 25 || *bpm > 250)
                throw std::invalid_argument("Tempo '" + text + "' liegt nicht zwischen 25 und 250 BPM");
            command.Bpm = static_cast<uint16_t>(*bpm);
            haveBpm = true;
        } else if (arg == "--metre" || arg == "--meter") {
            command.BeatsPerBar = BeatsOfMetre(value());
        } else if (arg == "--seconds") {
            const std::string& text = value();
            auto seconds = ParseNumber<double>(text);
            // from_chars also accepts "nan" and "inf". NaN fails both comparisons and would slip
            // through without the isfinite test.
            if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > 3600)
                throw std::invalid_argument("Länge '" + text +
                                            "' muss über 0 und höchstens 3600 Sekunden sein");
            command.Seconds = *seconds;
        } else if (arg == "--bars") {
            const std::string& text = value();
            // The unsigned type already refuses a minus sign, so the range check only has to
            // exclude 0 and the upper end.
            auto bars = ParseNumber<uint32_t>(text);
            if (!bars || *bars == 0 || *bars > 10000)
                throw std::invalid_argument("Taktzahl '" + text + "' muss zwischen 1 und 10000 liegen");
            command.Bars = *bars;
        } else if (IsPracticeOption(arg)) {
            practice.Parse(arg, value());
        } else {
            throw std::invalid_argument("unbekannte Option '" + arg + "' (siehe --help)");
        }
    }
    // Finish runs first, because the frame count below depends on the completed practice settings.
    // The tempo is checked before that count too, as Bpm is still 0 without --bpm.
    if (command.Action == TCommandLine::TAction::Render) {
        practice.Finish(command.BeatsPerBar);
        command.Practice = practice.Config;
        if (!haveBpm)
            throw std::invalid_argument("--render braucht --bpm");
        // The two flags are equal when both options are given and when both are missing, so one
        // comparison refuses both cases.
        if (command.Seconds.has_value() == command.Bars.has_value())
            throw std::invalid_argument("--render braucht genau eine der Optionen --seconds und --bars");
        // Only --bars can get here, which is why *command.Bars is read without a test: the longest
        // --seconds value, 3600 at 44,100 Hz, gives 158,760,000 frames, about 635 MB in 16-bit
        // stereo.
        if (ClickTrackFrames(command) > engine::MaxClickTrackFrames) {
            const uint64_t maxBars =
                engine::MaxClickTrackFrames / (uint64_t{command.BeatsPerBar} *
                                               engine::FramesPerBeat(command.Bpm, engine::EngineSampleRate));
            throw std::invalid_argument(std::to_string(*command.Bars) + " Takte bei " +
                                        std::to_string(command.Bpm) +
                                        " BPM überschreiten die 4 GiB einer WAVE-Datei (höchstens " +
                                        std::to_string(maxBars) + " Takte)");
        }
    } else if (haveBpm || command.Seconds || command.Bars) {
        throw std::invalid_argument("--bpm, --metre, --seconds und --bars gehören zu --render");
    } else if (practice.Given) {
        throw std::invalid_argument("die Klang- und Übungsoptionen (--subdivide, --sound, --trainer, …) "
                                    "gehören zu --render");
    }
    return command;
}

// Bars take precedence and are counted by the engine, as a trainer can change the tempo from bar
// to bar; the request's frame field is 0 because the length is what is being asked for. Seconds
// are rounded to the nearest frame: 2.5 s at 44,100 Hz is 110,250 frames.
uint64_t ClickTrackFrames(const TCommandLine& command) {
    if (command.Bars)
        return engine::ClickTrackBarFrames({command.Bpm, command.BeatsPerBar, 0, command.Practice},
                                           *command.Bars);
    return static_cast<uint64_t>(std::llround(command.Seconds.value_or(0) * engine::EngineSampleRate));
}

int RunRender(const TCommandLine& command) {
    // Ctrl+C, a kill or a closed terminal during a long export leaves no temporary file behind.
    platform::RemoveTemporaryFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
    // The length comes from the same function the parser checked against the WAVE limit, so the
    // track written is the one that was checked.
    const engine::TClickTrackRequest request{command.Bpm, command.BeatsPerBar, ClickTrackFrames(command),
                                             command.Practice};
    const std::string error = engine::WriteClickTrack(command.RenderPath, request);
    if (!error.empty()) {
        std::fprintf(stderr, "taktolino: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

} // namespace app
