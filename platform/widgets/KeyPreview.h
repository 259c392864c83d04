#pragma once

#include "platform/widgets/Events.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

// Gives a window's key handler every key press before the focused control sees it. One filter on the
// application, installed for the lifetime of this object. While the window is the active window, each
// press (auto-repeats included) reaches OnKeyDown once, with the sender the window, the virtual key code
// and the shift state; a handler that sets Key to 0 consumes the press. Otherwise the press goes on to
// the focused control unchanged (a changed non-zero Key is not passed on). Presses meant for a popup or a
// dialog over the window, and keys without a virtual key code, are not shown to the handler. A handler that
// fails consumes the press; its error is shown as an unhandled one.
class TKeyPreview : public QObject {
    Q_OBJECT
public:
    explicit TKeyPreview(QWidget* window, TKeyEvent onKeyDown = {});
    ~TKeyPreview() override;

    TKeyEvent OnKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};

} // namespace platform
