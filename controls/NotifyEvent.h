#pragma once

#include "platform/widgets/Events.h"

namespace controls {

// The drawn controls publish their events in the same shape as the designed control kinds.
using platform::TNotifyEvent;

} // namespace controls
