#include "platform/widgets/TrackBar.h"
#include "platform/widgets/EventCall.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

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

int TTrackBar::DrawnHeight() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option.rect.height();
}

void TTrackBar::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    if (orientation() != Qt::Horizontal)
        return;
    // What QSlider asks of the style for its size hint: the slider's thickness and room for the ticks.
    constexpr int TickSpace = 5;
    int thickness = style()->pixelMetric(QStyle::PM_SliderThickness, option, this);
    if ((tickPosition() & QSlider::TicksAbove) != 0)
        thickness += TickSpace;
    if ((tickPosition() & QSlider::TicksBelow) != 0)
        thickness += TickSpace;
    const QSize natural =
        style()->sizeFromContents(QStyle::CT_Slider, option, QSize(option->rect.width(), thickness), this);
    option->rect.setHeight(std::min(option->rect.height(), natural.height()));
}

} // namespace platform
