// Model finishing: extreme points, border trimming, hole closing, the base
// under a model and border extension; and the curve handle approximation.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "HoleFiller.h"
#include "MeshPath.h"
#include "MeshRemove.h"
#include "ModelBase.h"
#include "PrintableSolid.h"
#include "SyntheticArch.h"
#include "TestMeshes.h"
#include "polygon2D.h"

using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Every undirected edge used by exactly two faces, in opposite directions.
bool closedAndOriented(const Mesh& m)
{
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    for (const auto& [e, c] : directed)
        if (c != 1 || directed.count({e.second, e.first}) != 1) return false;
    return !m.faces.empty();
}

double volume(const Mesh& m)
{
    double v = 0;
    for (const auto& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &c = m.vertices[size_t(f[2])];
        v += meshkernel::dot(a, meshkernel::cross(b, c));
    }
    return v / 6;
}

float minZ(const Mesh& m)
{
    float z = FLT_MAX;
    for (const point& p : m.vertices) z = std::min(z, p[2]);
    return z;
}

// Removes the faces touching the given vertices (punching holes).
void punch(Mesh* m, const std::vector<int>& centres)
{
    std::vector<bool> drop(m->faces.size(), false);
    for (size_t f = 0; f < m->faces.size(); ++f)
        for (int c : centres)
            for (int k = 0; k < 3; ++k) drop[f] = drop[f] || m->faces[f][k] == c;
    meshkernel::remove_faces(m, drop);
    meshkernel::remove_unused_vertices(m);
}

int loops(Mesh* m) { return meshkernel::HoleFiller(m).getHolesNumber(); }

}  // namespace

TEST(ModelBase, ExtremePoints)
{
    MeshPtr arch(testmesh::syntheticArch(30, 8));
    float lo, hi;
    point a, b;
    meshkernel::extremePointsAlongDirection(arch.get(), lo, hi, a, b, point(0, 0, 1));
    EXPECT_EQ(a[2], 0.0f);
    EXPECT_NEAR(hi - lo, std::abs(b[2] - a[2]), 1e-5f);
    Mesh empty;
    point untouched(7, 7, 7);
    meshkernel::extremePointsAlongDirection(&empty, lo, hi, untouched, untouched, point(0, 0, 1));
    EXPECT_EQ(lo, 3.4028235e38f);
    EXPECT_EQ(hi, -3.4028235e38f);
    EXPECT_EQ(untouched, point(7, 7, 7));
}

TEST(ModelBase, BaseUnderASyntheticArchIsClosed)
{
    Mesh* arch = testmesh::syntheticArch(60, 12);
    bool closed = false;
    Mesh* based = meshkernel::cleanModelAndAddBase(arch, false, point(0, 0, -1), point(0, 0, 0), &closed);
    MeshPtr owner(based);
    ASSERT_TRUE(based);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(closedAndOriented(*based));
    EXPECT_GT(volume(*based), 0.0);
    EXPECT_NEAR(minZ(*based), -1.0f, 1e-4f);  // one unit beyond the lowest point
    EXPECT_TRUE(std::none_of(based->selectionVertices.begin(), based->selectionVertices.end(), [](bool b) { return b; }));
}

TEST(ModelBase, BasePlaneFollowsTheGivenPoint)
{
    struct Case {
        point given;
        float plane;
    };
    for (const Case& c : {Case{point(0, 0, -5), -6.0f}, Case{point(0, 0, 3), -1.0f}}) {
        bool closed = false;
        MeshPtr m(meshkernel::addModelBase(testmesh::syntheticArch(40, 10), true, point(0, 0, -1), c.given, &closed));
        EXPECT_TRUE(closed);
        EXPECT_NEAR(minZ(*m), c.plane, 1e-4f);
    }
    // A closed mesh passes through unchanged.
    MeshPtr cube(testmesh::cube());
    const size_t faces = cube->faces.size();
    bool closed = false;
    Mesh* same = meshkernel::addModelBase(cube.get(), false, point(0, 0, -1), point(), &closed);
    EXPECT_EQ(same, cube.get());
    EXPECT_EQ(cube->faces.size(), faces);
    EXPECT_TRUE(closed);
}

