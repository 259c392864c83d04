#pragma once

#include "PracticeConfig.h"
#include "TripleBuffer.h"

namespace rhythm {

// The practice configuration from the window to the two engine paths. The window publishes a whole
// configuration; each path takes the newest at a beat's start and plays the beat from that copy, so
// a beat never mixes old and new settings. No lock, no allocation, no wait on either side.
class TPracticeExchange {
public:
    enum TReader { rdAudio, rdTimer };

    // Threads: GUI (the one writer).
    void Publish(const TPracticeConfig& config) {
        for (auto& buffer : buffers_)
            buffer.Write(config);
    }

    // The newest configuration for `reader`. Threads: the reader's own (audio or metronome).
    // Real-time safe.
    const TPracticeConfig& Take(TReader reader) {
        TTripleBuffer<TPracticeConfig>& buffer = buffers_[reader];
        buffer.Fetch();
        return buffer.Value();
    }

private:
    std::array<TTripleBuffer<TPracticeConfig>, 2> buffers_;
};

} // namespace rhythm
