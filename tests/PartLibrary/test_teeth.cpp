// Tooth templates (placement, mirrored quadrants, landmarks, axes and tooth
// frames) and tooth identification by template fitting on synthetic arches
// made of the templates themselves.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "PartChecks.h"
#include "PartTables.h"
#include "TeethTemplates.h"
#include "TemplateArch.h"
#include "rt/basicraytracing.h"
#include "specialtools.h"

using namespace partchecks;
using meshkernel::KDtree;
using meshkernel::xform;
using templatearch::borderLoops;
using templatearch::buildArch;
using templatearch::picksFor;
using templatearch::SyntheticArch;

namespace {

const point kUp(0, 1, 0);

bool isIdentity(const xform& x) { return x == xform(); }

double angleDegrees(point a, point b)
{
    meshkernel::normalize(a);
    meshkernel::normalize(b);
    return std::acos(std::clamp(double(dot(a, b)), -1.0, 1.0)) * 180.0 / M_PI;
}

}  // namespace

TEST(ToothTemplates, NumbersOutsideTheSchemeGiveNothing)
{
    TeethTemplates t(nullptr, nullptr, nullptr, nullptr, kUp);
    point p(7, 7, 7), a, b, c;
    for (auto [q, n] : {std::pair{0, 1}, std::pair{5, 1}, std::pair{1, 0}, std::pair{1, 9}, std::pair{-1, 3}}) {
        EXPECT_EQ(t.getTemplateTooth(q, n), nullptr);
        EXPECT_FALSE(t.getTemplateLandmark(q, n, TeethTemplates::LandmarkMesioDistal1, p, false, false));
        EXPECT_FALSE(t.getTemplateAxis(q, n, 0, p, a, false));
        EXPECT_FALSE(t.getTemplateWCS(q, n, p, a, b, c, false));
    }
    EXPECT_EQ(p, point(7, 7, 7));
    // Kinds a tooth does not have.
    EXPECT_FALSE(t.getTemplateLandmark(1, 6, TeethTemplates::LandmarkIncisal, p, false, false));
    EXPECT_FALSE(t.getTemplateLandmark(3, 4, TeethTemplates::LandmarkBuccalSurface, p, false, false));
    EXPECT_FALSE(t.getTemplateLandmark(1, 7, TeethTemplates::LandmarkLingualCusp1, p, false, false));
    EXPECT_TRUE(t.getTemplateLandmark(3, 7, TeethTemplates::LandmarkLingualCusp1, p, false, false));
    // The picks before any identification.
    EXPECT_TRUE(t.getTemplateLandmark(9, 9, TeethTemplates::LandmarkBuccalPick, p, true, false));
    EXPECT_EQ(p, point(0, 0, 0));
    EXPECT_TRUE(t.getTemplateLandmark(0, 0, TeethTemplates::LandmarkLingualPick, p, false, true));
    EXPECT_EQ(p, point(0, 0, 0));
    EXPECT_EQ(t.getFitRMS(), 3.40282347e38f);
    EXPECT_TRUE(isIdentity(t.getToothXform(true)));
    EXPECT_TRUE(isIdentity(t.getToothXform(false)));
    EXPECT_EQ(t.getTooth(true), nullptr);
    EXPECT_EQ(t.getSegmentedTooth(), nullptr);
    EXPECT_FALSE(t.reproject(p, p));
}

TEST(ToothTemplates, PlacementAndMirroredQuadrants)
{
    // With up (0, 0, 1) the placement is the identity: templates in their own frame.
    TeethTemplates own(nullptr, nullptr, nullptr, nullptr, point(0, 0, 1));
    TeethTemplates arch(nullptr, nullptr, nullptr, nullptr, kUp);
    for (int tooth = 1; tooth <= 8; ++tooth)
        for (auto [odd, even] : {std::pair{1, 2}, std::pair{3, 4}}) {
            MeshPtr a(own.getTemplateTooth(odd, tooth)), b(own.getTemplateTooth(even, tooth));
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->vertices.size(), b->vertices.size());
            for (size_t i = 0; i < a->vertices.size(); ++i) {
                ASSERT_EQ(b->vertices[i][0], a->vertices[i][0]);
                ASSERT_EQ(b->vertices[i][1], -a->vertices[i][1]);
                ASSERT_EQ(b->vertices[i][2], a->vertices[i][2]);
            }
            for (size_t f = 0; f < a->faces.size(); ++f)
                ASSERT_EQ(b->faces[f], Mesh::Face(a->faces[f][0], a->faces[f][2], a->faces[f][1]));
            // Faces look out of the tooth: the occlusal end faces its own way.
            const SurfaceStats s = surfaceStats(*b);
            EXPECT_EQ(s.nonManifold, 0);
            EXPECT_GT(s.boundaryEdges, 0);
            // Up (0, 1, 0): (x, y, z) goes to (x, z, -y), and the frame with it.
            MeshPtr placed(arch.getTemplateTooth(odd, tooth));
            for (size_t i = 0; i < a->vertices.size(); i += 17) {
                const point& p = a->vertices[i];
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed->vertices[i][k], point(p[0], p[2], -p[1])[k], 1e-5);
            }
            EXPECT_NEAR(placed->getXrefZ()[1], 1.0f, 1e-6);
        }
}

