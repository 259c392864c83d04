/*
 * Checks colour arithmetic against fixed results: shading steps, bevel shades, a gradient table
 * and the conversion between RGB and hue, lightness and saturation. The larger groups are tables
 * of cases fed to one parameterised body, so a new case is usually just a new row. Packed colours
 * keep red in the low byte, so 0x0000FF is red. The HLS functions work on fractions from 0 to 1
 * instead and throw EColorConv for anything outside that range.
 */
#include "controls/BorderShading.h"
#include "controls/ColorConv.h"
#include "controls/GlowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace controls;

namespace {

// ---- the panel's shading steps ----

struct ShadeCase {
    const char* Name;
    // Holds the call rather than its result, so a system colour such as clBtnFace is looked up
    // while the test runs.
    std::function<TColor()> Shade;
    TColor Expected;
};

class PanelShading : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(PanelShading, StepsChannelsAndStopsAtTheirLimits) {
    EXPECT_EQ(GetParam().Shade(), GetParam().Expected);
}

// With 9 and 6 each channel drops by 10, so 0x0A, 0x0B and 0x14 become 0, 1 and 0x0A. Lighten adds
// 3 and caps at 255; without the cap 0xFD would become 0x100 and carry into the next channel.
INSTANTIATE_TEST_SUITE_P(
    ColorConv, PanelShading,
    ::testing::Values(ShadeCase{"DarkenWhite", [] { return Darken(0xFFFFFF, 9, 6); }, 0xF5F5F5},
                      ShadeCase{"DarkenStopsAtZero", [] { return Darken(0x0A0B14, 9, 6); }, 0x00010A},
                      ShadeCase{"DarkenByWidth", [] { return Darken(0x808080, 9, 200); }, 0x6C6C6C},
                      ShadeCase{"DarkenPressStep", [] { return Darken(0xC0C0C0, 20, 6); }, 0xABABAB},
                      ShadeCase{"DarkenSystemColour", [] { return Darken(platform::clBtnFace, 9, 6); },
                                0xE6E6E6},
                      ShadeCase{"LightenToWhite", [] { return Lighten(0xFDFDFD); }, 0xFFFFFF},
                      ShadeCase{"LightenSilver", [] { return Lighten(0xC0C0C0); }, 0xC3C3C3},
                      ShadeCase{"LightenEdge", [] { return Lighten(0xFCFBFA); }, 0xFFFEFD}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- bevel shades of the button ----

struct BevelCase {
    TColor Color;
    TColor Highlight;
    TColor Shadow;
};

class ButtonShades : public ::testing::TestWithParam<BevelCase> {};

TEST_P(ButtonShades, WithTheInitialContrasts) {
    // Contrasts 6 and 5 act as factors 0.4 and 0.5. For channel 0xC0 the highlight is 255 − 0.4 ×
    // 63 = 229.8, rounded to 0xE6, and the shadow is 0.5 × 192 = 0x60.
    const TBevelShades shades = ButtonBevelColors(GetParam().Color, 6, 5);
    EXPECT_EQ(shades.Light, GetParam().Highlight);
    EXPECT_EQ(shades.Dark, GetParam().Shadow);
}

// 0xC0DCC0 shows that lightness is scaled with hue and saturation held: its shadow is 0x4A844A,
// while halving each channel would give 0x606E60. Test names must be unique, so a colour can
// appear only once.
INSTANTIATE_TEST_SUITE_P(
    ColorConv, ButtonShades,
    ::testing::Values(BevelCase{0xC0C0C0, 0xE6E6E6, 0x606060}, BevelCase{0xE0E0E0, 0xF3F3F3, 0x707070},
                      BevelCase{0xC0DCC0, 0xE6F1E6, 0x4A844A}, BevelCase{0x0000FF, 0x9999FF, 0x000080},
                      BevelCase{0xFFFFFF, 0xFFFFFF, 0x808080}, BevelCase{0x000000, 0x999999, 0x000000}),
    [](const auto& info) { return "colour" + std::to_string(info.param.Color); });

TEST(ColorConvBevel, FactorOneKeepsTheColourAndZeroGoesToWhiteAndBlack) {
    const TBevelShades same = BevelColors(0x3070B0, 1.0f, 1.0f);
    EXPECT_EQ(same.Light, 0x3070B0u);
    EXPECT_EQ(same.Dark, 0x3070B0u);
    const TBevelShades extremes = BevelColors(0x3070B0, 0.0f, 0.0f);
    EXPECT_EQ(extremes.Light, 0xFFFFFFu);
    EXPECT_EQ(extremes.Dark, 0x000000u);
}

// ---- gradient table ----

class GradientEntries : public ::testing::TestWithParam<std::tuple<int, TColor, TColor>> {};

// The two directions mirror each other: entry i of one equals entry 255 − i of the other, as 64
// and 191 show. The colour itself sits at 127 going down-right and at 128 going up-left.
TEST_P(GradientEntries, OfSilver) {
    const auto [index, downRight, upLeft] = GetParam();
    EXPECT_EQ(BuildGradientTable(0xC0C0C0, gdDownRight)[index], downRight) << index;
    EXPECT_EQ(BuildGradientTable(0xC0C0C0, gdUpLeft)[index], upLeft) << index;
}

INSTANTIATE_TEST_SUITE_P(
    ColorConv, GradientEntries,
    ::testing::Values(std::make_tuple(0, 0xFFFFFF, 0x000000), std::make_tuple(64, 0xDFDFDF, 0x606060),
                      std::make_tuple(127, 0xC0C0C0, 0xBEBEBE), std::make_tuple(128, 0xBEBEBE, 0xC0C0C0),
                      std::make_tuple(191, 0x606060, 0xDFDFDF), std::make_tuple(255, 0x000000, 0xFFFFFF)));

// ---- HLS ----

struct HlsCase {
    const char* Name;
    double R, G, B;
    double H, L, S;
};

class RgbToHls : public ::testing::TestWithParam<HlsCase> {};

TEST_P(RgbToHls, KnownColours) {
    const HlsCase& c = GetParam();
    const THLSTriple hls = RGB2HLS(c.R, c.G, c.B);
    EXPECT_NEAR(hls.H, c.H, 1e-12);
    EXPECT_NEAR(hls.L, c.L, 1e-12);
    EXPECT_NEAR(hls.S, c.S, 1e-12);
}

// Pure red and pink report hue 1, not 0, while greys report 0 for hue and saturation. Orange works
// out as (0.5 − 0) / 6 = 1/12.
INSTANTIATE_TEST_SUITE_P(
    ColorConv, RgbToHls,
    ::testing::Values(HlsCase{"red", 1, 0, 0, 1, 0.5, 1}, HlsCase{"orange", 1, 0.5, 0, 1.0 / 12, 0.5, 1},
                      HlsCase{"pink", 1, 0.5, 0.5, 1, 0.75, 1}, HlsCase{"midGrey", 0.5, 0.5, 0.5, 0, 0.5, 0},
                      HlsCase{"white", 1, 1, 1, 0, 1, 0}, HlsCase{"black", 0, 0, 0, 0, 0, 0},
                      HlsCase{"darkGreen", 0, 0.5, 0, 1.0 / 3, 0.25, 1},
                      HlsCase{"blue", 0, 0, 1, 2.0 / 3, 0.5, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

class HlsRoundTrip : public ::testing::TestWithParam<TColor> {};

// Equality is exact, so the way back to bytes has to round; truncating would lose one whenever a
// channel returned slightly below its integer.
TEST_P(HlsRoundTrip, GivesTheColourBack) {
    const TRGBTriple rgb = ColorToTriple(GetParam());
    const THLSTriple hls = RGB2HLS(rgb.R, rgb.G, rgb.B);
    EXPECT_EQ(TripleToColor(HLS2RGB(hls.H, hls.L, hls.S)), GetParam());
}

INSTANTIATE_TEST_SUITE_P(ColorConv, HlsRoundTrip,
                         ::testing::Values(0xC0DCC0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                           0xFFFF00, 0x808000, 0x123456, 0xFEDCBA, 0x3070B0, 0x010203,
                                           0xF0F0F0));

// RGB2HLS gives red the hue 1, so HLS2RGB has to accept both ends of the hue circle and treat them
// alike.
TEST(ColorConvHls, HueOneIsHueZero) {
    const TRGBTriple atOne = HLS2RGB(1.0, 0.4, 0.8);
    const TRGBTriple atZero = HLS2RGB(0.0, 0.4, 0.8);
    EXPECT_DOUBLE_EQ(atOne.R, atZero.R);
    EXPECT_DOUBLE_EQ(atOne.G, atZero.G);
    EXPECT_DOUBLE_EQ(atOne.B, atZero.B);
}

TEST(ColorConvHls, LightnessOfColours) {
    EXPECT_DOUBLE_EQ(ColorLightness(platform::clWindow), 1.0);
    EXPECT_NEAR(ColorLightness(0xC0C0C0), 192.0 / 255.0, 1e-12);
    EXPECT_NEAR(ColorLightness(0x0000FF), 0.5, 1e-12);
}

// ---- range errors ----

struct RangeCase {
    const char* Name;
    std::function<void()> Convert;
    const char* Message;
};

class ConversionRange : public ::testing::TestWithParam<RangeCase> {};

// Components are checked in parameter order, so (0.5, -0.01, 2) reports the luminance and not the
// saturation.
TEST_P(ConversionRange, NamesTheFirstOffendingComponent) {
    try {
        GetParam().Convert();
        FAIL() << "no EColorConv";
    } catch (const EColorConv& e) {
        EXPECT_STREQ(e.what(), GetParam().Message);
        // A handler that knows only the base class must see the same text as what().
        const platform::Exception& base = e;
        EXPECT_EQ(base.Message(), GetParam().Message);
    }
}

// The NaN row pins the form of the check: comparisons with NaN are false, so asking whether the
// value is below 0 or above 1 would let it through.
INSTANTIATE_TEST_SUITE_P(
    ColorConv, ConversionRange,
    ::testing::Values(
        RangeCase{"HueHigh", [] { HLS2RGB(1.5, 0.5, 0.5); }, "HLS2RGB: 0 <= Hue value <= 1 required"},
        RangeCase{"AllBad", [] { HLS2RGB(-0.1, 2, -1); }, "HLS2RGB: 0 <= Hue value <= 1 required"},
        RangeCase{"Luminance", [] { HLS2RGB(0.5, -0.01, 2); }, "HLS2RGB: 0 <= Luminance value <= 1 required"},
        RangeCase{"Saturation", [] { HLS2RGB(0.5, 0.5, 1.01); },
                  "HLS2RGB: 0 <= Saturation value <= 1 required"},
        RangeCase{"Red", [] { RGB2HLS(-0.5, 0.5, 0.5); }, "RGB2HLS: 0 <= Red value <= 1 required"},
        RangeCase{"Green", [] { RGB2HLS(0.5, 1.2, 3); }, "RGB2HLS: 0 <= Green value <= 1 required"},
        RangeCase{"Blue", [] { RGB2HLS(0, 0, 1.5); }, "RGB2HLS: 0 <= Blue value <= 1 required"},
        RangeCase{"NaNHue", [] { HLS2RGB(std::nan(""), 0.5, 0.5); },
                  "HLS2RGB: 0 <= Hue value <= 1 required"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
