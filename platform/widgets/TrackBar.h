#pragma once

#include "platform/widgets/Control.h"

#include <QSlider>

namespace platform {

// A horizontal trackbar. The position always lies in Min..Max: a position set outside is clamped, and
// narrowing the range moves it inside. OnChange fires on every change of the position, by mouse, by keys
// or by code, and not when a set leaves it unchanged. Its own arrow-key steps are 1 (Page Up/Down 2);
// while a key preview consumes the arrows it never sees them. Designed as a QSlider: minimum, maximum,
// value are Min, Max, Position.
class TTrackBar : public TControl<QSlider> {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int value) { setMinimum(value); }
    int Max() const { return maximum(); }
    void SetMax(int value) { setMaximum(value); }
    int Position() const { return value(); }
    void SetPosition(int position);

    TNotifyEvent OnChange;
};

} // namespace platform
