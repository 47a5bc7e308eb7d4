// Every builder on a synthetic arch: the solids it returns are closed,
// edge-manifold, outward-oriented and free of self-intersections (checked with
// CGAL's polygon mesh processing, and by the kernel's own self-intersection
// marking), and the builders' own rules hold.
#include <gtest/gtest.h>
#include <omp.h>

#include <filesystem>
#include <iostream>

#include "BuilderFixture.h"
#include "EntityConstructor.h"
#include "MelvoTemplateGeometry.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "AppMeshFiles.h"
#include "RealScanFiles.h"
#include "RealScanLabels.h"
#include "TestMeshes.h"
#include "archsolid.h"
#include "cleaner.h"
#include "meshDistance.h"
#include "rt/basicraytracing.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "SolidCheck.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"

using buildtest::Design;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

int eulerCharacteristic(const Mesh* m)
{
    std::set<std::pair<int, int>> edges;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) edges.insert(std::minmax(f[k], f[(k + 1) % 3]));
    return int(m->vertices.size()) - int(edges.size()) + int(m->faces.size());
}

// Height of p above the working arch (along the local normal), through the
// same surface distance the builders cut with.
double heightAboveArch(const Design& d, const point& p)
{
    SDF_SurfDist s(d.arch.get(), d.tree.get(), 0.0f);
    return s.eval(meshkernel::dvec3(p[0], p[1], p[2]));
}

}  // namespace

TEST(BandBuilders, TwoBandsMakeOneSolidPerSideOutsideTheOffsetArch)
{
    Design d;
    d.addBand("0", 0.35);
    d.addBand("1", 2.8);
    testing::internal::CaptureStderr();
    workerFrameWorkBands(&d.rec);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("TimeMeasure : -> workerFrameWorkBands build time"), std::string::npos);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    EXPECT_TRUE(d.rec.problems.isEmpty()) << d.rec.problems.join("; ").toStdString();
    EXPECT_EQ(meshkernel::countClusters(d.rec.frameWork), 2);
    // No vertex lies below the arch surface moved out by the band gap (within a
    // cell's rounding).
    double lowest = 1e9;
    for (const point& p : d.rec.frameWork->vertices) lowest = std::min(lowest, heightAboveArch(d, p));
    EXPECT_GT(lowest, d.rec.bandInternalOffset - 0.5 * d.rec.cellSize);
}

TEST(BandBuilders, NoSelectionGivesAnEmptyMeshAndNoTimingLine)
{
    Design d(40, 8);
    for (auto builder : {workerFrameWorkBands, workerTADSGuide}) {
        testing::internal::CaptureStderr();
        builder(&d.rec);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("TimeMeasure"), std::string::npos);
        ASSERT_NE(d.rec.frameWork, nullptr);
        EXPECT_TRUE(d.rec.frameWork->vertices.empty());
        delete d.rec.frameWork;
        d.rec.frameWork = nullptr;
    }
}

// Band areas without the working arch give no framework, and the record says
// why instead of coming back empty and silent.
TEST(BandBuilders, BandAreasWithoutTheArchAreSaid)
{
    for (auto builder : {workerFrameWorkBands, workerFrameWorkFull}) {
        Design d(40, 8);
        d.addBand("0", 0.35);
        d.rec.workingArch = nullptr;
        d.rec.workingArchTree = nullptr;
        builder(&d.rec);
        EXPECT_TRUE(!d.rec.frameWork || d.rec.frameWork->faces.empty());
        ASSERT_EQ(d.rec.problems.size(), 1);
        EXPECT_EQ(d.rec.problems.front(), "The working arch is missing: the bands could not be made");
        delete d.rec.frameWork;
        delete d.rec.supports;
        d.rec.frameWork = d.rec.supports = nullptr;
    }
}

TEST(BandBuilders, GuideIgnoresExtensions)
{
    Design d;
    d.addBand("2", 0.5);
    workerFrameWorkBands(&d.rec);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    delete d.rec.frameWork;
    d.rec.frameWork = nullptr;
    workerTADSGuide(&d.rec);
    ASSERT_NE(d.rec.frameWork, nullptr);
    EXPECT_TRUE(d.rec.frameWork->faces.empty());
}

TEST(ArmBuilders, BandsArmsAndTadArmsFormOneSolid)
{
    Design d;
    d.addBand("0", 0.4);
    d.addBand("1", 2.7);
    d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 2.7, 60, M_PI / 2, 1.2), "arm_0"));
    // A TAD above the crown with an arm ending freely near band 1.
    const point O = buildtest::archPoint(1.57, M_PI / 2, 4.0);
    const point Y(0, 0, 1), X(1, 0, 0);
    std::vector<point> path = {O + point(0, -3.0f, 0), O + point(0, -5.0f, 0), O + point(0, -7.0f, 0)};
    const point R = O + point(0, -9.0f, 0);
    d.rec.tadArmMeshes.push_back(d.keep(buildtest::tadArm(O, X, Y, path, Y, nullptr, &R)));
    d.rec.tadAxes = {O, point(0, 0, 1)};
    d.rec.scheme = 6;
    workerFrameWorkBandsArms(&d.rec);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    // The hole of the ring goes through the framework.
    EXPECT_FALSE(solidcheck::isInside(d.rec.frameWork, O));
    EXPECT_TRUE(solidcheck::isInside(d.rec.frameWork, O + point(1.8f, 0, 0)));
}

// A custom ring lower than the neck the arm leaves it by: the hole still runs
// through all of it, so nothing lies over the screw that stands in the hole.
TEST(ArmBuilders, TheRingsHoleRunsThroughANeckHigherThanTheRing)
{
    Design d;
    d.addBand("0", 0.4);
    const point O = buildtest::archPoint(1.57, M_PI / 2, 4.0);
    const point Y(0, 0, 1), X(1, 0, 0);
    std::vector<point> path = {O + point(0, -3.0f, 0), O + point(0, -5.0f, 0), O + point(0, -7.0f, 0)};
    const point R = O + point(0, -9.0f, 0);
    d.rec.tadArmMeshes.push_back(d.keep(buildtest::tadArm(O, X, Y, path, Y, nullptr, &R)));
    d.rec.ringData = {{2.15f, 1.125f, 0.8f}};
    d.rec.ringThickness = 1.6f;
    d.rec.tadAxes = {O, point(0, 0, 0)};
    d.rec.scheme = 6;
    workerFrameWorkBandsArms(&d.rec);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    for (float h : {-0.72f, -0.5f, 0.0f, 0.5f, 0.72f})
        for (float r : {0.0f, 0.6f})
            EXPECT_FALSE(solidcheck::isInside(d.rec.frameWork, O + point(0, -r, h)))
                << "over the screw, " << h << " mm up its axis, " << r << " mm towards the arm";
    EXPECT_TRUE(solidcheck::isInside(d.rec.frameWork, O + point(0, -2.5f, 0)));
}

TEST(ArmBuilders, TwoTadArmShortAndLongAreSolids)
{
    SDFGarbageCollector gc;
    const point Y(0, 1, 0), X(1, 0, 0);
    const point O1(0, 0, 0);
    for (float gap : {4.5f, 12.0f}) {
        const point O2(gap, 0, 0);
        const point second[3] = {O2, X, Y};
        std::vector<point> path;
        for (float x = 2.5f; x <= gap - 2.5f + 1e-3f; x += 0.5f) path.push_back(point(x, 0, 0));
        if (path.empty()) path = {point(gap / 2, 0, 0)};
        std::unique_ptr<Mesh> arm(buildtest::tadArm(O1, X, Y, path, Y, second));
        SDF_union* u = makeTadArms(gc, {arm.get()}, {}, 1, 6, 2.5f, 2.15f, 1.0f);
        std::unique_ptr<Mesh> m(meshNode(*u, 0.15));
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(m.get())) << gap;
        EXPECT_EQ(meshkernel::countClusters(m.get()), 1) << gap;
    }
}

TEST(AddArmBuilders, ArmsAndBarsSplitIntoTwoSolidsWithTubeHoles)
{
    Design d;
    d.addBand("0", 0.4);
    d.addBand("1", 2.7);
    d.rec.addArmCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 1.3, 40, M_PI / 2, 1.0), "armAdd_0"));
    d.rec.addArmRadii = {0.65f};
    d.rec.barCurves.push_back(d.addCurve(buildtest::crownPath(0.6, 2.5, 60, M_PI / 2, 3.0), "bar_0"));
    // One tube on band 0, its box standing out of the band.
    const point c = buildtest::archPoint(0.4, M_PI / 2, 1.6);
    meshkernel::xform F = meshkernel::xform::translation(c);
    d.rec.tubeFrames = {F};
    d.rec.tubeSides = {-1.0f};
    d.rec.tubeWidth = 2.0f;
    d.rec.tubeHeight = 2.35f;
    d.rec.tubeLength = 3.65f;
    d.rec.tubeFilletRadius = 0.3f;
    d.rec.tubeHoleWidth = 0.8f;
    d.rec.tubeHoleHeight = 0.8f;
    d.rec.tubeHoleLength = 3.65f;
    d.rec.scheme = 21;
    workerFrameWorkBandsAddArms(&d.rec);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.supports));
    // The hole follows the left tube: 1 mm to its negative local x.
    EXPECT_FALSE(solidcheck::isInside(d.rec.frameWork, c + point(-1, 0, 0)));
}

