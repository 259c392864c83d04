#pragma once

#include "platform/widgets/Events.h"

#include <QObject>

class QTimer;

namespace platform {

// A repeating timer on the GUI thread: while Enabled, OnTimer fires every Interval milliseconds.
// Enabled from the start with 1000 ms, as the form's timers are designed.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    int Interval() const;
    void SetInterval(int milliseconds);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    QTimer* timer_;
};

} // namespace platform
