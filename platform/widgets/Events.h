#pragma once

#include <Qt>
#include <functional>

class QObject;

namespace platform {

// A published event of a control; the sender is the control that fires it.
using TNotifyEvent = std::function<void(QObject* sender)>;

// Keys and mouse buttons held during an event, combinable as a set.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
    ssMeta = 1u << 7,
};
using TShiftState = unsigned;

// A key press: Key is a virtual key code (below), passed by reference; a handler that sets it to 0
// consumes the key, so nothing after it sees the press.
using TKeyEvent = std::function<void(QObject* sender, int& Key, TShiftState Shift)>;

// Virtual key codes as the window's key bindings name them. Letters are their capitals ('A' = 65),
// digits their characters ('0' = 48); keys without a code here come through as 0.
enum TVirtualKey : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_F1 = 112, // VK_F1 + n - 1 for F1 .. F12
    VK_F12 = 123,
};

// The virtual key code of a Qt key (Qt::Key); 0 for a key without one. Keypad keys give the codes of
// their main-block twins (the keypad Enter gives VK_RETURN).
int VirtualKeyFromQt(int qtKey);
// The shift state of Qt modifiers and mouse buttons.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

} // namespace platform
