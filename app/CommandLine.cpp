#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "engine/ClickPlayer.h"
#include "engine/ClickTrackRenderer.h"
#include "platform/SafeFile.h"

namespace app {

namespace {

template <typename T> std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

uint8_t BeatsOfMetre(const std::string& metre) {
    static const std::pair<const char*, uint8_t> metres[] = {
        {"3/4", 3}, {"4/4", 4}, {"5/4", 5}, {"6/8", 6}, {"7/8", 7}};
    for (const auto& [name, beats] : metres)
        if (metre == name)
            return beats;
    throw std::invalid_argument("unbekanntes Taktmaß '" + metre + "' (3/4, 4/4, 5/4, 6/8 oder 7/8)");
}

} // namespace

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
           "  --bars B            Länge der Spur in ganzen Takten\n";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine command;
    bool haveBpm = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
            if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > 3600)
                throw std::invalid_argument("Länge '" + text +
                                            "' muss über 0 und höchstens 3600 Sekunden sein");
            command.Seconds = *seconds;
        } else if (arg == "--bars") {
            const std::string& text = value();
            auto bars = ParseNumber<uint32_t>(text);
            if (!bars || *bars == 0 || *bars > 10000)
                throw std::invalid_argument("Taktzahl '" + text + "' muss zwischen 1 und 10000 liegen");
            command.Bars = *bars;
        } else {
            throw std::invalid_argument("unbekannte Option '" + arg + "' (siehe --help)");
        }
    }
    if (command.Action == TCommandLine::TAction::Render) {
        if (!haveBpm)
            throw std::invalid_argument("--render braucht --bpm");
        if (command.Seconds.has_value() == command.Bars.has_value())
            throw std::invalid_argument("--render braucht genau eine der Optionen --seconds und --bars");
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
    }
    return command;
}

uint64_t ClickTrackFrames(const TCommandLine& command) {
    if (command.Bars)
        return uint64_t{*command.Bars} * command.BeatsPerBar *
               engine::FramesPerBeat(command.Bpm, engine::EngineSampleRate);
    return static_cast<uint64_t>(std::llround(command.Seconds.value_or(0) * engine::EngineSampleRate));
}

int RunRender(const TCommandLine& command) {
    // Ctrl+C, a kill or a closed terminal during a long export leaves no temporary file behind.
    platform::RemoveTemporaryFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
    const engine::TClickTrackRequest request{command.Bpm, command.BeatsPerBar, ClickTrackFrames(command)};
    const std::string error = engine::WriteClickTrack(command.RenderPath, request);
    if (!error.empty()) {
        std::fprintf(stderr, "taktolino: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

} // namespace app
