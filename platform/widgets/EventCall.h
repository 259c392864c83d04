#pragma once

namespace platform {

// Shows the exception being handled as the program's unhandled-error box does; call only in a catch block.
void ReportUnhandledException();

// Runs a published event, if one is assigned. An exception it raises is reported right here: Qt's own
// frames between the handler and the application object do not unwind (they skip their clean-up and leak
// the event's data), so the controls' events never let one pass through them.
template <class Event, class... Args> void CallEvent(const Event& event, Args&&... args) {
    if (!event)
        return;
    try {
        event(static_cast<Args&&>(args)...);
    } catch (...) {
        ReportUnhandledException();
    }
}

} // namespace platform
