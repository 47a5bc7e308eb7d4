// Colour value of the mesh kernel: three floats, normally sRGB in 0..1, with
// conversions between colour spaces. The type does not record which space its
// three coordinates belong to.
#pragma once

#include "Vec.h"

namespace meshkernel {

// Adds colour construction, named colours and space conversions to a plain three-float vector.
// Integer and byte sources are scaled by 1/255, while float and double sources are taken unscaled,
// so the argument type decides the meaning. The conversions leave the object alone and return a
// new colour; convert() strings the single steps together, and color_to_byte brings a component
// back to a byte.
class Color : public Vec<3, float> {
public:
    // The order is part of the algorithm: convert() steps through the values from 0 to 4 one at a
    // time, and its range check takes Lab as the first and HSV as the last.
    enum Colorspace {
        ColorspaceLab = 0,
        ColorspaceXyz = 1,
        ColorspaceLinearRgb = 2,
        ColorspaceSrgb = 3,
        ColorspaceYcbcr = 4,
        ColorspaceHsv = 5
    };

    Color() : Vec<3, float>(0.0f, 0.0f, 0.0f) {}
    Color(const Vec<3, float>& p) : Vec<3, float>(p) {}
    explicit Color(const float* p) : Vec<3, float>(p[0], p[1], p[2]) {}
    explicit Color(const Vec<3, double>& p) : Vec<3, float>(float(p[0]), float(p[1]), float(p[2])) {}
    explicit Color(const double* p) : Vec<3, float>(float(p[0]), float(p[1]), float(p[2])) {}
    Color(float r, float g, float b) : Vec<3, float>(r, g, b) {}
    explicit Color(float c) : Vec<3, float>(c, c, c) {}
    explicit Color(double c) : Vec<3, float>(float(c), float(c), float(c)) {}
    Color(int r, int g, int b);
    explicit Color(const int* p);
    explicit Color(const unsigned char* p);
    explicit Color(int c);

    Color& operator=(int c);
    Color& operator=(float c);
    Color& operator=(double c);

    static Color black() { return Color(0.0f, 0.0f, 0.0f); }
    static Color white() { return Color(1.0f, 1.0f, 1.0f); }
    static Color red() { return Color(1.0f, 0.0f, 0.0f); }
    static Color green() { return Color(0.0f, 1.0f, 0.0f); }
    static Color blue() { return Color(0.0f, 0.0f, 1.0f); }
    static Color yellow() { return Color(1.0f, 1.0f, 0.0f); }
    static Color cyan() { return Color(0.0f, 1.0f, 1.0f); }
    static Color magenta() { return Color(1.0f, 0.0f, 1.0f); }
    // Picks the integer constructor, giving about (0.933, 0.498, 0.176).
    static Color orange() { return Color(238, 127, 45); }

    // Row-major 3x3 matrix applied to the colour.
    Color col_transform(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                        float m8) const;
    Color convert(Colorspace from, Colorspace to) const;

    Color gamma(float g) const;
    Color ungamma(float g) const;
    Color gamma(Colorspace cs) const;
    Color ungamma(Colorspace cs) const;

    static Color hsv(float h, float s, float v);
    Color hsv2srgb() const;
    Color srgb2hsv() const;
    Color xyz2cielab() const;
    Color cielab2xyz() const;
    Color xyz2rgb() const;
    Color rgb2xyz() const;
    Color rgb2srgb() const;
    Color srgb2rgb() const;
    Color srgb2ycbcr() const;
    Color ycbcr2srgb() const;

    static float srgb_nonlinearity(float c);
    static float inv_srgb_nonlinearity(float c);
    static float cielab_nonlinearity(float c);
    static float inv_cielab_nonlinearity(float c);
};

// Colour component to byte: int(c * 255 + 0.5), clamped to 0..255.
inline unsigned char color_to_byte(float c)
{
    float f = c * 255.0f + 0.5f;
    // Written as a negated test so that not a number also ends as 0.
    if (!(f > 0.0f)) return 0;
    // Has to come before the cast, since converting a float too large for int is undefined; 1.0
    // gives 255.5 and stops here.
    if (f >= 255.0f) return 255;
    return static_cast<unsigned char>(static_cast<int>(f));
}

}  // namespace meshkernel