// The sixteen crowns keep what the catalogue gives: their vertex and face
// counts, the upper first molar's extents and the landmark rows it lists; each
// is a disc (one border, the cervical line) wound outward, its occlusal end on
// the side of the template frame it belongs to.
TEST(ToothTemplates, KeepTheCataloguesCountsExtentsAndLandmarkRows)
{
    const int counts[2][9][2] = {
        {{}, {483, 826}, {485, 831}, {946, 1711}, {786, 1395}, {1423, 2670}, {967, 1743}, {1298, 2352}, {1313, 2373}},
        {{}, {399, 680}, {403, 692}, {535, 843}, {617, 1089}, {753, 1370}, {1560, 2833}, {835, 1459}, {837, 1465}}};
    TeethTemplates own(nullptr, nullptr, nullptr, nullptr, point(0, 0, 1));
    for (int set = 0; set < 2; ++set)
        for (int tooth = 1; tooth <= 8; ++tooth) {
            SCOPED_TRACE((set ? "lower " : "upper ") + std::to_string(tooth));
            MeshPtr crown(own.getTemplateTooth(set ? 3 : 1, tooth));
            ASSERT_TRUE(crown);
            EXPECT_EQ(int(crown->vertices.size()), counts[set][tooth][0]);
            EXPECT_EQ(int(crown->faces.size()), counts[set][tooth][1]);
            const auto loops = borderLoops(*crown);
            ASSERT_EQ(loops.size(), 1u);
            // Outward: closed by a fan to the border's centroid, the crown
            // encloses a positive volume.
            Mesh closed(*crown);
            point c(0, 0, 0);
            for (int v : loops[0]) c = c + crown->vertices[size_t(v)];
            closed.vertices.push_back(c / float(loops[0].size()));
            const int apex = int(closed.vertices.size()) - 1;
            for (size_t i = 0; i < loops[0].size(); ++i)
                closed.faces.push_back(Mesh::Face(loops[0][(i + 1) % loops[0].size()], loops[0][i], apex));
            EXPECT_GT(surfaceStats(closed).volume, 20.0);
            // Origin inside the crown, the occlusal end at -z (upper) or +z
            // (lower), about 6 mm from it at most.
            const Extents e = extents(*crown);
            const float occlusal = set ? e.hi[2] : -e.lo[2], cervical = set ? -e.lo[2] : e.hi[2];
            EXPECT_GT(occlusal, cervical) << "the crown reaches farther to its occlusal end";
            for (int k = 0; k < 3; ++k) {
                EXPECT_LT(e.lo[k], 0.0f);
                EXPECT_GT(e.hi[k], 0.0f);
                EXPECT_LT(std::max(-e.lo[k], e.hi[k]), 7.0f);
            }
        }
    MeshPtr upperSix(own.getTemplateTooth(1, 6));
    const Extents e = extents(*upperSix);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(e.lo[k], point(-5.80f, -4.92f, -4.76f)[k], 1e-5);
        EXPECT_NEAR(e.hi[k], point(5.79f, 4.63f, 2.96f)[k], 1e-5);
    }
    struct Row {
        int quadrant, tooth, kind;
        point p;
    };
    const Row rows[] = {
        {1, 6, 1, point(-0.0368444f, 3.86619f, -2.68229f)},  {1, 6, 2, point(-0.0368444f, -4.08125f, -3.37675f)},
        {1, 6, 6, point(-2.49571f, 2.07912f, -4.73478f)},    {1, 6, 7, point(-3.02153f, -1.99642f, -4.39596f)},
        {1, 6, 8, point(3.98367f, 2.54243f, -4.09014f)},     {1, 6, 9, point(3.63314f, -1.88122f, -4.44292f)},
        {1, 6, 10, point(-3.41855f, 0.0598261f, -3.3789f)},  {1, 4, 4, point(-2.45288f, -0.0770258f, -5.90574f)},
        {1, 4, 5, point(3.54039f, -0.178522f, -4.17484f)},   {3, 1, 1, point(0.0349843f, -1.72542f, 5.14987f)},
        {3, 1, 2, point(0.0349843f, 2.07456f, 5.04393f)},    {3, 1, 3, point(-0.0246462f, 0.0785375f, 5.12791f)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.quadrant) + std::to_string(r.tooth) + " kind " + std::to_string(r.kind));
        point p;
        const auto kind = TeethTemplates::LandmarkType(r.kind);
        ASSERT_TRUE(own.getTemplateLandmark(r.quadrant, r.tooth, kind, p, false, false));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], r.p[k], 1e-5);
    }
}