// An additional arm drawn from a TAD bar ring's centre (where the pick on a
// screw puts it) to a band joins the ring to the framework whatever the angle at
// which it leaves the ring's plane: the room kept clear above and below the ring
// must not cut it off. Drawn the other way round (band to ring) too.
// An additional arm drawn from a TAD's ring (its pick snaps to the ring's
// centre) to a band: steep to the ring's plane it would leave through the hole
// and be cut off under the ring. Whether the rings are the TAD bars' (the
// additional-arms builder) or the TAD arms' (the full framework, where a TAD may
// also be the second one of an arm joining two), the arm leaves through the rim.
TEST(AddArmBuilders, AnArmFromATadRingJoinsItAtAnyAngleToTheRing)
{
    const point P = buildtest::archPoint(0.4, M_PI / 2, 0.9);  // on band 0, above the crown
    const point O = buildtest::archPoint(1.2, M_PI / 2, 5.0);
    const point u = meshkernel::normalized(P - O);
    const point w = meshkernel::normalized(meshkernel::cross(u, point(0, 0, 1)));
    struct Case {
        const char* builder;
        double degrees;  // the arm's angle to the ring's plane
        bool fromRing;
        bool secondTad;  // the ring is the second TAD of a TAD arm joining two
    } cases[] = {{"additional arms", 0, true, false},  {"additional arms", 30, true, false},
                 {"additional arms", 55, true, false}, {"additional arms", 55, false, false},
                 {"full", 0, true, false},             {"full", 55, true, false},
                 {"full", 55, false, false},           {"full", 55, true, true}};
    for (const Case& c : cases) {
        Design d;
        d.addBand("0", 0.4);
        d.addBand("1", 2.7);
        const double a = c.degrees * M_PI / 180.0;
        const point Y = meshkernel::normalized(float(std::sin(a)) * u + float(std::cos(a)) * meshkernel::cross(w, u));
        const point X = meshkernel::normalized(meshkernel::cross(Y, w));
        if (c.secondTad) {
            // From a TAD 8 mm away across the arch to the one at O.
            const point far = O + 8.0f * w;
            const point second[3] = {O, X, Y};
            std::vector<point> path;
            for (int i = 1; i < 8; ++i) path.push_back(far + (O - far) * (float(i) / 8.0f));
            d.rec.tadArmMeshes.push_back(d.keep(buildtest::tadArm(far, X, Y, path, Y, second)));
        } else {
            // Its own arm leaves the ring across the additional arm's way.
            d.rec.tadArmMeshes.push_back(d.keep(buildtest::tadArm(O, X, Y, {O - 3.0f * w}, Y)));
        }
        std::vector<point> path;
        for (int i = 0; i <= 150; ++i) path.push_back(O + (P - O) * (float(i) / 150.0f));
        if (!c.fromRing) std::reverse(path.begin(), path.end());
        d.rec.addArmCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 2.7, 60, M_PI / 2, 1.0), "armAdd_0"));
        d.rec.addArmCurves.push_back(d.addCurve(path, "armAdd_1"));
        d.rec.addArmRadii = {0.65f, 0.5f};
        const bool full = std::string(c.builder) == "full";
        d.rec.scheme = full ? 34 : 31;
        if (full)
            workerFrameWorkFull(&d.rec);
        else
            workerFrameWorkBandsAddArmsTads(&d.rec);
        const std::string what = std::string(c.builder) + ", " + std::to_string(int(c.degrees)) +
                                 (c.fromRing ? " from the ring" : " to the ring") +
                                 (c.secondTad ? " (second TAD)" : "");
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork)) << what;
        EXPECT_EQ(meshkernel::countClusters(d.rec.frameWork), 1) << what;
        // The ring is there with its hole through it.
        EXPECT_FALSE(solidcheck::isInside(d.rec.frameWork, O)) << what;
        EXPECT_TRUE(solidcheck::isInside(d.rec.frameWork, O + 1.75f * w)) << what;
    }
}

// A bar, an additional arm or a retainer support drawn through a crown reaches
// far deeper than the surface distance the bands are shaped by can see (a
// millimetre): whatever builds it, nothing of the result stays inside the arch
// (judged by the arch's exact signed distance, within a cell's rounding).
TEST(KeepOut, NothingOfAnyPartStaysInsideTheArch)
{
    struct Case {
        const char* what;
        WorkerMakeFramework* (*builder)(WorkerMakeFramework*);
        int kind;  // 0 support bar, 1 additional arm, 2 main arm
    } cases[] = {
        {"full framework, support bar", workerFrameWorkFull, 0},
        {"full framework, main arm", workerFrameWorkFull, 2},
        {"bands and additional arms", workerFrameWorkBandsAddArms, 1},
        {"bands, additional arms and bars", workerFrameWorkBandsAddArms, 0},
        {"retainer supports", workerRetainerFull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design d;
        d.rec.cellSize = 0.2;
        d.addBand("0", 0.5);
        d.addBand("1", 1.3);
        // From one band to the other, 1.6 mm under the crown's top midway.
        std::vector<point> path;
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            path.push_back(buildtest::archPoint(0.5 + 0.8 * t, M_PI / 2, 1.0 - 2.6 * std::sin(M_PI * t)));
        }
        Curve3D* curve = d.addCurve(path, c.kind == 0 ? "bar_0" : c.kind == 1 ? "armAdd_0" : "arm_0");
        if (c.kind == 0) d.rec.barCurves.push_back(curve);
        if (c.kind == 1) {
            d.rec.addArmCurves.push_back(curve);
            d.rec.addArmRadii.push_back(0.5f);
        }
        if (c.kind == 2) d.rec.armCurves.push_back(curve);
        c.builder(&d.rec);
        const meshkernel::meshDistance arch(d.arch.get());
        double deepest = 0.0;
        size_t judged = 0;
        for (Mesh* m : {d.rec.frameWork, d.rec.supports}) {
            if (!m) continue;
            judged += m->vertices.size();
            for (const point& p : m->vertices) deepest = std::max(deepest, -double(arch.getSignedDistanceFrom(p)));
        }
        EXPECT_GT(judged, 0u);
        EXPECT_LT(deepest, 0.5 * d.rec.cellSize) << "a part reaches " << deepest << " mm into the arch";
    }
}

// The undercut-free model the builders work on runs a little inside the arch
// in places; the bands seat on the arch itself: none of them lies inside it.
// The keep-out of the two models is made while the bands are extracted, the two
// models at once: on one thread and on several, the same mesh, vertex for vertex.
TEST(KeepOut, BandsSeatOnTheArchWhereTheWorkingModelLiesInsideItOnAnyThreadCount)
{
    const int threads = omp_get_max_threads();
    for (auto builder : {workerFrameWorkBands, workerFrameWorkFull, workerRetainerFull}) {
        Design d;
        d.rec.cellSize = 0.2;
        d.addBand("0", 0.5);
        d.addBand("1", 2.6);
        // The arch as scanned: the working model moved out by 0.15 mm.
        Mesh* seat = d.keep(new Mesh(d.arch.get(), false, false));
        meshkernel::offset(seat, 0.15f);
        seat->need_normals(true);
        d.rec.seatArch = seat;
        std::vector<std::unique_ptr<Mesh>> runs;
        for (int n : {1, std::max(threads, 3)}) {
            omp_set_num_threads(n);
            d.rec.problems.clear();
            builder(&d.rec);
            runs.emplace_back(d.rec.frameWork);
            delete d.rec.supports;
            d.rec.frameWork = d.rec.supports = nullptr;
        }
        omp_set_num_threads(threads);
        ASSERT_NE(runs[0], nullptr);
        ASSERT_FALSE(runs[0]->vertices.empty());
        const meshkernel::meshDistance arch(seat);
        double deepest = 0.0;
        for (const point& p : runs[0]->vertices) deepest = std::max(deepest, -double(arch.getSignedDistanceFrom(p)));
        EXPECT_LT(deepest, 0.5 * d.rec.cellSize) << "a band lies " << deepest << " mm inside the arch";
        ASSERT_NE(runs[1], nullptr);
        EXPECT_TRUE(runs[1]->vertices == runs[0]->vertices && runs[1]->faces == runs[0]->faces);
    }
}

