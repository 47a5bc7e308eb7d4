// The design operations every command shares: the names and lookups of the
// placed expanders, the twin-screw and TAD support bars, the reference rings,
// the arm definitions and the structure check, on a real scene.
#include <QApplication>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "command.h"
#include "customopenglscene.h"
#include "meshDistance.h"
#include "mainwindow.h"
#include "os_application.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

class Ops : public Command {
public:
    using Command::Command;
};

class DesignOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mesh::set_verbose(false);
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<MainWindow>(OS_application::preferences());
        scene = window->getScene();
        wizard = window->getWizard();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(wizard, nullptr);
        cmd = std::make_unique<Ops>(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    }
    void TearDown() override
    {
        cmd.reset();
        window.reset();
    }

    // A point-only shell (no faces), with a frame when given.
    Object3D* points(const QString& name, std::vector<point> vs, point O = point(0, 0, 0), point X = point(1, 0, 0),
                     point Y = point(0, 1, 0))
    {
        auto* m = new Mesh;
        m->vertices = std::move(vs);
        m->setXref(O, O, X, Y, meshkernel::cross(X, Y));
        return scene->setObject(m, name, false, true);
    }
    // A flat square grid in the plane y = 0 between the corners (x0, z0) and (x1, z1).
    Object3D* patch(const QString& name, float x0, float x1, float z0, float z1, int n = 8)
    {
        auto* m = new Mesh;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) m->vertices.emplace_back(x0 + (x1 - x0) * i / n, 0.0f, z0 + (z1 - z0) * j / n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i;
                m->faces.emplace_back(a, a + 1, a + n + 2);
                m->faces.emplace_back(a, a + n + 2, a + n + 1);
            }
        return scene->setObject(m, name, false, false);
    }
    Curve3D* line(const QString& name, point a, point b)
    {
        std::vector<point> pts;
        for (int i = 0; i <= 20; ++i) pts.push_back(a + (b - a) * (i / 20.0f));
        return scene->setCurve(pts, QColor(Qt::gray), name, false);
    }
    int objectsNamed(const QString& name)
    {
        int n = 0;
        for (Object3D* o : scene->getAllObject())
            if (o->getName() == name) ++n;
        return n;
    }
    int curvesNamed(const QString& name)
    {
        int n = 0;
        for (Curve3D* c : scene->getAllCurves())
            if (c->getName() == name) ++n;
        return n;
    }

    std::unique_ptr<MainWindow> window;
    CustomOpenGLScene* scene = nullptr;
    Wizard* wizard = nullptr;
    std::unique_ptr<Ops> cmd;
};

