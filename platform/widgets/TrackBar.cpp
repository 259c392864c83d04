#include "platform/widgets/TrackBar.h"
#include "platform/widgets/EventCall.h"

namespace platform {

TTrackBar::TTrackBar(QWidget* parent) : TControl<QSlider>(parent) {
    setOrientation(Qt::Horizontal);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(5);
    // Range changes that move the position report through the same signal.
    connect(this, &QSlider::valueChanged, this, [this](int) { CallEvent(OnChange, this); });
}

void TTrackBar::SetPosition(int position) {
    setValue(position);
}

} // namespace platform
