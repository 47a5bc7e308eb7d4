// Lettering meshes (text lines and labels on a plate) and the support search
// that writes a text into a print model.
#include <gtest/gtest.h>

#include "EntityConstructor.h"
#include "Lettering.h"
#include "MeshComponents.h"
#include "PartChecks.h"
#include "QuarnelConstructor.h"
#include "meshDistance.h"

using namespace partchecks;
using meshkernel::box;

namespace {

float width(const Mesh& m) { return extents(m).hi[0] - extents(m).lo[0]; }

// Extents of the vertices from index `from` on.
Extents extentsFrom(const Mesh& m, size_t from)
{
    Extents e{m.vertices[from], m.vertices[from]};
    for (size_t i = from; i < m.vertices.size(); ++i) {
        e.lo.min(m.vertices[i]);
        e.hi.max(m.vertices[i]);
    }
    return e;
}

Mesh* boxModel(point lo, point hi)
{
    EntityConstructor factory;
    return factory.make_bbox(box(lo, hi));
}

}  // namespace

TEST(TextMesh, GlyphsFollowEachOtherAtTheGap)
{
    QuarnelConstructor q;
    MeshPtr a(q.charModel('A')), b(q.charModel('B'));
    const float wa = width(*a), wb = width(*b);
    MeshPtr text(textMesh("AB", 1.0f, false, 1.5f));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->vertices.size(), a->vertices.size() + b->vertices.size());
    // The first glyph stays where the library puts it; the line is not centred.
    for (size_t i = 0; i < a->vertices.size(); ++i) ASSERT_EQ(text->vertices[i], a->vertices[i]);
    const Extents eb = extentsFrom(*text, a->vertices.size());
    EXPECT_NEAR((eb.lo[0] + eb.hi[0]) / 2, wa / 2 + 0.3f + wb / 2, 1e-5);
    EXPECT_EQ(eb.lo[2], extents(*b).lo[2]);

    // Size 2: twice as large, the gap 0.6; depth 3.0 doubles the thickness.
    MeshPtr big(textMesh("AB", 2.0f, false, 3.0f));
    const Extents e2 = extentsFrom(*big, a->vertices.size());
    EXPECT_NEAR((e2.lo[0] + e2.hi[0]) / 2, wa + 0.6f + wb, 1e-4);
    EXPECT_NEAR(extents(*big).lo[1], -1.5f, 1e-6);
    EXPECT_NEAR(extents(*big).lo[2], 2 * extents(*a).lo[2], 1e-5);

    // A space advances by size + 0.3 size; characters without a glyph leave no gap.
    MeshPtr spaced(textMesh("A~ B", 1.0f, false, 1.5f));
    const Extents es = extentsFrom(*spaced, a->vertices.size());
    EXPECT_NEAR((es.lo[0] + es.hi[0]) / 2, wa / 2 + 0.3f + 1.3f + wb / 2, 1e-5);
}

TEST(TextMesh, LinesAndLineBreaks)
{
    QuarnelConstructor q;
    MeshPtr a(q.charModel('A')), b(q.charModel('W'));
    for (bool up : {false, true}) {
        MeshPtr text(textMesh("A\rW", 1.5f, up, 1.5f));
        ASSERT_TRUE(text);
        const size_t n = a->vertices.size();
        const Extents first = extents(*text, int(n)), second = extentsFrom(*text, n);
        // Both lines centred on x = 0; the second 3.5 size below or above.
        EXPECT_NEAR(first.lo[0] + first.hi[0], 0.0f, 1e-5);
        EXPECT_NEAR(second.lo[0] + second.hi[0], 0.0f, 1e-5);
        EXPECT_NEAR(second.lo[2] - first.lo[2], (up ? 1 : -1) * 3.5f * 1.5f, 1e-4);
    }
    // A trailing line break gives an (empty) line of its own.
    MeshPtr trailing(textMesh("\r", 1.0f, false, 1.5f));
    ASSERT_TRUE(trailing);
    EXPECT_TRUE(trailing->vertices.empty());
    EXPECT_TRUE(MeshPtr(textMesh("A\r", 1.0f, false, 1.5f)));
    // Nothing to write.
    EXPECT_EQ(textMesh("", 1.0f, false, 1.5f), nullptr);
    EXPECT_EQ(textMesh("  ~ ", 1.0f, false, 1.5f), nullptr);
    EXPECT_EQ(labelMesh(" ~", *std::make_unique<box>(), 1.0f, false, false), nullptr);
}