void expectNear(const point& a, const point& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// ------------------------------------------------------------------ expanders

TEST_F(DesignOperations, ShellNamesPerConfiguration)
{
    struct Row {
        int config;
        const char *body, *connector, *support, *handles;
    };
    const Row rows[] = {{0, "expander_", "connectors", "supports", "handlers"},
                        {1, "exp-a_", "con-a", "supports", "han-a"},
                        {2, "exp-p_", "con-p", "supports", "han-p"},
                        {3, "exp-l_", "con-l", "supports-l", "han-l"},
                        {4, "exp-r_", "con-r", "supports-r", "han-r"},
                        {5, "exp-a_", "con-a", "supports", "han-a"},
                        {6, "exp-l_", "con-l", "supports", "han-l"},
                        {7, "exp-r_", "con-r", "supports", "han-r"},
                        {8, "expander_", "connectors", "supports", "handlers"},
                        {11, "expander_", "connectors", "supports", "handlers"}};
    for (const Row& r : rows) {
        const auto c = Command::ExpanderConfig(r.config);
        EXPECT_EQ(cmd->getExpanderWildCard(c), QLatin1String(r.body)) << r.config;
        EXPECT_EQ(cmd->getConnectorName(c), QLatin1String(r.connector)) << r.config;
        EXPECT_EQ(cmd->getConnectorSupportName(c), QLatin1String(r.support)) << r.config;
        EXPECT_EQ(cmd->getHandlersName(c), QLatin1String(r.handles)) << r.config;
    }
}

TEST_F(DesignOperations, CatalogueCodeAndActivationText)
{
    EXPECT_TRUE(cmd->getExpanderModel(Command::ExpanderSingle).isEmpty());
    EXPECT_FALSE(cmd->existExpander());

    Object3D* body = points(QStringLiteral("expander_K3282_08Dp"), {point(0, 0, 0)});
    EXPECT_EQ(cmd->getExpanderModel(Command::ExpanderSingle), QStringLiteral("K3282-08Dp"));
    EXPECT_TRUE(cmd->existExpander());
    EXPECT_EQ(cmd->getPreactivationDescription(Command::ExpanderSingle), QStringLiteral("5 activations = 1mm"));
    body->setName(QStringLiteral("expander_K3282_08D"));
    EXPECT_EQ(cmd->getPreactivationDescription(Command::ExpanderSingle), QStringLiteral("None"));

    // The second test wins; the prefix of the other configurations is 6 long.
    points(QStringLiteral("exp-a_K3349_282p"), {point(0, 0, 0)});
    EXPECT_EQ(cmd->getExpanderModel(Command::ExpanderAnterior), QStringLiteral("K3349-282p"));
    EXPECT_EQ(cmd->getPreactivationDescription(Command::ExpanderAnterior), QStringLiteral("4 activations = 1mm"));

    cmd->removeExpander(Command::ExpanderSingle);
    EXPECT_EQ(cmd->getExpander(Command::ExpanderSingle), nullptr);
}

TEST_F(DesignOperations, VisibilityFollowsNameParts)
{
    Object3D* marker = points(QStringLiteral("expRefPts"), {point(0, 0, 0)});
    Object3D* inner = points(QStringLiteral("upper_exp_cover"), {point(0, 0, 0)});
    Object3D* connector = points(QStringLiteral("my_con-a"), {point(0, 0, 0)});
    Object3D* other = points(QStringLiteral("upperArch"), {point(0, 0, 0)});
    for (Object3D* o : {marker, inner, connector, other}) o->setVisible(true);

    cmd->setExpandersVisible(false);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_FALSE(inner->isVisible());
    EXPECT_TRUE(connector->isVisible());
    cmd->setConnectorsVisible(false);
    EXPECT_FALSE(connector->isVisible());
    EXPECT_TRUE(other->isVisible());
}

TEST_F(DesignOperations, ConnectorNormalResolvesTheSchemeAndFallsBack)
{
    // Right mini Plenk distalizer: configuration 8 means "han-r" for the normal,
    // while the name getters keep "handlers".
    wizard->setWizardSchemeSilently(59);
    Object3D* plain = points(QStringLiteral("handlers"), {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0)});
    points(QStringLiteral("han-r"), {point(0, 0, 0), point(0, 1, 0), point(0, 0, 1), point(0, 1, 1)});
    EXPECT_EQ(cmd->getHandlers(Command::ExpanderOfScheme), plain);
    expectNear(cmd->getConnectorNormal(Command::ExpanderOfScheme), point(1, 0, 0));
    expectNear(cmd->getConnectorNormal(Command::ExpanderSingle), point(0, 0, 1));
    expectNear(cmd->getConnectorCenter(Command::ExpanderSingle), point(0.5f, 0.5f, 0));

    // Three handle vertices: the body's frame Y axis; nothing at all: +Y.
    wizard->setWizardSchemeSilently(0);
    scene->removeObject(plain, false);
    EXPECT_FALSE(cmd->haveHandlers(Command::ExpanderSingle));
    expectNear(cmd->getConnectorNormal(Command::ExpanderSingle), point(0, 1, 0));
    points(QStringLiteral("handlers"), {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)});
    points(QStringLiteral("expander_K3282_08D"), {point(0, 0, 0)}, point(0, 0, 0), point(1, 0, 0), point(0, 0, 1));
    expectNear(cmd->getConnectorNormal(Command::ExpanderSingle), point(0, 0, 1));
}

