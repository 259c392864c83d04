#include "platform/widgets/KeyPreview.h"

#include "platform/widgets/EventCall.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

TKeyPreview::TKeyPreview(QWidget* window, TKeyEvent onKeyDown)
    : QObject(window), OnKeyDown(std::move(onKeyDown)), window_(window) {
    qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview() {
    qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !OnKeyDown || window_ == nullptr)
        return false;
    if (QApplication::activeWindow() != window_ || QApplication::activePopupWidget() != nullptr)
        return false;
    // A press travels from the focused control up to its parents, passing this filter at each step;
    // only its first receiver counts.
    const QWidget* firstReceiver =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.data();
    if (watched != firstReceiver)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = VirtualKeyFromQt(keyEvent->key());
    if (key == 0)
        return false;
    try {
        OnKeyDown(window_, key, ShiftStateFromQt(keyEvent->modifiers()));
    } catch (...) {
        // The window had taken the key on when its handler failed; no control gets it half handled.
        ReportUnhandledException();
        return true;
    }
    return key == 0;
}

} // namespace platform