// Round each screw the arch update cuts a hole wider than the ring; the
// undercut-free model fills the side of it that leans over, where the arms
// leave the ring, and cutting them there left slivers apart from the
// appliance. Here a palate as scanned faces the crowns (-y), the undercut-free
// model 0.6 mm nearer them, and a ring lies in that fill: the fill is no
// keep-out within the TAD's head (ring and neck), it is past the head, and the
// scan keeps out wherever it is, save the ring's own room.
TEST(KeepOut, TheUndercutFillIsNoKeepOutRoundATadsHeadTheScanIs)
{
    const auto plate = [](float y) {
        Mesh* m = testmesh::grid(40);
        for (point& v : m->vertices) v = point(v[0] - 20.0f, y, v[1] - 20.0f);
        return m;
    };
    const std::unique_ptr<Mesh> scan(plate(0.0f)), fill(plate(-0.6f)), deeperFill(plate(-0.7f));
    const point O(0.0f, -0.3f, 0.0f), X(1, 0, 0), Y(0, 1, 0);
    const std::unique_ptr<Mesh> tad(buildtest::tadArm(O, X, Y, {O + 3.0f * X}, Y));
    struct Case {
        const char* what;
        Mesh* working;
        Mesh* seat;
        float radial;  // along the ring's plane from its centre (ring radius 2.15)
        bool keptOut;
    } cases[] = {
        {"the fill where an arm leaves the ring", fill.get(), scan.get(), 2.9f, false},
        {"the fill at the end of the ring's neck", fill.get(), scan.get(), 3.3f, false},
        {"the fill past the TAD's head", fill.get(), scan.get(), 4.5f, true},
        {"the scan in the ring's room", deeperFill.get(), fill.get(), 2.2f, false},
        {"the scan where an arm leaves the ring", deeperFill.get(), fill.get(), 2.9f, true},
        {"the scan alone (no undercut-free model) where an arm leaves the ring", fill.get(), fill.get(), 2.9f, true},
    };
    for (const Case& c : cases) {
        WorkerMakeFramework w;
        w.workingArch = c.working;
        w.seatArch = c.seat;
        w.ringType = 1;
        w.ringExternalRadius = 2.15f;
        w.ringThickness = 1.0f;
        w.tadArmMeshes = {tad.get()};
        SDFGarbageCollector gc;
        SDF_Base* keepOut = archKeepOut(gc, &w, 0.03f);
        ASSERT_NE(keepOut, nullptr) << c.what;
        for (const point& along : {X, point(0, 0, 1), point(-0.6f, 0, -0.8f)}) {
            const point p = O + c.radial * along;
            EXPECT_EQ(keepOut->eval(meshkernel::dvec3(p[0], p[1], p[2])) < 0.0, c.keptOut) << c.what;
        }
    }
}

TEST(TubeHoles, EachHoleLowersTheEulerCharacteristicByTwo)
{
    EntityConstructor ec;
    struct Case {
        float width, height;
        int holes;
    } cases[] = {{0.0f, 0.8f, 0}, {0.8f, 0.0f, 2}, {0.8f, 0.8f, 2}};
    for (const Case& c : cases) {
        WorkerMakeFramework w;
        w.frameWork = ec.make_roundedbox(point(20, 6, 6), 0.5f, 2);
        const int before = eulerCharacteristic(w.frameWork);
        w.tubeFrames = {meshkernel::xform::translation(-5.0, 0.0, 0.0), meshkernel::xform::translation(5.0, 0.0, 0.0)};
        w.tubeSides = {-1.0f, 1.0f};
        w.tubeHoleWidth = c.width;
        w.tubeHoleHeight = c.height;
        w.tubeHoleLength = 6.0f;
        cutTubeHoles(&w);
        EXPECT_EQ(eulerCharacteristic(w.frameWork), before - 2 * c.holes) << c.width << " " << c.height;
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(w.frameWork));
        if (c.holes) {
            // The left hole sits at x = -6, the right one at x = +6.
            EXPECT_FALSE(solidcheck::isInside(w.frameWork, point(-6, 0, 0)));
            EXPECT_FALSE(solidcheck::isInside(w.frameWork, point(6, 0, 0)));
            EXPECT_TRUE(solidcheck::isInside(w.frameWork, point(-4.5f, 0, 0)));
        }
        delete w.frameWork;
    }
}

TEST(FullFramework, BandsArmsBarsRetentionsAndConnectors)
{
    Design d;
    d.addBand("0", 0.4, 4.0f);
    d.addBand("1", 2.7, 4.0f);
    d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 1.2, 40, M_PI / 2, 1.5), "arm_0"));
    d.rec.barCurves.push_back(d.addCurve(buildtest::crownPath(0.5, 2.6, 60, M_PI / 2, 4.0), "bar_0"));
    d.rec.retentions = true;
    // An expander connector: a small box joined onto the arm.
    EntityConstructor ec;
    Mesh* con = ec.make_roundedbox(point(3, 2, 2), 0.3f, 2);
    meshkernel::trans(con, buildtest::archPoint(0.8, M_PI / 2, 1.5));
    d.rec.connectors.push_back(d.addObject(con, "connectors"));
    d.rec.expanderSchemes = {11};
    d.rec.expanderBoxFlags = {true};
    d.rec.scheme = 11;  // handle seats smoothed, but no handle quad is given
    workerFrameWorkFull(&d.rec);
    EXPECT_FLOAT_EQ(d.rec.retentionRadius, 0.725f);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.supports));
}

// The full framework of a design with every part the scans use: one piece per
// side, and built twice from the same filling, after other builders ran on the
// same scene objects, and on one thread and on many, the same meshes, vertex for
// vertex.
TEST(FullFramework, TheSameMeshesTwiceAfterOtherBuildsAndOnAnyThreadCount)
{
    const int threads = omp_get_max_threads();
    Design d;
    d.addBand("0", 0.4, 4.0f);
    d.addBand("1", 2.7, 4.0f);
    d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 1.2, 40, M_PI / 2, 1.5), "arm_0"));
    d.rec.barCurves.push_back(d.addCurve(buildtest::crownPath(0.5, 2.6, 60, M_PI / 2, 2.0), "bar_0"));
    EntityConstructor ec;
    Mesh* con = ec.make_roundedbox(point(3, 2, 2), 0.3f, 2);
    meshkernel::trans(con, buildtest::archPoint(1.2, M_PI / 2, 1.5));
    d.rec.connectors.push_back(d.addObject(con, "connectors"));
    d.rec.expanderSchemes = {11};
    d.rec.expanderBoxFlags = {true};
    d.rec.scheme = 11;
    d.rec.retentions = true;
    struct Built {
        std::unique_ptr<Mesh> frame, supports;
    };
    auto build = [&](int n) {
        omp_set_num_threads(n);
        // The steps fill a new record for every build: the rim radius is given again.
        d.rec.retentionRadius = 0.5f;
        d.rec.problems.clear();
        workerFrameWorkFull(&d.rec);
        Built b{std::unique_ptr<Mesh>(d.rec.frameWork), std::unique_ptr<Mesh>(d.rec.supports)};
        d.rec.frameWork = d.rec.supports = nullptr;
        return b;
    };
    std::vector<Built> runs;
    runs.push_back(build(1));
    runs.push_back(build(1));
    // The bands builder and the arms builder on the same objects in between.
    workerFrameWorkBands(&d.rec);
    delete d.rec.frameWork;
    d.rec.frameWork = nullptr;
    workerFrameWorkBandsAddArms(&d.rec);
    delete d.rec.frameWork;
    delete d.rec.supports;
    d.rec.frameWork = d.rec.supports = nullptr;
    runs.push_back(build(std::max(threads, 4)));
    runs.push_back(build(3));
    omp_set_num_threads(threads);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(runs[0].frame.get()));
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(runs[0].supports.get()));
    // One piece per side: the arm and its connector are joined to band 0; the bar
    // is one piece.
    EXPECT_EQ(meshkernel::countClusters(runs[0].frame.get()), 2);
    EXPECT_EQ(meshkernel::countClusters(runs[0].supports.get()), 1);
    for (size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(runs[i].frame && runs[i].supports);
        EXPECT_TRUE(runs[i].frame->vertices == runs[0].frame->vertices);
        EXPECT_TRUE(runs[i].frame->faces == runs[0].frame->faces);
        EXPECT_TRUE(runs[i].supports->vertices == runs[0].supports->vertices);
        EXPECT_TRUE(runs[i].supports->faces == runs[0].supports->faces);
    }
}

// An expander's handle seats where the arm enters its connector: the seats are
// smoothed after the mesher across the curve where the boolean joined the
// connector to the arm, and the framework stays a solid wherever the connector
// lies against the mesher's grid, with the seats' plane across either axis.
TEST(FullFramework, HandleSeatsWhereTheArmEntersTheConnectorLeaveASolid)
{
    Design d;
    d.addBand("0", 0.4, 4.0f);
    d.addBand("1", 2.7, 4.0f);
    d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 1.2, 40, M_PI / 2, 1.5), "arm_0"));
    d.rec.expanderSchemes = {11};
    d.rec.expanderBoxFlags = {true};
    d.rec.scheme = 11;
    d.rec.cellSize = 0.2;
    // The arm comes in along -x: the connector's face toward it lies at +1.5.
    const point end = buildtest::archPoint(1.2, M_PI / 2, 1.5);
    EntityConstructor ec;
    auto build = [&](const point& at, bool acrossY, bool seats) {
        Mesh* con = ec.make_roundedbox(point(3, 2, 2), 0.3f, 2);
        meshkernel::trans(con, at);
        std::unique_ptr<Object3D> connector(buildtest::object(con, "connectors"));
        // The handle quad's first two corners give the seats' plane normal.
        Mesh quad;
        const point a = at + point(1.5f, -1, -1), b = at + point(1.5f, 1, -1), c = at + point(1.5f, -1, 1),
                    e = at + point(1.5f, 1, 1);
        quad.vertices = acrossY ? std::vector<point>{a, b, c, e} : std::vector<point>{a, c, b, e};
        d.rec.connectors = {connector.get()};
        d.rec.handleMeshes.clear();
        if (seats) d.rec.handleMeshes = {&quad};
        d.rec.problems.clear();
        workerFrameWorkFull(&d.rec);
        std::unique_ptr<Mesh> frame(d.rec.frameWork);
        delete d.rec.supports;
        d.rec.frameWork = d.rec.supports = nullptr;
        d.rec.connectors.clear();
        d.rec.handleMeshes.clear();
        return frame;
    };
    struct Case {
        point shift;
        bool acrossY;
    };
    const Case cases[] = {{point(0, 0, 0), true}, {point(0.1f, 0.1f, 0), true}, {point(0.05f, 0, 0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift[0]) + " " + std::to_string(c.shift[1]) +
                     (c.acrossY ? " across y" : " across z"));
        std::unique_ptr<Mesh> frame = build(end + c.shift, c.acrossY, true);
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(frame.get()));
        EXPECT_TRUE(d.rec.problems.isEmpty());
    }
    // The seats are smoothed: the framework differs from the one without them.
    std::unique_ptr<Mesh> plain = build(end, true, false), seated = build(end, true, true);
    ASSERT_TRUE(plain && seated);
    EXPECT_EQ(plain->faces, seated->faces);
    EXPECT_NE(plain->vertices, seated->vertices);
}