TEST_F(DesignOperations, HandlePointMovesBackByTheRingThicknessInTadSchemes)
{
    Object3D* quad = points(QStringLiteral("handlers"), {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0)});
    quad->getMesh()->normals.assign(4, point(0, 0, 1));
    const point ref(0, 0, 2);  // not normalised on purpose

    struct Row {
        int scheme;
        float thickness;
        int handle;
        float dz;  // expected z of the corrected point
    };
    const Row rows[] = {
        {3, 2.0f, 0, -0.7f},  // (2.0 - 1.3) / 2 along an unnormalised ref of length 2
        {3, 2.0f, 1, -0.7f}, {3, 2.0f, 2, 0.0f}, {3, 2.0f, 3, 0.0f},
        {3, 1.0f, 0, 0.0f},   // thickness exactly 1.0: no correction
        {3, 1.3f, 0, 0.0f},   // 1.3: correction of zero
        {7, 2.0f, 3, -0.7f},  // every handle in the four-TAD schemes
        {0, 2.0f, 0, 0.0f},   // no TADs
    };
    for (const Row& r : rows) {
        wizard->setWizardSchemeSilently(r.scheme);
        wizard->processPrefs().TRingThickness = r.thickness;
        point p(9, 9, 9), d;
        cmd->getHandlerPointAndDir(r.handle, p, d, Command::ExpanderSingle, ref);
        EXPECT_NEAR(p[2], r.dz, 1e-5f) << r.scheme << " " << r.thickness << " " << r.handle;
        expectNear(d, point(0, 0, 1));
    }
    // Missing quad: outputs untouched.
    scene->removeObject(quad, false);
    point p(9, 9, 9), d(7, 7, 7);
    cmd->getHandlerPointAndDir(0, p, d, Command::ExpanderSingle, ref);
    expectNear(p, point(9, 9, 9));
    expectNear(d, point(7, 7, 7));
}

// ------------------------------------------------------------------ support bars

TEST_F(DesignOperations, TwinScrewBarRunsAroundTheQuad)
{
    points(QStringLiteral("han-a"), {point(0, 0, 0), point(0, 0, 4.1f), point(-4, 0, 0), point(-4, 0, 4.1f)});
    cmd->addParloSupport(0);
    cmd->addParloSupport(0);
    ASSERT_EQ(curvesNamed(QStringLiteral("bar_0")), 1);
    EXPECT_EQ(objectsNamed(QStringLiteral("bar_def_0")), 1);
    Curve3D* bar = scene->getCurveByName(QStringLiteral("bar_0"));
    EXPECT_EQ(bar->getPointsCount(), 37);  // 8 + 20 + 8 and the end point
    expectNear(bar->getPointById(1), point(0.21875f, 0, 0));
    expectNear(bar->getPointById(36), point(0, 0, 4.1f));
    const Mesh* def = scene->getObjectByName(QStringLiteral("bar_def_0"))->getMesh();
    ASSERT_EQ(def->vertices.size(), 4u);
    EXPECT_TRUE(def->faces.empty());
    expectNear(def->vertices[1], point(1.75f, 0, 0));
    expectNear(def->vertices[2], point(1.75f, 0, 4.1f));

    // Coinciding corners: the bar steps out along +X.
    points(QStringLiteral("han-p"), {point(0, 0, 0), point(0, 0, 1), point(0, 0, 0), point(0, 0, 3)});
    cmd->addParloSupport(1);
    expectNear(scene->getObjectByName(QStringLiteral("bar_def_1"))->getMesh()->vertices[1], point(1.75f, 0, 0));
}

