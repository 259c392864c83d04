#pragma once

#include <cstdint>

#include "BeatCursor.h"
#include "SoundSets.h"
#include "VoiceMixer.h"

namespace rhythm {

// The audio path's sound: the clicks of the beat under way, placed on their frames and mixed. The
// click player keeps the beat grid (when a beat starts, its message, the hand-over between paths) and
// tells this track each beat's plan and first frame; the track renders the stream's blocks in order.
// Frames are counted by the track: the first frame of the next block rendered is NextFrame().
// Threads: the one thread that renders (audio, or the export's). Real-time safe.
class TClickTrack {
public:
    explicit TClickTrack(const TSoundBank& bank) : bank_(bank) {}

    // A beat starts at `frame` (not before NextFrame()). Clicks of the previous beat that lie before
    // it still sound; any at or after it are dropped, so no click is heard twice.
    void BeginBeat(const TBeatPlan& plan, int64_t frame, uint16_t userBpm);

    // Frames from the current beat's first frame to the next beat's with the tempo control at `userBpm`.
    uint32_t BeatFrames(uint16_t userBpm) const { return cursor_.Plan().Frames(userBpm); }
    bool InBeat() const { return cursor_.Active(); }
    int64_t BeatStart() const { return cursor_.Start(); }

    // Renders the next `frames` frames: the clicks that fall in them and whatever still rings. A
    // subdivision click whose frame a rising tempo has put before this block is left out.
    void Render(int16_t* out, uint32_t frames, uint16_t userBpm);

    // No further clicks of this beat; what sounds rings out.
    void EndBeat() { cursor_.End(); }

    int64_t NextFrame() const { return next_; }

private:
    void TriggerBefore(int64_t until, uint16_t userBpm);

    const TSoundBank& bank_;
    TVoiceMixer mixer_;
    TBeatCursor cursor_;
    int64_t next_ = 0;
};

} // namespace rhythm