TEST(RetainerBuilders, HoledBandsAndTheRetainerWithLoops)
{
    Design d;
    Object3D* b0 = d.addBand("0", 0.4);
    d.addBand("1", 2.7);
    d.addBand("2", 1.2);
    // A hole marker on band 0.
    const point p = b0->mesh->vertices[b0->mesh->vertices.size() / 2];
    d.rec.holeMarkers.push_back(d.addMarker(p, 0.6f, "rhole_0"));
    // And one on no band: it is left out and said.
    d.rec.holeMarkers.push_back(d.addMarker(point(0, -40, 0), 0.6f, "rhole_1"));
    workerRetainerHoled(&d.rec);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    EXPECT_EQ(d.rec.problems.size(), 1);
    delete d.rec.frameWork;
    d.rec.frameWork = nullptr;

    d.rec.addArmCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 2.7, 80, M_PI / 2, 0.9), "armAdd_0"));
    d.rec.addArmRadii = {0.65f};
    Curve3D* bar = d.addCurve(buildtest::crownPath(1.0, 2.2, 40, M_PI / 2, 5.0), "bar_0");
    d.rec.barCurves.push_back(bar);
    d.rec.loopAnchors.push_back(bar->getPointById(20));
    workerRetainerFull(&d.rec);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.frameWork));
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(d.rec.supports));
}

namespace {

// A closed U-shaped arch: a tube of radius 4 along the arch curve (from arch
// parameter s0 to s1).
Mesh* closedArch(double cell, double s0 = 0.0, double s1 = M_PI)
{
    std::vector<point> path;
    for (int i = 0; i <= 60; ++i) path.push_back(buildtest::archPoint(s0 + (s1 - s0) * i / 60, M_PI / 2, -4.0));
    SDF_Tube t(path, 4.0f);
    SDF_Render r;
    return r.march_cube(t, meshkernel::dvec3(cell, cell, cell), 0.0);
}

// The same arch as closed shells modelled one by one, each overlapping the next
// (as crowns meshed separately are).
Mesh* overlappingShellsArch(double cell)
{
    auto* m = new Mesh;
    for (const auto& [s0, s1] : {std::pair{0.0, 0.45}, {0.2, 0.75}, {0.6, M_PI}})
        meshkernel::catMeshes(m, closedArch(cell, s0, s1), true);
    return m;
}

Mesh* boxAt(const point& c, const point& size)
{
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(size, 0.5f, 2);
    meshkernel::trans(m, c);
    return m;
}

}  // namespace

// Smallest distance from the vertices of m to the surface of arch.
float clearance(const Mesh* m, const Mesh* arch)
{
    const meshkernel::meshDistance d(arch);
    float lowest = 1e30f;
    for (const point& p : m->vertices) lowest = std::min(lowest, d.getUnsignedDistanceFrom(p));
    return lowest;
}

// A closed box mesh whose two halves share one edge: an operand the booleans refuse.
Mesh* pinchedBoxes(const point& c)
{
    EntityConstructor ec;
    Mesh* a = ec.make_cube(1);
    Mesh* b = ec.make_cube(1);
    meshkernel::trans(b, point(2, 2, 0));  // the cubes span -1..1: they touch along one edge
    meshkernel::catMeshes(a, b, true);
    Mesh* welded = meshkernel::weldMesh(a, false, false, 1e-5f);
    meshkernel::trans(welded, c);
    return welded;
}

TEST(TransferBites, EveryBiteIsASolidClearOfTheArchCutOrNot)
{
    // The bite solid is a block over the crown; the arch is either closed (a tube)
    // or the open scan surface of the synthetic arch, also with a gap in the crown
    // under the bite (as a scan has).
    // A bite solid wound inward (as a swept definition can be) gives the same
    // bite; so does a closed arch of overlapping shells. The cutter may run
    // through the whole bite, as the distalizer's molar cuts do.
    struct Case {
        const char* name;
        bool openArch, gap, cut, flipped;
        bool inwardBite = false, shells = false, through = false;
    };
    const Case cases[] = {{"closed arch", false, false, false, false},
                          {"closed arch, cut", false, false, true, false},
                          {"open arch", true, false, false, false},
                          {"open arch, cut", true, false, true, false},
                          {"open arch with a gap", true, true, false, false},
                          {"open arch wound the other way", true, false, false, true},
                          {"bite solid wound inward, cut", true, false, true, false, true},
                          {"closed arch of overlapping shells, cut", false, false, true, false, false, true},
                          {"cutter through the whole bite", true, false, true, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d;
        Mesh* archMesh = c.openArch ? new Mesh(d.arch.get(), false, false)
                                    : (c.shells ? overlappingShellsArch(0.5) : closedArch(0.5));
        if (c.gap) {
            const point at = buildtest::archPoint(0.35, M_PI / 2, 0.0);
            std::vector<bool> drop(archMesh->faces.size(), false);
            for (size_t f = 0; f < drop.size(); ++f)
                drop[f] = meshkernel::dist(archMesh->centroid(int(f)), at) < 0.8f;
            meshkernel::remove_faces(archMesh, drop);
            meshkernel::remove_unused_vertices(archMesh);
        }
        if (c.flipped) archMesh->flip();
        Object3D* arch = d.addObject(archMesh, "upper_undercut");
        Mesh* biteMesh = boxAt(buildtest::archPoint(0.3, M_PI / 2, -2.0), point(12, 12, 9));
        if (c.inwardBite) biteMesh->flip();
        Object3D* bite = d.addObject(biteMesh, "bite_upper");
        std::unique_ptr<Mesh> cutter(c.through ? boxAt(buildtest::archPoint(0.3, M_PI / 2, 2.0) + point(3, 0, 0), point(2, 40, 4))
                                               : boxAt(buildtest::archPoint(0.3, M_PI / 2, 2.0) + point(3, 0, 0), point(2, 2, 4)));
        for (int side = 0; side < 2; ++side) {
            // The transfer bite and the distalizer's bite (right side) by the same rules.
            Mesh* result = nullptr;
            QStringList problems;
            if (side == 0) {
                WorkerMakeTransferBite w;
                w.workingArchObject = arch;
                w.biteDefinition = bite;
                if (c.cut) w.cutMeshes = {cutter.get()};
                workerTransferBite(&w);
                result = w.bite;
                problems = w.problems;
            } else {
                WorkerMakeDigitalDistalizerTransferBite w;
                w.workingArchObject = arch;
                w.rightBite = bite;
                if (c.cut) w.cutMeshes = {cutter.get()};
                workerDigitalDistalizerTransferBite(&w);
                EXPECT_EQ(w.leftResult, nullptr);
                result = w.rightResult;
                problems = w.problems;
            }
            std::unique_ptr<Mesh> owned(result);
            EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
            ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(result));
            EXPECT_EQ(meshkernel::countClusters(result), 1);
            // The meshed surface keeps its vertices 0.1 off the arch; a cut adds
            // vertices on its faces, which chord the offset surface.
            EXPECT_GE(clearance(result, archMesh), c.cut ? 0.08f : 0.099f);
            // The hollow: the arch surface lies inside it, not in the bite.
            EXPECT_FALSE(solidcheck::isInside(result, buildtest::archPoint(0.3, M_PI / 2, 0.0)));
            EXPECT_TRUE(solidcheck::isInside(result, buildtest::archPoint(0.3, M_PI / 2, 1.0)));
            EXPECT_EQ(solidcheck::isInside(result, buildtest::archPoint(0.3, M_PI / 2, 1.5) + point(3.0f, 0, 0)),
                      !c.cut);
        }
    }
}

TEST(TransferBites, AFailedBooleanIsReportedAndLeavesNoBite)
{
    Design d(20, 4);
    Object3D* arch = d.addObject(closedArch(0.5), "upper_undercut");
    Object3D* bite = d.addObject(boxAt(buildtest::archPoint(0.3, M_PI / 2, -2.0), point(12, 12, 9)), "bite_upper");
    const point at = buildtest::archPoint(0.3, M_PI / 2, 2.0) + point(3, 0, 0);
    std::unique_ptr<Mesh> good(boxAt(at, point(2, 2, 4)));
    std::unique_ptr<Mesh> refused(pinchedBoxes(at));
    // Cutting with the refused operand, and joining it to a good cutter.
    for (const std::vector<Mesh*>& cuts : {std::vector<Mesh*>{refused.get()}, {good.get(), refused.get()}}) {
        WorkerMakeTransferBite w;
        w.workingArchObject = arch;
        w.biteDefinition = bite;
        w.cutMeshes = cuts;
        workerTransferBite(&w);
        EXPECT_EQ(w.bite, nullptr);
        EXPECT_EQ(w.problems.size(), 1);

        WorkerMakeDigitalDistalizerTransferBite dd;
        dd.workingArchObject = arch;
        dd.leftBite = bite;
        dd.cutMeshes = cuts;
        workerDigitalDistalizerTransferBite(&dd);
        EXPECT_EQ(dd.leftResult, nullptr);
        EXPECT_FALSE(dd.problems.isEmpty());
    }
    // An open bite solid, or none, builds nothing and says so.
    Mesh* open = boxAt(buildtest::archPoint(0.3, M_PI / 2, -2.0), point(12, 12, 9));
    open->faces.pop_back();
    WorkerMakeTransferBite w;
    w.workingArchObject = arch;
    w.biteDefinition = d.addObject(open, "bite_lower");
    workerTransferBite(&w);
    EXPECT_EQ(w.bite, nullptr);
    EXPECT_EQ(w.problems.size(), 1);
    WorkerMakeTransferBite none;
    workerTransferBite(&none);
    EXPECT_EQ(none.bite, nullptr);
    EXPECT_EQ(none.problems.size(), 1);
}

