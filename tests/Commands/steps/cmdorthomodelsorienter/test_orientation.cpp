// The orientation step: the frame from the five picks, the appliance reference
// point, the view the picks start from, the symmetry job, applying the oriented pose in a real main window
// (model frame, dependent entities, "expRefPts"), the handles' movement rows,
// the refined and undercut-free models of the post-processing, and the
// redefinition of a finished orientation.
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Axis3D.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "TestMeshes.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "OrientationTestKit.h"
#include "RealScanFiles.h"
#include "TreeViewFrame.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"
#include "ui_mainwindow.h"
#include "ui_treeviewframe.h"
#include "wizard.h"

namespace {

using meshkernel::point;
using orientationtest::archPicks;
using orientationtest::randomPose;
using orientationtest::symmetricArch;

// Counts the emissions of a signal without arguments.
template <class Sender, class Signal>
std::shared_ptr<int> countSignal(Sender* sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return count;
}

float distance(point a, point b) { return meshkernel::len(a - b); }

point transformed(const meshkernel::xform& T, point p) { return T * p; }

template <class V>
point toPoint(const V& v)
{
    return point(float(v[0]), float(v[1]), float(v[2]));
}

// The largest distance from a vertex of the mesh to the nearest vertex of its
// mirror image in x = 0 (vertex order: the fixture's rings mirror each other).
float mirrorError(const meshkernel::Mesh& m)
{
    float worst = 0.0f;
    for (const point& v : m.vertices) {
        const point mirrored(-v[0], v[1], v[2]);
        float best = 1e30f;
        for (const point& w : m.vertices) best = std::min(best, meshkernel::dist2(w, mirrored));
        worst = std::max(worst, std::sqrt(best));
    }
    return worst;
}

}  // namespace

// ---------------------------------------------------------------- the picks' frame

TEST(OrientationPicks, SidesFollowTheViewerWhateverThePickOrder)
{
    const std::array<point, 5> p = archPicks();
    const point viewer(0.0f, -1.0f, 0.0f);  // an upper arch seen from below
    // The posterior points in several orders: the frame is the same.
    const std::array<std::array<int, 4>, 4> orders = {{{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 4, 1, 2}, {4, 3, 2, 1}}};
    for (const auto& order : orders) {
        std::array<point, 5> picks{p[0], p[size_t(order[0])], p[size_t(order[1])], p[size_t(order[2])],
                                   p[size_t(order[3])]};
        orientation::ArchPicks f;
        ASSERT_TRUE(orientation::archPicksFrame(picks, viewer, false, f));
        EXPECT_GE(meshkernel::dot(meshkernel::cross(f.Af - f.P0, f.Bf - f.P0), viewer), 0.0f);
        // The rearmost point of each side.
        EXPECT_LT(distance(f.Af, p[4]), 1e-5f);
        EXPECT_LT(distance(f.Bf, p[3]), 1e-5f);
        // Upward, forward and to the side (the last molars are not picked
        // quite symmetrically).
        EXPECT_LT(distance(f.N, point(0, 1, 0)), 1e-5f);
        EXPECT_GT(meshkernel::dot(f.R, point(0, 0, 1)), 0.99f);
        EXPECT_GT(meshkernel::dot(f.Y, point(1, 0, 0)), 0.99f);
        EXPECT_NEAR(meshkernel::dot(f.R, f.Y), 0.0f, 1e-6f);
    }

    // A lower arch, picked with the same points and view, reverses N and T.
    orientation::ArchPicks upper, lower;
    ASSERT_TRUE(orientation::archPicksFrame(p, viewer, false, upper));
    ASSERT_TRUE(orientation::archPicksFrame(p, viewer, true, lower));
    EXPECT_LT(distance(lower.N, -upper.N), 1e-6f);
    EXPECT_LT(distance(lower.T, -upper.T), 1e-6f);
}

TEST(OrientationPicks, ThreePosteriorPointsOnOneSideAreRefused)
{
    const std::array<point, 5> p = archPicks();
    orientation::ArchPicks f;
    EXPECT_FALSE(orientation::archPicksFrame({p[0], p[1], p[4], p[4] + point(0.5f, 0, 0), p[2]}, point(0, -1, 0),
                                             false, f));
}

TEST(OrientationPicks, ApplianceReferenceByScheme)
{
    orientation::ArchPicks f;
    ASSERT_TRUE(orientation::archPicksFrame(archPicks(), point(0, -1, 0), false, f));
    const orientation::TadScrews none;
    struct Case {
        int scheme;
        point expected;
    };
    const Case cases[] = {
        {0, f.C}, {13, 0.5f * (f.Af + f.Bf)}, {27, 0.5f * (f.Af + f.Bf)}, {15, f.P0}, {28, f.P0}};
    for (const Case& c : cases)
        EXPECT_LT(distance(orientation::applianceReference(f, none, false, false, c.scheme), c.expected), 1e-5f)
            << c.scheme;

    // TAD schemes: a missing screw takes its partner's place, in both pairs.
    orientation::TadScrews one;
    one.origin[1] = point(5, -3, 2);
    one.present[1] = true;
    orientation::TadScrews both = one;
    both.origin[0] = one.origin[1];
    both.present[0] = true;
    EXPECT_LT(distance(orientation::applianceReference(f, one, true, false, 2),
                       orientation::applianceReference(f, both, true, false, 2)),
              1e-5f);
    orientation::TadScrews four = both;
    four.origin[3] = point(-6, 1, 4);
    four.present[3] = true;
    orientation::TadScrews fourFull = four;
    fourFull.origin[2] = four.origin[3];
    fourFull.present[2] = true;
    EXPECT_LT(distance(orientation::applianceReference(f, four, true, true, 2),
                       orientation::applianceReference(f, fourFull, true, true, 2)),
              1e-5f);
}

// ---------------------------------------------------------------- the view the picks start from

