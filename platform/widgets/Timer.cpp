/*
 * Wraps a QTimer that runs from construction on and passes each timeout to OnTimer through
 * CallEvent.
 */
#include "platform/widgets/Timer.h"
#include "platform/widgets/EventCall.h"

#include <QTimer>

namespace platform {

TTimer::TTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { CallEvent(OnTimer, this); });
    timer_->start();
}

int TTimer::Interval() const {
    return timer_->interval();
}

void TTimer::SetInterval(int milliseconds) {
    timer_->setInterval(milliseconds);
}

bool TTimer::Enabled() const {
    return timer_->isActive();
}

void TTimer::SetEnabled(bool enabled) {
    // Starting a timer that already runs begins its current interval anew.
    if (enabled)
        timer_->start();
    else
        timer_->stop();
}

} // namespace platform