TEST(LabelMesh, PlateAroundTheTextAndItsPlacement)
{
    QuarnelConstructor q;
    MeshPtr h(q.charModel('H'));
    const float wh = width(*h);
    box plate;
    MeshPtr label(labelMesh("HI", plate, 1.0f, false, false));
    ASSERT_TRUE(label);
    ASSERT_TRUE(plate.valid);
    MeshPtr text(textMesh("HI", 1.0f, false, 1.5f));
    const Extents t = extents(*text);
    // 0.6 beyond the text along x, 0.3 below and 0.6 above it along z (the
    // text box reaching at least +-1.5), from 0.5 above its lowest y to 0.25
    // above its highest.
    EXPECT_NEAR(plate.min[0], t.lo[0] - 0.6f, 1e-5);
    EXPECT_NEAR(plate.max[0], t.hi[0] + 0.6f, 1e-5);
    EXPECT_NEAR(plate.min[2], -1.5f - 0.3f, 1e-5);
    EXPECT_NEAR(plate.max[2], 1.5f + 0.6f, 1e-5);
    EXPECT_NEAR(plate.min[1], -0.25f, 1e-6);
    EXPECT_NEAR(plate.max[1], 0.25f, 1e-6);
    // One solid, moved by -0.2 along z; the letters stand out 0.5 below the plate.
    EXPECT_TRUE(isClosedSolid(*label));
    const Extents l = extents(*label);
    EXPECT_NEAR(l.lo[1], -0.75f, 1e-5);
    EXPECT_NEAR(l.lo[2], plate.min[2] - 0.2f, 1e-5);
    EXPECT_NEAR(l.hi[0], plate.max[0], 1e-5);

    // A text ending in a space widens the plate to the cursor minus the gap.
    box wide;
    MeshPtr spaced(labelMesh("H ", wide, 1.0f, false, false));
    ASSERT_TRUE(spaced);
    EXPECT_NEAR(wide.max[0], wh / 2 + 0.3f + 1.3f - 0.3f + 0.6f, 1e-5);

    // The model tag of two lines: turned about the plate's centre, moved by
    // 1.5 size along z.
    box flatBox, turnedBox;
    MeshPtr flat(labelMesh("AB\rC", flatBox, 0.6f, false, false));
    MeshPtr turned(labelMesh("AB\rC", turnedBox, 0.6f, true, false));
    ASSERT_TRUE(flat && turned);
    ASSERT_EQ(flat->vertices.size(), turned->vertices.size());
    const point c = turnedBox.center();
    for (size_t i = 0; i < flat->vertices.size(); i += 7) {
        const point p = flat->vertices[i] + point(0, 0, 0.2f);
        EXPECT_NEAR(turned->vertices[i][0], 2 * c[0] - p[0], 1e-4);
        EXPECT_NEAR(turned->vertices[i][1], p[1], 1e-6);
        EXPECT_NEAR(turned->vertices[i][2], 2 * c[2] - p[2] + 0.9f, 1e-4);
    }
}

TEST(LabelMesh, NotchesAlongThePlatesTopEdge)
{
    box plate;
    MeshPtr label(labelMesh("WWW", plate, 1.0f, false, true));
    ASSERT_TRUE(label);
    EXPECT_TRUE(isClosedSolid(*label));
    const float w = plate.max[0] - plate.min[0];
    const float cx = plate.center()[0];
    ASSERT_GT(w, 6.0f);
    meshkernel::meshDistance distance(label.get());
    // Probe half a millimetre into the top edge (the label moved by -0.2 in z),
    // in the plate's middle in y.
    const float z = plate.max[2] - 0.3f - 0.2f, y = 0.1f;
    int notches = 0;
    for (int k = -8; k <= 8; ++k) {
        const float g = 1.5f * float(k);
        if (std::fabs(g) > w / 2 - 0.6f) continue;
        const point at(cx + g, y, z);
        const point between(cx + g + 0.75f, y, z);
        EXPECT_GT(distance.getSignedDistanceFrom(at), 0.0f) << g;  // a notch
        if (std::fabs(g + 0.75f) < w / 2 - 0.6f) {
            EXPECT_LT(distance.getSignedDistanceFrom(between), 0.0f) << g;
        }
        ++notches;
    }
    EXPECT_GE(notches, 5);
    // Below the notches the plate is whole.
    const point low(cx, y, plate.max[2] - 0.9f - 0.2f);
    EXPECT_LT(distance.getSignedDistanceFrom(low), 0.0f);
}

// ------------------------------------------------------------------ support search

namespace {

// The vertices of the engraving: those below the model's top face.
Extents engraving(const Mesh& m, float top)
{
    Extents e{point(1e9f, 1e9f, 1e9f), point(-1e9f, -1e9f, -1e9f)};
    for (const point& v : m.vertices)
        if (v[1] < top - 1e-3f && v[1] > top - 1.0f) {
            e.lo.min(v);
            e.hi.max(v);
        }
    return e;
}

}  // namespace

