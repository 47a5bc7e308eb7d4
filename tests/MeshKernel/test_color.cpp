/*
 * Checks how Color is built from integers, bytes and real numbers, and how a triple moves between
 * sRGB, linear RGB, XYZ, Lab, HSV and YCbCr. Single conversions are tied to known values such as
 * white, the primaries and the curve thresholds, and the general convert is then compared with the
 * same steps called by hand. Comparison is exact where both sides should run the same arithmetic,
 * and within a tolerance where rounding may build up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "Color.h"

using meshkernel::Color;

namespace meshkernel {
// Readable failure output (a Color otherwise prints as a pointer).
void PrintTo(const Color& c, std::ostream* os) { *os << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")"; }
}  // namespace meshkernel

namespace {
// The tolerance applies to each channel separately; passing 0 demands equal values.
void expectNear(const Color& c, float a, float b, float d, float tol = 1e-6f)
{
    EXPECT_NEAR(c[0], a, tol);
    EXPECT_NEAR(c[1], b, tol);
    EXPECT_NEAR(c[2], d, tol);
}
}  // namespace

TEST(Color, ConstructionFromIntsBytesAndScalars)
{
    // Integers are divided by 255, so 128 becomes 0.50196081, and 300 on the next line stays above
    // 1 as 1.1764706.
    EXPECT_EQ(Color(255, 128, 0), Color(1.0f, 0.50196081f, 0.0f));
    EXPECT_EQ(Color(300), Color(1.1764706f, 1.1764706f, 1.1764706f));
    const int ints[3] = {0, 51, 255};
    const unsigned char bytes[3] = {0, 51, 255};
    EXPECT_EQ(Color(ints), Color(0.0f, 51 * 0.003921569f, 1.0f));
    EXPECT_EQ(Color(bytes), Color(ints));
    const double d[3] = {0.25, 0.5, 0.75};
    EXPECT_EQ(Color(d), Color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(Color(meshkernel::dvec3(0.25, 0.5, 0.75)), Color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(Color(0.5f), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color(0.5), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color(), Color::black());
    EXPECT_EQ(Color(meshkernel::point(1, 2, 3)), Color(1.0f, 2.0f, 3.0f));

    Color c;
    // The type of the literal decides its meaning: the int 255 is scaled to 1, while 0.25f and
    // 0.75 are stored as they are.
    c = 255;
    EXPECT_EQ(c, Color::white());
    c = 0.25f;
    EXPECT_EQ(c, Color(0.25f, 0.25f, 0.25f));
    c = 0.75;
    EXPECT_EQ(c, Color(0.75f, 0.75f, 0.75f));
    c = -255;  // not clamped
    EXPECT_EQ(c, Color(-1.0f, -1.0f, -1.0f));

    EXPECT_EQ(Color::orange(), Color(0.9333334f, 0.49803925f, 0.17647059f));
    EXPECT_EQ(Color::magenta(), Color(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(Color::cyan(), Color(0.0f, 1.0f, 1.0f));
}

TEST(Color, Hsv)
{
    expectNear(Color::hsv(0, 1, 1), 1, 0, 0);
    // Hue is in radians: 2.0943952 is a third of a turn (green) and 4.1887903 two thirds (blue).
    expectNear(Color::hsv(2.0943952f, 1, 1), 0, 1, 0, 1e-5f);
    expectNear(Color::hsv(4.1887903f, 1, 1), 0, 0, 1, 1e-5f);
    for (float h : {0.0f, 1.0f, 3.0f, -2.0f}) EXPECT_EQ(Color::hsv(h, 0, 0.5f), Color(0.5f, 0.5f, 0.5f));
    // Hue is periodic: -0.5 plus a full turn of 6.2831853 is the second hue.
    EXPECT_EQ(Color::hsv(-0.5f, 0.8f, 0.9f), Color::hsv(5.7831855f, 0.8f, 0.9f));
    // A hue a hair below zero stays red instead of wrapping to a seventh sextant.
    expectNear(Color::hsv(-1e-8f, 1, 1), 1, 0, 0, 1e-5f);

    // Black and grey have no defined hue, and black would also divide by a zero maximum for its
    // saturation, so zeros are expected instead of NaN.
    EXPECT_EQ(Color::black().srgb2hsv(), Color(0, 0, 0));
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f).srgb2hsv(), Color(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Color::blue().srgb2hsv(), Color(4.1887903f, 1.0f, 1.0f));
    // Round trips through every sextant.
    for (float h = 0.05f; h < 6.2f; h += 0.4f) {
        // A step of 0.4 is shorter than a sextant (about 1.047), so each sextant is sampled at
        // least twice.
        const Color c = Color::hsv(h, 0.6f, 0.8f);
        expectNear(c.srgb2hsv(), h, 0.6f, 0.8f, 1e-5f);
        expectNear(Color(h, 0.6f, 0.8f).hsv2srgb(), c[0], c[1], c[2], 0);
    }
}

TEST(Color, NonLinearities)
{
    // An input exactly at the threshold must still take the linear branch.
    EXPECT_EQ(Color(0.0031308f, 0.0031308f, 0.0031308f).rgb2srgb()[0], 12.92f * 0.0031308f);
    EXPECT_NEAR(Color::white().rgb2srgb()[0], 0.99999994f, 1e-7);
    EXPECT_EQ(Color::inv_srgb_nonlinearity(0.04f), 0.04f * 0.07739938f);  // below the decoding threshold
    for (float c : {0.001f, 0.02f, 0.2f, 0.5f, 0.9f})
        EXPECT_NEAR(Color::inv_srgb_nonlinearity(Color::srgb_nonlinearity(c)), c, 1e-5);
    // The Lab curve changes branch near 0.008856, so the first two samples test its linear part
    // and the last two its cube root.
    for (float t : {0.001f, 0.008f, 0.1f, 0.7f})
        EXPECT_NEAR(Color::inv_cielab_nonlinearity(Color::cielab_nonlinearity(t)), t, 1e-5);
    EXPECT_FLOAT_EQ(Color::cielab_nonlinearity(0.125f), 0.5f);

    const Color c(0.25f, 0.5f, 1.0f);
    // Gamma raises to 1/2 and ungamma to 2, so 0.25 becomes 0.5 here and 0.0625 below.
    expectNear(c.gamma(2.0f), 0.5f, std::sqrt(0.5f), 1.0f);
    expectNear(c.ungamma(2.0f), 0.0625f, 0.25f, 1.0f);
    EXPECT_EQ(c.gamma(Color::ColorspaceSrgb), c.rgb2srgb());
    EXPECT_EQ(c.gamma(Color::ColorspaceYcbcr), c.rgb2srgb());
    EXPECT_EQ(c.ungamma(Color::ColorspaceSrgb), c.srgb2rgb());
    EXPECT_EQ(c.gamma(Color::ColorspaceLab)[0], Color::cielab_nonlinearity(0.25f));
    EXPECT_EQ(c.ungamma(Color::ColorspaceLab)[2], Color::inv_cielab_nonlinearity(1.0f));
    // These spaces have no transfer curve of their own, so both calls must return the colour
    // untouched.
    for (auto cs : {Color::ColorspaceXyz, Color::ColorspaceLinearRgb, Color::ColorspaceHsv}) {
        EXPECT_EQ(c.gamma(cs), c);
        EXPECT_EQ(c.ungamma(cs), c);
    }
}

TEST(Color, MatricesAndChain)
{
    const Color c(0.2f, 0.4f, 0.6f);
    // The matrix swaps the first and third channels; being symmetric, it reads the same by rows or
    // by columns.
    EXPECT_EQ(c.col_transform(0, 0, 1, 0, 1, 0, 1, 0, 0), Color(0.6f, 0.4f, 0.2f));
    expectNear(c.srgb2ycbcr().ycbcr2srgb(), 0.2f, 0.4f, 0.6f, 1e-6f);
    expectNear(c.rgb2xyz().xyz2rgb(), 0.2f, 0.4f, 0.6f, 1e-5f);
    expectNear(c.rgb2xyz().xyz2cielab().cielab2xyz().xyz2rgb(), 0.2f, 0.4f, 0.6f, 1e-5f);
    // The XYZ of linear white is the white point.
    expectNear(Color::white().rgb2xyz(), 0.9504297f, 1.0f, 1.0888005f, 1e-6f);
    // White has full luma and no chroma, and zero chroma is stored as 0.5.
    expectNear(Color::white().srgb2ycbcr(), 1.0f, 0.5f, 0.5f, 1e-6f);

    EXPECT_EQ(c.convert(Color::ColorspaceSrgb, Color::ColorspaceSrgb), c);
    expectNear(Color::white().convert(Color::ColorspaceSrgb, Color::ColorspaceLab), 100.0f, 0.0f, 0.0f, 1e-3f);
    // Each step of the chain, in both directions.
    EXPECT_EQ(c.convert(Color::ColorspaceSrgb, Color::ColorspaceXyz), c.srgb2rgb().rgb2xyz());
    // The triple need not be a sensible Lab colour; what counts is that convert gives the same
    // bits as the separate steps.
    EXPECT_EQ(c.convert(Color::ColorspaceLab, Color::ColorspaceYcbcr),
              c.cielab2xyz().xyz2rgb().rgb2srgb().srgb2ycbcr());
    EXPECT_EQ(c.convert(Color::ColorspaceYcbcr, Color::ColorspaceLab),
              c.ycbcr2srgb().srgb2rgb().rgb2xyz().xyz2cielab());
    EXPECT_EQ(c.convert(Color::ColorspaceHsv, Color::ColorspaceLinearRgb), c.hsv2srgb().srgb2rgb());
    EXPECT_EQ(c.convert(Color::ColorspaceXyz, Color::ColorspaceHsv), c.xyz2rgb().rgb2srgb().srgb2hsv());
    EXPECT_EQ(c.convert(Color::ColorspaceHsv, Color::ColorspaceSrgb), c.hsv2srgb());
    expectNear(c.convert(Color::ColorspaceSrgb, Color::ColorspaceLab).convert(Color::ColorspaceLab, Color::ColorspaceSrgb),
               0.2f, 0.4f, 0.6f, 1e-4f);
}

TEST(Color, ByteConversion)
{
    EXPECT_EQ(meshkernel::color_to_byte(1.0f), 255);
    // 0.5 * 255 is 127.5, which must round up.
    EXPECT_EQ(meshkernel::color_to_byte(0.5f), 128);
    EXPECT_EQ(meshkernel::color_to_byte(-0.2f), 0);
    EXPECT_EQ(meshkernel::color_to_byte(1.7f), 255);
    // Converting NaN to an integer is undefined in C++, so it needs a defined result of its own.
    EXPECT_EQ(meshkernel::color_to_byte(std::nanf("")), 0);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(meshkernel::color_to_byte(Color(b)[0]), b);
}