TEST(ToothTemplates, AxesAndToothFrames)
{
    TeethTemplates t(nullptr, nullptr, nullptr, nullptr, kUp);
    point o, d;
    ASSERT_TRUE(t.getTemplateAxis(1, 3, 2, o, d, false));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], point(0, -1, 0)[k], 1e-6);
    ASSERT_TRUE(t.getTemplateAxis(4, 3, 2, o, d, false));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], point(0, 1, 0)[k], 1e-6);
    ASSERT_TRUE(t.getTemplateAxis(2, 5, 17, o, d, false));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], point(1, 0, 0)[k], 1e-6);

    point a, b, c;
    ASSERT_TRUE(t.getTemplateWCS(1, 6, o, a, b, c, false));
    const point ea(-1, 0, 0), eb(0, 0, -1), ec(0, -1, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(o[k], 0.0f, 1e-6);
        EXPECT_NEAR(a[k], ea[k], 1e-6);
        EXPECT_NEAR(b[k], eb[k], 1e-6);
        EXPECT_NEAR(c[k], ec[k], 1e-6);
    }
    // Every quadrant: buccal a along the template's -x, occlusal c, right-handed.
    for (int q = 1; q <= 4; ++q) {
        ASSERT_TRUE(t.getTemplateWCS(q, 2, o, a, b, c, false));
        EXPECT_NEAR(a[0], -1.0f, 1e-6) << q;
        EXPECT_NEAR(c[1], q <= 2 ? -1.0f : 1.0f, 1e-6) << q;
        const point axb = cross(a, b);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(axb[k], c[k], 1e-6) << q;
    }
}

// Each landmark lies on the template of its own quadrant (also on the
// mirrored ones), on the side its kind names.
TEST(ToothTemplates, LandmarksLieOnTheirOwnQuadrantsTemplate)
{
    TeethTemplates t(nullptr, nullptr, nullptr, nullptr, point(0, 0, 1));
    int found = 0;
    for (int q = 1; q <= 4; ++q)
        for (int tooth = 1; tooth <= 8; ++tooth) {
            MeshPtr crown(t.getTemplateTooth(q, tooth));
            KDtree tree(crown->vertices);
            for (int kind = 1; kind <= 10; ++kind) {
                point p;
                if (!t.getTemplateLandmark(q, tooth, TeethTemplates::LandmarkType(kind), p, false, false)) continue;
                ++found;
                const int v = tree.closest_to_pt_idx(p.data(), 0.0f);
                ASSERT_GE(v, 0);
                EXPECT_LT(dist(crown->vertices[size_t(v)], p), 0.45f) << q << tooth << " kind " << kind;
                const bool mirrored = q == 2 || q == 4;
                const float side = (q <= 2 ? 1.0f : -1.0f) * (mirrored ? -1.0f : 1.0f);
                if (kind == 1) {
                    EXPECT_GT(p[1] * side, 0.0f);
                }
                if (kind == 2) {
                    EXPECT_LT(p[1] * side, 0.0f);
                }
                if (kind == 4 || kind == 6 || kind == 7 || kind == 10) {
                    EXPECT_LT(p[0], 0.0f);
                }
                if (kind == 5 || kind == 8 || kind == 9) {
                    EXPECT_GT(p[0], 0.0f);
                }
            }
            const auto all = t.getTemplateLandmarks(q, tooth, false);
            for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].first, all[i].first);
        }
    EXPECT_EQ(found, 2 * 73);
}

