/*
 * Computes when the next untaken click falls and hands out due clicks in order.
 */
#include "BeatCursor.h"

namespace rhythm {

int64_t TBeatCursor::NextDue(int64_t length) const {
    if (!active_ || taken_ >= plan_.ClickCount)
        return None;
    return start_ + static_cast<int64_t>(plan_.Clicks[taken_].At.Of(static_cast<uint64_t>(length)));
}

bool TBeatCursor::TakeDue(int64_t from, int64_t until, int64_t length, TClick& click, int64_t& at) {
    for (int64_t due = NextDue(length); due != None && due < until; due = NextDue(length)) {
        // Counted as taken before the range check, so a late click is used up and the loop moves
        // on.
        const TClick& next = plan_.Clicks[taken_++];
        if (due >= from) {
            click = next;
            at = due;
            return true;
        }
    }
    return false;
}

} // namespace rhythm
