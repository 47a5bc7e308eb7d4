// Colour values: integer and byte construction and the conversions between the
// colour spaces (CIE L*a*b*, XYZ, linear RGB, sRGB, YCbCr, HSV).
#include "Color.h"

#include <cmath>

namespace meshkernel {

namespace {
// Converts a three-float colour between colour spaces and builds colours from integers by scaling
// them with 1/255. Five of the spaces form a chain, Lab, XYZ, linear RGB, sRGB and YCbCr, and
// convert() walks it one neighbour at a time in either direction; HSV hangs off sRGB and is
// reached through it. The steps are const and return a new colour, sharing no state. The
// conversions clamp nothing, so a value outside 0..1 travels on to the next step.
constexpr float kByteScale = 0.003921569f;  // 1 / 255
constexpr float kTwoPi = 6.2831855f;
}  // namespace

Color::Color(int r, int g, int b) : Vec<3, float>(float(r) * kByteScale, float(g) * kByteScale, float(b) * kByteScale)
{
}

Color::Color(const int* p) : Color(p[0], p[1], p[2]) {}

Color::Color(const unsigned char* p) : Color(int(p[0]), int(p[1]), int(p[2])) {}

Color::Color(int c) : Color(c, c, c) {}

// Scales like the integer constructors, so the type of the operand decides the result: c = 255 and
// c = 1.0f both give white, c = 1 gives 0.0039 per component.
Color& Color::operator=(int c)
{
    const float f = float(c) * kByteScale;
    v[0] = v[1] = v[2] = f;
    return *this;
}

Color& Color::operator=(float c)
{
    v[0] = v[1] = v[2] = c;
    return *this;
}

Color& Color::operator=(double c)
{
    v[0] = v[1] = v[2] = float(c);
    return *this;
}

Color Color::col_transform(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                           float m8) const
{
    const float r = v[0], g = v[1], b = v[2];
    return Color(m0 * r + m1 * g + m2 * b, m3 * r + m4 * g + m5 * b, m6 * r + m7 * g + m8 * b);
}

// ---------------------------------------------------------------------------- non-linearities

float Color::srgb_nonlinearity(float c)
{
    // The straight part near zero meets the power curve at about 0.04045 (12.92 * 0.0031308); it
    // also takes negative input, for which pow with this exponent would return not a number.
    return c > 0.0031308f ? 1.055f * std::pow(c, 0.41666666f) - 0.055f : 12.92f * c;
}

float Color::inv_srgb_nonlinearity(float c)
{
    return c > 0.040449936f ? std::pow((c + 0.055f) * 0.94786733f, 2.4f) : c * 0.07739938f;
}

float Color::cielab_nonlinearity(float c)
{
    return c > 0.008856452f ? std::cbrt(c) : 7.787037f * c + 0.13793103f;
}

float Color::inv_cielab_nonlinearity(float c)
{
    return c > 0.20689656f ? c * c * c : (c - 0.13793103f) * 0.12841855f;
}

Color Color::gamma(float g) const
{
    const float e = 1.0f / g;
    return Color(std::pow(v[0], e), std::pow(v[1], e), std::pow(v[2], e));
}

Color Color::ungamma(float g) const { return Color(std::pow(v[0], g), std::pow(v[1], g), std::pow(v[2], g)); }

Color Color::gamma(Colorspace cs) const
{
    switch (cs) {
    case ColorspaceSrgb:
    case ColorspaceYcbcr:
        return Color(srgb_nonlinearity(v[0]), srgb_nonlinearity(v[1]), srgb_nonlinearity(v[2]));
    case ColorspaceLab:
        return Color(cielab_nonlinearity(v[0]), cielab_nonlinearity(v[1]), cielab_nonlinearity(v[2]));
    default:
        return *this;
    }
}

Color Color::ungamma(Colorspace cs) const
{
    switch (cs) {
    case ColorspaceSrgb:
    case ColorspaceYcbcr:
        return Color(inv_srgb_nonlinearity(v[0]), inv_srgb_nonlinearity(v[1]), inv_srgb_nonlinearity(v[2]));
    case ColorspaceLab:
        return Color(inv_cielab_nonlinearity(v[0]), inv_cielab_nonlinearity(v[1]), inv_cielab_nonlinearity(v[2]));
    default:
        return *this;
    }
}

// ---------------------------------------------------------------------------- HSV

Color Color::hsv(float h, float s, float v)
{
    if (s <= 0.0f) return Color(v, v, v);
    float hh = std::fmod(h, kTwoPi);
    // fmod keeps the sign of h: -pi/2 stays -pi/2 and becomes 3 pi/2 here, which is 4.5 sextants,
    // so i = 4 and f = 0.5.
    if (hh < 0.0f) hh += kTwoPi;
    hh *= 0.95492965f;  // 3 / pi: sextant units in [0, 6)
    // A hue just below 0 can round up to a full turn; it belongs to sextant 0.
    if (hh >= 6.0f) hh -= 6.0f;
    const int i = int(std::floor(hh));
    const float f = hh - float(i);
    // p is the lowest channel, q falls and t rises across the sextant. For h = pi/6 and s = v = 1,
    // i = 0 and f = 0.5, so t = 0.5 and the result is (1, 0.5, 0).
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - s * (1.0f - f)) * v;
    switch (i) {
    case 0:
        return Color(v, t, p);
    case 1:
        return Color(q, v, p);
    case 2:
        return Color(p, v, t);
    case 3:
        return Color(p, q, v);
    case 4:
        return Color(t, p, v);
    default:
        return Color(v, p, q);
    }
}