// ------------------------------------------------------------------ identification

TEST(ToothIdentification, FindsEveryToothFrameOnASyntheticArch)
{
    for (bool upper : {true, false}) {
        SyntheticArch arch = buildArch(upper);
        // The synthetic arch is one edge-manifold surface with a single border.
        const SurfaceStats st = surfaceStats(*arch.mesh);
        ASSERT_EQ(st.nonManifold, 0);
        ASSERT_EQ(borderLoops(*arch.mesh).size(), 1u);
        TeethTemplates t(upper ? arch.mesh.get() : nullptr, upper ? arch.tree.get() : nullptr,
                         upper ? nullptr : arch.mesh.get(), upper ? nullptr : arch.tree.get(), kUp);
        for (int q : upper ? std::vector<int>{1, 2} : std::vector<int>{3, 4})
            for (int tooth = 1; tooth <= 8; ++tooth) {
                const int key = q * 10 + tooth;
                SCOPED_TRACE(key);
                point buccal, lingual;
                picksFor(arch, key, buccal, lingual);
                std::vector<point> margin;
                ASSERT_TRUE(t.identifyTooth(q, tooth, buccal, lingual, margin, point(), point()));
                EXPECT_LT(t.getFitRMS(), 0.05f);
                EXPECT_GT(t.getMarginLine().size(), 20u);
                MeshPtr segmented(t.getSegmentedTooth());
                ASSERT_TRUE(segmented);

                point o, a, b, c, to, ta, tb, tc;
                ASSERT_TRUE(t.getTemplateWCS(q, tooth, o, a, b, c, true));
                ASSERT_TRUE(t.getTemplateWCS(q, tooth, to, ta, tb, tc, false));
                const xform& pose = arch.pose.at(key);
                const point expected = pose * to;
                EXPECT_LT(dist(o, expected), 0.1f);
                auto turned = [&](const point& d) { return pose * d - pose * point(0, 0, 0); };
                EXPECT_LT(angleDegrees(a, turned(ta)), 1.0);
                EXPECT_LT(angleDegrees(b, turned(tb)), 1.0);
                EXPECT_LT(angleDegrees(c, turned(tc)), 1.0);
                // The fitted template's mesio-distal landmarks lie on the arch.
                EXPECT_TRUE(t.isValid());
            }
    }
}

TEST(ToothIdentification, FailuresAreReportedAndLeaveNoTooth)
{
    SyntheticArch arch = buildArch(true);
    TeethTemplates t(arch.mesh.get(), arch.tree.get(), nullptr, nullptr, kUp);
    point buccal, lingual;
    picksFor(arch, 13, buccal, lingual);
    std::vector<point> none;

    // No lower arch: false and nothing changes.
    ASSERT_TRUE(t.identifyTooth(1, 3, buccal, lingual, none, point(), point()));
    const float rms = t.getFitRMS();
    const std::vector<point> margin = t.getMarginLine();
    EXPECT_FALSE(t.identifyTooth(3, 3, buccal, lingual, none, point(), point()));
    EXPECT_EQ(t.getFitRMS(), rms);
    EXPECT_EQ(t.getMarginLine().size(), margin.size());

    // The edited margin line cuts the same tooth out again; the line is
    // snapped to the arch.
    std::vector<point> edited = margin;
    for (point& p : edited) p[0] += 0.01f;
    MeshPtr redefined(t.getSegmentedToothRedefined(1, 3, edited));
    ASSERT_TRUE(redefined);
    EXPECT_EQ(redefined->vertices.size(), MeshPtr(t.getSegmentedTooth())->vertices.size());
    EXPECT_EQ(edited, margin);

    // A given margin line off the arch cuts nothing: no fit is run.
    std::vector<point> away = {point(500, 0, 0), point(501, 0, 0), point(501, 0, 1)};
    EXPECT_FALSE(t.identifyTooth(1, 3, buccal, lingual, away, point(), point()));
    EXPECT_EQ(t.getSegmentedTooth(), nullptr);
    EXPECT_TRUE(isIdentity(t.getToothXform(false)));
    EXPECT_EQ(t.getFitRMS(), 100.0f);
    EXPECT_EQ(t.getSegmentedToothRedefined(1, 3, away), nullptr);
    EXPECT_TRUE(away.empty());

    // A given margin line around a patch too small to fit on: the fit fails.
    std::vector<point> tiny;
    {
        const int v = arch.tree->closest_to_pt_idx(buccal.data(), 0.0f);
        arch.mesh->need_neighbors();
        for (int w : arch.mesh->neighbors[size_t(v)]) tiny.push_back(arch.mesh->vertices[size_t(w)]);
    }
    EXPECT_FALSE(t.identifyTooth(1, 3, buccal, lingual, tiny, point(), point()));
    EXPECT_TRUE(isIdentity(t.getToothXform(false)));
    EXPECT_EQ(t.getFitRMS(), 100.0f);

    // Quadrant 6: the results are reset, then false.
    EXPECT_FALSE(t.identifyTooth(6, 3, buccal, lingual, none, point(), point()));
    EXPECT_EQ(t.getTooth(false), nullptr);
    EXPECT_EQ(t.getFitRMS(), 3.40282347e38f);
    EXPECT_FALSE(t.isValid());
}

