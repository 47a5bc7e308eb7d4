// Every builder on a synthetic arch: the solids it returns are closed,
// edge-manifold, outward-oriented and free of self-intersections (checked with
// CGAL's polygon mesh processing, and by the kernel's own self-intersection
// marking), and the builders' own rules hold.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include "BuilderFixture.h"
#include "EntityConstructor.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Octree.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"

namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
using buildtest::Design;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Builds the CGAL mesh; false when the faces do not form an edge- and
// vertex-manifold, consistently oriented surface.
bool toSurfaceMesh(const Mesh* m, SurfaceMesh& out)
{
    std::vector<K::Point_3> pts;
    for (const point& p : m->vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& f : m->faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) return false;
    PMP::polygon_soup_to_polygon_mesh(pts, faces, out);
    return true;
}

::testing::AssertionResult isSolid(const Mesh* m)
{
    if (!m || m->faces.empty()) return ::testing::AssertionFailure() << "no mesh";
    SurfaceMesh sm;
    if (!toSurfaceMesh(m, sm)) return ::testing::AssertionFailure() << "not a manifold surface";
    if (!CGAL::is_closed(sm)) return ::testing::AssertionFailure() << "not closed";
    if (PMP::does_self_intersect(sm)) return ::testing::AssertionFailure() << "self-intersecting";
    // The kernel's own marking (the healing's) agrees that the solid is clean.
    Mesh copy(const_cast<Mesh*>(m), false, false);
    copy.need_bsphere(true);
    meshkernel::Octree tree(&copy, copy.bsphere.center, copy.bsphere.r, copy.bsphere.r / 30.0f);
    tree.build();
    if (const int marked = tree.checkSelfIntersections())
        return ::testing::AssertionFailure() << marked << " faces marked self-intersecting by the kernel";
    if (!PMP::is_outward_oriented(sm)) return ::testing::AssertionFailure() << "inward oriented";
    return ::testing::AssertionSuccess();
}

int eulerCharacteristic(const Mesh* m)
{
    std::set<std::pair<int, int>> edges;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) edges.insert(std::minmax(f[k], f[(k + 1) % 3]));
    return int(m->vertices.size()) - int(edges.size()) + int(m->faces.size());
}

