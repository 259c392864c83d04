#pragma once

#include <cstdint>
#include <limits>

#include "Sequencer.h"

namespace rhythm {

// The clicks of the beat under way, taken one by one as their time comes. One unit of time for both
// paths: frames on the audio path, nanoseconds on the timer path. A click's time is the beat's start
// plus its place in the beat's length, the length as the caller measures it now (the tempo control
// may change it while the beat is under way); each click is taken once, never twice, never skipped.
// Threads: the engine path that has the beat.
class TBeatCursor {
public:
    static constexpr int64_t None = std::numeric_limits<int64_t>::max();

    void Begin(const TBeatPlan& plan, int64_t start) {
        plan_ = plan;
        start_ = start;
        taken_ = 0;
        active_ = true;
    }
    // The clicks not yet taken are dropped (the metronome stopped).
    void End() { active_ = false; }

    bool Active() const { return active_; }
    const TBeatPlan& Plan() const { return plan_; }
    int64_t Start() const { return start_; }

    // Takes the next click whose time lies in [from, until) in a beat of `length` units. A click
    // whose time lies before `from` has been passed by a tempo that rose within the beat: it is taken
    // without sounding, so it never piles onto a later click.
    bool TakeDue(int64_t from, int64_t until, int64_t length, TClick& click, int64_t& at);

    // The time of the next click not yet taken; None when there is none.
    int64_t NextDue(int64_t length) const;

private:
    TBeatPlan plan_;
    int64_t start_ = 0;
    uint8_t taken_ = 0;
    bool active_ = false;
};

} // namespace rhythm
