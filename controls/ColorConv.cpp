/*
 * Converts colours between RGB and hue, lightness and saturation, all in 0 to 1, and derives bevel
 * shades from them. HLS2RGB blends two neighbouring corners of the colour hexagon; RGB2HLS goes
 * the other way by stretching the colour out to the hexagon's edge, reading the hue there and
 * solving for the other two values. TColor values enter through ColorToTriple and leave through
 * TripleToColor.
 */
#include "controls/ColorConv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace controls {

namespace {

constexpr double Epsilon = 1e-8;

void CheckUnit(const char* function, const char* component, double value) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(value >= 0.0 && value <= 1.0))
        throw EColorConv(std::string(function) + ": 0 <= " + component + " value <= 1 required");
}

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

int RoundChannel(double v) {
    // In the default rounding mode halves go to the even number, so 0.5 gives 127.5 and then 128.
    return static_cast<int>(std::nearbyint(v * 255.0));
}

// The corners of the colour hexagon, red to magenta, channels in −1 … 1.
constexpr std::array<std::array<double, 3>, 6> HexagonCorners{{
    {1, -1, -1},
    {1, 1, -1},
    {-1, 1, -1},
    {-1, 1, 1},
    {-1, -1, 1},
    {1, -1, 1},
}};

constexpr std::array<std::array<int, 2>, 3> Pairs{{{0, 1}, {1, 2}, {0, 2}}};

} // namespace

TRGBTriple HLS2RGB(double H, double L, double S) {
    CheckUnit("HLS2RGB", "Hue", H);
    CheckUnit("HLS2RGB", "Luminance", L);
    CheckUnit("HLS2RGB", "Saturation", S);
    const double h6 = 6.0 * H;
    // The remainder brings a hue of 1 back to sector 0, so it gives the same red as a hue of 0.
    const int i = static_cast<int>(std::trunc(h6)) % 6;
    const int j = (i + 1) % 6;
    const double f = h6 - std::trunc(h6);
    std::array<double, 3> c{};
    for (int k = 0; k < 3; ++k) {
        const double a = HexagonCorners[i][k];
        const double b = HexagonCorners[j][k];
        c[k] = S * (a + (b - a) * f);
        // Both forms agree at L = 0.5; above it the colour moves towards white, below it towards
        // black. For H = 1/12, L = 0.5, S = 1 the blend is (1, 0, -1) and the result (1, 0.5, 0).
        c[k] = L > 0.5 ? L + (1.0 - L) * c[k] : (c[k] + 1.0) * L;
        c[k] = Clamp01(c[k]);
    }
    return TRGBTriple{c[0], c[1], c[2]};
}

