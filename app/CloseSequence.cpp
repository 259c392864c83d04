#include "CloseSequence.h"

#include <utility>

namespace app {

TCloseSequence::TCloseSequence(THooks hooks) : hooks_(std::move(hooks)) {}

bool TCloseSequence::Request(TWay way) {
    switch (state_) {
    case TState::Closing:
    case TState::Closed:
        return true;
    case TState::Asking:
        // The question's modal loop is still running below this call.
        if (!IsOutside(way))
            return false;
        break;
    case TState::Open:
        if (!IsOutside(way)) {
            state_ = TState::Asking;
            const bool mayClose = !hooks_.Ask || hooks_.Ask();
            // An outside request during the question has closed the window already.
            if (state_ != TState::Asking)
                return true;
            if (!mayClose) {
                state_ = TState::Open;
                return false;
            }
        }
        break;
    }
    Run(way);
    return true;
}

void TCloseSequence::Run(TWay way) {
    state_ = TState::Closing;
    outside_ = IsOutside(way);
    if (outside_ && hooks_.SaveUnasked)
        hooks_.SaveUnasked();
    if (hooks_.Close)
        hooks_.Close();
    state_ = TState::Closed;
    // A window being destroyed has no loops of its own left to end.
    if (way != TWay::Destroy && hooks_.EndLoops)
        hooks_.EndLoops();
}

} // namespace app
