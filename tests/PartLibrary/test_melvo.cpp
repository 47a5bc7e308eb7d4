// The Melvo template: the template solid and its frame, the definition
// points, and the section lists against the section planes they cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "PartChecks.h"
#include "PartTables.h"
#include "QuarnelMelvoConstructor.h"

using namespace partchecks;
using meshkernel::point;

namespace {

std::set<int> asSet(const std::vector<int>& v) { return std::set<int>(v.begin(), v.end()); }
point unit(const float* p) { return point(p) / len(point(p)); }

}  // namespace

TEST(MelvoTemplate, ClosedSolidWhoseFrameAloneMovesDown)
{
    QuarnelMelvoConstructor library;
    MeshPtr m(library.melvo());
    ASSERT_EQ(m->vertices.size(), 4897u);
    ASSERT_EQ(m->faces.size(), 9790u);
    EXPECT_TRUE(isClosedSolid(*m));
    EXPECT_EQ(m->normals.size(), m->vertices.size());

    // The vertices are the table's, bit for bit; only the frame moved by -13.5 in z.
    const QByteArrayView table = partlibrary::tableResource("melvo/template.vtx");
    ASSERT_EQ(table.size(), qsizetype(4897 * sizeof(point)));
    EXPECT_EQ(std::memcmp(table.data(), m->vertices.data(), size_t(table.size())), 0);
    EXPECT_EQ(m->getXrefO(), point(0, 0, -13.5f));
    EXPECT_EQ(m->getXrefCenterOfRotation(), point(0, 0, -13.5f));
    EXPECT_EQ(m->getXrefZ(), point(0, 0, 1));

    // The horseshoe stays inside the box of the reference points 2 to 6.
    const Extents e = extents(*m);
    EXPECT_GT(e.lo[0], -35.0f);
    EXPECT_LT(e.hi[0], 35.0f);
    EXPECT_GT(e.lo[1], -25.0f);
    EXPECT_LT(e.hi[1], 25.0f);
    EXPECT_LT(e.hi[2], 23.0f);
}