TEST(ModelBase, CloseHolesKeepsTheOuterBorderAndReportsWhatStaysOpen)
{
    // A grid with two small holes, one of whose vertices is renumbered 0 so that
    // the hole finder meets a hole before the outer border.
    auto holed = [] {
        Mesh* m = testmesh::grid(30);
        punch(m, {31 * 8 + 8, 31 * 20 + 21});
        std::vector<int> hole;
        {
            meshkernel::HoleFiller holes(m);
            for (int i = 0; i < holes.getHolesNumber(); ++i)
                if (holes.getHoleSize(i) < 20) holes.getHole(i, hole);
        }
        std::vector<int> remap(m->vertices.size());
        for (size_t i = 0; i < remap.size(); ++i) remap[i] = int(i);
        std::swap(remap[0], remap[size_t(hole[0])]);
        meshkernel::remap_verts(m, remap);
        return m;
    };
    {
        MeshPtr m(holed());
        ASSERT_EQ(loops(m.get()), 3);
        ASSERT_LT(meshkernel::HoleFiller(m.get()).getHoleSize(0), 20);  // a hole comes first
        CapturePrints cap(false);
        EXPECT_EQ(meshkernel::closeHoles(m.get(), true, true, 2), 2);  // cleaning passes only
        EXPECT_NE(cap.err().find("still open"), std::string::npos);
        EXPECT_EQ(loops(m.get()), 3);
    }
    {
        MeshPtr m(holed());
        EXPECT_EQ(meshkernel::closeHoles(m.get(), true, true, 5), 0);
        meshkernel::HoleFiller holes(m.get());
        ASSERT_EQ(holes.getHolesNumber(), 1);
        EXPECT_GE(holes.getHoleSize(0), 110);  // the outer border is the one left
    }
    MeshPtr plain(testmesh::grid(10));
    const size_t faces = plain->faces.size();
    EXPECT_EQ(meshkernel::closeHoles(plain.get(), true, true, 5), 0);
    EXPECT_EQ(plain->faces.size(), faces);
}

TEST(ModelBase, TrimmingCutsAFoldedBorderUntilItProjectsAsOneLoop)
{
    // A flat sheet whose far rows are folded back over it and widened, so that
    // the border seen along z crosses itself.
    MeshPtr sheet(testmesh::grid(20));
    for (point& p : sheet->vertices)
        if (p[1] > 15) {
            const float t = p[1] - 15;
            p = point(10 + (p[0] - 10) * (1 + 0.15f * t), 15 - t * 0.9f, 0.4f * t);
        }
    const point d(0, 0, -1);
    auto projectedLoops = [&](Mesh* m) {
        std::vector<point> border;
        meshkernel::HoleFiller holes(m);
        holes.getHolePoints(meshkernel::outerBorderLoop(holes, m), border);
        return meshkernel::polygon2D(point(0, 0, 100), point(0, 0, 1), border, 0, -1, 1e-4f).getLoopsCount();
    };
    ASSERT_GT(projectedLoops(sheet.get()), 1u);
    const size_t faces = sheet->faces.size();
    meshkernel::smoothAndTrimModelBorder(sheet.get(), false, d);
    EXPECT_EQ(projectedLoops(sheet.get()), 1u);
    EXPECT_LT(sheet->faces.size(), faces);
    EXPECT_GT(sheet->faces.size(), faces / 2);
}

TEST(ModelBase, BorderExtension)
{
    MeshPtr grid(testmesh::grid(10));
    Mesh* same = meshkernel::extendModelBorder(grid.get(), 0.0f);
    EXPECT_EQ(same, grid.get());
    Mesh* grown = meshkernel::extendModelBorder(grid.release(), 1.0f);
    MeshPtr owner(grown);
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const point& p : grown->vertices) {
        lo = std::min(lo, p[0]);
        hi = std::max(hi, p[0]);
    }
    EXPECT_NEAR(lo, -1.0f, 0.3f);
    EXPECT_NEAR(hi, 11.0f, 0.3f);
    EXPECT_EQ(loops(grown), 1);
}

