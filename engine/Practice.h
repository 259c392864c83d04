#pragma once

#include <cstdint>

#include "engine/rhythm/PracticeExchange.h"
#include "platform/Messages.h"

namespace engine {

// The practice configuration of the program's metronome: the window publishes, the stream callback and
// the metronome thread each take the newest at a beat's start. With the default configuration the
// metronome sounds as it does without one.
inline rhythm::TPracticeExchange Practice;

// Posted to the beat window by the engine path that plays the beat, with that beat's own message.
// A bar of the tempo trainer begins at a new tempo: WParam = the tempo in BPM.
constexpr uint32_t WM_PRACTICE_TEMPO = platform::WM_USER + 6; // 1030
// The trainer has reached its goal and stops the metronome; the window shows it stopped.
constexpr uint32_t WM_PRACTICE_ENDED = platform::WM_USER + 7; // 1031

} // namespace engine
