#pragma once

class QWidget;

namespace app {

// The key that taps the tempo, as the window's key preview sees it: T, without Ctrl or Alt.
inline constexpr int TapKeyCode = 'T';

// True when a T typed now is no text: the focus is neither in the preset grid (whose cell editor a
// typed letter opens) nor in a control that takes typed text. Threads: GUI.
bool TapKeyFree(const QWidget* focus, const QWidget* presetGrid);

} // namespace app