// The arch's own axes are found whatever its pose: the camera looks at the
// teeth (out of the side away from a scan's cut rim or a model's flat base,
// else the way asked), with the back of the horseshoe up on the screen.
TEST(OrientationView, ArchIsSeenFromItsTeethWithItsBackUpInAnyPose)
{
    // The canonical tube with its base side made the mirror image of its teeth
    // (segment j of a ring mirrors segment 16 - j).
    auto mirroredTube = [] {
        meshkernel::Mesh* tube = symmetricArch(64, 16);
        for (int i = 0; i < 64; ++i)
            for (int j = 1; j < 8; ++j)
                tube->vertices[size_t(i * 16 + j)][1] = -tube->vertices[size_t(i * 16 + 16 - j)][1];
        return tube;
    };
    const meshkernel::xform tilted =
        meshkernel::xform::translation(-20.0, 7.0, 31.0) * meshkernel::xform::rotation(1.1, -0.4, 0.9, 0.2);
    struct Case {
        const char* name;
        meshkernel::Mesh* arch;
        meshkernel::xform pose;
        point preferred;     // the looking direction asked for when the shape does not tell
        bool teethSideFound;
    };
    const Case cases[] = {
        {"open scan", orientationtest::occlusalHalf(false), randomPose(), point(0, 1, 0), true},
        {"model on a base", orientationtest::occlusalHalf(true), tilted, point(0, 1, 0), true},
        // The canonical tube is flatter on its base side.
        {"closed tube", symmetricArch(64, 16), tilted, point(0, 1, 0), true},
        // Alike on both sides, closed: the asked direction; against it, its opposite.
        {"mirrored tube", mirroredTube(), meshkernel::xform(), point(0.1f, 1, 0), false},
        {"mirrored tube, asked the other way", mirroredTube(), meshkernel::xform(), point(0, -1, 0.1f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<meshkernel::Mesh> arch(c.arch);
        meshkernel::apply_xform(arch.get(), c.pose);
        const point origin = c.pose * point(0, 0, 0);
        const point teeth = meshkernel::normalized(c.pose * point(0, -1, 0) - origin);
        const point back = meshkernel::normalized(c.pose * point(0, 0, -1) - origin);
        const std::optional<orientation::PickingView> view = orientation::archPickingView(*arch, c.preferred);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->teethSideFound, c.teethSideFound);
        const float toTeeth = c.teethSideFound || meshkernel::dot(c.preferred, teeth) < 0.0f ? -1.0f : 1.0f;
        EXPECT_GT(toTeeth * meshkernel::dot(view->intoScreen, teeth), 0.99f);
        EXPECT_TRUE(view->backFound);
        EXPECT_GT(meshkernel::dot(view->screenUp, back), 0.95f);
        EXPECT_NEAR(meshkernel::dot(view->screenUp, view->intoScreen), 0.0f, 1e-4f);
    }
    EXPECT_FALSE(orientation::archPickingView(meshkernel::Mesh(), point(0, 1, 0)).has_value());
}

// ---------------------------------------------------------------- the symmetry job

TEST(OrientationJobs, SymmetryJobTurnsAPosedArchIntoTheSystemAxes)
{
    std::unique_ptr<meshkernel::Mesh> canonical(symmetricArch(64, 16));
    const meshkernel::xform pose = randomPose();
    auto* posed = new meshkernel::Mesh(canonical.get(), false, false);
    meshkernel::apply_xform(posed, pose);
    std::array<point, 5> picks = archPicks();
    for (point& p : picks) p = transformed(pose, p);
    const point viewer = transformed(pose, point(0, -1, 0)) - transformed(pose, point(0, 0, 0));

    orientation::ArchPicks f;
    ASSERT_TRUE(orientation::archPicksFrame(picks, viewer, false, f));
    orientation::WorkerSymmetryPlane record;
    record.source = posed;
    record.plane = orientation::archInitialPlane(f);
    ASSERT_EQ(orientation::workerSymmetryPlaneArches(&record), &record);
    ASSERT_NE(record.result, nullptr);
    EXPECT_TRUE(record.refined);
    EXPECT_EQ(record.source, nullptr);

    const meshkernel::Mesh& out = *record.result;
    ASSERT_EQ(out.vertices.size(), canonical->vertices.size());
    // Only turned and moved: the canonical arch up to a translation.
    point t(0, 0, 0);
    for (size_t i = 0; i < out.vertices.size(); ++i) t += out.vertices[i] - canonical->vertices[i];
    t /= float(out.vertices.size());
    float worst = 0.0f;
    for (size_t i = 0; i < out.vertices.size(); ++i)
        worst = std::max(worst, distance(out.vertices[i] - t, canonical->vertices[i]));
    EXPECT_LT(worst, 0.05f);
    EXPECT_NEAR(t[0], 0.0f, 0.02f);  // the symmetry plane is x = 0
    EXPECT_LT(mirrorError(out), 0.05f);
    // The copy's frame is the world's; the model's frame maps onto it.
    EXPECT_LT(distance(out.getXrefO(), point(0, 0, 0)), 1e-3f);
    EXPECT_LT(distance(out.getXrefX(), point(1, 0, 0)), 1e-4f);
    EXPECT_LT(distance(out.getXrefY(), point(0, 1, 0)), 1e-4f);
    EXPECT_NEAR(meshkernel::len(record.frameY), 1.0f, 1e-5f);
    EXPECT_NEAR(meshkernel::len(record.frameZ), 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- two arches

// Two real scans of one mouth as the files hold them (not registered to each
// other: they cross) overlap; the upper arch with a lower arch closing on it
// (its own mirror image across a plane by its crowns' tips, just touching) does
// not, whichever way the upper scan's faces are wound; the same lower arch
// with its crowns 3 mm into the upper one does.
TEST(OrientationJobs, TwoArchesOverlapUnlessTheyClose)
{
    if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
    std::unique_ptr<meshkernel::Mesh> upper(readModelFile(QString::fromStdString(realscans::stlPath(realscans::kUpperA))));
    std::unique_ptr<meshkernel::Mesh> lower(readModelFile(QString::fromStdString(realscans::stlPath(realscans::kLowerA))));
    ASSERT_TRUE(upper && lower);
    const orientation::ArchOverlap files = orientation::lowerInsideUpper(*upper, *lower);
    EXPECT_TRUE(files.overlaps()) << files.share << " " << files.deepest;

    // The crowns of this scan point to +y; a lower arch closing on them.
    upper->need_bbox(true);
    const float tips = upper->bbox.max[1];
    auto closing = [&](float into) {
        auto* m = new meshkernel::Mesh(*upper);
        for (meshkernel::point& v : m->vertices) v[1] = 2.0f * (tips + 0.3f - into * 0.5f) - v[1];
        for (auto& f : m->faces) std::swap(f[1], f[2]);
        m->normals.clear();
        return std::unique_ptr<meshkernel::Mesh>(m);
    };
    meshkernel::Mesh inverted(*upper);
    for (auto& f : inverted.faces) std::swap(f[1], f[2]);
    const struct {
        const char* what;
        float into;
        bool overlaps;
    } cases[] = {{"touching", 0.0f, false}, {"the crowns 3 mm into the upper arch", 4.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<meshkernel::Mesh> closes = closing(c.into);
        for (const meshkernel::Mesh* u : {upper.get(), &inverted}) {
            const orientation::ArchOverlap o = orientation::lowerInsideUpper(*u, *closes);
            EXPECT_EQ(o.overlaps(), c.overlaps) << o.share << " " << o.deepest;
        }
    }
}

// ---------------------------------------------------------------- post-processing kernels

TEST(OrientationJobs, RefinedArchReachesTheEdgeLengthAndFineArchesStayAsTheyAre)
{
    std::unique_ptr<meshkernel::Mesh> arch(symmetricArch(64, 16));
    const float before = arch->stat(meshkernel::Mesh::StatOpMean, meshkernel::Mesh::StatValEdgeLength);
    ASSERT_GT(before, 0.4f);
    std::unique_ptr<meshkernel::Mesh> refined(orientation::refinedArch(arch.get()));
    ASSERT_NE(refined, nullptr);
    const float after = refined->stat(meshkernel::Mesh::StatOpMean, meshkernel::Mesh::StatValEdgeLength);
    EXPECT_LE(after, orientation::kRefinedMeanEdge);
    EXPECT_GT(after, orientation::kRefinedMeanEdge / 2.0f);  // no subdivision too many
    EXPECT_EQ(refined->normals.size(), refined->vertices.size());
    EXPECT_EQ(refined->adjacentfaces.size(), refined->vertices.size());

    // Already fine: copied as it is.
    std::unique_ptr<meshkernel::Mesh> again(orientation::refinedArch(refined.get()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->faces.size(), refined->faces.size());
    EXPECT_EQ(orientation::refinedArch(nullptr), nullptr);
}

TEST(OrientationJobs, RefinedArchIsHealedFirstAndReportsWhatRemains)
{
    // Edges of more than two faces and faces on the corners of another, in a mesh.
    auto defects = [](const meshkernel::Mesh* m) {
        std::map<std::pair<int, int>, int> edges;
        std::map<std::array<int, 3>, int> faces;
        for (const meshkernel::Mesh::Face& f : m->faces) {
            std::array<int, 3> s = {f[0], f[1], f[2]};
            std::sort(s.begin(), s.end());
            ++faces[s];
            for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
        }
        int nonManifold = 0, duplicates = 0;
        for (const auto& [e, n] : edges) nonManifold += n > 2;
        for (const auto& [f, n] : faces) duplicates += n - 1;
        return std::pair{nonManifold, duplicates};
    };
    // A scan with a face given twice and a fin on another edge: subdivided as
    // they are, both would come out by the hundred.
    std::unique_ptr<meshkernel::Mesh> arch(symmetricArch(64, 16));
    const meshkernel::Mesh::Face dup = arch->faces[100];
    arch->faces.push_back(dup);
    const meshkernel::Mesh::Face at = arch->faces[300];
    arch->vertices.push_back(arch->vertices[size_t(at[0])] + point(0.3f, 2.0f, 0.1f));
    arch->faces.push_back(meshkernel::Mesh::Face(at[1], at[0], int(arch->vertices.size()) - 1));
    ASSERT_NE(defects(arch.get()), std::pair(0, 0));

    orientation::RefinementReport report;
    testing::internal::CaptureStderr();
    std::unique_ptr<meshkernel::Mesh> refined(orientation::refinedArch(arch.get(), &report));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(refined, nullptr);
    EXPECT_EQ(defects(refined.get()), std::pair(0, 0));
    EXPECT_GE(report.removedFaces, 2);
    EXPECT_TRUE(report.clean());
    EXPECT_LE(refined->stat(meshkernel::Mesh::StatOpMean, meshkernel::Mesh::StatValEdgeLength),
              orientation::kRefinedMeanEdge);

    // A second copy of the arch turned a little about the vertical axis crosses
    // the first: no duplicate, fin or non-manifold edge, so the faces stay and
    // the report says so.
    std::unique_ptr<meshkernel::Mesh> pierced(symmetricArch(64, 16));
    const size_t nv = pierced->vertices.size(), nf = pierced->faces.size();
    const float turn = 0.08f;
    for (size_t i = 0; i < nv; ++i) {
        const point p = pierced->vertices[i];
        pierced->vertices.push_back(point(std::cos(turn) * p[0] + std::sin(turn) * p[2], p[1],
                                          -std::sin(turn) * p[0] + std::cos(turn) * p[2]));
    }
    for (size_t i = 0; i < nf; ++i) {
        const meshkernel::Mesh::Face f = pierced->faces[i];
        pierced->faces.push_back(meshkernel::Mesh::Face(f[0] + int(nv), f[1] + int(nv), f[2] + int(nv)));
    }
    std::unique_ptr<meshkernel::Mesh> kept(orientation::refinedArch(pierced.get(), &report));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(report.removedFaces, 0);
    EXPECT_GE(report.selfIntersectingFaces, 2);
    EXPECT_FALSE(report.clean());
}

TEST(OrientationJobs, UndercutSurfaceKeepsWhatIsSeenAlongTheDirection)
{
    std::unique_ptr<meshkernel::Mesh> arch(symmetricArch(64, 16));
    // Seen from below (the occlusal side of an upper arch).
    std::unique_ptr<meshkernel::Mesh> undercut(orientation::undercutSurface(arch.get(), point(0, -1, 0)));
    ASSERT_NE(undercut, nullptr);
    ASSERT_FALSE(undercut->faces.empty());
    // Nothing of the base (y > 0 beyond the widest part) is kept, the cusps are.
    float lowest = 1e30f, highest = -1e30f;
    for (const point& v : undercut->vertices) {
        lowest = std::min(lowest, v[1]);
        highest = std::max(highest, v[1]);
    }
    EXPECT_LT(lowest, -5.0f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_EQ(orientation::undercutSurface(nullptr, point(0, -1, 0)), nullptr);
}

// ---------------------------------------------------------------- the command in a main window

namespace {

class OrientationCommand : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        wizard = window->getWizard();
        ui = window->getUI();
        ASSERT_NE(wizard, nullptr);
        command = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
        ASSERT_NE(command, nullptr);
    }
    void TearDown() override
    {
        command->leave();
        MainWindowTest::TearDown();
    }

    // The posed arch in the scene under the working arch's name of the scheme.
    void posedArch(int scheme, int rings = 64, int segments = 16)
    {
        wizard->setWizardSchemeSilently(scheme);
        canonical.reset(symmetricArch(rings, segments));
        auto* mesh = new meshkernel::Mesh(canonical.get(), false, false);
        meshkernel::apply_xform(mesh, pose);
        arch = scene->setObject(mesh, wizard->getWorkingArchName());
        ASSERT_NE(arch, nullptr);
    }
    // Enters the step, turns the camera as a user looking at the occlusal side
    // would, and picks the five points.
    void pickFivePoints()
    {
        command->initialize();
        ASSERT_EQ(command->getStep(), 3);
        const point into = transformed(pose, point(0, wizard->isUpperWorkingArch() ? 1.0f : -1.0f, 0)) -
                           transformed(pose, point(0, 0, 0));
        const double theta = std::acos(double(-into[2]));
        const double psi = std::atan2(double(-into[1]), double(into[0]));
        scene->setRotation(0.0, theta, psi, 0.0, 0.0, 0.0);
        ASSERT_LT(distance(scene->getPickingDirection(), into), 1e-4f);
        for (const point& p : archPicks())
            emit scene->pointPickedOnObject(transformed(pose, p), 0, wizard->getWorkingArchName());
    }
    void orient()
    {
        const std::shared_ptr<int> added = countSignal(command, &Command::definitionAdded);
        pickFivePoints();
        ASSERT_TRUE(scenetest::waitFor([&] { return *added > 0; }, 30000));
        ASSERT_NE(command->getHandledModel(), nullptr);
    }
    // The applied model is the canonical arch moved by this translation.
    point appliedTranslation(float* worst) const
    {
        const meshkernel::Mesh& m = *arch->getMesh();
        point t(0, 0, 0);
        for (size_t i = 0; i < m.vertices.size(); ++i) t += m.vertices[i] - canonical->vertices[i];
        t /= float(m.vertices.size());
        *worst = 0.0f;
        for (size_t i = 0; i < m.vertices.size(); ++i)
            *worst = std::max(*worst, distance(m.vertices[i] - t, canonical->vertices[i]));
        return t;
    }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdOrthoModelsOrienter* command = nullptr;
    meshkernel::xform pose = randomPose();
    std::unique_ptr<meshkernel::Mesh> canonical;
    Object3D* arch = nullptr;
};

}  // namespace

TEST_F(OrientationCommand, FivePicksAndApplyBringTheArchIntoTheSystemAxes)
{
    // Scheme: the reference point and its offset after the projection on x = 0.
    struct Case {
        int scheme;
        int picks[2];  // the reference is the mean of these canonical picks
        point offset;
    };
    const std::array<point, 5> p = archPicks();
    const point C = 0.25f * (p[1] + p[2] + p[3] + p[4]);
    const Case cases[] = {
        {0, {-1, -1}, point(0, 0, 0)},     // the mean of the posterior points
        {13, {4, 3}, point(0, 0, 8)},      // the two rearmost points
        {15, {0, 0}, point(0, 0, -10)},    // the interincisal point (lower arch)
        {28, {0, 0}, point(0, 10, -5.5f)}  // the same, higher and farther back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        // A fresh project for each scheme.
        scene->removeObject(arch, false);
        scene->removeMarker(scene->getMarkerByName("expRefPts"), false);
        ASSERT_NO_FATAL_FAILURE(posedArch(c.scheme));
        ASSERT_NO_FATAL_FAILURE(orient());
        EXPECT_EQ(command->getStep(), 0);
        EXPECT_TRUE(command->getRefPoints().empty());
        EXPECT_FALSE(arch->isVisible());
        EXPECT_TRUE(command->getHandledModel()->isVisible());
        EXPECT_TRUE(ui->frameNavigation->isVisibleTo(window.get()));
        EXPECT_TRUE(ui->wizardframe->isEnabled());
        Marker3D* ref = scene->getMarkerByName("expRefPts");
        ASSERT_NE(ref, nullptr);
        EXPECT_FALSE(ref->isVisible());

        command->onApply();
        EXPECT_EQ(command->getHandledModel(), nullptr);
        EXPECT_EQ(scene->getObjectByName("Obj"), nullptr);
        EXPECT_TRUE(arch->isVisible());
        const meshkernel::Mesh& m = *arch->getMesh();
        EXPECT_LT(distance(m.getXrefO(), point(0, 0, 0)), 1e-3f);
        EXPECT_LT(distance(m.getXrefX(), point(1, 0, 0)), 1e-4f);
        EXPECT_LT(distance(m.getXrefY(), point(0, 1, 0)), 1e-4f);
        float worst = 0.0f;
        const point t = appliedTranslation(&worst);
        EXPECT_LT(worst, 0.05f);
        EXPECT_NEAR(t[0], 0.0f, 0.02f);

        const point refCanonical = c.picks[0] < 0 ? C : 0.5f * (p[size_t(c.picks[0])] + p[size_t(c.picks[1])]);
        point expected = refCanonical + t;
        expected[0] = 0.0f;
        expected += c.offset;
        ASSERT_EQ(scene->getMarkerByName("expRefPts"), ref);
        EXPECT_LT(distance(ref->getMarkerPoint(), expected), 0.05f);
        EXPECT_TRUE(ref->isRefPoint());
        EXPECT_FALSE(ref->isPickable());
        EXPECT_FALSE(ref->isVisible());
        EXPECT_TRUE(command->isDefined());
    }
}

TEST_F(OrientationCommand, TreePanelKeepsTheWorkingArchAloneAndFreezesWhileAJobRuns)
{
    Ui_TreeViewFrame* form = scene->getTreeViewUI()->form();
    for (int scheme : {0, 15}) {
        SCOPED_TRACE(scheme);
        scene->removeObject(arch, false);
        scene->removeMarker(scene->getMarkerByName("expRefPts"), false);
        ASSERT_NO_FATAL_FAILURE(posedArch(scheme));
        const bool upper = wizard->isUpperWorkingArch();
        Object3D* opposite = scene->setObject(testmesh::cube(), wizard->getOppositeArchName());
        ASSERT_NE(opposite, nullptr);

        const std::shared_ptr<int> added = countSignal(command, &Command::definitionAdded);
        ASSERT_NO_FATAL_FAILURE(pickFivePoints());
        // Every row locked, the working arch at full opacity, the other one out.
        for (QSlider* slider : form->sliders) EXPECT_FALSE(slider->isEnabled());
        EXPECT_EQ(form->sliders[UPPER_ARCH]->value(), upper ? 100 : 0);
        EXPECT_EQ(form->sliders[LOWER_ARCH]->value(), upper ? 0 : 100);
        EXPECT_FALSE(opposite->isVisible());
        EXPECT_TRUE(form->sliders[TADS]->isHidden());
        // The symmetry job runs: the tool bar is frozen until its result is in.
        ASSERT_TRUE(command->isJobRunning());
        EXPECT_FALSE(form->frTools->isEnabled());
        ASSERT_TRUE(scenetest::waitFor([&] { return *added > 0; }, 30000));
        EXPECT_TRUE(form->frTools->isEnabled());

        command->leave();
        scene->removeObject(opposite, false);
        ASSERT_TRUE(command->applyPostProcessing());
        EXPECT_FALSE(form->frTools->isEnabled());
        ASSERT_TRUE(scenetest::waitFor([this] { return !command->isJobRunning(); }, 60000));
        EXPECT_TRUE(form->frTools->isEnabled());
    }
}

TEST_F(OrientationCommand, ApplyMovesTheDependentEntitiesAndRebuildsAnEmptyModelAxis)
{
    posedArch(0);
    // The opposite arch, a screw and a placeholder axis, all in the posed frame.
    auto* opposite = new meshkernel::Mesh(canonical.get(), false, false);
    meshkernel::apply_xform(opposite, pose * meshkernel::xform::translation(0.0, 12.0, 0.0));
    Object3D* lower = scene->setObject(opposite, "lowerArch");
    auto* screwMesh = testmesh::cube();
    meshkernel::apply_xform(screwMesh, pose * meshkernel::xform::translation(3.0, 8.0, -4.0));
    Object3D* screw = scene->setObject(screwMesh, "screw_0");
    const point a = transformed(pose, point(1, 2, 3));
    ASSERT_NE(scene->setAxis(&a[0], &a[0], QColor(Qt::red), 3, "model_axis"), nullptr);
    const point b0 = transformed(pose, point(0, 0, 0)), b1 = transformed(pose, point(0, 5, 0));
    Axis3D* tadAxis = scene->setAxis(&b0[0], &b1[0], QColor(Qt::blue), 2, "tad_axis_0");
    ASSERT_NE(tadAxis, nullptr);

    ASSERT_NO_FATAL_FAILURE(orient());
    command->onApply();
    float worst = 0.0f;
    const point t = appliedTranslation(&worst);
    ASSERT_LT(worst, 0.05f);

    // The same rigid move for everything: canonical + t.
    EXPECT_LT(distance(lower->getMesh()->vertices[0], canonical->vertices[0] + point(0, 12, 0) + t), 0.05f);
    std::unique_ptr<meshkernel::Mesh> cube(testmesh::cube());
    EXPECT_LT(distance(screw->getMesh()->vertices[0], cube->vertices[0] + point(3, 8, -4) + t), 0.05f);
    EXPECT_LT(distance(toPoint(tadAxis->getOrigin()), t), 0.05f);
    EXPECT_LT(distance(meshkernel::normalized(toPoint(tadAxis->getDir())), point(0, 1, 0)), 1e-3f);

    // The empty model axis: vertical through the barycentre, 20 long, hidden.
    Axis3D* modelAxis = scene->getAxisByName("model_axis");
    ASSERT_NE(modelAxis, nullptr);
    EXPECT_NEAR(modelAxis->getSize(), 20.0f, 1e-4f);
    EXPECT_FALSE(modelAxis->isVisible());
    const point B = arch->getMesh()->barycenter();
    EXPECT_LT(distance(toPoint(modelAxis->getOrigin()), B - point(0, 10, 0)), 1e-3f);
}

TEST_F(OrientationCommand, PicksThatLeaveASideShortStartThePickingAgain)
{
    posedArch(0);
    command->initialize();
    const std::array<point, 5> p = archPicks();
    for (const point& q : {p[0], p[1], p[4], p[4] + point(0.5f, 0, 0), p[2]})
        emit scene->pointPickedOnObject(transformed(pose, q), 0, "upperArch");
    EXPECT_EQ(command->getStep(), 3);
    EXPECT_TRUE(command->getRefPoints().empty());
    EXPECT_EQ(command->getHandledModel(), nullptr);
    EXPECT_FALSE(command->isJobRunning());
    EXPECT_EQ(scene->getMarkerByName("expRefPts"), nullptr);
    EXPECT_TRUE(scene->getActiveMeshPicking());
    // Said on the view, with the first point asked for again.
    const QString shown = scene->getMessageItem()->getMessage();
    EXPECT_TRUE(shown.contains("two on each side of the arch")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(command->getPickPointMessageFor(0))) << shown.toStdString();
}

// Each prompt names the tooth its point is on, by the working arch's quadrants,
// and how far the picking is.
TEST_F(OrientationCommand, EveryPromptNamesItsToothAndItsPlaceInTheFive)
{
    struct Case {
        int scheme;  // 21 works on the upper arch, 22 on the lower
        int point;
        const char* tooth;
    };
    for (const Case& c : {Case{21, 0, "between teeth 1.1 and 2.1"}, Case{21, 1, "tooth 1.6, the patient's right first molar"},
                          Case{21, 2, "tooth 2.6, the patient's left first molar"},
                          Case{21, 3, "tooth 2.5, the patient's left second premolar"},
                          Case{21, 4, "tooth 1.5, the patient's right second premolar"},
                          Case{22, 0, "between teeth 4.1 and 3.1"}, Case{22, 1, "tooth 4.6"}, Case{22, 2, "tooth 3.6"},
                          Case{22, 3, "tooth 3.5"}, Case{22, 4, "tooth 4.5"}}) {
        wizard->setWizardSchemeSilently(c.scheme);
        const QString prompt = command->getPickPointMessageFor(c.point);
        EXPECT_TRUE(prompt.contains(QLatin1String(c.tooth))) << c.scheme << ": " << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith(QStringLiteral("(point %1 of 5)").arg(c.point + 1))) << prompt.toStdString();
    }
}

TEST_F(OrientationCommand, WithoutAnyArchNothingIsShownOrCompleted)
{
    for (int scheme : {0, 42, 64}) {
        SCOPED_TRACE(scheme);
        wizard->setWizardSchemeSilently(scheme);
        EXPECT_FALSE(command->isCompleted());
        command->initialize();
        EXPECT_EQ(command->getWorkingModel(), nullptr);
        EXPECT_FALSE(ui->pageOrientOrthoModels->isEnabled());
        EXPECT_FALSE(scene->getActiveMeshPicking());
        command->leave();
        EXPECT_TRUE(scene->getAllObject(false).isEmpty());
    }
}

TEST_F(OrientationCommand, HandleReportsFillTheMovementRowsAndTypedValuesMoveTheCopy)
{
    posedArch(0);
    ASSERT_NO_FATAL_FAILURE(orient());
    Object3D* copy = command->getHandledModel();
    const std::array<Handler3D*, 7> handles = command->getHandles();
    for (Handler3D* h : handles) EXPECT_NE(h, nullptr);

    command->handlerTranslation(TRNX, 2.5f);
    EXPECT_DOUBLE_EQ(ui->dsbTransf0_Orient->value(), 2.5);
    EXPECT_EQ(command->getMovementMode(), 2);

    // TRNZ shows the opposite sign; typing moves by the difference only.
    command->handlerTranslation(TRNZ, 2.5f);
    EXPECT_DOUBLE_EQ(ui->dsbTransf2_Orient->value(), -2.5);
    const point before = copy->getMesh()->getXrefO();
    ui->dsbTransf2_Orient->setValue(-3.5);
    EXPECT_NEAR(distance(copy->getMesh()->getXrefO(), before), 1.0f, 1e-4f);
    const point moved = copy->getMesh()->getXrefO();
    ui->dsbTransf2_Orient->setValue(-3.5);  // the same value: no move
    EXPECT_LT(distance(copy->getMesh()->getXrefO(), moved), 1e-6f);

    // A rotation: one row, in degrees, with the angle's name; the rows start at 0.
    command->handlerRotation(ROTXY, 0.1f);
    EXPECT_EQ(command->getMovementMode(), 1);
    EXPECT_FALSE(ui->dsbTransf0_Orient->isVisibleTo(ui->pageOrientOrthoModels));
    EXPECT_TRUE(ui->dsbTransf1_Orient->isVisibleTo(ui->pageOrientOrthoModels));
    EXPECT_NEAR(ui->dsbTransf1_Orient->value(), 0.1 * 57.29577951308232, 0.01);
    EXPECT_EQ(ui->dsbTransf1_Orient->suffix(), QString::fromUtf8("°"));
    EXPECT_EQ(ui->lbTransf1_Orient->text(), "Sagittal angle");
    EXPECT_DOUBLE_EQ(ui->dsbTransf0_Orient->value(), 0.0);
    EXPECT_DOUBLE_EQ(ui->dsbTransf2_Orient->value(), 0.0);

    // Reset position: the copy is back where the job put it, rows hidden.
    command->onResetMovements();
    const meshkernel::Mesh& m = *copy->getMesh();
    EXPECT_LT(distance(m.getXrefO(), point(0, 0, 0)), 1e-6f);
    EXPECT_LT(distance(m.getXrefX(), point(1, 0, 0)), 1e-6f);
    EXPECT_EQ(command->getMovementMode(), 0);
    EXPECT_FALSE(ui->dsbTransf1_Orient->isVisibleTo(ui->pageOrientOrthoModels));
    for (float v : command->getRememberedValues()) EXPECT_EQ(v, 0.0f);

    // A move of the copy moves the model by the same amount on apply.
    command->handlerTranslation(TRNX, 0.0f);
    ui->dsbTransf0_Orient->setValue(4.0);
    command->onApply();
    EXPECT_LT(distance(arch->getMesh()->getXrefO(), point(4, 0, 0)), 1e-3f);
}

TEST_F(OrientationCommand, ApplyWhileTypingOnlyCommitsTheValue)
{
    posedArch(0);
    ASSERT_NO_FATAL_FAILURE(orient());
    window->show();
    QApplication::setActiveWindow(window.get());
    command->handlerTranslation(TRNY, 0.0f);
    ui->dsbTransf1_Orient->setFocus();
    ASSERT_TRUE(scenetest::waitFor([this] { return ui->dsbTransf1_Orient->hasFocus(); }));
    command->onApply();
    EXPECT_NE(command->getHandledModel(), nullptr);
    EXPECT_FALSE(ui->dsbTransf1_Orient->hasFocus());
    command->onApply();
    EXPECT_EQ(command->getHandledModel(), nullptr);
}

TEST_F(OrientationCommand, PostProcessingBuildsTheRefinedAndUndercutModelsThenCompletes)
{
    posedArch(0);
    ASSERT_NO_FATAL_FAILURE(orient());
    command->leave();
    EXPECT_TRUE(command->isDefined());
    EXPECT_FALSE(command->isCompleted());
    const std::shared_ptr<int> done = countSignal(command, &Command::completedPostProcessing);
    ASSERT_TRUE(command->applyPostProcessing());
    ASSERT_TRUE(scenetest::waitFor([&] { return *done > 0; }, 60000));
    EXPECT_EQ(*done, 1);
    Object3D* refined = scene->getObjectByName("upper_refined");
    Object3D* undercut = scene->getObjectByName("upper_undercut");
    ASSERT_NE(refined, nullptr);
    ASSERT_NE(undercut, nullptr);
    EXPECT_LE(refined->getMesh()->stat(meshkernel::Mesh::StatOpMean, meshkernel::Mesh::StatValEdgeLength),
              orientation::kRefinedMeanEdge);
    EXPECT_FALSE(refined->isSavedInDocument());
    EXPECT_TRUE(command->isCompleted());

    // Redefining removes the results and the arms built on them, keeps the reference.
    auto* armMesh = testmesh::cube();
    scene->setObject(armMesh, "armAdd_0");
    command->initialize();
    EXPECT_EQ(command->getStep(), 1);
    EXPECT_TRUE(ui->pbRedefineOrientation->isVisibleTo(ui->pageOrientOrthoModels));
    const std::shared_ptr<int> changed = countSignal(command, &Command::definitionChanged);
    command->redefineOrientation();
    EXPECT_EQ(*changed, 1);
    EXPECT_EQ(scene->getObjectByName("upper_refined"), nullptr);
    EXPECT_EQ(scene->getObjectByName("upper_undercut"), nullptr);
    EXPECT_EQ(scene->getObjectByName("armAdd_0"), nullptr);
    EXPECT_NE(scene->getMarkerByName("expRefPts"), nullptr);
    EXPECT_EQ(command->getStep(), 4);
    ASSERT_NE(command->getHandledModel(), nullptr);
    // The copy starts in the model's pose: an immediate apply moves nothing.
    const point v0 = arch->getMesh()->vertices[0];
    command->onApply();
    EXPECT_LT(distance(arch->getMesh()->vertices[0], v0), 1e-4f);
}

// Faces of the arch that cross others stay in the refined model: the step
// says so on screen, with what to do, once the models are prepared.
TEST_F(OrientationCommand, ARefinedArchThatKeepsCrossingFacesIsSaidWithWhatToDo)
{
    posedArch(0);
    ASSERT_NO_FATAL_FAILURE(orient());
    command->leave();
    // A copy of the oriented arch turned a little about its vertical axis
    // crosses it.
    meshkernel::Mesh* m = arch->getMesh();
    const size_t nv = m->vertices.size(), nf = m->faces.size();
    for (size_t i = 0; i < nv; ++i) {
        const point p = m->vertices[i];
        m->vertices.push_back(point(std::cos(0.08f) * p[0] + std::sin(0.08f) * p[2], p[1],
                                    -std::sin(0.08f) * p[0] + std::cos(0.08f) * p[2]));
    }
    for (size_t i = 0; i < nf; ++i) {
        const meshkernel::Mesh::Face f = m->faces[i];
        m->faces.push_back(meshkernel::Mesh::Face(f[0] + int(nv), f[1] + int(nv), f[2] + int(nv)));
    }
    const std::shared_ptr<int> done = countSignal(command, &Command::completedPostProcessing);
    boxes.clear();
    ASSERT_TRUE(command->applyPostProcessing());
    ASSERT_TRUE(scenetest::waitFor([&] { return *done > 0 && !boxes.empty(); }, 60000));
    EXPECT_EQ(boxes.back().text, "The arch model has defects");
    EXPECT_TRUE(boxes.back().informative.startsWith("The refined upper arch keeps ")) << boxes.back().informative.toStdString();
    EXPECT_TRUE(boxes.back().informative.contains("run \"Automatic healing of model\", then orient the models again."));
}

TEST_F(OrientationCommand, APostProcessingWithoutResultsDoesNotSignalCompletion)
{
    posedArch(0);
    ASSERT_NO_FATAL_FAILURE(orient());
    command->leave();
    // The arch loses its faces: neither refined nor undercut model can be built.
    arch->getMesh()->faces.clear();
    const std::shared_ptr<int> done = countSignal(command, &Command::completedPostProcessing);
    ASSERT_TRUE(command->applyPostProcessing());
    ASSERT_TRUE(scenetest::waitFor([this] { return !command->isJobRunning(); }, 60000));
    EXPECT_EQ(*done, 0);
    EXPECT_FALSE(command->isCompleted());
}

// The whole step as a user goes through it: a scan opened at start, a
// workflow chosen, the orientation step entered, five picks, the step left
// (which applies), the project saved and opened again in a fresh window.
TEST_F(OrientationCommand, OrientedScanIsWhatTheSavedProjectHolds)
{
    canonical.reset(symmetricArch(64, 16));
    auto* scan = new meshkernel::Mesh(canonical.get(), false, false);
    meshkernel::apply_xform(scan, pose);
    const QString stl = writeMesh(QStringLiteral("scan.stl"), scan);  // frees the mesh
    window->openStartupModel(stl);
    ASSERT_TRUE(scenetest::waitFor([this] { return !window->isLoadingStartupModel(); }, 20000));
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    choice->workflowButton(2)->click();
    ASSERT_TRUE(wizard->isUpperWorkingArch());
    arch = scene->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(arch, nullptr);
    // The reader may weld and reorder: the canonical arch in the scan's order.
    const meshkernel::xform unpose = meshkernel::invert_xform(pose);
    canonical->vertices.clear();
    for (const point& v : arch->getMesh()->vertices) canonical->vertices.push_back(transformed(unpose, v));

    wizard->navigateTo(1);
    ASSERT_EQ(wizard->getCurrentStep(), 1);
    ASSERT_TRUE(command->isStarted());
    {
        const std::shared_ptr<int> added = countSignal(command, &Command::definitionAdded);
        const point into = transformed(pose, point(0, 1, 0)) - transformed(pose, point(0, 0, 0));
        scene->setRotation(0.0, std::acos(double(-into[2])), std::atan2(double(-into[1]), double(into[0])), 0.0,
                           0.0, 0.0);
        for (const point& p : archPicks()) emit scene->pointPickedOnObject(transformed(pose, p), 0, "upperArch");
        ASSERT_TRUE(scenetest::waitFor([&] { return *added > 0; }, 30000));
    }
    // Back to the first step: leaving applies the orientation.
    wizard->navigateTo(0);
    EXPECT_FALSE(command->isStarted());
    float worst = 0.0f;
    const point t = appliedTranslation(&worst);
    ASSERT_LT(worst, 0.05f);
    EXPECT_NEAR(t[0], 0.0f, 0.02f);
    const std::vector<point> oriented = arch->getMesh()->vertices;

    const QString path = dir.filePath(QStringLiteral("oriented.vsp"));
    fileAnswer = path;
    QAction* save = fileAction(QStringLiteral("Save project..."));
    ASSERT_NE(save, nullptr);
    save->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(window->getCurrentDocument(), path);

    MainWindow fresh(prefs);
    fresh.importModel(path);
    ASSERT_TRUE(scenetest::waitFor([&fresh] { return fresh.getMenuBar()->isEnabled(); }, 20000));
    Object3D* reopened = fresh.getScene()->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->getMesh()->vertices.size(), oriented.size());
    float moved = 0.0f;
    for (size_t i = 0; i < oriented.size(); ++i)
        moved = std::max(moved, distance(reopened->getMesh()->vertices[i], oriented[i]));
    EXPECT_LT(moved, 1e-4f);
    // The step is defined in the reopened project; the copy was not saved.
    EXPECT_NE(fresh.getScene()->getMarkerByName(QStringLiteral("expRefPts")), nullptr);
    EXPECT_EQ(fresh.getScene()->getObjectByName(QStringLiteral("Obj")), nullptr);
    EXPECT_TRUE(fresh.getWizard()->getCommand(1)->isDefined());
}

// An autosave while the reference points are picked (the menus are off then:
// only the autosave saves), and the program ends: in the reopened project the
// orientation goes on with the points placed, asking for the next one, and the
// rest complete it as if nothing had happened.
TEST_F(OrientationCommand, AProjectAutosavedDuringThePicksGoesOnFromThePointsPlaced)
{
    canonical.reset(symmetricArch(64, 16));
    auto* scan = new meshkernel::Mesh(canonical.get(), false, false);
    meshkernel::apply_xform(scan, pose);
    const QString stl = writeMesh(QStringLiteral("scan.stl"), scan);  // frees the mesh
    window->openStartupModel(stl);
    ASSERT_TRUE(scenetest::waitFor([this] { return !window->isLoadingStartupModel(); }, 20000));
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    choice->workflowButton(2)->click();
    const QString path = dir.filePath(QStringLiteral("picking.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(window->getCurrentDocument(), path);

    wizard->navigateTo(1);
    ASSERT_EQ(command->getStep(), 3);
    const point into = transformed(pose, point(0, 1, 0)) - transformed(pose, point(0, 0, 0));
    const auto lookAtTheCrowns = [&into](CustomOpenGLScene* view) {
        view->setRotation(0.0, std::acos(double(-into[2])), std::atan2(double(-into[1]), double(into[0])), 0.0, 0.0,
                          0.0);
    };
    lookAtTheCrowns(scene);
    const std::array<point, 5> picks = archPicks();
    for (size_t i = 0; i < 2; ++i)
        emit scene->pointPickedOnObject(transformed(pose, picks[i]), 0, QStringLiteral("upperArch"));
    ASSERT_EQ(command->getRefPoints().size(), 2u);
    ASSERT_FALSE(window->getMenuBar()->isEnabled());
    window->updateDocumentState(QString(), false);
    prefs->setAutoSaveActive(true);
    window->autoSaveDocument(false);
    ASSERT_TRUE(waitSaved());
    prefs->setAutoSaveActive(false);
    EXPECT_EQ(command->getRefPoints().size(), 2u);  // the picking goes on here too

    MainWindow fresh(prefs);
    fresh.importModel(path);
    ASSERT_TRUE(scenetest::waitFor([&fresh] { return fresh.getMenuBar()->isEnabled(); }, 20000));
    // The project opens on the last step complete, the scheme's choice; Next
    // goes on with the orientation.
    auto* reopened = dynamic_cast<CmdOrthoModelsOrienter*>(fresh.getWizard()->getCommand(1));
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(fresh.getWizard()->getCurrentStep(), 0);
    fresh.getWizard()->navigateTo(1);
    ASSERT_TRUE(reopened->isStarted());
    ASSERT_EQ(reopened->getStep(), 3);
    ASSERT_EQ(reopened->getRefPoints().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_LT(distance(reopened->getRefPoints()[i]->getMarkerPoint(), transformed(pose, picks[i])), 1e-4f);
    EXPECT_EQ(reopened->pickRequest(), reopened->getPickPointMessageFor(2));

    CustomOpenGLScene* again = fresh.getScene();
    const std::shared_ptr<int> added = countSignal(reopened, &Command::definitionAdded);
    lookAtTheCrowns(again);
    for (size_t i = 2; i < 5; ++i)
        emit again->pointPickedOnObject(transformed(pose, picks[i]), 0, QStringLiteral("upperArch"));
    ASSERT_TRUE(scenetest::waitFor([&] { return *added > 0; }, 30000));
    ASSERT_NE(reopened->getHandledModel(), nullptr);
    // The copy shown is not in a file until it is applied, and a save says so.
    EXPECT_EQ(reopened->workNotKept().size(), 1u);
    reopened->onApply();
    EXPECT_TRUE(reopened->workNotKept().isEmpty());
    Object3D* oriented = again->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(oriented, nullptr);
    EXPECT_LT(distance(oriented->getMesh()->getXrefO(), point(0, 0, 0)), 1e-3f);
    EXPECT_LT(distance(oriented->getMesh()->getXrefY(), point(0, 1, 0)), 1e-4f);
    for (Marker3D* marker : again->getAllMarkers())
        EXPECT_FALSE(marker->getName().startsWith(QLatin1String("RefPoint"))) << marker->getName().toStdString();
    reopened->leave();
}