// The blocked arch is rebuilt from points; its mesher can leave a slit open
// from the border up between two crowns, where the rays toward the crowns pass
// and the arch under the slit counts as outside. Given the arch as scanned, the
// bite keeps clear of it all the same: no vertex inside it or nearer than the
// offset.
TEST(TransferBites, TheBiteKeepsClearOfTheScannedArchWhereItsBlockedModelIsSlit)
{
    Design d;
    const int across = 24;
    // Two rows of the arch's grid at arch parameter 0.3 (1.3 mm wide), from the
    // outer rim over the crown's top down to three quarters of its inner side.
    Mesh* slit = new Mesh(d.arch.get(), false, false);
    std::vector<bool> drop(slit->faces.size(), false);
    for (int i = 11; i <= 12; ++i)
        for (int j = 0; j < 18; ++j) drop[size_t(2 * (i * across + j))] = drop[size_t(2 * (i * across + j) + 1)] = true;
    meshkernel::remove_faces(slit, drop);
    meshkernel::remove_unused_vertices(slit);
    Object3D* blocked = d.addObject(slit, "upper_undercut");
    Object3D* bite = d.addObject(boxAt(buildtest::archPoint(0.3, M_PI / 2, -2.0), point(12, 12, 9)), "bite_upper");
    const meshkernel::meshDistance arch(d.arch.get());
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "transfer bite" : "distalizer bite");
        Mesh* result = nullptr;
        QStringList problems;
        if (side == 0) {
            WorkerMakeTransferBite w;
            w.workingArchObject = blocked;
            w.seatArch = d.arch.get();
            w.biteDefinition = bite;
            workerTransferBite(&w);
            result = w.bite;
            problems = w.problems;
        } else {
            WorkerMakeDigitalDistalizerTransferBite w;
            w.workingArchObject = blocked;
            w.seatArch = d.arch.get();
            w.leftBite = bite;
            workerDigitalDistalizerTransferBite(&w);
            result = w.leftResult;
            problems = w.problems;
        }
        std::unique_ptr<Mesh> owned(result);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(result));
        EXPECT_EQ(meshkernel::countClusters(result), 1);
        float lowest = 1e30f;
        point at;
        for (const point& p : result->vertices)
            if (const float h = arch.getSignedDistanceFrom(p); h < lowest) lowest = h, at = p;
        EXPECT_GE(lowest, 0.099f) << "a bite vertex lies " << lowest << " mm off the arch (negative: inside) at ("
                                  << at[0] << ", " << at[1] << ", " << at[2] << ")";
        // The hollow over the crown is there beside the slit.
        EXPECT_FALSE(solidcheck::isInside(result, buildtest::archPoint(0.3, M_PI / 2, 0.0)));
        EXPECT_TRUE(solidcheck::isInside(result, buildtest::archPoint(0.3, M_PI / 2, 1.0)));
    }
}

TEST(FullFramework, AConnectorTheBooleansRefuseIsReported)
{
    Design d(20, 4);
    d.rec.scheme = 43;  // no connector boxes are cut first
    std::unique_ptr<Object3D> good(buildtest::object(boxAt(point(0, 0, 1.5f), point(2, 2, 2)), "connectors"));
    std::unique_ptr<Object3D> refused(buildtest::object(pinchedBoxes(point(0, 0, 1.5f)), "connectors"));
    for (auto [connector, joined] : {std::pair{good.get(), true}, {refused.get(), false}}) {
        d.rec.problems.clear();
        d.rec.connectors = {connector};
        Mesh* frame = boxAt(point(0, 0, 0), point(6, 6, 2));
        const size_t faces = frame->faces.size();
        Mesh* out = joinConnectors(frame, &d.rec);
        std::unique_ptr<Mesh> owned(out);
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(out));
        EXPECT_EQ(out->faces.size() != faces, joined);
        EXPECT_EQ(d.rec.problems.size(), joined ? 0 : 1);
    }
}

// An expander's connector support sits against its connector with a hairline
// gap (0.04 mm on the real parts): joined with the connectors it becomes part of
// the framework's one piece. One far from everything is not bridged.
TEST(FullFramework, AConnectorSupportAgainstItsConnectorJoinsTheFramework)
{
    Design d(20, 4);
    d.rec.scheme = 43;  // no connector boxes are cut first
    std::unique_ptr<Object3D> connector(buildtest::object(boxAt(point(0, 0, 1.5f), point(2, 2, 2)), "con-l"));
    struct Case {
        float gap;  // from the connector's side to the support's
        int pieces;
    } cases[] = {{0.04f, 1}, {-0.3f, 1}, {2.0f, 2}};
    for (const Case& c : cases) {
        d.rec.problems.clear();
        const point centre(1.0f + c.gap + 1.2f, 0, 2.2f);
        std::unique_ptr<Object3D> support(buildtest::object(boxAt(centre, point(2.4f, 1.4f, 1.2f)), "supports-l"));
        d.rec.connectors = {connector.get()};
        d.rec.connectorSupports = {support.get()};
        std::unique_ptr<Mesh> out(joinConnectors(boxAt(point(0, 0, 0), point(6, 6, 2)), &d.rec));
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(out.get())) << c.gap;
        EXPECT_EQ(meshkernel::countClusters(out.get()), c.pieces) << c.gap;
        EXPECT_TRUE(solidcheck::isInside(out.get(), centre)) << c.gap;
        EXPECT_TRUE(d.rec.problems.isEmpty()) << c.gap;
    }
    d.rec.connectorSupports.clear();
}

namespace {

// A face-like open surface: a sphere cap of radius 80 over x, y in -50..50, its
// faces looking toward +z, the top at z = 20.
Mesh* faceScan()
{
    auto* m = new Mesh;
    const int n = 100;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -50.0f + 100.0f * i / n, y = -50.0f + 100.0f * j / n;
            m->vertices.emplace_back(x, y, std::sqrt(80.0f * 80.0f - x * x - y * y) - 60.0f);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + n + 1;
            m->faces.emplace_back(a, b, b + 1);
            m->faces.emplace_back(a, b + 1, a + 1);
        }
    m->need_normals(true);
    return m;
}

float faceHeight(float x, float y) { return std::sqrt(80.0f * 80.0f - x * x - y * y) - 60.0f; }

// A flat outline patch of nx x ny mm around (x, y) at z, its frame's Z along +z.
Mesh* shapePatch(float x, float y, float z, int nx = 16, int ny = 12)
{
    auto* m = new Mesh;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) m->vertices.emplace_back(x - nx * 0.5f + i, y - ny * 0.5f + j, z);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const int a = i * (ny + 1) + j, b = a + ny + 1;
            m->faces.emplace_back(a, b, b + 1);
            m->faces.emplace_back(a, b + 1, a + 1);
        }
    m->setXref(point(x, y, z), point(x, y, z), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    m->need_normals(true);
    return m;
}

struct FaceMaskDesign {
    Design d{20, 4};
    WorkerFaceMask w;
    FaceMaskDesign(bool sensor)
    {
        w.face = d.addObject(faceScan(), "face");
        w.faceOffset = 0.5f;
        w.frontThickness = 4.5f;
        w.chinThickness = 4.5f;
        const float front = faceHeight(0, 25), chin = faceHeight(0, -25);
        w.frontShape = d.addObject(shapePatch(0, 25, front + 10.0f), "FM_FrontShape");
        w.frontSupport = d.addObject(boxAt(point(3, 25, front + 7.0f), point(4, 4, 4)), "FM_FrontSup");
        if (sensor) w.frontHoler = d.addObject(boxAt(point(-4, 25, front + 2.0f), point(2, 2, 12)), "FM_FrontHoler");
        w.chinShape = d.addObject(shapePatch(0, -25, chin + 10.0f, 24, 20), "FM_ChinShape");
        Mesh* chinPart = boxAt(point(0, -25, chin + 8.0f), point(4, 4, 4));
        const point foot(0, -25, chin + 6.5f);
        chinPart->setXref(foot, foot, point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
        w.chinSupport = d.addObject(chinPart, "FM_ChinSup");
        w.chinHoler = d.addObject(boxAt(point(4, -25, chin + 2.0f), point(1.5f, 1.5f, 12)), "FM_ChinHoler");
        w.bar = d.addObject(boxAt(point(0, 0, 25), point(4, 60, 4)), "FM_Bar");
    }
    ~FaceMaskDesign()
    {
        delete w.frontResult;
        delete w.chinResult;
        delete w.faceSupport;
    }
};

}  // namespace

