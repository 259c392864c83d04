#pragma once

namespace platform {

// number × numerator / denominator in 64-bit, rounded half away from zero; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

// Logical pixels per inch of the primary screen; 96 without a GUI application or screen.
int ScreenPPI();

} // namespace platform