TEST_F(DesignOperations, TadPairBarsFromTheRingsAndTheArms)
{
    wizard->setWizardSchemeSilently(6);
    const int s = 6;
    // Screws 2 and 3 side by side, axes along +Y; their arms leave toward -Z.
    points(QStringLiteral("screw_2"), {point(-5, 0, 0)}, point(-5, 0, 0));
    points(QStringLiteral("screw_3"), {point(5, 0, 0)}, point(5, 0, 0));
    points(QStringLiteral("arm_def2_%1").arg(s), {point(-5, 0, -3), point(-5, 0, -6)});
    points(QStringLiteral("arm_def3_%1").arg(s), {point(5, 0, -3), point(5, 0, -6)});
    cmd->addTADsSupport(2, nullptr, true);
    const Mesh* def = scene->getObjectByName(QStringLiteral("bar_def_1"))->getMesh();
    ASSERT_EQ(def->vertices.size(), 6u);
    const float r = wizard->getRingExternalRadius() - 0.25f;
    // E on the ring across the arm, F 2 mm further out, G 3 mm down the axis.
    EXPECT_NEAR(meshkernel::dist(def->vertices[0], point(-5, 0, 0)), r, 1e-4f);
    EXPECT_NEAR(meshkernel::dist(def->vertices[0], def->vertices[1]), 2.0f, 1e-4f);
    expectNear(def->vertices[2], def->vertices[1] - point(0, 3, 0));
    EXPECT_NEAR(meshkernel::dist(def->vertices[5], point(5, 0, 0)), r, 1e-4f);
    Curve3D* bar = scene->getCurveByName(QStringLiteral("bar_1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(meshkernel::dist(bar->getPointById(bar->getPointsCount() - 1), def->vertices[5]), 0.0f);

    // Pair 0 without force while its definition exists: only shown.
    points(QStringLiteral("bar_def_0"), {point(0, 0, 0)});
    Curve3D* bar0 = line(QStringLiteral("bar_0"), point(0, 0, 0), point(1, 0, 0));
    bar0->setVisible(false);
    cmd->addTADsSupport(0, nullptr, false);
    EXPECT_TRUE(bar0->isVisible());
    EXPECT_NE(scene->getObjectByName(QStringLiteral("bar_def_0")), nullptr);

    // With force: a new smooth bar between screws 0 and 1, the definition gone.
    points(QStringLiteral("screw_0"), {point(-5, 0, 0)}, point(-5, 0, 0));
    points(QStringLiteral("screw_1"), {point(5, 0, 0)}, point(5, 0, 0));
    points(QStringLiteral("arm_def0_%1").arg(s), {point(-5, 0, -3)}, point(-5, 0, 0));
    points(QStringLiteral("arm_def1_%1").arg(s), {point(5, 0, -3)}, point(5, 0, 0));
    cmd->addTADsSupport(0, nullptr, true);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("bar_def_0")), nullptr);
    ASSERT_EQ(curvesNamed(QStringLiteral("bar_0")), 1);
    Curve3D* smooth = scene->getCurveByName(QStringLiteral("bar_0"));
    EXPECT_GT(smooth->getPointsCount(), 10);
    // Both ends on the rings.
    EXPECT_NEAR(meshkernel::dist(smooth->getPointById(0), point(-5, 0, 0)), r, 0.05f);
}

// The bar between the anterior rings where the palate dips between them: the
// straight course would run a millimetre into it; the bar keeps an arm's
// clearance from it past its joints, and its ends stay on the rings.
TEST_F(DesignOperations, TadPairBarKeepsClearOfThePalate)
{
    wizard->setWizardSchemeSilently(6);
    const int s = 6;
    // The palate above the screws (its outside facing -Y), a ridge down to
    // y = -1 mm between them.
    auto* m = new Mesh;
    const int n = 64;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -8.0f + 16.0f * float(i) / n, z = -6.0f + 12.0f * float(j) / n;
            m->vertices.emplace_back(x, -1.0f + 1.5f * std::fabs(x), z);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            m->faces.emplace_back(a, a + 1, a + n + 2);
            m->faces.emplace_back(a, a + n + 2, a + n + 1);
        }
    Object3D* palate = scene->setObject(m, QStringLiteral("palate"), false, false);
    points(QStringLiteral("screw_0"), {point(-5, 0, 0)}, point(-5, 0, 0));
    points(QStringLiteral("screw_1"), {point(5, 0, 0)}, point(5, 0, 0));
    points(QStringLiteral("arm_def0_%1").arg(s), {point(-5, 0, -3)}, point(-5, 0, 0));
    points(QStringLiteral("arm_def1_%1").arg(s), {point(5, 0, -3)}, point(5, 0, 0));
    cmd->addTADsSupport(0, palate, true);
    Curve3D* bar = scene->getCurveByName(QStringLiteral("bar_0"));
    ASSERT_NE(bar, nullptr);
    const std::vector<point> line = bar->getTessellation(false);
    ASSERT_GT(line.size(), 10u);
    const float r = wizard->getRingExternalRadius() - 0.25f;
    EXPECT_NEAR(meshkernel::dist(line.front(), point(-5, 0, 0)), r, 0.05f);
    EXPECT_NEAR(meshkernel::dist(line.back(), point(5, 0, 0)), r, 0.05f);
    const float clearance = wizard->getArmDistanceFromRef() + wizard->getBarRadius();
    float nearest = 1e9f;
    for (const point& p : line) {
        if (std::min(meshkernel::dist(p, line.front()), meshkernel::dist(p, line.back())) <= wizard->getBarRadius())
            continue;
        point on;
        nearest = std::min(nearest, palate->getMeshDistance()->getSignedDistanceFromTo(p, on));
    }
    EXPECT_GE(nearest, clearance - 0.05f);
}