TEST(ToothIdentification, NoMarginOnAFlatArchIsAFailure)
{
    // A flat sheet has nothing a margin line could follow: the tooth cannot
    // be cut out, which is reported instead of handing on the neighbourhood.
    auto flat = std::make_unique<Mesh>();
    const int n = 120;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) flat->vertices.push_back(point(-15 + 0.25f * i, 0, -15 + 0.25f * j));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            flat->faces.push_back(Mesh::Face(a, a + 1, a + n + 1));
            flat->faces.push_back(Mesh::Face(a, a + n + 1, a + n));
        }
    KDtree tree(flat->vertices);
    TeethTemplates t(flat.get(), &tree, nullptr, nullptr, kUp);
    std::vector<point> none;
    EXPECT_FALSE(t.identifyTooth(1, 4, point(2, 0, -3), point(2, 0, 3), none, point(), point()));
    EXPECT_EQ(t.getSegmentedTooth(), nullptr);
    EXPECT_TRUE(isIdentity(t.getToothXform(false)));
    EXPECT_FALSE(t.getToothXform(true) == xform());
    // The arch keeps no selection.
    for (bool s : flat->selectionVertices) ASSERT_FALSE(s);
}


TEST(ToothIdentification, ALoneTemplateToothIsFoundWhereItWasMoved)
{
    // A crown alone, its cervical border the border of the scan, picked on the
    // border (its gum line) in the middle of its buccal and lingual sides: it
    // is cut out whole and the fit finds the translation it was moved by.
    const point moved(3.0f, -2.0f, 5.0f);
    for (int key : {11, 13, 15, 16, 22, 27, 31, 33, 36, 44, 48}) {
        SCOPED_TRACE(key);
        const int q = key / 10, tooth = key % 10;
        TeethTemplates library(nullptr, nullptr, nullptr, nullptr, kUp);
        MeshPtr crown(library.getTemplateTooth(q, tooth));
        for (point& v : crown->vertices) v = v + moved;
        crown->normals.clear();
        crown->need_normals();
        KDtree tree(crown->vertices);
        const auto loops = borderLoops(*crown);
        ASSERT_EQ(loops.size(), 1u);
        // Buccal is -x, the mesio-distal direction z: the border vertices
        // nearest to the plane z = moved z, farthest out on either side.
        point buccal(1e9f, 0, 0), lingual(-1e9f, 0, 0);
        for (int v : loops[0]) {
            const point& p = crown->vertices[size_t(v)];
            if (std::fabs(p[2] - moved[2]) > 1.0f) continue;
            if (p[0] < buccal[0]) buccal = p;
            if (p[0] > lingual[0]) lingual = p;
        }
        const bool upper = q <= 2;
        TeethTemplates t(upper ? crown.get() : nullptr, upper ? &tree : nullptr, upper ? nullptr : crown.get(),
                         upper ? nullptr : &tree, kUp);
        std::vector<point> margin;
        ASSERT_TRUE(t.identifyTooth(q, tooth, buccal, lingual, margin, point(), point()));
        MeshPtr segmented(t.getSegmentedTooth());
        ASSERT_TRUE(segmented);
        EXPECT_EQ(segmented->faces.size(), crown->faces.size());
        EXPECT_EQ(t.getMarginLine().size(), loops[0].size());
        EXPECT_LT(t.getFitRMS(), 0.01f);
        const xform fit = t.getToothXform(false);
        for (const point& p : {point(0, 0, 0), point(5, 0, 0), point(0, 5, 0), point(0, 0, 5)})
            EXPECT_LT(dist(fit * p, p + moved), 0.02f);
    }
}