TEST(FaceMaskBuilder, ThreeSolidsOnTheOffsetFace)
{
    for (bool sensor : {false, true}) {
        SCOPED_TRACE(sensor);
        FaceMaskDesign m(sensor);
        workerFaceMask(&m.w);
        EXPECT_TRUE(m.w.problems.isEmpty()) << m.w.problems.join("; ").toStdString();
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(m.w.frontResult));
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(m.w.chinResult));
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(m.w.faceSupport));
        // The front pad: from the face moved out by 0.5 to 4.5 mm above that; the
        // sensor slot goes through it.
        const float front = faceHeight(-4, 25);
        EXPECT_FALSE(solidcheck::isInside(m.w.frontResult, point(-4, 25, front + 0.3f)));
        EXPECT_EQ(solidcheck::isInside(m.w.frontResult, point(-4, 25, front + 2.5f)), !sensor);
        EXPECT_FALSE(solidcheck::isInside(m.w.frontResult, point(-4, 25, front + 5.3f)));
        EXPECT_TRUE(solidcheck::isInside(m.w.frontResult, point(3, 25, front + 7.0f)));  // the support part joined
        // The chin seat is raised to the foot of its part; the holer is cut.
        const float chin = faceHeight(0, -25);
        EXPECT_TRUE(solidcheck::isInside(m.w.chinResult, point(0, -25, chin + 6.0f)));
        EXPECT_FALSE(solidcheck::isInside(m.w.chinResult, point(4, -25, chin + 3.0f)));
        // The face support closes 10 mm below the lowest point of the mask.
        float lowest = 1e9f, lowestMask = 1e9f;
        for (const point& p : m.w.faceSupport->vertices) lowest = std::min(lowest, p[2]);
        for (const Mesh* part : {m.w.frontResult, m.w.chinResult, m.w.bar->mesh})
            for (const point& p : part->vertices) lowestMask = std::min(lowestMask, p[2]);
        EXPECT_NEAR(lowest, lowestMask - 10.0f, 1e-3f);
    }
}

TEST(FaceMaskBuilder, AnOpenSupportPartFarAboveThePadIsJoinedAsASolid)
{
    // The front part: an open shell (its bottom missing) wound inward, its rim
    // 15 mm above the face and flared below the ring over it.
    for (bool inward : {false, true}) {
        SCOPED_TRACE(inward);
        FaceMaskDesign m(false);
        const float front = faceHeight(3, 25);
        Mesh* part = boxAt(point(3, 25, front + 20.0f), point(4, 4, 8));
        std::vector<bool> bottom(part->faces.size(), false);
        for (size_t f = 0; f < bottom.size(); ++f) bottom[f] = part->centroid(int(f))[2] < front + 16.05f;
        meshkernel::remove_faces(part, bottom);
        meshkernel::remove_unused_vertices(part);
        part->need_neighbors(true);
        part->need_adjacentfaces(true);
        for (size_t v = 0; v < part->vertices.size(); ++v)
            if (part->is_bdy(int(v))) {
                const point out = meshkernel::normalized(point(part->vertices[v][0] - 3, part->vertices[v][1] - 25, 0));
                part->vertices[v] += out * 1.5f - point(0, 0, 1.0f);
            }
        if (inward) part->flip();
        m.w.frontSupport = m.d.addObject(part, "FM_FrontSup");
        workerFaceMask(&m.w);
        EXPECT_TRUE(m.w.problems.isEmpty()) << m.w.problems.join("; ").toStdString();
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(m.w.frontResult));
        // The part joined, and closed by the pad it reaches down into.
        EXPECT_TRUE(solidcheck::isInside(m.w.frontResult, point(3, 25, front + 20.0f)));
        EXPECT_TRUE(solidcheck::isInside(m.w.frontResult, point(3, 25, front + 8.0f)));
    }
}

TEST(FaceMaskBuilder, MissedRaysKeepTheVertexAndMissingPartsAreReported)
{
    // A patch reaching past the face's edge: the vertices whose rays miss stay.
    std::unique_ptr<Mesh> face(faceScan());
    std::unique_ptr<Mesh> shape(shapePatch(48, 0, 40));
    meshkernel::rtCore rays(face.get());
    std::unique_ptr<Mesh> part(boxAt(point(48, 0, faceHeight(48, 0) + 6.0f), point(3, 3, 3)));
    QStringList problems;
    std::unique_ptr<Mesh> pad(facemask::buildSupports(true, shape.get(), part.get(), face.get(), &rays, 4.5f, nullptr,
                                                      problems));
    for (const point& p : pad->vertices) EXPECT_LT(meshkernel::len(p), 1e3f);

    // A raw scan with a fin on one of its edges (a non-manifold edge the booleans
    // refuse) is repaired first.
    {
        FaceMaskDesign raw(false);
        Mesh* scan = raw.w.face->mesh;
        const auto f = scan->faces[scan->faces.size() / 2];
        scan->vertices.push_back(scan->vertices[size_t(f[0])] + point(0, 0, 1));
        scan->faces.emplace_back(f[0], f[1], int(scan->vertices.size()) - 1);
        raw.w.face->initKDTree();
        workerFaceMask(&raw.w);
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(raw.w.faceSupport));
    }

    // No chin holer: nothing is built, and it says so.
    FaceMaskDesign m(false);
    m.w.chinHoler = nullptr;
    workerFaceMask(&m.w);
    EXPECT_EQ(m.w.frontResult, nullptr);
    EXPECT_EQ(m.w.chinResult, nullptr);
    EXPECT_EQ(m.w.faceSupport, nullptr);
    EXPECT_EQ(m.w.problems.size(), 1);
}

TEST(TransferBites, TheSameBiteAndMaskOnOneThreadAndOnMany)
{
    const int threads = omp_get_max_threads();
    Design d;
    Object3D* arch = d.addObject(new Mesh(d.arch.get(), false, false), "upper_undercut");
    Object3D* bite = d.addObject(boxAt(buildtest::archPoint(0.3, M_PI / 2, -2.0), point(12, 12, 9)), "bite_upper");
    std::unique_ptr<Mesh> cutter(boxAt(buildtest::archPoint(0.3, M_PI / 2, 2.0) + point(3, 0, 0), point(2, 2, 4)));
    std::vector<std::unique_ptr<Mesh>> bites, masks;
    for (int n : {1, std::max(threads, 4)}) {
        omp_set_num_threads(n);
        WorkerMakeTransferBite w;
        w.workingArchObject = arch;
        w.biteDefinition = bite;
        w.cutMeshes = {cutter.get()};
        workerTransferBite(&w);
        bites.emplace_back(w.bite);
        FaceMaskDesign m(true);
        workerFaceMask(&m.w);
        masks.emplace_back(m.w.chinResult);
        m.w.chinResult = nullptr;
    }
    omp_set_num_threads(threads);
    ASSERT_TRUE(bites[0] && bites[1] && masks[0] && masks[1]);
    EXPECT_TRUE(bites[0]->vertices == bites[1]->vertices && bites[0]->faces == bites[1]->faces);
    EXPECT_TRUE(masks[0]->vertices == masks[1]->vertices && masks[0]->faces == masks[1]->faces);
}

TEST(MelvoBuilders, AreasInternalsAndAppliance)
{
    Design d(40, 8);
    WorkerMakeMelvo w;
    w.cellSize = 0.6;
    Object3D* upper = d.addObject(closedArch(0.5), "upperArch");
    Mesh* lowerMesh = closedArch(0.5);
    meshkernel::trans(lowerMesh, point(0, 0, -12));
    Object3D* lower = d.addObject(lowerMesh, "lowerArch");
    Object3D* area = d.addObject(buildtest::patch(upper->mesh, buildtest::archPoint(0.5, M_PI / 2, 0.0), 3.5f),
                                 "band_0_0.8");
    Object3D* flat = d.addObject(buildtest::patch(upper->mesh, buildtest::archPoint(2.5, M_PI / 2, 0.0), 3.5f),
                                 "band_1");
    w.upperAreas = {area, flat};
    workerMelvoUnloadedBands(&w);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(w.upperResult));
    EXPECT_EQ(w.lowerResult, nullptr);
    delete w.upperResult;

    w.upperModel = upper;
    w.lowerModel = lower;
    workerMelvoInternals(&w);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(w.upperResult));
    // Without bars and areas the lower internal model is a plain copy.
    ASSERT_NE(w.lowerResult, nullptr);
    EXPECT_EQ(w.lowerResult->vertices, lower->mesh->vertices);
    Object3D* upperInternal = d.addObject(w.upperResult, "upper_internal");
    Object3D* lowerInternal = d.addObject(w.lowerResult, "lower_internal");
    w.upperResult = w.lowerResult = nullptr;

    w.upperModel = upperInternal;
    w.lowerModel = lowerInternal;
    w.templateObject = d.addObject(boxAt(point(0, 10, -6), point(56, 30, 14)), "melvo");
    workerMelvo(&w);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(w.appliance));
    delete w.appliance;

    // A missing internal model is said, not a crash.
    w.lowerModel = nullptr;
    workerMelvo(&w);
    EXPECT_EQ(w.appliance, nullptr);
    EXPECT_FALSE(w.problems.isEmpty());
}

