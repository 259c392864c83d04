#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/rhythm/PracticeConfig.h"

namespace app {

// What the command line asks for.
struct TCommandLine {
    enum class TAction { RunWindow, Render, Help, Version };
    TAction Action = TAction::RunWindow;

    std::string RenderPath;
    uint16_t Bpm = 0;
    uint8_t BeatsPerBar = 4;
    std::optional<double> Seconds;
    std::optional<uint32_t> Bars;
    // What the rendered bar sounds like and the practice routines, as the live click plays them.
    rhythm::TPracticeConfig Practice;
    // The window shows the tab of its song page.
    bool SongPage = false;
};

// Parses the arguments (without the program name). Raises std::invalid_argument with one line that
// says what is wrong, also for a track longer than a WAVE file holds.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Frames of the track --render asks for; --bars counts the bars after the count-in, at the tempo each
// bar has (a trainer's), and ends where a trainer ending at its goal ends the session.
uint64_t ClickTrackFrames(const TCommandLine& command);

std::string UsageText();

// Runs --render: writes the click track and returns the process exit status (0, or 2 with a message
// on standard error).
int RunRender(const TCommandLine& command);

} // namespace app