namespace {

// A template crown alone (its cervical border the border of the scan), changed
// by `change`, with the picks a user makes on that border in the middle of its
// buccal (-x) and lingual (+x) sides.
struct LoneCrown {
    MeshPtr mesh;
    std::unique_ptr<KDtree> tree;
    point buccal, lingual;
};

template <class Change>
LoneCrown loneCrown(int q, int tooth, Change change)
{
    LoneCrown c;
    TeethTemplates library(nullptr, nullptr, nullptr, nullptr, kUp);
    c.mesh.reset(library.getTemplateTooth(q, tooth));
    for (point& v : c.mesh->vertices) v = change(v);
    c.mesh->normals.clear();
    c.mesh->need_normals();
    c.tree = std::make_unique<KDtree>(c.mesh->vertices);
    const auto loops = borderLoops(*c.mesh);
    // The mesio-distal direction is z: the border vertices near z = 0,
    // farthest out on either side.
    c.buccal = point(1e9f, 0, 0);
    c.lingual = point(-1e9f, 0, 0);
    for (int v : loops[0]) {
        const point& p = c.mesh->vertices[size_t(v)];
        if (std::fabs(p[2]) > 1.0f) continue;
        if (p[0] < c.buccal[0]) c.buccal = p;
        if (p[0] > c.lingual[0]) c.lingual = p;
    }
    return c;
}

}  // namespace

// A fit is judged against the arch: a tooth lying on its side or turned over
// is no identification, and a template fitted loosely onto a crown of another
// shape stands on that crown's cervical border and faces the buccal pick.
TEST(ToothIdentification, FitsAgreeWithTheArchAndStandOnTheCrown)
{
    // Upper first molar (occlusal -y), its crown laid over by 70 degrees about
    // the mesio-distal axis: the template fits it exactly, and is refused.
    for (double degrees : {70.0, 180.0}) {
        SCOPED_TRACE(degrees);
        const xform tilt = xform::rotation(degrees * M_PI / 180.0, 0.0, 0.0, 1.0);
        LoneCrown c = loneCrown(1, 6, [&](const point& v) { return tilt * v; });
        if (degrees == 180.0) std::swap(c.buccal, c.lingual);
        TeethTemplates t(c.mesh.get(), c.tree.get(), nullptr, nullptr, kUp);
        std::vector<point> margin;
        EXPECT_FALSE(t.identifyTooth(1, 6, c.buccal, c.lingual, margin, point(), point()));
        EXPECT_TRUE(isIdentity(t.getToothXform(false)));
        EXPECT_EQ(t.getFitRMS(), 100.0f);
    }

    // The same molar and a premolar, their crowns sheared buccally above a
    // cervical border that stays level (a shape no template has): the frame's
    // occlusal axis follows the level border, not the leaning crown, and its
    // buccal axis the picks.
    for (int tooth : {6, 4}) {
        SCOPED_TRACE(tooth);
        LoneCrown c = loneCrown(1, tooth, [](const point& v) {
            return point(v[0] + 0.6f * std::max(0.0f, -v[1]), v[1], v[2]);
        });
        const point border = [&] {
            point area(0, 0, 0);
            for (const auto& f : c.mesh->faces) {
                const point& a = c.mesh->vertices[size_t(f[0])];
                area = area + cross(c.mesh->vertices[size_t(f[1])] - a, c.mesh->vertices[size_t(f[2])] - a);
            }
            return area;
        }();
        TeethTemplates t(c.mesh.get(), c.tree.get(), nullptr, nullptr, kUp);
        std::vector<point> margin;
        ASSERT_TRUE(t.identifyTooth(1, tooth, c.buccal, c.lingual, margin, point(), point()));
        EXPECT_GT(t.getFitRMS(), 0.1f);
        point o, a, b, cc;
        ASSERT_TRUE(t.getTemplateWCS(1, tooth, o, a, b, cc, true));
        EXPECT_LT(angleDegrees(cc, border), 6.0) << "the crown's border is where it was";
        point side = c.buccal - c.lingual;
        side = side - cc * dot(side, cc);
        EXPECT_LT(angleDegrees(a, side), 1.0);
    }
}