TEST_F(DesignOperations, ReferenceRingsBuiltOnceAndCustomRingsKept)
{
    wizard->setWizardSchemeSilently(2);
    points(QStringLiteral("screw_0"), {point(0, 0, 0)}, point(1, 2, 3), point(1, 0, 0), point(0, 0, 1));
    points(QStringLiteral("screw_12"), {point(0, 0, 0)}, point(10, 0, 0));
    cmd->createReferenceRings();
    cmd->createReferenceRings();
    EXPECT_EQ(objectsNamed(QStringLiteral("ring_0")), 1);
    EXPECT_EQ(objectsNamed(QStringLiteral("ring_12")), 1);
    Object3D* ring = scene->getObjectByName(QStringLiteral("ring_0"));
    EXPECT_FALSE(ring->isSavedInDocument());
    // The ring lies around the screw's origin, across its axis (here +Z).
    for (const point& v : ring->getMesh()->vertices) {
        const point d = v - point(1, 2, 3);
        EXPECT_LE(std::abs(d[2]), 0.5001f);
        EXPECT_LE(std::hypot(d[0], d[1]), wizard->getRingExternalRadius() + 1e-3f);
    }

    EXPECT_NEAR(cmd->getReferenceRingRadius(true), 1.9f, 1e-6f);
    Object3D* custom = points(QStringLiteral("custom_ring_0"), {point(0, 0, 0)});
    custom->getMesh()->values = {2.5f};
    EXPECT_NEAR(cmd->getReferenceRingRadius(true), 2.4f, 1e-6f);
    EXPECT_NEAR(cmd->getReferenceRingRadius(false), 2.5f, 1e-6f);

    cmd->removeReferenceRings();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("ring_0")), nullptr);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("custom_ring_0")), nullptr);

    // Manually placed TADs: custom rings are shown and hidden, nothing is built.
    wizard->setWizardSchemeSilently(4);
    custom->setVisible(false);
    cmd->createReferenceRings();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("ring_12")), nullptr);
    EXPECT_TRUE(custom->isVisible());
    EXPECT_FLOAT_EQ(custom->getOpacity(), 0.75f);
    cmd->removeReferenceRings();
    EXPECT_FALSE(custom->isVisible());
    EXPECT_NE(scene->getObjectByName(QStringLiteral("custom_ring_0")), nullptr);
}

TEST_F(DesignOperations, TadArmPredicatesByScheme)
{
    struct Row {
        int scheme, arm;
        bool tad, rounded;
    };
    const Row rows[] = {
        {0, 6, true, false},    // arm 6 in every scheme
        {0, 0, false, false},   // no TADs
        {6, 2, true, false},    // four TADs: every arm
        {2, 2, false, false},   // two TADs: arm 2 is not
        {2, 0, true, false},    // one expander, two TADs, no distalizer
        {16, 0, false, true},   // distalizer with TADs: rounded
        {39, 1, true, false},   // three expanders
        {39, 5, false, true},   // three expanders with TADs
        {2, 5, false, false},
        {6, -1, true, false},   // four TADs answer for any arm
        {2, -1, false, false},
    };
    for (const Row& r : rows) {
        wizard->setWizardSchemeSilently(r.scheme);
        EXPECT_EQ(cmd->isTadArm(r.arm), r.tad) << r.scheme << " " << r.arm;
        EXPECT_EQ(cmd->isRoundedTadArm(r.arm), r.rounded) << r.scheme << " " << r.arm;
    }
    points(QStringLiteral("screw_1"), {point(0, 0, 0)});
    EXPECT_TRUE(cmd->existTAD(1));
    EXPECT_FALSE(cmd->existTAD(0));
}

// ------------------------------------------------------------------ arm definitions

