#pragma once

#include <QObject>
#include <QSocketNotifier>

#include "platform/Messages.h"

namespace platform {

// Delivers posted messages from the Qt event loop: wakes on the pump's descriptor.
class TQtMessagePump : public QObject {
    Q_OBJECT
public:
    explicit TQtMessagePump(TMessagePump& pump, QObject* parent = nullptr);

private:
    TMessagePump& pump_;
    QSocketNotifier notifier_;
};

} // namespace platform