TEST(MelvoTemplate, DefinitionPointsAsTabledWithoutFaces)
{
    QuarnelMelvoConstructor library;
    MeshPtr d(library.getMelvoEditMesh());
    ASSERT_EQ(d->vertices.size(), 49u);
    EXPECT_TRUE(d->faces.empty());
    const struct {
        int index;
        float x, y, z;
    } rows[] = {
        {0, 0, 0, -11},          {2, 35, 0, 0},          {6, 0, -25, 0},
        {7, 19.6439f, 0, -26.3446f}, {10, 0, 0, 3.24232f}, {13, -19.6439f, 0, -26.3446f},
        {15, -0.28842095f, 0, 0.95750374f}, {18, -0.7386253f, 0, -0.6741163f}, {24, 0, 11, 0},
        {29, -7.66003f, 0, -2.3073676f}, {38, 0, -11, 0},  {44, 5.3929305f, 0, 5.9090023f},
        {48, -8, 0, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(d->vertices[size_t(r.index)], point(r.x, r.y, r.z)) << r.index;

    // The groups as they lie: centres symmetric about x = 0 in y = 0, unit
    // normals, axes at 9 to 11 above and below, radius 8 below then above.
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        const point c = d->vertices[size_t(7 + s)], mirror = d->vertices[size_t(13 - s)];
        EXPECT_EQ(c[0], -mirror[0]);
        EXPECT_EQ(c[2], mirror[2]);
        EXPECT_NEAR(len(d->vertices[size_t(14 + s)]), 1.0f, 1e-6f);
        EXPECT_EQ(d->vertices[size_t(21 + s)][1], -d->vertices[size_t(35 + s)][1]);
        EXPECT_NEAR(len(d->vertices[size_t(28 + s)]), 8.0f, 1e-5f);
        EXPECT_LE(d->vertices[size_t(28 + s)][2], 0.0f);
        EXPECT_GE(d->vertices[size_t(42 + s)][2], 0.0f);
        // The in-plane axis b is perpendicular to the plane's normal.
        EXPECT_NEAR(dot(d->vertices[size_t(14 + s)], d->vertices[size_t(28 + s)]), 0.0f, 1e-5f);
    }
}

TEST(MelvoSections, ListSizesQuotedListsAndUnknownTypes)
{
    QuarnelMelvoConstructor library;
    const int sizes[4][7] = {{37, 39, 43, 13, 43, 39, 37},
                             {44, 41, 41, 14, 41, 41, 44},
                             {37, 41, 41, 13, 41, 41, 37},
                             {33, 38, 54, 21, 54, 38, 33}};
    const int oldSizes[7] = {151, 159, 179, 61, 179, 159, 151};
    for (int s = 0; s < 7; ++s) {
        std::set<int> all;
        for (int q = 0; q < 4; ++q) {
            const std::vector<int> list = library.getSectionIndices(10 * q + s);
            EXPECT_EQ(int(list.size()), sizes[q][s]) << "type " << 10 * q + s;
            all.insert(list.begin(), list.end());
        }
        // The older list is the four quadrants together.
        const std::vector<int> old = library.getSectionIndices_old(s);
        EXPECT_EQ(int(old.size()), oldSizes[s]);
        EXPECT_EQ(asSet(old), all) << "section " << s;
    }
    EXPECT_EQ(library.getSectionIndices(3),
              (std::vector<int>{615, 614, 616, 617, 627, 626, 618, 624, 619, 623, 620, 622, 621}));
    const std::vector<int> t13 = library.getSectionIndices(13);
    ASSERT_GE(t13.size(), 4u);
    EXPECT_EQ(std::vector<int>(t13.begin(), t13.begin() + 4), (std::vector<int>{585, 586, 587, 588}));

    for (int type : {7, 17, 27, 37, 40, 46, -1, -10, -13, 1000}) EXPECT_TRUE(library.getSectionIndices(type).empty()) << type;
    for (int section : {-1, 7, 10}) EXPECT_TRUE(library.getSectionIndices_old(section).empty()) << section;
}

// Each list lies in its section plane (point 7 + s, normal 14 + s), within the
// slab radius, on its quadrant's side of the two axes; and recomputing the
// slabs from the template finds exactly the stored lists.
TEST(MelvoSections, ListsAreTheSlabsOfTheSectionPlanes)
{
    QuarnelMelvoConstructor library;
    MeshPtr templ(library.melvo());
    MeshPtr def(library.getMelvoEditMesh());
    const auto& P = QuarnelMelvoConstructor::kDefinitionPoints;
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        const point c(P[7 + s]), n = unit(P[14 + s]), a = unit(P[21 + s]), b = unit(P[28 + s]);
        const auto recomputed = QuarnelMelvoConstructor::computeSectionIndices(templ.get(), def.get(), s);
        for (int q = 0; q < 4; ++q) {
            const std::vector<int> list = library.getSectionIndices(10 * q + s);
            for (int i : list) {
                ASSERT_GE(i, 0);
                ASSERT_LT(i, 4897);
                const point d = templ->vertices[size_t(i)] - c;
                EXPECT_LT(std::abs(dot(d, n)), 0.001f) << i;
                EXPECT_LT(len(d), 15.0f) << i;
                EXPECT_EQ(dot(d, a) >= 0, q < 2) << i;
                EXPECT_EQ(dot(d, b) >= 0, q == 0 || q == 3) << i;
            }
            EXPECT_EQ(asSet(recomputed[size_t(q)]), asSet(list)) << "quadrant " << q;
        }
    }
    // The recomputation normalised the normals and axes in place, nothing else.
    for (int i = 0; i < 49; ++i) {
        const point p(P[i]);
        if (i >= 14 && i < 35)
            EXPECT_NEAR(dist(def->vertices[size_t(i)], unit(P[i])), 0.0f, 1e-6f) << i;
        else
            EXPECT_EQ(def->vertices[size_t(i)], p) << i;
    }
    // A zero axis counts as (1, 0, 0).
    def->vertices[21] = point(0, 0, 0);
    QuarnelMelvoConstructor::computeSectionIndices(templ.get(), def.get(), 0);
    EXPECT_EQ(def->vertices[21], point(1, 0, 0));
}

TEST(MelvoSections, TesterPaintsTheSlabsGreen)
{
    QuarnelMelvoConstructor library;
    MeshPtr painted(library.tester());
    ASSERT_EQ(painted->colors.size(), painted->vertices.size());
    std::set<int> slabs;
    for (int s = 0; s < 7; ++s) {
        const std::vector<int> old = library.getSectionIndices_old(s);
        slabs.insert(old.begin(), old.end());
    }
    const meshkernel::Color green(0.0f, 1.0f, 0.0f);
    int greens = 0;
    for (size_t i = 0; i < painted->colors.size(); ++i) {
        const bool isGreen = painted->colors[i] == green;
        greens += isGreen ? 1 : 0;
        EXPECT_EQ(isGreen, slabs.count(int(i)) == 1) << i;
    }
    EXPECT_EQ(greens, 1039);
    library.dumpSectionIndices();  // makes its own meshes and leaves nothing behind
}