Color Color::hsv2srgb() const { return hsv(v[0], v[1], v[2]); }

Color Color::srgb2hsv() const
{
    const float r = v[0], g = v[1], b = v[2];
    const float V = std::max(r, std::max(g, b));
    const float delta = V - std::min(r, std::min(g, b));
    // Black and greys have no hue; returning 0 for it here keeps the divisions by V and delta
    // below from dividing by zero.
    if (V == 0.0f || delta / V == 0.0f) return Color(0.0f, 0.0f, V);
    const float S = delta / V;
    float h;
    if (r == V)
        h = (g - b) / delta;
    else if (g == V)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h *= 1.0471976f;  // pi / 3
    if (h < 0.0f) h += kTwoPi;
    return Color(h, S, V);
}

// ---------------------------------------------------------------------------- CIE spaces

Color Color::xyz2cielab() const
{
    // Divides by the white point (0.9504297, 1, 1.0888005), so that white gives fx = fy = fz = 1
    // and hence L = 100, a = b = 0.
    const float fx = cielab_nonlinearity(v[0] * 1.0521557f);
    const float fy = cielab_nonlinearity(v[1]);
    const float fz = cielab_nonlinearity(v[2] * 0.91844183f);
    return Color(116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz));
}

Color Color::cielab2xyz() const
{
    const float fy = (v[0] + 16.0f) * 0.00862069f;
    const float fx = v[1] * 0.002f + fy;
    const float fz = v[2] * -0.005f + fy;
    return Color(inv_cielab_nonlinearity(fx) * 0.9504297f, inv_cielab_nonlinearity(fy),
                 inv_cielab_nonlinearity(fz) * 1.0888005f);
}

Color Color::xyz2rgb() const
{
    return col_transform(3.2408302f, -1.5373169f, -0.49858928f, -0.96922934f, 1.8759398f, 0.04155444f, 0.05564529f,
                         -0.20403272f, 1.0572605f);
}

Color Color::rgb2xyz() const
{
    // The first and third rows sum to the white point's X and Z used by the Lab steps, the middle
    // row to 1, so linear white (1, 1, 1) ends as Lab (100, 0, 0). Matrix and white point have to
    // change together.
    return col_transform(0.4124086f, 0.35758963f, 0.18043146f, 0.21264817f, 0.71517926f, 0.07217259f, 0.01933165f,
                         0.11919654f, 0.9502724f);
}

Color Color::rgb2srgb() const
{
    return Color(srgb_nonlinearity(v[0]), srgb_nonlinearity(v[1]), srgb_nonlinearity(v[2]));
}

Color Color::srgb2rgb() const
{
    return Color(inv_srgb_nonlinearity(v[0]), inv_srgb_nonlinearity(v[1]), inv_srgb_nonlinearity(v[2]));
}

// ---------------------------------------------------------------------------- YCbCr

Color Color::srgb2ycbcr() const
{
    const float r = v[0], g = v[1], b = v[2];
    // The luma weights sum to 1 and those of the two chroma rows to 0, so a grey keeps its value
    // in the first component and gets 0.5 in the others.
    return Color(0.299f * r + 0.587f * g + 0.114f * b, -0.16873589f * r - 0.3312641f * g + 0.5f * b + 0.5f,
                 0.5f * r - 0.41868758f * g - 0.08131241f * b + 0.5f);
}

Color Color::ycbcr2srgb() const
{
    const float y = v[0], cb = v[1] - 0.5f, cr = v[2] - 0.5f;
    return Color(y + 1.402f * cr, y - 0.3441363f * cb - 0.7141363f * cr, y + 1.772f * cb);
}

// ---------------------------------------------------------------------------- conversion chain

Color Color::convert(Colorspace from, Colorspace to) const
{
    if (from == to) return *this;
    if (from < ColorspaceLab || from > ColorspaceHsv || to < ColorspaceLab || to > ColorspaceHsv) return *this;
    if (from == ColorspaceHsv) return hsv2srgb().convert(ColorspaceSrgb, to);
    if (to == ColorspaceHsv) return convert(from, ColorspaceSrgb).srgb2hsv();

    Color c = *this;
    int cs = from;
    // cs names the space c is in at the moment. Lab (0) to sRGB (3) runs cielab2xyz, xyz2rgb and
    // rgb2srgb; going down, YCbCr (4) to XYZ (1) runs ycbcr2srgb, srgb2rgb and rgb2xyz.
    while (cs < to) {
        switch (cs) {
        case ColorspaceLab: c = c.cielab2xyz(); break;
        case ColorspaceXyz: c = c.xyz2rgb(); break;
        case ColorspaceLinearRgb: c = c.rgb2srgb(); break;
        default: c = c.srgb2ycbcr(); break;  // ColorspaceSrgb
        }
        ++cs;
    }
    while (cs > to) {
        switch (cs) {
        case ColorspaceYcbcr: c = c.ycbcr2srgb(); break;
        case ColorspaceSrgb: c = c.srgb2rgb(); break;
        case ColorspaceLinearRgb: c = c.rgb2xyz(); break;
        default: c = c.xyz2cielab(); break;  // ColorspaceXyz
        }
        --cs;
    }
    return c;
}

}  // namespace meshkernel
