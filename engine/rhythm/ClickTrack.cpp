/*
 * Turns due clicks into mixer triggers at offsets from next_, then mixes the block and advances.
 */
#include "ClickTrack.h"

namespace rhythm {

void TClickTrack::TriggerBefore(int64_t until, uint16_t userBpm) {
    if (!cursor_.Active())
        return;
    const int64_t length = BeatFrames(userBpm);
    TClick click;
    int64_t at = 0;
    while (cursor_.TakeDue(next_, until, length, click, at))
        mixer_.Trigger(bank_.Sound(cursor_.Plan().Sound, click.Voice), static_cast<uint32_t>(at - next_),
                       click.Gain);
}

void TClickTrack::BeginBeat(const TBeatPlan& plan, int64_t frame, uint16_t userBpm) {
    // Goes before Begin, which overwrites the plan holding the old beat's remaining clicks.
    TriggerBefore(frame, userBpm);
    cursor_.Begin(plan, frame);
}

void TClickTrack::Render(int16_t* out, uint32_t frames, uint16_t userBpm) {
    TriggerBefore(next_ + frames, userBpm);
    mixer_.Render(out, frames);
    // Advanced last, since trigger offsets are measured from the block's first frame.
    next_ += frames;
}

} // namespace rhythm