// ------------------------------------------------------------------ curve handles

TEST(MeshPath, HandlesEveryTwoUnitsAlongTheCurve)
{
    struct Case {
        float spacing;
        int points;
        std::vector<int> handles;
    };
    const std::vector<Case> cases = {
        {0.5f, 21, {4, 8, 12, 16, 20}},
        {3.0f, 4, {1, 2, 3}},
        {3.0f, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<point> pts;
        for (int i = 0; i < c.points; ++i) pts.emplace_back(c.spacing * float(i), 0, 0);
        const meshkernel::MeshPath path(nullptr, pts);
        ASSERT_EQ(path.handler_size(), int(c.handles.size()));
        for (size_t k = 0; k < c.handles.size(); ++k) EXPECT_EQ(path.handler_at(int(k)), pts[size_t(c.handles[k])]);
        EXPECT_EQ(path.size(), 0);
        EXPECT_EQ(path.at(0), point(0, 0, 0));
        EXPECT_EQ(path.handler_at(-1), point(0, 0, 0));
        EXPECT_EQ(path.handler_at(path.handler_size()), point(0, 0, 0));
    }
}

// A scanned model's edge often rolls over: the last rows of the scan fold back
// under the border, past it along the base direction. A wall dropped straight
// from the border cuts through those rows; the base is only sound when the
// border is moved back behind the fold. The sheet is a dome over a square
// with such a lip rolled along one or two of its sides.
TEST(ModelBase, BaseUnderABorderThatRollsOverIsASoundSolid)
{
    struct Case {
        const char* what;
        bool lipLeft, lipRight;
    };
    for (const Case& c : {Case{"a lip along one side", true, false}, Case{"lips along two sides", true, true}}) {
        auto* sheet = new Mesh;
        constexpr int n = 41;  // 0.5 mm over 20 mm
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x = -10.0f + 0.5f * float(i), z = -10.0f + 0.5f * float(j);
                float y = 3.0f - 0.02f * (x * x + z * z);
                // The outer column is pulled in over the next one, which hangs
                // below it and outside it.
                const bool lip = (c.lipRight && i == n - 1) || (c.lipLeft && i == 0);
                const bool under = (c.lipRight && i == n - 2) || (c.lipLeft && i == 1);
                float px = x;
                if (lip) {
                    px = x > 0 ? x - 0.8f : x + 0.8f;
                    y += 0.4f;
                }
                if (under) y -= 0.6f;
                sheet->vertices.emplace_back(px, y, z);
            }
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j) {
                const int a = i * n + j, b = a + 1, e = a + n, f = e + 1;
                sheet->faces.emplace_back(a, b, e);
                sheet->faces.emplace_back(b, f, e);
            }
        const size_t faces = sheet->faces.size();
        ASSERT_EQ(meshkernel::judgeSolid(sheet).selfIntersections, 0) << c.what;
        bool closed = false;
        MeshPtr based(meshkernel::addModelBase(sheet, false, point(0, -1, 0), point(), &closed));
        ASSERT_TRUE(based) << c.what;
        const meshkernel::SolidVerdict v = meshkernel::judgeSolid(based.get());
        EXPECT_TRUE(closed) << c.what;
        EXPECT_TRUE(v.sound()) << c.what << ": " << v.selfIntersections << " crossing pairs, closed " << v.closed
                               << ", outward " << v.outward;
        EXPECT_EQ(v.pieces, 1) << c.what;
        // The border moves back by the fold and a few rows: the top keeps
        // most of the sheet.
        int top = 0;
        for (const auto& f : based->faces) {
            const point nrm = based->trinorm(int(&f - based->faces.data()));
            if (nrm[1] > 0.0f) ++top;
        }
        EXPECT_GT(top, int(faces * 3 / 4)) << c.what;
    }
}