namespace {

// A drawn boundary at height y: the outline of a band 8 wide around a
// horseshoe arch (front at z = 4, distal ends at x = +-20, z = -26), inner side
// first, densified as a curve's tessellation is.
std::vector<point> boundaryOutline(float y)
{
    std::vector<point> outer, inner;
    for (int i = 0; i <= 8; ++i) {
        const double t = M_PI * i / 8;
        double nx = 30.0 * std::cos(t), nz = 20.0 * std::sin(t);
        const double l = std::hypot(nx, nz);
        nx /= l;
        nz /= l;
        const double cx = 20.0 * std::cos(t), cz = -26.0 + 30.0 * std::sin(t);
        outer.emplace_back(float(cx + 4 * nx), y, float(cz + 4 * nz));
        inner.emplace_back(float(cx - 4 * nx), y, float(cz - 4 * nz));
    }
    std::vector<point> loop = inner;
    loop.insert(loop.end(), outer.rbegin(), outer.rend());
    std::vector<point> dense;
    for (size_t i = 0; i < loop.size(); ++i)
        for (int k = 0; k < 10; ++k)
            dense.push_back(loop[i] + (loop[(i + 1) % loop.size()] - loop[i]) * (float(k) / 10.0f));
    return dense;
}

}  // namespace

// The template drawn between two boundaries, minus two internal models that
// bulge through its front: a closed solid with both models carved out. A
// template stored with its faces inward (as projects saved before the template
// was turned outward hold it) gives the same appliance, not a surface that runs
// into the grid's bounds.
TEST(MelvoBuilders, ApplianceFromADrawnTemplateIsASolidWhicheverWayItFaces)
{
    namespace melvo = meshkernel::melvo;
    const melvo::Sections sections = melvo::sectionsBetween(melvo::boundarySection(boundaryOutline(-5.0f), 3.0f),
                                                            melvo::boundarySection(boundaryOutline(6.0f), 3.0f));
    ASSERT_EQ(sections[0].size(), size_t(melvo::kSectionPoints));
    Mesh* drawn = melvo::templateMesh(sections, true);
    ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(drawn));
    Mesh* inward = new Mesh(drawn, false, false);
    meshkernel::faceflip(inward);

    Design d(40, 8);
    WorkerMakeMelvo w;
    w.cellSize = 0.4;
    for (float y : {3.0f, -3.0f}) {
        Mesh* m = testmesh::sphere(4.0f, 24, 16);
        meshkernel::trans(m, point(0, y, 4));
        (y > 0 ? w.upperModel : w.lowerModel) = d.addObject(m, y > 0 ? "upper_internal" : "lower_internal");
    }
    std::unique_ptr<Mesh> appliances[2];
    Object3D* templates[2] = {d.addObject(drawn, "melvo_template"), d.addObject(inward, "melvo_template_inward")};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "template as drawn" : "template stored inward");
        w.templateObject = templates[k];
        workerMelvo(&w);
        appliances[k].reset(w.appliance);
        w.appliance = nullptr;
        ASSERT_TRUE(solidcheck::isSolidForTheKernelToo(appliances[k].get()));
        // Both distal ends of the template are kept, both models' centres carved.
        EXPECT_TRUE(solidcheck::isInside(appliances[k].get(), point(20, 0.5f, -26)));
        EXPECT_TRUE(solidcheck::isInside(appliances[k].get(), point(-20, 0.5f, -26)));
        EXPECT_FALSE(solidcheck::isInside(appliances[k].get(), point(0, 3, 4)));
        EXPECT_FALSE(solidcheck::isInside(appliances[k].get(), point(0, -3, 4)));
    }
    // The stored template is left as it was.
    EXPECT_EQ(inward->faces[0], Mesh::Face(drawn->faces[0][2], drawn->faces[0][1], drawn->faces[0][0]));
    EXPECT_EQ(appliances[0]->vertices, appliances[1]->vertices);
    EXPECT_EQ(appliances[0]->faces, appliances[1]->faces);
}

namespace {

// The synthetic scan (an open dome band, crowns toward +z) posed as the
// orientation step leaves a scanned arch: front toward +z, the upper arch's
// crowns down with their tips at y = 2, the lower arch's up with theirs at
// y = -2; the scan's cut along the gum 9 mm away from the tips.
Mesh* posedScan(bool upper)
{
    Mesh* m = testmesh::syntheticArch(60, 12);
    for (point& v : m->vertices)
        v = upper ? point(v[0], 11.0f - v[2], v[1]) : point(-v[0], v[2] - 11.0f, v[1]);
    m->need_normals(true);
    return m;
}

// A boundary drawn around the posed arch at height y: 4 mm inside and outside
// its curve, inner side first, densified as a curve's tessellation is.
std::vector<point> boundaryAroundPosedArch(float y)
{
    std::vector<point> inner, outer;
    for (int i = 0; i <= 12; ++i) {
        const double s = M_PI * i / 12;
        double nx = 20.0 * std::cos(s), nz = 25.0 * std::sin(s);
        const double l = std::hypot(nx, nz);
        const double cx = 25.0 * std::cos(s), cz = 20.0 * std::sin(s);
        inner.emplace_back(float(cx - 4 * nx / l), y, float(cz - 4 * nz / l));
        outer.emplace_back(float(cx + 4 * nx / l), y, float(cz + 4 * nz / l));
    }
    std::vector<point> loop = inner;
    loop.insert(loop.end(), outer.rbegin(), outer.rend());
    std::vector<point> dense;
    for (size_t i = 0; i < loop.size(); ++i)
        for (int k = 0; k < 10; ++k)
            dense.push_back(loop[i] + (loop[(i + 1) % loop.size()] - loop[i]) * (float(k) / 10.0f));
    return dense;
}

}  // namespace

// Scans as they come, open along the gum: each internal model is a closed solid
// (the upper one with its bar, the lower one without bars or areas), and the
// appliance cut from the template drawn between them is a solid that keeps the
// template's room between the arches, with both crowns carved out of it.
TEST(MelvoBuilders, OpenScansGiveSolidInternalModelsAndAnApplianceInsideTheTemplate)
{
    Design d(40, 8);
    WorkerMakeMelvo w;
    w.cellSize = 0.4;
    w.upperModel = d.addObject(posedScan(true), "upperArch");
    w.lowerModel = d.addObject(posedScan(false), "lowerArch");
    // A bar on the palatal side of the front teeth, against the arch.
    w.upperBars = {d.addObject(boxAt(point(0, 6.5f, 13.5f), point(10, 2.5f, 4)), "bar_0")};
    workerMelvoInternals(&w);
    EXPECT_TRUE(w.problems.isEmpty()) << w.problems.join(' ').toStdString();
    ASSERT_TRUE(solidcheck::isSolid(w.upperResult)) << "upper internal model";
    ASSERT_TRUE(solidcheck::isSolid(w.lowerResult)) << "lower internal model";
    // The crowns and the bar are inside; past the base a millimetre beyond the
    // cut there is nothing.
    EXPECT_TRUE(solidcheck::isInside(w.upperResult, point(0, 4, 20)));
    EXPECT_TRUE(solidcheck::isInside(w.upperResult, point(0, 6.5f, 12.5f)));
    EXPECT_TRUE(solidcheck::isInside(w.lowerResult, point(0, -4, 20)));
    EXPECT_TRUE(solidcheck::isInside(w.lowerResult, point(0, -11.5f, 20)));
    EXPECT_FALSE(solidcheck::isInside(w.lowerResult, point(0, -13.5f, 20)));
    EXPECT_FALSE(solidcheck::isInside(w.lowerResult, point(0, 0, 20))) << "the gap between the arches";

    namespace melvo = meshkernel::melvo;
    const melvo::Sections sections =
        melvo::sectionsBetween(melvo::boundarySection(boundaryAroundPosedArch(-6.0f), 3.0f),
                               melvo::boundarySection(boundaryAroundPosedArch(6.0f), 3.0f));
    ASSERT_EQ(sections[0].size(), size_t(melvo::kSectionPoints));
    Mesh* shape = melvo::templateMesh(sections, true);
    ASSERT_TRUE(solidcheck::isSolid(shape));
    w.templateObject = d.addObject(shape, "melvo_template");
    w.upperModel = d.addObject(w.upperResult, "upper_internal");
    w.lowerModel = d.addObject(w.lowerResult, "lower_internal");
    w.upperResult = w.lowerResult = nullptr;
    w.cellSize = 0.3;
    workerMelvo(&w);
    std::unique_ptr<Mesh> appliance(w.appliance);
    w.appliance = nullptr;
    ASSERT_TRUE(solidcheck::isSolid(appliance.get()));
    // Within the template's box, not a block filling the grid.
    shape->need_bbox(true);
    appliance->need_bbox(true);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(appliance->bbox.min[k], shape->bbox.min[k] - 0.5f) << k;
        EXPECT_LE(appliance->bbox.max[k], shape->bbox.max[k] + 0.5f) << k;
    }
    EXPECT_TRUE(solidcheck::isInside(appliance.get(), point(0, 0, 20))) << "the room between the arches";
    EXPECT_TRUE(solidcheck::isInside(appliance.get(), point(20.6f, 0, 11.3f))) << "between the premolars";
    EXPECT_FALSE(solidcheck::isInside(appliance.get(), point(0, 4, 20))) << "the upper crown";
    EXPECT_FALSE(solidcheck::isInside(appliance.get(), point(0, -4, 20))) << "the lower crown";
    EXPECT_FALSE(solidcheck::isInside(appliance.get(), point(0, 0, 0))) << "the middle of the arch, outside the band";

    // A template that crosses itself, as a loft between boundaries drawn
    // unevenly can: the upper rim of its inner wall in front pushed out through
    // the outer wall. The appliance is still a solid.
    auto* folded = new Mesh(shape, false, false);
    for (point& v : folded->vertices)
        if (v[1] > 5.0f && v[2] > 12.0f && v[2] < 14.0f && std::fabs(v[0]) < 6.0f) v[2] += 20.0f;
    ASSERT_FALSE(solidcheck::isSolid(folded));
    w.templateObject = d.addObject(folded, "melvo_template_folded");
    workerMelvo(&w);
    appliance.reset(w.appliance);
    w.appliance = nullptr;
    EXPECT_TRUE(solidcheck::isSolid(appliance.get())) << "from the folded template";
}