TEST_F(DesignOperations, ArmLayoutsByScheme)
{
    wizard->setWizardSchemeSilently(2);
    const point P(0, 0, 0), D(0, 0, 1), N(0, 1, 0);
    // A TAD far from the handle in x and y, and one far only in x.
    point farTad[8] = {point(8, 8, 0.5f), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1),
                       point(20, 0, 10),  point(1, 0, 0), point(0, 1, 0), point(0, 0, 1)};
    point nearTad[8] = {point(8, 0.5f, 0.5f), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1),
                        point(20, 0, 10),     point(1, 0, 0), point(0, 1, 0), point(0, 0, 1)};
    struct Row {
        int scheme, arm;
        bool far;
        size_t points, colours;
    };
    const Row rows[] = {
        {1, 0, true, 7, 0},   // from the contact
        {1, 2, true, 8, 0},   // three projected
        {15, 0, true, 5, 0},  // direct
        {55, 0, true, 6, 0},  // one projected
        {6, 2, true, 7, 7},   // side step when far
        {6, 2, false, 5, 5},  // plain handle-to-TAD otherwise
        {46, 2, true, 7, 7},  // laid out like 6
        {6, 4, true, 5, 9},   // TAD to TAD: the second TAD follows
        {36, 0, true, 5, 5},  // reversed
        {16, 1, true, 5, 5},  // turned
        {10, 0, true, 7, 7},  // side step
    };
    for (const Row& r : rows) {
        bool isShort = true;
        point* F = r.far ? farTad : nearTad;
        const auto pts = cmd->buildPointsHandlers(r.arm, P, D, F[0], 1.0f, 1.0f, N, F, isShort, r.scheme, nullptr, 2.0f);
        EXPECT_EQ(pts.size(), r.points) << r.scheme << " " << r.arm;
        EXPECT_FALSE(isShort);
        const Object3D* def = scene->getObjectByName(QStringLiteral("arm_def%1_2").arg(r.arm));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->getMesh()->colors.size(), r.colours) << r.scheme << " " << r.arm;
        EXPECT_EQ(objectsNamed(QStringLiteral("arm_def%1_2").arg(r.arm)), 1);
    }
    // Always named after the wizard's scheme, whatever scheme was laid out.
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("arm_def2_6")), nullptr);
}

TEST_F(DesignOperations, ArmPointsOfTheHandleAndBandLayouts)
{
    wizard->setWizardSchemeSilently(2);
    const point P(0, 0, 0), D(0, 0, 1), N(0, 1, 0);
    point F[4] = {point(10, 0, 10), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1)};
    bool isShort = true;
    // Handle to TAD, long: Q3 exactly 1 beyond H along D; the frame is the TAD's.
    auto pts = cmd->buildPointsHandlers(0, P, D, F[0], 1.0f, 1.0f, N, F, isShort, -1, nullptr, 2.0f);
    ASSERT_EQ(pts.size(), 5u);
    expectNear(pts[3], P + D * 1.1f);
    expectNear(pts[4], P + D * 0.1f);
    EXPECT_NEAR(meshkernel::dist(pts[0], F[0]), 2.3f, 1e-4f);
    const Mesh* def = scene->getObjectByName(QStringLiteral("arm_def0_2"))->getMesh();
    expectNear(def->getXrefO(), F[0]);
    expectNear(def->getXrefCenterOfRotation(), P - D * 0.3f);

    // Band layouts without a model: every ray misses.
    const point T(-10, 0, 8);
    pts = cmd->buildPointsHandlers(0, P, D, T, 1.0f, 1.0f, N, nullptr, isShort, 15, nullptr, 2.0f);
    ASSERT_EQ(pts.size(), 5u);
    const point E(1, 0, 0);  // the handle lies at +x of the anchor
    expectNear(pts[1], P + D);
    expectNear(pts[2], P + D - E);
    expectNear(pts[3], T + E * 0.75f);
    expectNear(pts[4], T);
    EXPECT_TRUE(scene->getObjectByName(QStringLiteral("arm_def0_2"))->getMesh()->colors.empty());
}

