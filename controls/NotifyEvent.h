#pragma once

#include <functional>

class QObject;

namespace controls {

// A published event of a control; the sender is the control that fires it.
using TNotifyEvent = std::function<void(QObject* sender)>;

} // namespace controls
