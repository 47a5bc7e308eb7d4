// The patient's sides read from a scan's own shape, before any orientation: a
// synthetic arch in several poses and the real upper arches whose sides are
// known (their incisal point and the first molars' centres, right then left,
// in the file's frame).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "RealScanFiles.h"
#include "SyntheticArch.h"
#include "tadsides.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;
using tadsides::Side;

namespace {

struct Known {
    point incisal, right, left;
};

void expectSides(const Mesh& m, bool upper, const Known& k, const std::string& what)
{
    const tadsides::ArchFrame f = tadsides::archFrameOf(m, upper);
    ASSERT_TRUE(f.found) << what;
    const point back = (k.right + k.left) * 0.5f;
    point toIncisors = k.incisal - back;
    toIncisors = toIncisors - f.crownward * meshkernel::dot(toIncisors, f.crownward);
    EXPECT_GT(meshkernel::dot(f.front, meshkernel::normalized(toIncisors)), 0.9f) << what;
    EXPECT_EQ(tadsides::sideOf(f, k.right, 3.0f), Side::Right) << what;
    EXPECT_EQ(tadsides::sideOf(f, k.left, 3.0f), Side::Left) << what;
    EXPECT_EQ(tadsides::sideOf(f, k.incisal, 3.0f), Side::None) << what;
}

}  // namespace

TEST(TadSides, SlotsAndArmRowsNameTheirSide)
{
    const Side bySlot[7] = {Side::Right, Side::Left, Side::Right, Side::Left, Side::Right, Side::Left, Side::None};
    for (int s = 0; s < 7; ++s) EXPECT_EQ(tadsides::sideOfSlot(s), bySlot[s]) << s;
    EXPECT_EQ(tadsides::slotOfScrewName(QStringLiteral("screw_3")), 3);
    EXPECT_EQ(tadsides::slotOfScrewName(QStringLiteral("custom_ring_3")), -1);
    EXPECT_EQ(tadsides::sideOfCaption("Anterior right"), Side::Right);
    EXPECT_EQ(tadsides::sideOfCaption("Optional left"), Side::Left);
    EXPECT_EQ(tadsides::sideOfCaption("Transversal"), Side::None);
}

// The synthetic arch stands on z = 0, crowns toward +z, incisors toward +y:
// as an upper arch (its crowns down) the patient's left is +x; turned and
// moved anywhere, the sides turn with it.
TEST(TadSides, TheFrameOfAnArchInAnyPose)
{
    const Known straight{point(0, 20, 8), point(-25, 2, 4), point(25, 2, 4)};
    const xform poses[3] = {xform(), xform::translation(5.0, -40.0, 12.0) * xform::rotation(2.1, 0.3, 1.0, -0.4),
                            xform::rotation(3.14159, 1.0, 0.0, 0.0) * xform::rotation(0.7, 0.0, 0.0, 1.0)};
    for (int k = 0; k < 3; ++k) {
        std::unique_ptr<Mesh> arch(testmesh::syntheticArch(80, 12));
        meshkernel::apply_xform(arch.get(), poses[k]);
        const Known moved{poses[k] * straight.incisal, poses[k] * straight.right, poses[k] * straight.left};
        expectSides(*arch, true, moved, "pose " + std::to_string(k));
    }
    // As a lower arch (its crowns up) the same shape has its left at -x.
    std::unique_ptr<Mesh> lower(testmesh::syntheticArch(80, 12));
    expectSides(*lower, false, {straight.incisal, straight.left, straight.right}, "lower");
}

TEST(TadSides, TheFrameOfTheRealUpperArches)
{
    if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
    const std::pair<const char*, Known> scans[3] = {
        {realscans::kUpperA, {point(25.206f, 1.682f, -2.171f), point(-10.276f, 2.008f, -24.939f),
                              point(-8.405f, 1.828f, 23.064f)}},
        {realscans::kUpperB, {point(30.141f, 7.002f, 2.559f), point(0.722f, 3.171f, -20.397f),
                              point(-0.022f, 3.737f, 24.128f)}},
        {realscans::kUpperC, {point(3.524f, -18.024f, -81.320f), point(23.547f, 14.659f, -89.267f),
                              point(-23.950f, 12.918f, -87.652f)}},
    };
    for (const auto& [stem, known] : scans) {
        std::unique_ptr<Mesh> m(readModelFile(QString::fromStdString(realscans::stlPath(stem))));
        ASSERT_NE(m, nullptr) << stem;
        expectSides(*m, true, known, stem);
    }
}