// True when p lies inside the closed mesh.
bool inside(const Mesh* m, const point& p)
{
    SurfaceMesh sm;
    toSurfaceMesh(m, sm);
    CGAL::Side_of_triangle_mesh<SurfaceMesh, K> side(sm);
    return side(K::Point_3(p[0], p[1], p[2])) == CGAL::ON_BOUNDED_SIDE;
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
    ASSERT_TRUE(isSolid(d.rec.frameWork));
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

TEST(BandBuilders, GuideIgnoresExtensions)
{
    Design d;
    d.addBand("2", 0.5);
    workerFrameWorkBands(&d.rec);
    ASSERT_TRUE(isSolid(d.rec.frameWork));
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
    ASSERT_TRUE(isSolid(d.rec.frameWork));
    // The hole of the ring goes through the framework.
    EXPECT_FALSE(inside(d.rec.frameWork, O));
    EXPECT_TRUE(inside(d.rec.frameWork, O + point(1.8f, 0, 0)));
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
        EXPECT_TRUE(isSolid(m.get())) << gap;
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
    ASSERT_TRUE(isSolid(d.rec.frameWork));
    ASSERT_TRUE(isSolid(d.rec.supports));
    // The hole follows the left tube: 1 mm to its negative local x.
    EXPECT_FALSE(inside(d.rec.frameWork, c + point(-1, 0, 0)));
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
        EXPECT_TRUE(isSolid(w.frameWork));
        if (c.holes) {
            // The left hole sits at x = -6, the right one at x = +6.
            EXPECT_FALSE(inside(w.frameWork, point(-6, 0, 0)));
            EXPECT_FALSE(inside(w.frameWork, point(6, 0, 0)));
            EXPECT_TRUE(inside(w.frameWork, point(-4.5f, 0, 0)));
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
    ASSERT_TRUE(isSolid(d.rec.frameWork));
    ASSERT_TRUE(isSolid(d.rec.supports));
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
    ASSERT_TRUE(isSolid(d.rec.frameWork));
    EXPECT_EQ(d.rec.problems.size(), 1);
    delete d.rec.frameWork;
    d.rec.frameWork = nullptr;

    d.rec.addArmCurves.push_back(d.addCurve(buildtest::crownPath(0.4, 2.7, 80, M_PI / 2, 0.9), "armAdd_0"));
    d.rec.addArmRadii = {0.65f};
    Curve3D* bar = d.addCurve(buildtest::crownPath(1.0, 2.2, 40, M_PI / 2, 5.0), "bar_0");
    d.rec.barCurves.push_back(bar);
    d.rec.loopAnchors.push_back(bar->getPointById(20));
    workerRetainerFull(&d.rec);
    ASSERT_TRUE(isSolid(d.rec.frameWork));
    ASSERT_TRUE(isSolid(d.rec.supports));
}

namespace {

// A closed U-shaped arch: a tube of radius 4 along the arch curve.
Mesh* closedArch(double cell)
{
    std::vector<point> path;
    for (int i = 0; i <= 60; ++i) path.push_back(buildtest::archPoint(M_PI * i / 60, M_PI / 2, -4.0));
    SDF_Tube t(path, 4.0f);
    SDF_Render r;
    return r.march_cube(t, meshkernel::dvec3(cell, cell, cell), 0.0);
}

Mesh* boxAt(const point& c, const point& size)
{
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(size, 0.5f, 2);
    meshkernel::trans(m, c);
    return m;
}

}  // namespace

TEST(TransferBites, BiteMinusArchAndCuts)
{
    Design d(20, 4);
    Object3D* arch = d.addObject(closedArch(0.5), "upper_undercut");
    Object3D* bite = d.addObject(boxAt(buildtest::archPoint(0.3, M_PI / 2, -2.0), point(12, 12, 9)), "bite_upper");
    WorkerMakeTransferBite w;
    EXPECT_EQ(w.cellSize, 0.4000000059604645);
    w.workingArchObject = arch;
    w.biteDefinition = bite;
    workerTransferBite(&w);
    ASSERT_TRUE(isSolid(w.bite));
    // The arch surface lies 0.1 inside the bite's hollow.
    EXPECT_FALSE(inside(w.bite, buildtest::archPoint(0.3, M_PI / 2, -1.0)));
    delete w.bite;

    // Two overlapping cut volumes are united, then removed.
    std::unique_ptr<Mesh> cut1(boxAt(buildtest::archPoint(0.3, M_PI / 2, 2.0) + point(3, 0, 0), point(2, 2, 4)));
    std::unique_ptr<Mesh> cut2(boxAt(buildtest::archPoint(0.3, M_PI / 2, 2.0) + point(4, 0, 0), point(2, 2, 4)));
    w.cutMeshes = {cut1.get(), cut2.get()};
    workerTransferBite(&w);
    ASSERT_TRUE(isSolid(w.bite));
    EXPECT_FALSE(inside(w.bite, buildtest::archPoint(0.3, M_PI / 2, 3.0) + point(3.5f, 0, 0)));
    delete w.bite;

    WorkerMakeDigitalDistalizerTransferBite dd;
    dd.workingArchObject = arch;
    dd.rightBite = bite;
    dd.cutMeshes = {cut1.get()};
    workerDigitalDistalizerTransferBite(&dd);
    EXPECT_EQ(dd.leftResult, nullptr);
    ASSERT_TRUE(isSolid(dd.rightResult));
    delete dd.rightResult;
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
    ASSERT_TRUE(isSolid(w.upperResult));
    EXPECT_EQ(w.lowerResult, nullptr);
    delete w.upperResult;

    w.upperModel = upper;
    w.lowerModel = lower;
    workerMelvoInternals(&w);
    ASSERT_TRUE(isSolid(w.upperResult));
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
    ASSERT_TRUE(isSolid(w.appliance));
    delete w.appliance;

    // A missing internal model is said, not a crash.
    w.lowerModel = nullptr;
    workerMelvo(&w);
    EXPECT_EQ(w.appliance, nullptr);
    EXPECT_FALSE(w.problems.isEmpty());
}
