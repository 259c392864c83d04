#pragma once

#include <cstdint>

#include "Sync.h"

namespace platform {

// Somewhere a tone can be mixed in when the machine has no PC speaker: the engine registers its
// running audio stream. StartTone is called on the beeping thread and must not block; `due` is when
// the tone was meant to start, which a stream uses to place it on its frames.
class TToneSink {
public:
    virtual ~TToneSink() = default;
    virtual void StartTone(uint32_t frequencyHz, uint32_t durationMs, TMonotonicTime due) = 0;
};

// Sounds a tone and returns when it has ended. Uses the kernel's PC-speaker input device when present
// and writable; otherwise the registered tone sink; with neither, waits the duration in silence.
void Beep(uint32_t frequencyHz, uint32_t durationMs);
// The same for a tone that was due at `due`: the speaker sounds it at once, a tone sink places it by
// that time.
void BeepAt(uint32_t frequencyHz, uint32_t durationMs, TMonotonicTime due);

// Registers the sink for machines without a speaker; the last one registered is used.
void RegisterToneSink(TToneSink* sink);
// Unregisters the sink if it is the one registered.
void UnregisterToneSink(TToneSink* sink);

// True when a writable PC-speaker device was found (looked up once).
bool HasPcSpeaker();

} // namespace platform