// A band arm's step back from its first ray: only a model met from outside
// holds the ray. The "scan" is open like a real one: a lingual wall at x = 3
// that ends at y = 0 (its outside facing the handle, -x) and a buccal wall at
// x = 10 reaching down to y = -6 (its outside facing +x). A ray under the
// lingual wall's edge meets the buccal wall from inside: the point taken back
// from there would lie within the jaw, and the arm's route through it.
TEST_F(DesignOperations, BandArmStepsBackOnlyFromTheOutsideOfTheModel)
{
    wizard->setWizardSchemeSilently(15);
    auto* m = new Mesh;
    const auto wall = [m](float x, float y0, float y1, bool outsideTowardsPlusX) {
        const int n = 12, base = int(m->vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) m->vertices.emplace_back(x, y0 + (y1 - y0) * i / n, -6.0f + 12.0f * j / n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = base + j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
                if (outsideTowardsPlusX) {
                    m->faces.emplace_back(a, b, c);
                    m->faces.emplace_back(a, c, d);
                } else {
                    m->faces.emplace_back(a, c, b);
                    m->faces.emplace_back(a, d, c);
                }
            }
    };
    wall(3.0f, 0.0f, 6.0f, false);
    wall(10.0f, -6.0f, 6.0f, true);
    Object3D* scan = scene->setObject(m, QStringLiteral("scan"), false, false);
    const point D(1, 0, 0), N(0, -1, 0), T(16, 2, -4);
    const float clearance = 0.5f;
    struct Row {
        float y;   // height of the handle
        point pb;  // the third point of the route
    };
    const Row rows[] = {
        {3.0f, point(3.0f - 2.0f * clearance, 3.0f, 0.0f)},  // the lingual wall met: 2 * clearance short of it
        {-3.0f, point(2.0f, -3.0f, 0.0f)},                   // under its edge: one step on, not out to the buccal wall
    };
    for (const Row& r : rows) {
        const point P(0, r.y, 0);
        bool isShort = true;
        const auto pts = cmd->buildPointsHandlers(0, P, D, T, 1.0f, clearance, N, nullptr, isShort, 15, scan, 2.0f);
        ASSERT_EQ(pts.size(), 5u) << r.y;
        expectNear(pts[1], P + D);
        expectNear(pts[2], r.pb);
        EXPECT_LT(pts[2][0], 3.0f) << "the route enters the jaw at y " << r.y;
    }
}

// ------------------------------------------------------------------ structure check

TEST_F(DesignOperations, StructureOfTwoPiecesIsCompactable)
{
    EXPECT_FALSE(cmd->isStructureCollapsible());  // nothing at all

    // No bands, two separate groups of additional arms.
    line(QStringLiteral("armAdd_0"), point(-10, 0, 0), point(-10, 0, 5));
    line(QStringLiteral("armAdd_1"), point(-10, 0, 5), point(-15, 0, 5));
    line(QStringLiteral("armAdd_2"), point(10, 0, 0), point(10, 0, 5));
    EXPECT_TRUE(cmd->isStructureCollapsible());
    for (const char* n : {"armAdd_0", "armAdd_1", "armAdd_2"})
        scene->removeCurve(scene->getCurveByName(QLatin1String(n)));

    // Each side: a band and its extension that touch, with one arm on them.
    patch(QStringLiteral("selection_0"), -20, -16, 0, 4);
    patch(QStringLiteral("selection_2"), -16, -12, 0, 4);
    patch(QStringLiteral("selection_1"), 12, 16, 0, 4);
    patch(QStringLiteral("selection_3"), 16, 20, 0, 4);
    line(QStringLiteral("armAdd_0"), point(-18, 0.5f, 2), point(-18, 0.5f, 10));
    line(QStringLiteral("armAdd_1"), point(14, 0.5f, 2), point(14, 0.5f, 10));
    EXPECT_TRUE(cmd->isStructureCollapsible());

    // An arm that bridges both sides takes no part.
    line(QStringLiteral("armAdd_2"), point(-14, 0.5f, 2), point(14, 0.5f, 2));
    EXPECT_TRUE(cmd->isStructureCollapsible());
    // An arm resting on the arm of side 0 joins it.
    line(QStringLiteral("armAdd_3"), point(-18, 0.5f, 10), point(-25, 0.5f, 10));
    EXPECT_TRUE(cmd->isStructureCollapsible());
    // An arm resting on nothing is a piece of its own.
    line(QStringLiteral("armAdd_4"), point(0, 30, 0), point(0, 30, 5));
    EXPECT_FALSE(cmd->isStructureCollapsible());
    scene->removeCurve(scene->getCurveByName(QStringLiteral("armAdd_4")));

    // Side 1's extension moved away: its band and extension no longer touch and
    // the arm rests on the band only, so that side is not one piece.
    scene->removeObject(scene->getObjectByName(QStringLiteral("selection_3")), false);
    patch(QStringLiteral("selection_3"), 30, 34, 0, 4);
    EXPECT_FALSE(cmd->isStructureCollapsible());
}

}  // namespace