THLSTriple RGB2HLS(double R, double G, double B) {
    CheckUnit("RGB2HLS", "Red", R);
    CheckUnit("RGB2HLS", "Green", G);
    CheckUnit("RGB2HLS", "Blue", B);
    const std::array<double, 3> c{2.0 * R - 1.0, 2.0 * G - 1.0, 2.0 * B - 1.0};

    double m = std::abs(c[0]);
    int d = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::abs(c[k]) > m) {
            m = std::abs(c[k]);
            d = k;
        }
    }
    // Middle grey is the origin of the centred channels, and the division by m below would fail
    // there.
    if (m < Epsilon)
        return THLSTriple{0.0, 0.5, 0.0};

    std::array<double, 3> n{c[0] / m, c[1] / m, c[2] / m};
    // After the division by m the strongest channel is 1 or -1. Its sign tells whether the colour
    // is measured from white or from black, which selects the formulas from here on.
    const bool lightSide = c[d] > 0;
    double s = 0.0;
    for (int k = 0; k < 3; ++k)
        s = std::max(s, lightSide ? 1.0 - n[k] : n[k] + 1.0);
    // No spread means all channels are equal. A grey has no hue, so 0 is returned, and any one
    // channel serves as the lightness.
    if (s < Epsilon)
        return THLSTriple{0.0, R, 0.0};
    if (lightSide) {
        // The channel furthest from 1 lands on -1 while those at 1 stay. The search that follows
        // points d at that channel, as the switch expects; on the dark side d already marks a
        // channel at -1.
        for (double& v : n)
            v = (v - 1.0) * 2.0 / s + 1.0;
        double smallest = 1.0;
        for (int k = 0; k < 3; ++k) {
            if (n[k] < smallest) {
                smallest = n[k];
                d = k;
            }
        }
    } else {
        for (double& v : n)
            v = (v + 1.0) * 2.0 / s - 1.0;
    }

    double h = 0.0;
    // With one channel at -1 and another at 1, the third gives the place within the sector. For
    // (1, 0, -1) d is 2 and h is 0.5, so the hue is 1/12.
    switch (d) {
    case 0:
        h = n[1] <= n[2] ? 4.0 - (n[1] + 1.0) / 2.0 : 2.0 + (n[2] + 1.0) / 2.0;
        break;
    case 1:
        h = n[2] <= n[0] ? 6.0 - (n[2] + 1.0) / 2.0 : 4.0 + (n[0] + 1.0) / 2.0;
        break;
    default:
        h = n[0] <= n[1] ? 2.0 - (n[0] + 1.0) / 2.0 : (n[1] + 1.0) / 2.0;
        break;
    }

    double saturation = 0.0;
    // Takes the first pair of channels that differ, since equal ones would make the divisor zero.
    for (const auto& [a, b] : Pairs) {
        if (std::abs(c[b] - c[a]) > Epsilon) {
            saturation = lightSide ? (c[b] - c[a]) / ((c[b] - 1.0) * n[a] - (c[a] - 1.0) * n[b])
                                   : (c[b] - c[a]) / ((c[a] + 1.0) * n[b] - (c[b] + 1.0) * n[a]);
            break;
        }
    }

    double lightness = lightSide ? c[0] - 1.0 : c[0] + 1.0;
    for (const auto& [a, b] : Pairs) {
        if (std::abs(n[b] - n[a]) > Epsilon) {
            lightness = lightSide ? ((c[a] - 1.0) * n[b] - (c[b] - 1.0) * n[a]) / (n[b] - n[a])
                                  : ((c[a] + 1.0) * n[b] - (c[b] + 1.0) * n[a]) / (n[b] - n[a]);
            break;
        }
    }
    // The value solved for is 2(L - 1) on the light side and 2L on the dark side, so this turns
    // either into L. For RGB (1, 0.5, 0.5) it is -0.5, which gives 0.75.
    lightness = lightSide ? lightness / 2.0 + 1.0 : lightness / 2.0;

    return THLSTriple{Clamp01(h / 6.0), Clamp01(lightness), Clamp01(saturation)};
}

TRGBTriple ColorToTriple(TColor color) {
    const TColor rgb = platform::ColorToRGB(color);
    return TRGBTriple{platform::RedOf(rgb) / 255.0, platform::GreenOf(rgb) / 255.0,
                      platform::BlueOf(rgb) / 255.0};
}

TColor TripleToColor(const TRGBTriple& rgb) {
    return platform::RGBColor(RoundChannel(rgb.R), RoundChannel(rgb.G), RoundChannel(rgb.B));
}

TBevelShades BevelColors(TColor color, float lightFactor, float darkFactor) {
    const TColor rgb = platform::ColorToRGB(color);
    // Shrinks the distance to 255: channel 155 with factor 0.5 becomes 255 - 50 = 205.
    const auto lighten = [lightFactor](int channel) {
        return 255 - static_cast<int>(std::nearbyint((255 - channel) * static_cast<double>(lightFactor)));
    };
    const TColor light = platform::RGBColor(lighten(platform::RedOf(rgb)), lighten(platform::GreenOf(rgb)),
                                            lighten(platform::BlueOf(rgb)));

    const TRGBTriple triple = ColorToTriple(rgb);
    const THLSTriple hls = RGB2HLS(triple.R, triple.G, triple.B);
    // Scaling only the lightness keeps hue and saturation. The product must stay within 0 to 1, or
    // HLS2RGB throws EColorConv.
    const TColor dark = TripleToColor(HLS2RGB(hls.H, hls.L * static_cast<double>(darkFactor), hls.S));
    return TBevelShades{light, dark};
}

double ColorLightness(TColor color) {
    const TRGBTriple triple = ColorToTriple(color);
    return RGB2HLS(triple.R, triple.G, triple.B).L;
}

} // namespace controls