namespace {

// A box with sharp edges, centred at c.
Mesh* sharpBox(const point& c, const point& size)
{
    EntityConstructor ec;
    Mesh* m = ec.make_cube(1);  // spans -1 .. 1
    for (point& p : m->vertices)
        p = point(c[0] + 0.5f * size[0] * p[0], c[1] + 0.5f * size[1] * p[1], c[2] + 0.5f * size[2] * p[2]);
    return m;
}

}  // namespace

TEST(TransferBites, ACutBiteIsASolidWhereverTheCutLies)
{
    // A box bite over a closed arch, cut by a slab 2 thick across it (as a
    // bracket or molar relief can be): through the middle, with a face on the
    // bite's face, grazing the bite's face from inside, astride the bite's face.
    // The cut's crossing curves make faces a rounding step thin; none may turn
    // over into its neighbours.
    Design d;
    Object3D* arch = d.addObject(closedArch(0.5), "upper_undercut");
    const point c = buildtest::archPoint(0.3, M_PI / 2, -2.0);
    const point half(6, 6, 4.5);
    Object3D* bite = d.addObject(boxAt(c, half * 2.0f), "bite_upper");
    struct Slab {
        int axis;
        float offset;
    };
    std::vector<Slab> slabs;
    for (int axis = 0; axis < 3; ++axis)
        for (const float off : {0.0f, half[axis] - 1.0f, half[axis] - 1.0f + 1e-4f, half[axis]})
            slabs.push_back({axis, off});
    slabs.push_back({1, 3.5f});
    for (const Slab& s : slabs) {
        point size(40, 40, 40), at = c;
        size[s.axis] = 2.0f;
        at[s.axis] += s.offset;
        std::unique_ptr<Mesh> cutter(sharpBox(at, size));
        SCOPED_TRACE("slab across axis " + std::to_string(s.axis) + " at " + std::to_string(s.offset));
        WorkerMakeTransferBite w;
        w.workingArchObject = arch;
        w.biteDefinition = bite;
        w.cutMeshes = {cutter.get()};
        workerTransferBite(&w);
        std::unique_ptr<Mesh> plain(w.bite);
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(plain.get()));
        WorkerMakeDigitalDistalizerTransferBite dd;
        dd.workingArchObject = arch;
        dd.rightBite = bite;
        dd.cutMeshes = {cutter.get()};
        workerDigitalDistalizerTransferBite(&dd);
        std::unique_ptr<Mesh> distalizer(dd.rightResult);
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(distalizer.get()));
    }
}

// The internal model of a real scan (16,000 triangles, posed as the
// orientation leaves it) is as fine as the print needs and no finer: within the
// tolerance of the surface the mesher makes at the design's cell (the tolerance
// is judged on a ball below), in a fraction of its faces, and a closed solid.
TEST(MelvoBuilders, InternalModelsOfRealScansAreNoFinerThanThePrintNeeds)
{
    if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
    Design d(40, 8);
    WorkerMakeMelvo w;
    w.cellSize = 0.2;  // the default tessellation
    for (const bool upper : {true}) {
        const std::string stem = upper ? realscans::kUpperA : realscans::kLowerA;
        std::unique_ptr<Mesh> scan(readModelFile(QString::fromStdString(realscans::stlPath(stem))));
        ASSERT_NE(scan, nullptr);
        const std::vector<int> labels = realscanlabels::faceLabels(QString::fromStdString(realscans::plyPath(stem)), *scan);
        ASSERT_EQ(labels.size(), scan->faces.size());
        (upper ? w.upperModel : w.lowerModel) =
            d.addObject(realscanlabels::posedCopy(*scan, labels, upper, upper ? 0.5f : -0.5f), upper ? "upperArch" : "lowerArch");
    }
    workerMelvoInternals(&w);
    for (Mesh* m : {w.upperResult}) {
        ASSERT_NE(m, nullptr);
        const size_t meshed = m == w.upperResult ? w.upperMeshedFaces : w.lowerMeshedFaces;
        std::cout << "[internal model] " << (m == w.upperResult ? "upper" : "lower") << ": " << meshed
                  << " faces as meshed, " << m->faces.size() << " made lean" << std::endl;
        EXPECT_LE(m->faces.size() * 4, meshed);
        EXPECT_GE(m->faces.size(), size_t(kInternalModelFewestFaces));
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(m));
    }
    delete w.upperResult;
    delete w.lowerResult;
}

// A solid made lean keeps within the tolerance of the given one, both ways, and
// stops halving where the next halving would leave it; a solid already at its
// fewest faces is given back as it is.
TEST(MelvoBuilders, ALeanSolidStaysWithinItsToleranceOfTheMeshedOne)
{
    SDFGarbageCollector gc;
    auto* ball = new SDF_Sphere(point(0, 0, 0), 6.0f);
    gc.append(ball);
    Mesh* full = meshNode(*ball, 0.15);
    ASSERT_NE(full, nullptr);
    const std::unique_ptr<Mesh> reference(new Mesh(*full));
    const size_t meshed = full->faces.size();
    for (const float tolerance : {0.002f, 0.02f}) {
        SCOPED_TRACE(tolerance);
        std::unique_ptr<Mesh> lean(leanSolid(new Mesh(*reference), tolerance, 500));
        ASSERT_NE(lean, nullptr);
        EXPECT_TRUE(solidcheck::isSolidForTheKernelToo(lean.get()));
        const meshkernel::meshDistance toLean(lean.get()), toFull(reference.get());
        float worst = 0.0f;
        for (const point& v : reference->vertices) worst = std::max(worst, toLean.getUnsignedDistanceFrom(v));
        for (const point& v : lean->vertices) worst = std::max(worst, toFull.getUnsignedDistanceFrom(v));
        EXPECT_LE(worst, tolerance);
        if (tolerance > 0.01f) EXPECT_LE(lean->faces.size() * 8, meshed) << lean->faces.size() << " of " << meshed;
    }
    // At its fewest faces already: the same mesh.
    EXPECT_EQ(leanSolid(full, 0.02f, int(meshed)), full);
    delete full;
}

// The keep-out tells the arch's inside from its outside next to the surface of
// every real scan, whose triangles are uneven (long slivers beside small ones):
// its value at a point 0.06 mm under or 0.09 mm over a face is that point's
// distance from the surface less the 0.03 mm it is grown by, the point under a
// face inside. Each scan's count of wrong answers and its first are named.
TEST(KeepOut, TellsInsideFromOutsideNextToTheSurfaceOfEveryRealScan)
{
    if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
    const float grow = 0.03f;
    for (const auto& entry : std::filesystem::directory_iterator(realscans::folder() + "/stl")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::unique_ptr<Mesh> scan(readModelFile(QString::fromStdString(entry.path().string())));
        ASSERT_NE(scan, nullptr);
        const SDF_ArchKeepOut keepOut(scan.get(), point(0, -1, 0), grow);
        // The faces of the surface it keeps out of (the scan's largest piece).
        scan.reset(archScanSurface(scan.get()));
        int wrong = 0, probes = 0;
        std::string first;
        for (const auto& f : scan->faces) {
            const point& a = scan->vertices[size_t(f[0])];
            const point n = meshkernel::cross(scan->vertices[size_t(f[1])] - a, scan->vertices[size_t(f[2])] - a);
            const float l = meshkernel::len(n);
            if (!(l > 1e-6f)) continue;
            const point c = (a + scan->vertices[size_t(f[1])] + scan->vertices[size_t(f[2])]) / 3.0f;
            for (const float h : {-0.06f, 0.09f}) {
                const point q = c + n * (h / l);
                const double v = keepOut.eval(meshkernel::dvec3(q[0], q[1], q[2]));
                ++probes;
                // No surface point is farther than the probe's own face, so the
                // distance is at most |h| either way; a point under a face is
                // inside (no crown is thinner than twice that).
                const bool near = std::fabs(v + double(grow)) <= double(std::fabs(h)) + 1e-3;
                if (near && (h > 0.0f || v < 0.0)) continue;
                if (++wrong == 1)
                    first = "(" + std::to_string(q[0]) + ", " + std::to_string(q[1]) + ", " + std::to_string(q[2]) +
                            ") " + std::to_string(h) + " mm off its face reads " + std::to_string(v);
            }
        }
        std::printf("%s: %d of %d probes on the wrong side\n", name.c_str(), wrong, probes);
        // A few probes from slivers at the open border may read the other
        // side (1 in 2000 allowed); a distance taken from the wrong face, as
        // along the normal of the nearest vertex, misses thousands.
        EXPECT_LE(wrong, probes / 2000) << "first: " << first;
    }
}
