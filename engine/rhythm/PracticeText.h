#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PracticeConfig.h"

namespace rhythm {

// Text forms of the practice settings, shared by the command line and the settings file. They
// allocate. Threads: GUI (or the command line's).

// The trainer as START:GOAL:STEP/BARS, then ":ramp" for the ramp and ":stop" to end at the goal, e.g.
// "80:120:+4/2" or "120:90:-5/1:ramp:stop". The step's sign must point from start to goal (no sign:
// towards the goal). Parsing sets Enabled.
std::string FormatTrainer(const TTrainerSettings& trainer);
bool ParseTrainer(std::string_view text, TTrainerSettings& trainer);

// Silent bars as PLAYED:SILENT, e.g. "3:1"; "0:0" is off.
std::string FormatGap(const TGapSettings& gap);
bool ParseGap(std::string_view text, TGapSettings& gap);

// A whole number in [low, high]; nothing else (no blanks, no sign unless low < 0).
bool ParseNumber(std::string_view text, int low, int high, int& value);

// The entries of the settings file's practice section: only the values that differ from their
// defaults, in a fixed order, so that a configuration left alone writes nothing.
std::vector<std::pair<std::string, std::string>> PracticeEntries(const TPracticeConfig& config);

// Reads one entry (key without regard to letter case). False for an unknown key or a value that does
// not parse; the configuration then keeps its value.
bool ApplyPracticeEntry(TPracticeConfig& config, std::string_view key, std::string_view value);

} // namespace rhythm
