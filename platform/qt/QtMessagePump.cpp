/*
 * Watches the pump's wakeup descriptor through a socket notifier and delivers the posted messages
 * when it becomes readable.
 */
#include "QtMessagePump.h"

namespace platform {

TQtMessagePump::TQtMessagePump(TMessagePump& pump, QObject* parent)
    : QObject(parent), pump_(pump), notifier_(pump.WakeupDescriptor(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { pump_.DeliverPostedMessages(); });
}

} // namespace platform
