// Draws the About page's pictures and the window's background with QPainter and writes them as PNG
// files into the folder given (the committed copies live in app/resources/). Everything is drawn here
// from shapes and text; run it again after changing the drawing:
//   cmake --build build --target make_about_pictures && build/tools/make_about_pictures app/resources
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A metronome seen from the front: a tapering case, a scale, and the pendulum swung to one side.
void DrawMetronome(QPainter& p, QRectF box, QColor body, QColor detail, double swingDegrees) {
    // Everything below is a fraction of the box, so the same drawing serves at 200 by 300 and at
    // 30 by 44. Minimum pen widths keep lines visible when small: 30 * 0.025 gives 0.75, which is
    // raised to 1.
    const double w = box.width(), h = box.height();
    QPainterPath caseOutline;
    caseOutline.moveTo(box.left() + w * 0.38, box.top());
    caseOutline.lineTo(box.left() + w * 0.62, box.top());
    caseOutline.lineTo(box.right(), box.bottom());
    caseOutline.lineTo(box.left(), box.bottom());
    caseOutline.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(caseOutline);
    // The scale behind the pendulum.
    p.setPen(QPen(detail, std::max(1.0, w * 0.025)));
    const double cx = box.left() + w / 2;
    for (int i = 0; i < 6; ++i) {
        const double y = box.top() + h * (0.18 + 0.1 * i);
        p.drawLine(QPointF(cx - w * 0.06, y), QPointF(cx + w * 0.06, y));
    }
    // The pendulum pivots near the foot.
    const QPointF pivot(cx, box.top() + h * 0.85);
    // The angle is measured from upright, in radians for sin and cos. Positive values lean right
    // and negative ones left; the cosine is subtracted because y grows downwards.
    const double angle = swingDegrees * Pi / 180;
    // The rod is longer than the pivot is deep, so its tip rises above the box: at 18 degrees and
    // height 300, by about 7 pixels. Callers need to leave room there.
    const double length = h * 0.92;
    const QPointF tip(pivot.x() + std::sin(angle) * length, pivot.y() - std::cos(angle) * length);
    p.setPen(QPen(detail.darker(130), std::max(1.5, w * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot, tip);
    const QPointF weight(pivot.x() + std::sin(angle) * length * 0.62,
                         pivot.y() - std::cos(angle) * length * 0.62);
    p.setPen(Qt::NoPen);
    p.setBrush(detail.darker(130));
    p.drawRoundedRect(QRectF(weight.x() - w * 0.1, weight.y() - h * 0.05, w * 0.2, h * 0.1), 2, 2);
}

QImage Background() {
    // A new QImage holds uninitialised pixels, so the gradient has to cover the whole picture
    // before anything translucent is blended over it.
    QImage image(1280, 1024, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 1280, 1024);
    sky.setColorAt(0, QColor(0x1c, 0x2a, 0x3a));
    sky.setColorAt(0.55, QColor(0x2c, 0x41, 0x58));
    sky.setColorAt(1, QColor(0x3e, 0x57, 0x70));
    p.fillRect(image.rect(), sky);
    // Waves of sound spreading from a beat far down on the right.
    const QPointF source(1180, 900);
    // The farthest corner, top left, is about 1484 pixels from the source, so the rings reach
    // across the whole picture. The integer division fades them slowly, from alpha 30 at radius 60
    // to 7 at radius 1670.
    for (int r = 60; r < 1700; r += 46) {
        const int alpha = std::max(4, 30 - r / 70);
        p.setPen(QPen(QColor(255, 255, 255, alpha), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(source, r, r);
    }
    // A bar of four beats along the foot of the picture, the first one accented.
    for (int beat = 0; beat < 16; ++beat) {
        // Beats 0, 4, 8 and 12 are the larger, red ones. The centres run from x = 40 to 40 + 15 *
        // 76 = 1180.
        const bool accent = beat % 4 == 0;
        const QColor colour = accent ? QColor(0xe0, 0x5a, 0x4a, 110) : QColor(0xf0, 0xd0, 0x60, 80);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const double radius = accent ? 9 : 6;
        p.drawEllipse(QPointF(40 + beat * 76, 1000), radius, radius);
    }
    DrawMetronome(p, QRectF(1010, 560, 200, 300), QColor(255, 255, 255, 22), QColor(255, 255, 255, 40), -18);
    return image;
}

QImage Banner() {
    QImage image(382, 57, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient paper(0, 0, 0, 57);
    paper.setColorAt(0, QColor(0xfb, 0xfa, 0xf6));
    paper.setColorAt(1, QColor(0xe6, 0xe2, 0xd8));
    p.fillRect(image.rect(), paper);
    p.setPen(QPen(QColor(0xb8, 0xb0, 0xa0), 1));
    // The half-pixel offset centres the one-pixel pen on the outermost pixels, so the antialiased
    // frame stays sharp and is not cut off.
    p.drawRect(QRectF(0.5, 0.5, 381, 56));
    DrawMetronome(p, QRectF(12, 7, 30, 44), QColor(0x8a, 0x4b, 0x22), QColor(0xf2, 0xd9, 0x9a), 16);
    QFont title("DejaVu Sans");
    // Sizes in pixels, not points, keep the text the same whatever resolution the platform
    // reports.
    title.setPixelSize(27);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x23, 0x3a, 0x55));
    p.drawText(QRectF(54, 4, 220, 34), Qt::AlignLeft | Qt::AlignVCenter, "Taktolino");
    QFont subtitle("DejaVu Sans");
    subtitle.setPixelSize(12);
    p.setFont(subtitle);
    p.setPen(QColor(0x6a, 0x64, 0x58));
    // The middle dot is not ASCII and QString reads the literal as UTF-8, so this source has to
    // stay saved in that encoding.
    p.drawText(QRectF(56, 36, 220, 16), Qt::AlignLeft | Qt::AlignVCenter, "metronome  ·  freeware");
    // Four beat lamps on the right, the first one lit.
    for (int beat = 0; beat < 4; ++beat) {
        // The lamps start at 262, 290, 318 and 346; the last ends at 366, leaving 16 pixels to the
        // right edge.
        const QRectF lamp(262 + beat * 28, 18, 20, 26);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(beat == 0 ? QColor(0xe8, 0x30, 0x20) : QColor(0xc0, 0xc0, 0xc0));
        p.drawRoundedRect(lamp, 3, 3);
    }
    return image;
}

QImage DonationGlyph() {
    // This picture has an alpha channel and is cleared first, so the corners outside the rounded
    // button remain transparent.
    QImage image(176, 84, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient face(0, 0, 0, 84);
    face.setColorAt(0, QColor(0xff, 0xd8, 0x6a));
    face.setColorAt(1, QColor(0xf0, 0xa8, 0x30));
    p.setPen(QPen(QColor(0xb0, 0x70, 0x10), 2));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(2, 2, 172, 80), 16, 16);
    // A heart on the left.
    QPainterPath heart;
    const QPointF c(40, 44);
    // The outline starts at the bottom point (40, 64), climbs the left side to the notch at (40,
    // 34) and returns down the mirrored right side.
    heart.moveTo(c.x(), c.y() + 20);
    heart.cubicTo(c.x() - 30, c.y() - 2, c.x() - 16, c.y() - 26, c.x(), c.y() - 10);
    heart.cubicTo(c.x() + 16, c.y() - 26, c.x() + 30, c.y() - 2, c.x(), c.y() + 20);
    QRadialGradient red(c.x() - 6, c.y() - 10, 30);
    red.setColorAt(0, QColor(0xff, 0x70, 0x60));
    red.setColorAt(1, QColor(0xc8, 0x1e, 0x1e));
    p.setPen(QPen(QColor(0x8a, 0x10, 0x10), 1.5));
    p.setBrush(red);
    p.drawPath(heart);
    QFont word("DejaVu Sans");
    word.setPixelSize(22);
    word.setBold(true);
    p.setFont(word);
    p.setPen(QColor(0x4a, 0x2a, 0x05));
    p.drawText(QRectF(72, 14, 100, 32), Qt::AlignLeft | Qt::AlignVCenter, "Donate");
    QFont small("DejaVu Sans");
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRectF(74, 46, 100, 20), Qt::AlignLeft | Qt::AlignVCenter, "thank you!");
    return image;
}

bool Save(const QImage& image, const QDir& folder, const char* name) {
    const QString path = folder.filePath(name);
    // PNG is lossless, so the low quality value asks Qt for stronger compression and costs no
    // detail. The folder must already exist, since saving does not create it.
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so the default has to be
    // set before that. It lets the tool run without a display, and a value already set by the user
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object exists because Qt removes the options it recognises,
    // such as -platform, from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_about_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The chain stops at the first failure, so later pictures are neither drawn nor written, and
    // the exit code is 1.
    const bool ok = Save(Background(), folder, "background.png") && Save(Banner(), folder, "banner.png") &&
                    Save(DonationGlyph(), folder, "donate.png");
    return ok ? 0 : 1;
}
