#pragma once

#include "platform/Exceptions.h"
#include "platform/canvas/Color.h"

namespace controls {

using platform::TColor;

// An out-of-range input to a colour conversion.
class EColorConv : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// Channel triples, each value 0 … 1.
struct TRGBTriple {
    double R = 0;
    double G = 0;
    double B = 0;
};

struct THLSTriple {
    double H = 0;
    double L = 0;
    double S = 0;
};

TRGBTriple HLS2RGB(double H, double L, double S);
THLSTriple RGB2HLS(double R, double G, double B);

// The channels of a colour (system colours resolved) divided by 255, and back with rounding half to even.
TRGBTriple ColorToTriple(TColor color);
TColor TripleToColor(const TRGBTriple& rgb);

struct TBevelShades {
    TColor Light = 0;
    TColor Dark = 0;
};

// The lighter shade keeps the share lightFactor of each channel's distance to white (1 keeps the colour,
// 0 is white); the darker one scales the colour's HLS lightness by darkFactor (0 is black).
TBevelShades BevelColors(TColor color, float lightFactor, float darkFactor);

// The HLS lightness of a colour, 0 … 1.
double ColorLightness(TColor color);

} // namespace controls
