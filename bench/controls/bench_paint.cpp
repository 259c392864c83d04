// One paint of each drawn control of the main window, at 96, 144 and 192 ppi (device pixel ratio 1, 1.5
// and 2): the clock's once-a-second repaint, the start/stop button's face after a state change, a beat
// lamp and the beat digit, each rendered into an image of that ratio as Qt paints it on the screen.
#include "controls/BorderPanel.h"
#include "controls/Digitled.h"
#include "controls/GlowColBtn.h"
#include "controls/LedClockCtl.h"
#include "controls/LedClockTime.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>

using namespace controls;

namespace {

// The benchmark's argument is the ppi. Dividing as double keeps 144 at 1.5, where integer division
// would give 1.
double Ratio(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) / 96.0;
}

// Sizes the image in device pixels and rounds up, so that a fraction at the edge still has a
// pixel: 65 wide at ratio 1.5 is 97.5 and becomes 98.
QImage Target(const QWidget& widget, double ratio) {
    QImage image(static_cast<int>(std::ceil(widget.width() * ratio)),
                 static_cast<int>(std::ceil(widget.height() * ratio)), QImage::Format_RGB32);
    // Lets the painter go on in logical coordinates; without it the widget would fill just a
    // corner of the larger image.
    image.setDevicePixelRatio(ratio);
    return image;
}

void ClockSecond(benchmark::State& state) {
    int second = 0;
    // The clock gets its time from this lambda, which holds a reference to the counter, so the
    // counter is declared first and outlives the clock. The remainder keeps the seconds within 0
    // to 59.
    TLedClock clock(nullptr, [&second] { return EncodeDateTime(2026, 12, 15, 3, 30, second % 60); });
    clock.resize(65, 65);
    clock.SetAutoUpdate(true);
    QImage image = Target(clock, Ratio(state));
    for (auto _ : state) {
        ++second;
        clock.TimerTick();
        clock.render(&image);
    }
}

void ButtonFace(benchmark::State& state) {
    TGlowColorButton button;
    button.resize(178, 92);
    button.SetColor(0xC0C0C0);
    button.SetCaption("Start / Stop");
    platform::TFont font = button.Font();
    font.Size = 24;
    button.SetFont(font);
    QImage image = Target(button, Ratio(state));
    bool down = false;
    for (auto _ : state) {
        // A state change redraws the whole face.
        down = !down;
        // The colour differs from the last pass each time, starting from the grey set above.
        button.SetColor(down ? 0xC0DCC0 : 0xC0C0C0);
        button.render(&image);
    }
}

void Lamp(benchmark::State& state) {
    QWidget host;
    host.resize(99, 50);
    auto* lamp = new TBorderPanel(&host);
    lamp->setGeometry(0, 0, 99, 50);
    lamp->SetMode(MLed);
    lamp->SetLEDOnColor(0x00FFFF);
    lamp->SetLEDOffColor(0xC0C0C0);
    QImage image = Target(host, Ratio(state));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        lamp->SetLEDstatus(on);
        host.render(&image);
    }
}

void Digit(benchmark::State& state) {
    QWidget host;
    host.resize(56, 56);
    auto* digit = new TDigitLed(&host);
    digit->setGeometry(0, 0, 56, 56);
    digit->SetOnColor(0xF0F0F0);
    digit->SetOffColor(0xC0C0C0);
    QImage image = Target(host, Ratio(state));
    int beat = 0;
    for (auto _ : state) {
        // Runs through "1" to "7" and round again: beat 6 gives "7", beat 7 gives "1".
        digit->SetCharacter(std::to_string(beat++ % 7 + 1));
        host.render(&image);
    }
}

BENCHMARK(ClockSecond)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);
BENCHMARK(ButtonFace)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);
BENCHMARK(Lamp)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);
BENCHMARK(Digit)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is built, so the default has to be set
    // before it. A value from the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The benchmarks create widgets, which need the application object to exist first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
