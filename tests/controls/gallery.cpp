// Renders each drawn control in its main states to PNG files for a human look, one file per state, plus
// a sheet per control kind at three times the size.
#include "controls/BorderPanel.h"
#include "controls/Digitled.h"
#include "controls/GlowColBtn.h"
#include "platform/canvas/Color.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace controls;

namespace {

struct Shot {
    std::string Name;
    QPixmap Picture;
};

// The panel belongs to `host`, which deletes it on return; the picture outlives both because
// `grab` hands back a pixmap by value. `lampOn` has an effect in the `MLed` mode alone, where the
// shot is 40 by 40 instead of 160 by 60.
QPixmap ShotOfPanel(TComponentMode mode, bool lampOn) {
    QWidget host;
    auto* panel = new TBorderPanel(&host);
    panel->setGeometry(0, 0, mode == MLed ? 40 : 160, mode == MLed ? 40 : 60);
    if (mode == MLed) {
        // The mode has to be set before the status, since a panel outside lamp mode ignores
        // `SetLEDstatus` and would show the same picture for on and off.
        panel->SetMode(MLed);
        panel->SetLEDOnColor(platform::clRed);
        panel->SetLEDOffColor(0xC0C0C0);
        panel->SetLEDstatus(lampOn);
    }
    host.resize(panel->size());
    host.show();
    return panel->grab();
}

QPixmap ShotOfButton(TGradientStyle style, bool down) {
    QWidget host;
    auto* button = new TGlowColorButton(&host);
    button->setGeometry(0, 0, 120, 36);
    button->SetColor(0xC0DCC0);
    button->SetBevelWidth(2);
    button->SetGradientStyle(style);
    button->SetCaption("Start");
    button->SetDown(down);
    host.resize(button->size());
    host.show();
    return button->grab();
}

// Characters go to one and the same digit in turn, so the picture shows what the whole sequence
// leaves behind, not just its last entry. With `clearFirst` the segments are set to 0 before the
// first character.
QPixmap ShotOfDigit(const std::vector<std::string>& characters, bool clearFirst, TLedStyles style) {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    host.setPalette(palette);
    host.resize(64, 80);
    auto* digit = new TDigitLed(&host);
    digit->setGeometry(4, 4, 56, 72);
    digit->SetOnColor(platform::clLime);
    digit->SetOffColor(0x303030);
    digit->SetLedStyle(style);
    if (clearFirst)
        digit->SetSegments(0);
    for (const std::string& c : characters)
        digit->SetCharacter(c);
    host.show();
    // Grabbing the host instead of the digit keeps a dark margin of 4 pixels in the picture: 4 +
    // 56 + 4 = 64 wide, 4 + 72 + 4 = 80 high.
    return host.grab();
}

// The shots side by side, `columns` to a row, each at three times its size.
QImage Sheet(const std::vector<Shot>& shots, std::size_t columns) {
    constexpr int scale = 3;
    constexpr int gap = 8;
    int cellWidth = 0;
    int cellHeight = 0;
    // The largest width and height set one cell size for the sheet, so a 40 by 40 lamp gets the
    // same cell as a 160 by 60 panel.
    for (const Shot& s : shots) {
        cellWidth = std::max(cellWidth, s.Picture.width() * scale);
        cellHeight = std::max(cellHeight, s.Picture.height() * scale);
    }
    // Rounds up, so a part-filled last row still gets its space: 8 buttons in 2 columns give (8 +
    // 1) / 2 = 4 rows. `columns` must not be 0.
    const int rows = static_cast<int>((shots.size() + columns - 1) / columns);
    QImage sheet(gap + static_cast<int>(columns) * (cellWidth + gap), gap + rows * (cellHeight + gap),
                 QImage::Format_RGB32);
    // A new `QImage` holds undefined pixels, and the gaps are not painted later.
    sheet.fill(QColor(0x80, 0x80, 0x90));
    QPainter painter(&sheet);
    for (std::size_t k = 0; k < shots.size(); ++k) {
        // `scaled` uses Qt's fast mode by default, which repeats pixels without smoothing, so
        // single-pixel lines stay sharp when enlarged.
        const QImage big = shots[k].Picture.toImage().scaled(shots[k].Picture.size() * scale);
        painter.drawImage(gap + static_cast<int>(k % columns) * (cellWidth + gap),
                          gap + static_cast<int>(k / columns) * (cellHeight + gap), big);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    // Headless unless told otherwise; test discovery runs the program without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin while this object is built, so the variable must be set by
    // now. The constructor also takes the options it knows out of `argv`, which is why the folder
    // is read afterwards.
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    std::vector<Shot> panels;
    panels.push_back({"panel_raised", ShotOfPanel(MPanel, false)});
    panels.push_back({"lamp_off", ShotOfPanel(MLed, false)});
    panels.push_back({"lamp_on", ShotOfPanel(MLed, true)});
    std::vector<Shot> buttons;
    const std::pair<TGradientStyle, const char*> styles[] = {
        {gsNone, "none"}, {gsHorizontal, "horizontal"}, {gsPyramid, "pyramid"}, {gsVertical, "vertical"}};
    // Up and down are added as a pair, so the two-column sheet shows one style per row.
    for (const auto& [style, name] : styles) {
        buttons.push_back({std::string("button_") + name + "_up", ShotOfButton(style, false)});
        buttons.push_back({std::string("button_") + name + "_down", ShotOfButton(style, true)});
    }
    std::vector<Shot> digits;
    const std::pair<TLedStyles, const char*> ledStyles[] = {{lsSevenBars, "seven"}, {lsElevenBars, "eleven"}};
    for (const auto& [style, name] : ledStyles) {
        const std::string prefix = std::string("digit_") + name + "_";
        digits.push_back({prefix + "point", ShotOfDigit({"."}, false, style)});
        digits.push_back({prefix + "1point", ShotOfDigit({".", "1"}, false, style)});
        digits.push_back({prefix + "4point", ShotOfDigit({".", "4"}, false, style)});
        digits.push_back({prefix + "8point", ShotOfDigit({".", "8"}, false, style)});
        digits.push_back({prefix + "X", ShotOfDigit({"X"}, true, style)});
    }

    // The number beside each group is its column count; 5 for the digits puts one bar style on
    // each row.
    const std::pair<const char*, std::pair<const std::vector<Shot>*, std::size_t>> sheets[] = {
        {"sheet_panels", {&panels, 3}}, {"sheet_buttons", {&buttons, 2}}, {"sheet_digits", {&digits, 5}}};
    std::vector<Shot> shots;
    int failures = 0;
    for (const auto& [name, group] : sheets) {
        shots.insert(shots.end(), group.first->begin(), group.first->end());
        // A failed save is only counted here, so the remaining files are still written and the
        // exit code reports it at the end.
        if (!Sheet(*group.first, group.second).save(folder + "/" + name + ".png"))
            ++failures;
    }
    for (const Shot& s : shots) {
        const QString path = folder + "/" + QString::fromStdString(s.Name) + ".png";
        if (s.Picture.isNull() || !s.Picture.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // The count covers the single shots, 3 + 8 + 10 = 21, and leaves out the three sheets.
    std::printf("%zu pictures in %s\n", shots.size(), qPrintable(folder));
    return failures == 0 ? 0 : 1;
}
