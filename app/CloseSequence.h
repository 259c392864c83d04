#pragma once

#include <functional>

namespace app {

// The one way the window closes, whoever asks: the close box, "Beenden", a signal, the end of the
// desktop session, the application quitting, or the window's destruction. The close runs exactly
// once. A request from the user may be refused by the close question; a request from outside is never
// refused and asks nothing: what the question guards is saved as "Ja" would save it. A request from
// outside that arrives while the question is up wins: the question's own answer then no longer counts.
// Threads: GUI.
class TCloseSequence {
public:
    enum class TWay { Window, Signal, SessionEnd, AboutToQuit, Destroy };
    enum class TState { Open, Asking, Closing, Closed };

    struct THooks {
        // The close question; false keeps the window open.
        std::function<bool()> Ask;
        // An outside close keeps what the question would have asked about.
        std::function<void()> SaveUnasked;
        // The close proper (FormClose); FromOutside() tells it where its problems go.
        std::function<void()> Close;
        // Hides the window, ends every modal loop still running and leaves the main loop.
        std::function<void()> EndLoops;
    };

    explicit TCloseSequence(THooks hooks);

    // True when the window may close: the close has run, now or before. False when the user's request
    // was refused, or when it came while the question was already up.
    bool Request(TWay way);

    TState State() const { return state_; }
    bool Closed() const { return state_ == TState::Closed; }
    // Whether the close came from outside; set when the close starts.
    bool FromOutside() const { return outside_; }

    static bool IsOutside(TWay way) { return way != TWay::Window; }

private:
    void Run(TWay way);

    THooks hooks_;
    TState state_ = TState::Open;
    bool outside_ = false;
};

} // namespace app
