#pragma once

#include "platform/widgets/Control.h"

#include <QSlider>

namespace platform {

// A horizontal trackbar. The position always lies in Min..Max: a position set outside is clamped, and
// narrowing the range moves it inside. OnChange fires on every change of the position, by mouse, by keys
// or by code, and not when a set leaves it unchanged. Its own arrow-key steps are 1 (Page Up/Down 2);
// while a key preview consumes the arrows it never sees them. Designed as a QSlider: minimum, maximum,
// value are Min, Max, Position.
// Channel, thumb and tick marks take the trackbar's natural height from its top, as the system's
// trackbar draws them; a taller frame leaves its lower part to the parent (the bevel of the panel the
// tempo trackbar reaches into). Drawing and the mouse use the same area.
class TTrackBar : public TControl<QSlider> {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

    // The height channel, thumb and tick marks take.
    int DrawnHeight() const;

    int Min() const { return minimum(); }
    void SetMin(int value) { setMinimum(value); }
    int Max() const { return maximum(); }
    void SetMax(int value) { setMaximum(value); }
    int Position() const { return value(); }
    void SetPosition(int position);

    TNotifyEvent OnChange;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override;
};

} // namespace platform