TEST(SupportSearch, EngravesTheTopFaceAndScalesTheTextToTheModel)
{
    MeshPtr model(boxModel(point(-15, -5, -10), point(15, 5, 10)));
    const double before = surfaceStats(*model).volume;
    ASSERT_TRUE(findSupport(model.get(), "HH", true, point(0, 1, 0)));
    EXPECT_TRUE(isClosedSolid(*model));
    EXPECT_LT(surfaceStats(*model).volume, before);
    const Extents e = extents(*model);
    EXPECT_NEAR(e.hi[1], 5.0f, 1e-5);
    const Extents cut = engraving(*model, 5.0f);
    // Engraved around the placement point, half the letters' thickness deep.
    EXPECT_NEAR(cut.lo[1], 5.0f - 0.375f, 1e-3);
    EXPECT_NEAR((cut.lo[0] + cut.hi[0]) / 2, 0.0f, 0.05f);
    EXPECT_LT(cut.hi[0] - cut.lo[0], 0.7f * 30.0f);

    // A long word is scaled down to 0.7 of the model's width.
    MeshPtr narrow(boxModel(point(-5, -5, -10), point(5, 5, 10)));
    ASSERT_TRUE(findSupport(narrow.get(), "WWWWW", true, point(0, 1, 0)));
    const Extents scaled = engraving(*narrow, 5.0f);
    EXPECT_NEAR(scaled.hi[0] - scaled.lo[0], 7.0f, 0.02f);

    // Two words: two lines, the second below the first.
    MeshPtr tall(boxModel(point(-15, -5, -15), point(15, 5, 15)));
    ASSERT_TRUE(findSupport(tall.get(), "I I", true, point(0, 1, 0)));
    const Extents lines = engraving(*tall, 5.0f);
    EXPECT_NEAR(lines.hi[2] - lines.lo[2], 1.75f * (3.5f + 2.482f), 0.02f);
    EXPECT_LT(lines.hi[0] - lines.lo[0], 1.0f);
}

TEST(SupportSearch, HalfTurnWithoutKeepingTheOrientation)
{
    // 'L' has its mass on the left; turned by half a turn about z it is on the right.
    for (bool keep : {true, false}) {
        MeshPtr model(boxModel(point(-15, -5, -10), point(15, 5, 10)));
        ASSERT_TRUE(findSupport(model.get(), "L", keep, point(0, 1, 0)));
        double sum = 0;
        int n = 0;
        for (const point& v : model->vertices)
            if (std::fabs(v[1] - (5.0f - 0.375f)) < 1e-3f) {
                sum += v[0];
                ++n;
            }
        ASSERT_GT(n, 0);
        EXPECT_EQ(sum / n < 0, keep) << keep;
    }
}

TEST(SupportSearch, PedestalAcrossAHoleUnderTheTop)
{
    // Two walls with nothing between them under the top point: the ray misses.
    std::vector<Mesh*> walls = {boxModel(point(-14, -5, -8), point(-9, 5, 8)), boxModel(point(9, -5, -8), point(14, 5, 8))};
    MeshPtr model(new Mesh());
    meshkernel::catMeshes(model.get(), walls, true);
    model->normals.clear();
    const double before = surfaceStats(*model).volume;
    ASSERT_TRUE(findSupport(model.get(), "I", true, point(0, 1, 0)));
    EXPECT_TRUE(isClosedSolid(*model));
    // One solid now: the pedestal reaches 0.5 into each wall.
    EXPECT_EQ(meshkernel::countClusters(model.get()), 1);
    const Extents e = extents(*model);
    EXPECT_NEAR(e.lo[0], -14.0f, 1e-5);
    EXPECT_NEAR(e.hi[0], 14.0f, 1e-5);
    // The pedestal hangs 0.75 x the text's thickness below the text along d,
    // its top 0.1875 under the model's top, with the text written into it.
    float pedestalTop = -1e9f;
    for (const point& v : model->vertices)
        if (std::fabs(v[0]) < 8.9f && v[1] < 5.0f) pedestalTop = std::max(pedestalTop, v[1]);
    EXPECT_NEAR(pedestalTop, 5.0f - 0.5625f + 0.375f, 1e-3);
    EXPECT_GT(surfaceStats(*model).volume, before + 18 * 0.75 * 4 * 0.9);
}

TEST(SupportSearch, AFailedBooleanKeepsTheModel)
{
    // A face given twice makes the model non-manifold: the boolean refuses it.
    MeshPtr model(boxModel(point(-15, -5, -10), point(15, 5, 10)));
    model->faces.push_back(model->faces[2]);
    const Mesh before = *model;
    EXPECT_FALSE(findSupport(model.get(), "HH", true, point(0, 1, 0)));
    EXPECT_EQ(model->vertices, before.vertices);
    EXPECT_EQ(model->faces, before.faces);
}
