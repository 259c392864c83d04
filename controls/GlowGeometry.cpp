/*
 * Computes the rectangles, lines and colours of a button as plain data, which the caller then
 * paints. BuildGradientTable supplies the shades that GradientBands and PyramidStrokes spread over
 * the client area. FaceRect gives the area in which CaptionPosition places the text, and the inner
 * rectangle from ButtonFrame is what FaceShift expects. Right and bottom edges are exclusive
 * throughout, hence the many - 1 terms.
 */
#include "controls/GlowGeometry.h"

#include <cmath>

namespace controls {

// Contrast 0 gives factor 1 and leaves the colour as it is. A highlight contrast of 6 gives 0.4,
// which keeps 40 % of each channel's distance to white; a shadow contrast of 5 halves the
// lightness.
TBevelShades ButtonBevelColors(TColor color, TContrast contrastHighlight, TContrast contrastShadow) {
    return BevelColors(color, static_cast<float>(10 - contrastHighlight) / 10.0f,
                       static_cast<float>(10 - contrastShadow) / 10.0f);
}

TGradientTable BuildGradientTable(TColor color, TGradDirection direction) {
    // This is 1/128, so p = 0 … 127 gives factors from 0 to just under 1.
    constexpr float f = 0.0078125f;
    TGradientTable table{};
    const bool downRight = direction == gdDownRight;
    for (int p = 0; p <= 127; ++p) {
        const TBevelShades s = BevelColors(color, static_cast<float>(p) * f, static_cast<float>(p) * f);
        table[p] = downRight ? s.Light : s.Dark;
    }
    // For gdDownRight the loop starts at 127 and overwrites that entry: 255 - 127 = 128 gives the
    // factor 1, the colour with its lightness unscaled. For gdUpLeft the lighter half starts at
    // 128 with the factor 127/128.
    for (int p = downRight ? 127 : 128; p <= 255; ++p) {
        const TBevelShades s =
            BevelColors(color, static_cast<float>(255 - p) * f, static_cast<float>(255 - p) * f);
        table[p] = downRight ? s.Dark : s.Light;
    }
    return table;
}

TRect FaceRect(const TRect& client, int bevelWidth, TGlowBorderStyle style) {
    // With a bevel of 1 and a normal border the inset is 2, so a 75 × 25 button has the face 2, 2,
    // 73, 23.
    const int inset = bevelWidth + (style == bsFlat ? 0 : 1);
    return platform::InflateRect(client, -inset, -inset);
}

TPoint CaptionPosition(const TRect& face, int textWidth, int textHeight, int topMargin, bool changeDirection,
                       bool down) {
    const int x = (face.Right - textWidth) / 2;
    int y = (face.Top + face.Bottom - textHeight) / 2;
    // The margin changes sign while the button is down: 3 pixels below the middle become 3 above
    // it, before the press adds its own pixel.
    y += (changeDirection && down) ? -topMargin : topMargin;
    if (down)
        ++y;
    return TPoint{x, y};
}

std::vector<TColorFill> GradientBands(const TRect& client, TGradientStyle style, const TGradientTable& table,
                                      bool inverted) {
    std::vector<TColorFill> bands;
    if (style != gsVertical && style != gsHorizontal)
        return bands;
    const bool vertical = style == gsVertical;
    const int extent = vertical ? client.Height() : client.Width();
    const float step = static_cast<float>(extent) / 255.0f;
    // At least one pixel and always more than the step, so neighbouring bands overlap instead of
    // leaving gaps. A height of 510 gives step 2 and bands of 3; a height of 25 gives bands of 1.
    const int bandSize = static_cast<int>(std::trunc(1.0f + step));
    int pos = vertical ? client.Top : client.Left;
    bands.reserve(256);
    for (int i = 0; i <= 255; ++i) {
        // Band 100 reads entry 75, or entry 155 when inverted.
        const TColor c = inverted ? table[255 - i] : table[(3 * i) / 4];
        const TRect r = vertical ? TRect{client.Left, pos, client.Right, pos + bandSize}
                                 : TRect{pos, client.Top, pos + bandSize, client.Bottom};
        bands.push_back(TColorFill{r, c});
        // Sets the start of the next band, so bands 0 and 1 share a position and the later one
        // covers the earlier. Positions count from 0, which requires a client rectangle at the
        // origin.
        pos = static_cast<int>(std::trunc(static_cast<float>(i) * step));
    }
    return bands;
}

std::vector<TPenStroke> PyramidStrokes(const TRect& client, const TGradientTable& table, bool inverted) {
    const int w = client.Width();
    const int h = client.Height();
    const TPoint centre{w / 2, h / 2};
    // Maps 0 … w + h to the table's 0 … 255. For 75 × 25, n = 50 gives entry 127.
    const float f = 255.0f / static_cast<float>(w + h);
    const auto colour = [&](int n) {
        const int k = static_cast<int>(std::trunc(static_cast<float>(n) * f));
        return inverted ? table[255 - k] : table[k];
    };
    std::vector<TPenStroke> strokes;
    strokes.reserve(static_cast<std::size_t>(2 * (w + h + 2)));
    // The index grows from the top-left corner both ways round to w + h at the bottom right. Edges
    // that meet use the same index at their corner, so the colour has no jump there.
    for (int x = 0; x <= w; ++x) {
        strokes.push_back({colour(x), {{x, 0}, centre}});
        strokes.push_back({colour(h + x), {centre, {x, h - 1}}});
    }
    for (int y = 0; y <= h; ++y) {
        strokes.push_back({colour(w + y), {{w - 1, y}, centre}});
        strokes.push_back({colour(y), {centre, {0, y}}});
    }
    return strokes;
}

TButtonFrame ButtonFrame(const TRect& client, TGlowBorderStyle style, int bevelWidth, bool down,
                         const TFrameColors& colors) {
    TButtonFrame frame;
    TRect r = client;
    if (style == bsSingle) {
        frame.FrameRect = r;
        frame.FrameColor = colors.Border;
        r = platform::InflateRect(r, -1, -1);
    } else if (style == bsNormal) {
        frame.Strokes.push_back({down ? colors.Border : colors.Highlight,
                                 {{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}}});
        frame.Strokes.push_back(
            {down ? colors.Highlight : colors.Border,
             {{r.Left, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Top}}});
        r = platform::InflateRect(r, -1, -1);
    }
    // Swapping the two shades makes the bevel look sunken while the button is down.
    const TColor topLeft = down ? colors.Shadow : colors.Highlight;
    const TColor bottomRight = down ? colors.Highlight : colors.Shadow;
    // Each pass lies one pixel further in. For an inner rectangle 1, 1, 74, 24 the first line runs
    // from (73, 1) over (1, 1) to (1, 23).
    for (int i = 0; i < bevelWidth; ++i) {
        frame.Strokes.push_back(
            {topLeft,
             {{r.Right - i - 1, r.Top + i}, {r.Left + i, r.Top + i}, {r.Left + i, r.Bottom - i - 1}}});
    }
    for (int i = 0; i < bevelWidth; ++i) {
        frame.Strokes.push_back({bottomRight,
                                 {{r.Right - i - 1, r.Top + i},
                                  {r.Right - i - 1, r.Bottom - i - 1},
                                  {r.Left + i, r.Bottom - i - 1}}});
    }
    // Excludes the border but still contains the bevel, which FaceShift takes off itself.
    frame.Inner = r;
    return frame;
}

// The two moves mirror each other. With the inner rectangle 1, 1, 74, 24 and a bevel of 1, a press
// copies 2, 2, 72, 22 to 3, 3, 73, 23, and the release copies it back.
TFaceShift FaceShift(const TRect& inner, int bevelWidth, bool down) {
    const int b = bevelWidth;
    if (down) {
        const TRect source{inner.Left + b, inner.Top + b, inner.Right - b - 1, inner.Bottom - b - 1};
        return TFaceShift{source, platform::OffsetRect(source, 1, 1)};
    }
    const TRect source{inner.Left + b + 1, inner.Top + b + 1, inner.Right - b, inner.Bottom - b};
    return TFaceShift{source, platform::OffsetRect(source, -1, -1)};
}

} // namespace controls
