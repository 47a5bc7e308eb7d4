// The expander step in a real main window: the scheme's catalogue and set-up,
// the first placement of every expander of a scheme, the approach to the
// palate, the application as named parts, the movement fields, model changes
// with the vertical correction, redefinition, the arm parameters, the safety
// checks, the reference plane and the step's cleaning.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenuBar>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QWindow>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "ExpanderSceneKit.h"
#include "armnames.h"
#include "meshDistance.h"
#include "Frames.h"
#include "Handler3D.h"
#include "MessageOnScene.h"
#include "Plane3D.h"
#include "QuarnelConstructor.h"
#include "meshDistance.h"
#include "documents/projectfile.h"
#include "menu/cmdexportmodel.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "ui_mainwindow.h"

namespace {

using expandertest::plateAt;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

float angleDeg(const point& a, const point& b)
{
    const float c = meshkernel::dot(meshkernel::normalized(a), meshkernel::normalized(b));
    return std::acos(std::max(-1.0f, std::min(1.0f, c))) * 57.29578f;
}

// Highest top and lowest bottom of the boxes along world y (boxes upright).
float topOf(const std::vector<meshkernel::CollisionSubBox>& boxes)
{
    float top = -1e9f;
    for (const auto& b : boxes) top = std::max(top, b.centre[1] + b.halfSize[1]);
    return top;
}
float bottomOf(const std::vector<meshkernel::CollisionSubBox>& boxes)
{
    float bottom = 1e9f;
    for (const auto& b : boxes) bottom = std::min(bottom, b.centre[1] - b.halfSize[1]);
    return bottom;
}

class ExpanderStep : public expandertest::StepScene {
protected:
    void SetUp() override
    {
        StepScene::SetUp();
        if (HasFatalFailure()) return;
        command = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(2));
        ASSERT_NE(command, nullptr);
    }
    void TearDown() override
    {
        command->disconnecUI();
        StepScene::TearDown();
    }

    // The scheme with a palate at y (the floor of a lower arch at -y), the
    // reference point at the origin and four TADs on the palate, anterior
    // pair at z = 10, posterior at z = -16.
    void prepare(int id, float palateY = 8.0f)
    {
        scheme(id);
        palate(wizard->isLowerWorkingArch() ? -palateY : palateY);
        referencePoint(point(0, 0, 0));
        screw(0, point(-8, 5, 10));
        screw(1, point(8, 5, 10));
        screw(2, point(-8, 5, -16));
        screw(3, point(8, 5, -16));
    }
    // Arms kept only their radius from the arch: a plate just beyond the boxes
    // then leaves the handles clear, and the approach alone decides the pose.
    void holdArmsAtTheirRadius()
    {
        wizard->setArmDistanceFromRef(0.0f);
        wizard->setArmsDiameter(0.2f);
    }
    Object3D* working() const { return command->getWorkingExpander(); }
    point workingOrigin() const { return working()->getMesh()->getXrefO(); }

    CmdRPEPositioner* command = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- catalogue and set-up

TEST_F(ExpanderStep, SchemeListsDefaultsAndFirstExpander)
{
    struct Case {
        int scheme;
        int entries;
        const char* defaultEntry;
        Command::ExpanderConfig start;
        int sideEntries;
    } cases[] = {
        {0, 6, "expander_K3282_10D", Command::ExpanderSingle, 0},
        {6, 6, "expander_K3282_10D", Command::ExpanderSingle, 0},
        {1, 4, "expander_K3158_11D", Command::ExpanderSingle, 0},
        {16, 4, "expander_K5726_09D", Command::ExpanderSingle, 0},
        {24, 4, "expander_K5743_09D", Command::ExpanderSingle, 0},
        {15, 2, "expander_K3164_08D", Command::ExpanderSingle, 0},
        {20, 4, "expander_K3158D11", Command::ExpanderSingle, 0},
        {27, 3, "expander_K4465_08D", Command::ExpanderSingle, 0},
        {28, 2, "expander_K3177_08D", Command::ExpanderSingle, 0},
        {32, 6, "expander_K3282_10D", Command::ExpanderAnterior, 0},
        {36, 3, "expander_K4465_08D", Command::ExpanderLeft, 0},
        {39, 3, "expander_K3282_08D", Command::ExpanderThreeAnterior, 3},
        {45, 6, "expander_K3349_14D", Command::ExpanderSingle, 0},
        {49, 3, "expander_K3349_14D", Command::ExpanderSingle, 0},
        {50, 2, "expander_K5541_06D", Command::ExpanderSingle, 0},
        {52, 1, "expander_K5537_06D", Command::ExpanderLeft, 0},
        {57, 1, "expander_K5537_06D", Command::ExpanderLeft, 0},
        {60, 1, "expander_K5537_06D", Command::ExpanderRight, 0},
        {63, 3, "expander_K3296D10", Command::ExpanderSingle, 0},
        {70, 6, "expander_K3282_10D", Command::ExpanderSingle, 0},  // an id no row names
    };
    for (const Case& c : cases) {
        const QStringList entries = CmdRPEPositioner::catalogueEntries(c.scheme, false);
        const CmdRPEPositioner::SchemeSetup setup = CmdRPEPositioner::schemeSetup(c.scheme);
        EXPECT_EQ(entries.size(), c.entries) << c.scheme;
        ASSERT_LT(setup.defaultIndex, entries.size()) << c.scheme;
        EXPECT_EQ(entries.at(setup.defaultIndex), QString::fromLatin1(c.defaultEntry)) << c.scheme;
        EXPECT_EQ(setup.startConfig, c.start) << c.scheme;
        EXPECT_EQ(CmdRPEPositioner::catalogueEntries(c.scheme, true).size(), c.sideEntries) << c.scheme;
    }
    EXPECT_EQ(CmdRPEPositioner::catalogueEntries(39, true).first(), QStringLiteral("expander_K4465_08D"));
    EXPECT_FALSE(CmdRPEPositioner::catalogueEntries(49, false).join(',').contains(QLatin1String("Dp")));
}

TEST_F(ExpanderStep, EntryMeshesFollowSchemeConfigurationAndArch)
{
    QuarnelConstructor q;
    auto sameMesh = [](Mesh* a, Mesh* b, const xform& xf = xform()) {
        std::unique_ptr<Mesh> ka(a), kb(b);
        if (!a || !b || a->vertices.size() != b->vertices.size()) return false;
        for (size_t i = 0; i < a->vertices.size(); ++i)
            if (meshkernel::dist(a->vertices[i], xf * b->vertices[i]) > 1e-5f) return false;
        return true;
    };
    auto sameBoxes = [](const std::vector<meshkernel::CollisionSubBox>& a, const QuarnelConstructor::SubBoxes& b,
                        const xform& xf = xform()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (meshkernel::dist(a[i].centre, xf * b[i].first) > 1e-5f || meshkernel::dist(a[i].halfSize, b[i].second) > 1e-6f)
                return false;
        return true;
    };

    // Three expanders: the anterior list for configuration 5, the side list otherwise; margin 0.
    scheme(39);
    command->connectUI();
    command->setCurrentConfig(Command::ExpanderThreeAnterior);
    EXPECT_TRUE(sameMesh(command->getExpanderModelByID(1), q.K3282_10D()));
    EXPECT_TRUE(sameBoxes(command->getExpanderModelBoxesByID(1), q.getCollisionSubBoxesK3282_10D(0.0f)));
    EXPECT_EQ(command->getExpanderModelNameByID(1), QStringLiteral("expander_K3282_10D"));
    command->setCurrentConfig(Command::ExpanderThreeLeft);
    EXPECT_TRUE(sameMesh(command->getExpanderModelByID(1), q.K4465_11D()));
    EXPECT_EQ(command->getExpanderModelNameByID(1), QStringLiteral("expander_K4465_11D"));
    EXPECT_EQ(command->getExpanderModelByID(3), nullptr);
    EXPECT_TRUE(command->getExpanderModelBoxesByID(3).empty());
    EXPECT_EQ(command->getExpanderModelNameByID(-1), QString());
    EXPECT_EQ(command->getExpanderModelFromName(QString()), -1);
    EXPECT_EQ(command->getExpanderModelFromName(QStringLiteral("expander_K4465_13D")), 2);
    command->disconnecUI();

    // K3164: turned half round about z on the lower arch (scheme 15), with margin 0.
    const xform half = xform::rotation(M_PI, 0.0, 0.0, 1.0);
    scheme(15);
    command->connectUI();
    EXPECT_TRUE(sameMesh(command->getExpanderModelByID(0), q.K3164_08D(), half));
    EXPECT_TRUE(sameMesh(command->getExpanderConnectorByID(0), q.K3164_supp(), half));
    EXPECT_TRUE(sameMesh(command->getExpanderHandlersByID(0), q.K3164_handlers(), half));
    EXPECT_TRUE(sameBoxes(command->getExpanderModelBoxesByID(0), q.getCollisionSubBoxesK3164_08D(0.0f), half));
    command->disconnecUI();
    scheme(13);
    command->connectUI();
    EXPECT_TRUE(sameMesh(command->getExpanderModelByID(0), q.K3164_08D()));
    EXPECT_TRUE(
        sameBoxes(command->getExpanderModelBoxesByID(0), q.getCollisionSubBoxesK3164_08D(wizard->getArmsRadius())));
    command->disconnecUI();

    // The K5537 body as stored on the left side (56), mirrored on the right (59).
    scheme(56);
    command->connectUI();
    EXPECT_TRUE(sameMesh(command->getExpanderModelByID(0), q.K5537_6D(true)));
    EXPECT_TRUE(sameMesh(command->getExpanderSupportsByID(0), q.K5537_6D_supports(true)));
    command->disconnecUI();
    scheme(59);
    command->connectUI();
    EXPECT_TRUE(sameMesh(command->getExpanderModelByID(0), q.K5537_6D(false)));
    EXPECT_EQ(command->getModelNames(), QStringList{QStringLiteral("expander_K5537_06D")});
}

TEST_F(ExpanderStep, PreactivationTextsBySchemeAndIndex)
{
    const struct {
        int scheme, index;
        const char* text;
    } cases[] = {{45, 3, "4 activations = 1mm"}, {45, 2, "None"}, {49, 1, "None"}, {0, 4, "5 activations = 1mm"},
                 {33, 5, "5 activations = 1mm"}, {1, 3, "None"},  {64, 3, "5 activations = 1mm"}};
    for (const auto& c : cases) {
        scheme(c.scheme);
        EXPECT_EQ(command->getExpanderModelPreactivationByID(c.index), QString::fromLatin1(c.text)) << c.scheme;
    }
}

TEST_F(ExpanderStep, SelectorTextsAndTheEntryOfAPlacedBody)
{
    prepare(45);
    command->connectUI();
    QStringList texts;
    for (int i = 0; i < ui->cbExpanderSelector->count(); ++i) texts << ui->cbExpanderSelector->itemText(i);
    EXPECT_EQ(texts, (QStringList{"K3349_10D", "K3349_14D", "K3349_18D", "K3349_10D (p)", "K3349_14D (p)",
                                  "K3349_18D (p)"}));
    command->disconnecUI();

    // An anterior body "exp-a_K3282_10D": the selector picks "K3282_10D" while
    // the catalogue code of the body reads with a hyphen.
    scheme(32);
    scene->setObject(testmesh::cube(), QStringLiteral("exp-a_K3282_10D"));
    command->connectUI();
    command->setCurrentConfig(Command::ExpanderAnterior);
    command->updateExpanderSelector(Command::ExpanderAnterior);
    EXPECT_EQ(ui->cbExpanderSelector->currentText(), QStringLiteral("K3282_10D"));
    EXPECT_EQ(command->getExpanderModel(Command::ExpanderAnterior), QStringLiteral("K3282-10D"));
    EXPECT_EQ(CmdRPEPositioner::modelEntryName(QStringLiteral("exp-l_K5718_06D")), QStringLiteral("expander_K5718_06D"));
    EXPECT_EQ(CmdRPEPositioner::modelEntryName(QStringLiteral("expander_K3296D08")), QStringLiteral("expander_K3296D08"));
}

// ---------------------------------------------------------------- first placement

TEST_F(ExpanderStep, FirstEntryPlacesEveryExpanderOfTheScheme)
{
    struct Case {
        int scheme;
        std::vector<const char*> applied;
        const char* working;
        QPushButton* Ui_MainWindow::*checked;
    } cases[] = {
        {0, {}, "expander_K3282_10D", nullptr},
        {32, {"exp-p_K3282_10D", "con-p", "han-p"}, "exp-a_K3282_10D", &Ui_MainWindow::pbAnteriorRPE},
        {39, {"exp-l_K4465_08D", "con-l", "han-l", "exp-r_K4465_08D", "con-r", "han-r"}, "exp-a_K3282_08D",
         &Ui_MainWindow::pbAnteriorRPE},
        {36, {"exp-r_K4465_08D", "con-r", "han-r"}, "exp-l_K4465_08D", &Ui_MainWindow::pbLeftRPE},
        {51, {"exp-r_K5537_06D", "con-r", "han-r", "supports-r"}, "exp-l_K5537_06D", &Ui_MainWindow::pbLeftRPE},
        {59, {}, "exp-r_K5537_06D", nullptr},
    };
    for (const Case& c : cases) {
        scene->deleteAll();
        prepare(c.scheme);
        wizard->setTadsArmsWidth(2.0f);
        command->initialize();
        for (const char* name : c.applied) EXPECT_NE(shell(QLatin1String(name)), nullptr) << c.scheme << " " << name;
        ASSERT_NE(working(), nullptr) << c.scheme;
        EXPECT_EQ(working()->getName(), QStringLiteral("Expander"));
        EXPECT_EQ(working()->getCollider_name(), QLatin1String(c.working)) << c.scheme;
        EXPECT_FALSE(working()->isSavedInDocument());
        for (Handler3D* h : command->getHandles()) EXPECT_NE(h, nullptr) << c.scheme;
        if (c.checked) {
            EXPECT_TRUE((ui->*c.checked)->isChecked()) << c.scheme;
        }
        // Defined (the working one counts), completed only once applied.
        EXPECT_TRUE(command->isDefined()) << c.scheme;
        EXPECT_FALSE(command->isCompleted()) << c.scheme;
        if (c.scheme == 39) {
            EXPECT_FLOAT_EQ(wizard->getTadsArmsWidth(), 3.2f);
        }
        // TAD schemes collide with the arch joined with the screws.
        EXPECT_EQ(command->getCollisionObject() != nullptr, wizard->schemeHaveTADS()) << c.scheme;
        command->leave();
        EXPECT_EQ(working(), nullptr) << c.scheme;
        EXPECT_TRUE(command->isCompleted()) << c.scheme;
        EXPECT_EQ(shell(QStringLiteral("collision_object")), nullptr);
    }
}

TEST_F(ExpanderStep, ReenteringACompletedStepPlacesNothing)
{
    prepare(32);
    command->initialize();
    command->leave();
    ASSERT_TRUE(command->isCompleted());
    const int shells = scene->getAllObject(false).size();
    command->initialize();
    EXPECT_EQ(working(), nullptr);
    EXPECT_EQ(scene->getAllObject(false).size(), shells + 1);  // the collision object only
    EXPECT_EQ(ui->cbExpanderSelector->currentText(), QStringLiteral("K3282_10D"));
    EXPECT_TRUE(ui->pbRedefineExpander->isEnabled());
    EXPECT_FALSE(ui->cbExpanderSelector->isEnabled());
}

TEST_F(ExpanderStep, PlacementPointFromTheTadsOrTheReferencePoint)
{
    struct Case {
        int scheme;
        std::vector<point> screws;
        point marker;
        float expectedZ;
    } cases[] = {
        {6, {point(-8, 5, 2), point(8, 5, 4), point(-8, 5, 6), point(8, 5, 12)}, point(1, 0, 20), 6.0f},
        {2, {point(-8, 5, 10), point(8, 5, 12)}, point(1, 0, 5), 3.0f},    // 7 mm behind the rearmost
        {2, {point(-8, 5, 10), point(8, 5, 12)}, point(1, 0, 1), 1.0f},    // never before the marker
        {16, {point(-8, 5, 10), point(8, 5, 12)}, point(1, 0, 5), -3.0f},  // 13 mm for distalizers
        {0, {}, point(1, 0, 5), 5.0f},
    };
    for (const Case& c : cases) {
        scene->deleteAll();
        scheme(c.scheme);
        palate(80.0f);  // out of reach: the expander ends 3 mm below its point
        referencePoint(c.marker);
        for (size_t i = 0; i < c.screws.size(); ++i) screw(int(i), c.screws[i]);
        command->initialize();
        ASSERT_NE(working(), nullptr) << c.scheme;
        std::unique_ptr<Mesh> model(command->getExpanderModelByID(command->getDefaultModelIndex()));
        const point expected = model->getXrefO() + point(c.marker[0], -3.0f, c.expectedZ);
        EXPECT_LT(meshkernel::dist(workingOrigin(), expected), 1e-4f) << c.scheme;
        command->disconnecUI();
    }
}

TEST_F(ExpanderStep, ApproachStopsOneStepBeforeTheFirstContact)
{
    // The palate 1.2 mm above the highest box (upper arch) or below the lowest
    // (lower arch, scheme 15): contact on the 9th step, 1.0 mm from the start.
    for (int id : {0, 15}) {
        scene->deleteAll();
        scheme(id);
        holdArmsAtTheirRadius();
        const int index = CmdRPEPositioner::schemeSetup(id).defaultIndex;
        command->connectUI();  // the margin of the scheme's boxes
        command->disconnecUI();
        std::unique_ptr<Mesh> model(command->getExpanderModelByID(index));
        const auto boxes = command->getExpanderModelBoxesByID(index);
        const bool lower = wizard->isLowerWorkingArch();
        scene->deleteAll();
        const float plateY = lower ? bottomOf(boxes) - 1.2f : topOf(boxes) + 1.2f;
        palate(plateY);
        referencePoint(point(0, 0, 0));
        command->initialize();
        ASSERT_NE(working(), nullptr) << id;
        // The lower expander starts back from its point until its front clears
        // the lower front crowns (the point lies 10 mm behind the incisors).
        model->need_bbox(true);
        const float back = lower ? std::max(0.0f, model->bbox.max[2] - (CmdRPEPositioner::kLowerReferenceBehindIncisors -
                                                                         CmdRPEPositioner::kLowerCrownsDepth))
                                 : 0.0f;
        // On the lower arch the boxes take no margin and the connector reaches
        // below them: the expander then rises until the connector clears the
        // floor by 0.05 mm.
        const point approached = model->getXrefO() + point(0, lower ? -1.0f : 1.0f, -back);
        std::unique_ptr<Mesh> connector(command->getExpanderConnectorByID(index));
        connector->need_bbox(true);
        const float bottom = connector->bbox.min[1] + approached[1] - model->getXrefO()[1];
        const float lift = lower ? std::max(0.0f, plateY + 0.05f - bottom) : 0.0f;
        EXPECT_EQ(lift > 0.0f, lower) << id;
        EXPECT_LT(meshkernel::dist(workingOrigin(), approached + point(0, lift, 0)), 1e-3f) << id;
        if (lower) {
            EXPECT_TRUE(command->getLastLowerPlacement().onArch);
            EXPECT_NEAR(command->getLastLowerPlacement().frontBehindIncisors, CmdRPEPositioner::kLowerCrownsDepth, 1e-3f);
        }
        EXPECT_NE(working()->getUniformColor(), QColor(Qt::red)) << id;
        command->disconnecUI();
    }
}

TEST_F(ExpanderStep, PlacementKeepsTheHandlesAtTheArmsClearance)
{
    // A palate 1.2 mm beyond the boxes (contact) and one 5 mm beyond them (no
    // contact): the arms start on the handle quad, so after the placement and
    // every quad vertex keeps the arms' distance plus their radius from the
    // palate, the expander is not in collision and
    // moved no more than 3 mm beyond the approach's pose.
    for (int id : {0, 15})
        for (float gap : {1.2f, 5.0f}) {
            SCOPED_TRACE(testing::Message() << "scheme " << id << " gap " << gap);
            scene->deleteAll();
            scheme(id);
            const int index = CmdRPEPositioner::schemeSetup(id).defaultIndex;
            command->connectUI();
            command->disconnecUI();
            const auto boxes = command->getExpanderModelBoxesByID(index);
            std::unique_ptr<Mesh> model(command->getExpanderModelByID(index));
            const bool lower = wizard->isLowerWorkingArch();
            const float palateY = lower ? bottomOf(boxes) - gap : topOf(boxes) + gap;
            scene->deleteAll();
            palate(palateY);
            referencePoint(point(0, 0, 0));
            const float clearance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
            command->initialize();
            ASSERT_NE(working(), nullptr);
            EXPECT_NE(working()->getUniformColor(), QColor(Qt::red));
            const float moved = std::fabs(workingOrigin()[1] - model->getXrefO()[1]);
            EXPECT_LE(moved, gap - 0.2f + 3.0f + 1e-3f);
            command->applyRPE();
            Object3D* quad = shell(command->getHandlersName(Command::ExpanderSingle));
            ASSERT_NE(quad, nullptr);
            ASSERT_FALSE(quad->getMesh()->vertices.empty());
            // The arms measure their distance to the nearest vertex of the arch.
            const Mesh* plate = shell(wizard->getWorkingArchName())->getMesh();
            for (const point& v : quad->getMesh()->vertices) {
                float nearest = 1e9f;
                for (const point& p : plate->vertices) nearest = std::min(nearest, meshkernel::dist(p, v));
                EXPECT_GE(nearest, clearance - 1e-3f) << v[1];
            }
        }
}

// The connector is joined into the appliance, so none of it may end inside
// the arch, though only the collision boxes stop the approach: on the lower
// arch (boxes without margin) the K3164 connector reaches below its boxes; a
// palate sloping down toward the front meets the top corners of a connector
// beside the boxes of a K3349 screw. Arms held at their radius, so that the
// handles' clearance does not lift the expander as well.
TEST_F(ExpanderStep, PlacementLeavesNoPartOfTheConnectorInsideTheArch)
{
    struct Case {
        int scheme;
        float slopeDeg;  // the plate turned about x: falling toward +z
    };
    for (const Case c : {Case{15, 0.0f}, Case{49, 35.0f}}) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme);
        scene->deleteAll();
        scheme(c.scheme);
        holdArmsAtTheirRadius();
        const int index = CmdRPEPositioner::schemeSetup(c.scheme).defaultIndex;
        command->connectUI();
        command->disconnecUI();
        const auto boxes = command->getExpanderModelBoxesByID(index);
        const bool lower = wizard->isLowerWorkingArch();
        const float y = lower ? bottomOf(boxes) - 1.2f : topOf(boxes) + 1.2f;
        scene->deleteAll();
        Mesh* plate = expandertest::plateAt(y, 25.0f, 0.5f, lower);
        const double a = double(c.slopeDeg) * M_PI / 180.0;
        meshkernel::apply_xform(plate, xform::translation(0.0, double(y), 0.0) * xform::rotation(a, 1.0, 0.0, 0.0) *
                                           xform::translation(0.0, -double(y), 0.0));
        plate->need_normals(true);
        Object3D* arch = scene->setObject(plate, wizard->getWorkingArchName());
        ASSERT_NE(arch, nullptr);
        referencePoint(point(0, 0, 0));
        command->initialize();
        ASSERT_NE(working(), nullptr);
        EXPECT_NE(working()->getUniformColor(), QColor(Qt::red));
        command->applyRPE();
        Object3D* connector = shell(command->getConnectorName(Command::ExpanderSingle));
        ASSERT_NE(connector, nullptr);
        // The plate's faces look toward the expander: inside is negative.
        const meshkernel::meshDistance surface(arch->getMesh());
        float deepest = 0.0f;
        for (const point& v : connector->getMesh()->vertices) deepest = std::max(deepest, -surface.getSignedDistanceFrom(v));
        EXPECT_LE(deepest, 0.01f);
        command->disconnecUI();
    }
}

TEST_F(ExpanderStep, PlacementKeepsTheArmsFirstLegAtTheClearance)
{
    // A palate sloping down toward the front, as behind the incisors: each arm
    // leaves its handle along the handle for a millimetre before it turns to
    // its band, so the whole of that leg keeps the arms' clearance from the
    // palate, not only the handle's tip (the leg toward the low side is nearer
    // the palate than the tip it starts from).
    for (const float slope : {0.5f, 0.8f}) {
        SCOPED_TRACE(testing::Message() << "slope " << slope);
        scene->deleteAll();
        const int id = 0;
        scheme(id);
        const int index = CmdRPEPositioner::schemeSetup(id).defaultIndex;
        command->connectUI();
        command->disconnecUI();
        const auto boxes = command->getExpanderModelBoxesByID(index);
        scene->deleteAll();
        Mesh* plate = plateAt(topOf(boxes) + 1.2f);
        for (point& v : plate->vertices) v[1] -= slope * v[2];
        plate->need_normals(true);
        ASSERT_NE(scene->setObject(plate, wizard->getWorkingArchName()), nullptr);
        referencePoint(point(0, 0, 0));
        const float clearance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
        command->initialize();
        ASSERT_NE(working(), nullptr);
        command->applyRPE();
        Object3D* quad = shell(command->getHandlersName(Command::ExpanderSingle));
        ASSERT_NE(quad, nullptr);
        // The legs as the arms step lays them.
        Mesh legs;
        legs.vertices = quad->getMesh()->vertices;
        armnames::setHandleDirections(&legs, id, int(Command::ExpanderSingle), armnames::swapsHandlePoints(id));
        ASSERT_EQ(legs.normals.size(), legs.vertices.size());
        bool alongTheSlope = false;
        for (size_t i = 0; i < legs.vertices.size(); ++i) {
            alongTheSlope = alongTheSlope || std::fabs(legs.normals[i][2]) > 0.9f;
            for (const float along : {0.0f, 0.5f, 1.0f}) {
                const point q = legs.vertices[i] + legs.normals[i] * along;
                float nearest = 1e9f;
                for (const point& p : plate->vertices) nearest = std::min(nearest, meshkernel::dist(p, q));
                EXPECT_GE(nearest, clearance - 1e-3f) << "handle " << i << ", " << along << " mm along it";
            }
        }
        EXPECT_TRUE(alongTheSlope);
        command->disconnecUI();
    }
}

TEST_F(ExpanderStep, PlacementKeepsTheSupportsOutOfThePalate)
{
    // The side bodies' supports reach out past their collision boxes toward
    // the teeth: placed in a narrow vault whose walls come down 9 mm either
    // side of the midline, they stay out of the walls by the supports'
    // clearance.
    for (const float wall : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "wall " << wall);
        scene->deleteAll();
        scheme(51);
        Mesh* plate = plateAt(8.0f, 25.0f, 0.25f);
        for (point& v : plate->vertices) v[1] -= wall * std::max(0.0f, std::fabs(v[0]) - 9.0f);
        plate->need_normals(true);
        Object3D* vault = scene->setObject(plate, wizard->getWorkingArchName());
        ASSERT_NE(vault, nullptr);
        referencePoint(point(0, 0, 0));
        command->initialize();
        ASSERT_NE(working(), nullptr);
        command->applyRPE();
        const meshkernel::meshDistance* distance = vault->getMeshDistance();
        ASSERT_NE(distance, nullptr);
        for (const Command::ExpanderConfig side : {Command::ExpanderLeft, Command::ExpanderRight}) {
            Object3D* supports = shell(command->getConnectorSupportName(side));
            ASSERT_NE(supports, nullptr) << int(side);
            ASSERT_FALSE(supports->getMesh()->vertices.empty());
            float least = 1e9f;
            point at;
            for (const point& v : supports->getMesh()->vertices)
                if (const float d = distance->getSignedDistanceFrom(v); d < least) least = d, at = v;
            EXPECT_GE(least, CmdRPEPositioner::kSupportsClearance - 2e-3f)
                << int(side) << " at (" << at[0] << ", " << at[1] << ", " << at[2] << ")";
        }
        command->disconnecUI();
    }
}

// With three expanders the side arms run from a TAD to a handle of a side
// body (TAD 0 to the right body's handle 0, TAD 1 to the left's handle 1): a
// palate hanging low between the two ends (a small triangle 40 % of the arms'
// clearance above the middle of that line) leaves the handles clear, yet the
// arm would start on a line grazing it. The placement moves the side bodies
// off the palate until each line keeps the clearance.
TEST_F(ExpanderStep, PlacementKeepsTheLinesOfTheSideArmsAtTheClearance)
{
    struct SideArm {
        Command::ExpanderConfig side;
        size_t tad, handle;
    };
    const SideArm arms[] = {{Command::ExpanderThreeRight, 0, 0}, {Command::ExpanderThreeLeft, 1, 1}};
    const auto ends = [&](const SideArm& arm) {
        const point a = shell(QStringLiteral("screw_%1").arg(arm.tad))->getMesh()->getXrefO();
        return std::make_pair(a, shell(command->getHandlersName(arm.side))->getMesh()->vertices.at(arm.handle));
    };
    // Three expanders, and three with the distalizer.
    for (const int id : {39, 41}) {
        SCOPED_TRACE(testing::Message() << "scheme " << id);
        // The flat palate gives the lines and the side bodies' heights.
        scene->deleteAll();
        prepare(id);
        command->initialize();
        ASSERT_NE(working(), nullptr);
        command->applyRPE();
        const float clearance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
        std::vector<point> middles;
        std::vector<float> heights;
        for (const SideArm& arm : arms) {
            const auto [a, b] = ends(arm);
            middles.push_back((a + b) * 0.5f);
            heights.push_back(b[1]);
        }
        command->disconnecUI();

        scene->deleteAll();
        scheme(id);
        Mesh* plate = plateAt(8.0f);
        for (const point& m : middles) {
            const int first = int(plate->vertices.size());
            const point centre = m + point(0, 0.4f * clearance, 0);
            plate->vertices.push_back(centre + point(-0.3f, 0, -0.3f));
            plate->vertices.push_back(centre + point(0.3f, 0, -0.3f));
            plate->vertices.push_back(centre + point(0, 0, 0.3f));
            plate->faces.emplace_back(first, first + 1, first + 2);
        }
        plate->need_normals(true);
        Object3D* arch = scene->setObject(plate, wizard->getWorkingArchName());
        ASSERT_NE(arch, nullptr);
        referencePoint(point(0, 0, 0));
        screw(0, point(-8, 5, 10));
        screw(1, point(8, 5, 10));
        screw(2, point(-8, 5, -16));
        screw(3, point(8, 5, -16));
        command->initialize();
        ASSERT_NE(working(), nullptr);
        command->applyRPE();
        const Mesh* palateMesh = arch->getMesh();
        const auto checkLines = [&](const char* when) {
            for (size_t k = 0; k < 2; ++k) {
                const SideArm& arm = arms[k];
                SCOPED_TRACE(testing::Message() << when << ", side " << int(arm.side));
                const auto [a, b] = ends(arm);
                float nearest = 1e9f;
                for (int i = 1; i < 32; ++i) {
                    const point p = a + (b - a) * (float(i) / 32.0f);
                    for (const point& v : palateMesh->vertices) nearest = std::min(nearest, meshkernel::dist(p, v));
                }
                EXPECT_GE(nearest, clearance - 1e-3f);
                // Moved off the palate, by no more than the bound.
                const float moved = heights[k] - b[1];
                EXPECT_GT(moved, 0.0f);
                EXPECT_LE(moved, CmdRPEPositioner::kArmLineFarthestMove + 1e-3f);
            }
        };
        checkLines("first placement");
        // A model change of a side body with the vertical correction brings
        // both side bodies back up to the palate: the lines keep their
        // clearance there too.
        answer = QMessageBox::Ok;
        ui->pbRightRPE->click();
        ASSERT_EQ(command->getCurrentConfig(), Command::ExpanderThreeRight);
        const size_t asked = this->boxes.size();
        command->onExpanderChanged(ui->cbExpanderSelector->currentIndex());
        ASSERT_EQ(this->boxes.size(), asked + 2);
        EXPECT_EQ(this->boxes.back().text, QStringLiteral("Reset expander vertical position?"));
        command->applyRPE();
        checkLines("vertical correction");
        command->disconnecUI();
    }
}

TEST_F(ExpanderStep, SideExpandersLieAlongTheArch)
{
    // Left expander below scheme 51: the model's x axis to +z, y to -y.
    prepare(36);
    command->initialize();
    const Mesh* m = working()->getMesh();
    EXPECT_LT(angleDeg(m->getXrefX(), point(0, 0, 1)), 0.5f);
    EXPECT_LT(angleDeg(m->getXrefY(), point(0, 1, 0)), 0.5f);  // the model's -y, turned over
    EXPECT_NEAR(workingOrigin()[0], 8.0f + 5.0f, 1e-3f);
    EXPECT_NEAR(workingOrigin()[2], 10.0f - 12.5f, 1e-3f);
}

// The two bodies of the Mini Plenk start apart, each wholly on its side of the
// midline and clear of the palate, also where the TADs were placed on swapped
// sides (the left one's TAD on the patient's right): each beside the TAD that
// stands on its side.
TEST_F(ExpanderStep, SideBodiesStartApartEachOnItsSide)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, point>> screws;
    } cases[] = {
        {"TADs on their sides", {{0, point(-8, 5, 10)}, {1, point(8, 5, 10)}}},
        {"TADs swapped", {{0, point(8, 5, 10)}, {1, point(-8, 5, 10)}}},
        {"posterior TADs only, swapped", {{2, point(7, 5, -6)}, {3, point(-7, 5, -6)}}},
        {"no TADs", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->deleteAll();
        scheme(51);
        palate(8.0f);
        referencePoint(point(0, 0, 0));
        for (const auto& [slot, origin] : c.screws) screw(slot, origin);
        command->initialize();
        ASSERT_NE(working(), nullptr);
        Object3D* right = shell(QStringLiteral("exp-r_K5537_06D"));
        ASSERT_NE(right, nullptr);
        working()->getMesh()->need_bbox(true);
        right->getMesh()->need_bbox(true);
        EXPECT_GE(working()->getMesh()->bbox.min[0], 1.0f - 1e-3f);
        EXPECT_LE(right->getMesh()->bbox.max[0], -1.0f + 1e-3f);
        EXPECT_NE(working()->getUniformColor(), QColor(Qt::red));
        EXPECT_TRUE(right->getCollisionNames().isEmpty()) << right->getCollisionNames().join(QLatin1Char(' ')).toStdString();
        command->disconnecUI();
    }
}

// ---------------------------------------------------------------- application

TEST_F(ExpanderStep, AppliedPartsTakeThePoseColoursAndCollisionState)
{
    prepare(51);
    command->initialize();
    const Mesh* w = working()->getMesh();
    const point O = w->getXrefO(), X = w->getXrefX(), Y = w->getXrefY();
    command->applyRPE();
    Object3D* body = shell(QStringLiteral("exp-l_K5537_06D"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getUniformColor(), QColor(53, 231, 76));
    EXPECT_TRUE(body->isReferenceModel());
    EXPECT_TRUE(body->isFlatShaded());
    EXPECT_EQ(body->getCollider_name(), body->getName());
    EXPECT_LT(meshkernel::dist(body->getMesh()->getXrefO(), O), 1e-4f);
    EXPECT_LT(angleDeg(body->getMesh()->getXrefX(), X), 0.01f);
    EXPECT_LT(angleDeg(body->getMesh()->getXrefY(), -Y), 0.01f);  // the catalogue frame again
    Object3D* connector = shell(QStringLiteral("con-l"));
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->getUniformColor(), QColor(Qt::magenta));
    EXPECT_FALSE(connector->isVisible());
    ASSERT_NE(shell(QStringLiteral("han-l")), nullptr);
    EXPECT_FALSE(shell(QStringLiteral("han-l"))->isVisible());

    // Supports: left as stored, right mirrored, both in the body's pose.
    QuarnelConstructor q;
    for (const auto& [name, left] : {std::pair{"supports-l", true}, {"supports-r", false}}) {
        Object3D* supports = shell(QLatin1String(name));
        ASSERT_NE(supports, nullptr) << name;
        const Mesh* bodyMesh =
            shell(QLatin1String(left ? "exp-l_K5537_06D" : "exp-r_K5537_06D"))->getMesh();
        const xform back = meshkernel::WCStoWCS(bodyMesh->getXrefO(), bodyMesh->getXrefX(), bodyMesh->getXrefY(),
                                                point(0, 0, 0), point(1, 0, 0), point(0, 1, 0));
        std::unique_ptr<Mesh> stored(q.K5537_6D_supports(left));
        ASSERT_EQ(supports->getMesh()->vertices.size(), stored->vertices.size());
        for (size_t i = 0; i < stored->vertices.size(); i += 37)
            EXPECT_LT(meshkernel::dist(back * supports->getMesh()->vertices[i], stored->vertices[i]), 1e-3f) << name;
    }

    // Applying again after a redefinition leaves one connector, quad and supports.
    answer = QMessageBox::Ok;
    command->setCurrentConfig(Command::ExpanderLeft);
    command->redefineRPE(true);
    command->applyRPE();
    for (const char* name : {"con-l", "han-l", "supports-l"})
        EXPECT_EQ(scene->getAllObjectNamesStartingWithName(QLatin1String(name)).size(), 1) << name;
    EXPECT_EQ(scene->getAllObjectNamesStartingWithName(QStringLiteral("exp-l_")).size(), 1);
}

TEST_F(ExpanderStep, CollisionDecidesApplicationInOneExpanderSchemes)
{
    for (bool checksOff : {false, true}) {
        scene->deleteAll();
        prepare(0);
        wizard->disableSecurityChecks(checksOff);
        command->initialize();
        ASSERT_NE(working(), nullptr);
        ASSERT_NE(working()->getUniformColor(), QColor(Qt::red));
        // 1.5 mm into the palate, along the world's up direction (the frame's -Y).
        ASSERT_TRUE(scene->moveCurrentObject(command->getHandles()[1], false, -1.5f));
        EXPECT_EQ(working()->getUniformColor(), QColor(Qt::red));
        EXPECT_EQ(command->isDefined(), checksOff);
        command->applyRPE();
        if (checksOff) {
            // Applied red, and the step is complete.
            EXPECT_EQ(working(), nullptr);
            Object3D* body = shell(QStringLiteral("expander_K3282_10D"));
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->getUniformColor(), QColor(Qt::red));
            EXPECT_TRUE(command->isCompleted());
            command->leave();
            continue;
        }
        EXPECT_NE(working(), nullptr);  // refused
        EXPECT_EQ(shell(QStringLiteral("expander_K3282_10D")), nullptr);
        // Leaving keeps the red expander without its partners: the collision
        // object is gone and a later move tests against nothing that was freed.
        command->leave();
        ASSERT_NE(working(), nullptr);
        EXPECT_EQ(shell(QStringLiteral("collision_object")), nullptr);
        EXPECT_EQ(working()->getUniformColor(), QColor(Qt::red));
        EXPECT_FALSE(command->isCompleted());
        working()->applyTransform(xform::translation(0.0, -1.0, 0.0), false, true);
    }
    wizard->disableSecurityChecks(false);
}

// ---------------------------------------------------------------- movement fields

TEST_F(ExpanderStep, DraggedAndTypedMovementsAddUp)
{
    prepare(0, 80.0f);
    command->initialize();
    ASSERT_NE(working(), nullptr);
    const point Z = working()->getMesh()->getXrefZ();
    const point start = workingOrigin();

    // A sagittal drag of +2 mm shows -2; typing -3 moves 1 mm further along the handle.
    ASSERT_TRUE(scene->moveCurrentObject(command->getHandles()[2], false, 2.0f));
    emit scene->handlerTranslation(TRNZ, 2.0f);
    EXPECT_DOUBLE_EQ(ui->dsbTransf2_RPE->value(), -2.0);
    ui->dsbTransf2_RPE->setValue(-3.0);
    EXPECT_LT(meshkernel::dist(workingOrigin(), start + 3.0f * Z), 1e-4f);
    EXPECT_EQ(scene->getMessageItem()->getMessage(), QStringLiteral("Sagittal 2.00 mm"));

    // A 0.1 rad turn shows 5.73 degrees; typing 10 turns by 4.27 more.
    const point X0 = working()->getMesh()->getXrefX();
    ASSERT_TRUE(scene->moveCurrentObject(command->getHandles()[5], false, 0.1f));
    emit scene->handlerRotation(ROTXY, 0.1f);
    EXPECT_NEAR(ui->dsbTransf1_RPE->value(), 5.73, 1e-9);
    EXPECT_EQ(ui->dsbTransf1_RPE->suffix(), QStringLiteral("°"));
    EXPECT_EQ(ui->lbTransf1_RPE->text(), QStringLiteral("Sagittal angle"));
    EXPECT_FALSE(ui->dsbTransf0_RPE->isVisibleTo(ui->pageRPEPositioner));
    ui->dsbTransf1_RPE->setValue(10.0);
    EXPECT_NEAR(angleDeg(working()->getMesh()->getXrefX(), X0), 10.0f, 0.02f);

    // Typing in the middle field after an arrow was picked moves along the longitudinal arrow.
    command->handlerSelected(TRNX);
    EXPECT_EQ(command->getMovementMode(), 2);
    const point Y = working()->getMesh()->getXrefY();
    const point before = workingOrigin();
    ui->dsbTransf1_RPE->setValue(0.5);
    EXPECT_LT(meshkernel::dist(workingOrigin(), before + 0.5f * Y), 1e-4f);

    // Reset: the automatic place again, all fields 0, and 1 typed is 1 mm.
    command->onResetExpanderPosition();
    EXPECT_LT(meshkernel::dist(workingOrigin(), start), 1e-4f);
    for (QDoubleSpinBox* box : {ui->dsbTransf0_RPE, ui->dsbTransf1_RPE, ui->dsbTransf2_RPE})
        EXPECT_EQ(box->value(), 0.0);
    const point X = working()->getMesh()->getXrefX();
    ui->dsbTransf0_RPE->setValue(1.0);
    EXPECT_LT(meshkernel::dist(workingOrigin(), start + X), 1e-4f);
}

// The side bodies of the Mini Plenk lie along the arch, turned a quarter: each
// box still moves the selected body along the direction its label names,
// with the same sign on both sides ("Transversal" toward the patient's left,
// +x; "Sagittal" forward, +z), and shows that body's own value.
TEST_F(ExpanderStep, EachBoxMovesTheSideBodyAlongItsLabelAndShowsItsOwnValue)
{
    prepare(51);
    command->initialize();
    ASSERT_NE(working(), nullptr);
    const auto typed = [&](QDoubleSpinBox* box, double value, point along, const char* what) {
        const point before = workingOrigin();
        box->setValue(value);
        const point moved = workingOrigin() - before;
        EXPECT_LT(meshkernel::dist(moved, along), 1e-3f) << what << ": moved (" << moved[0] << ", " << moved[1]
                                                         << ", " << moved[2] << ")";
    };
    typed(ui->dsbTransf0_RPE, 1.0, point(1, 0, 0), "left body, transversal");
    typed(ui->dsbTransf2_RPE, 2.0, point(0, 0, 2), "left body, sagittal");
    // A drag of the handle that moves the body across shows in the Transversal box.
    command->handlerSelected(TRNZ);
    emit scene->handlerTranslation(TRNZ, 0.5f);
    EXPECT_TRUE(scene->getMessageItem()->getMessage().startsWith(QStringLiteral("Transversal")))
        << scene->getMessageItem()->getMessage().toStdString();

    ui->pbRightRPE->click();
    ASSERT_EQ(command->getCurrentConfig(), Command::ExpanderRight);
    ASSERT_NE(working(), nullptr);
    for (QDoubleSpinBox* box : {ui->dsbTransf0_RPE, ui->dsbTransf2_RPE}) EXPECT_EQ(box->value(), 0.0);
    typed(ui->dsbTransf0_RPE, 1.0, point(1, 0, 0), "right body, transversal");
    typed(ui->dsbTransf2_RPE, 2.0, point(0, 0, 2), "right body, sagittal");
    typed(ui->dsbTransf2_RPE, 1.5, point(0, 0, -0.5f), "right body, sagittal back");

    ui->pbLeftRPE->click();
    ASSERT_EQ(command->getCurrentConfig(), Command::ExpanderLeft);
    EXPECT_DOUBLE_EQ(ui->dsbTransf2_RPE->value(), 2.0);
    ui->pbRightRPE->click();
    EXPECT_DOUBLE_EQ(ui->dsbTransf2_RPE->value(), 1.5);
}

// A body that stands behind the palate (inside the model), touching none of
// its vertices, is red like one that cuts into it; back in the mouth it is not.
TEST_F(ExpanderStep, ABodyBehindThePalateIsRed)
{
    prepare(51);
    command->initialize();
    ASSERT_NE(working(), nullptr);
    const float start = workingOrigin()[1];
    EXPECT_NE(working()->getUniformColor(), QColor(Qt::red));
    // Up through the palate (y = 8) and well beyond it, then back.
    command->handlerSelected(TRNY);
    const point Y = working()->getMesh()->getXrefY();
    const double up = Y[1] > 0.0f ? 12.0 : -12.0;
    ui->dsbTransf1_RPE->setValue(up);
    ASSERT_GT(workingOrigin()[1], 12.0f);
    EXPECT_EQ(working()->getUniformColor(), QColor(Qt::red));
    ui->dsbTransf1_RPE->setValue(0.0);
    EXPECT_NEAR(workingOrigin()[1], start, 1e-3f);
    EXPECT_NE(working()->getUniformColor(), QColor(Qt::red));
}

// The lower K3164 connector reaches past the collision boxes toward the
// lingual gum: a typed move that takes only the connector into the arch turns
// the expander red, and the message on the view names the connector (not the
// body); moved back, it is clear again and the message goes.
TEST_F(ExpanderStep, AConnectorMovedIntoTheArchAloneTurnsTheExpanderRed)
{
    scheme(15);
    holdArmsAtTheirRadius();
    const int index = CmdRPEPositioner::schemeSetup(15).defaultIndex;
    command->connectUI();
    command->disconnecUI();
    const float y = bottomOf(command->getExpanderModelBoxesByID(index)) - 1.2f;
    scene->deleteAll();
    ASSERT_NE(scene->setObject(plateAt(y, 25.0f, 0.5f, true), wizard->getWorkingArchName()), nullptr);
    referencePoint(point(0, 0, 0));
    command->initialize();
    ASSERT_NE(working(), nullptr);
    ASSERT_NE(working()->getUniformColor(), QColor(Qt::red));
    // How far the placed connector stands above the plate.
    command->applyRPE();
    Object3D* connector = shell(command->getConnectorName(Command::ExpanderSingle));
    ASSERT_NE(connector, nullptr);
    float gap = 1e9f;
    for (const point& v : connector->getMesh()->vertices) gap = std::min(gap, v[1] - y);
    ASSERT_GT(gap, 0.0f);
    ASSERT_LT(gap, 0.5f);
    answer = QMessageBox::Ok;
    command->redefineRPE(true);
    ASSERT_NE(working(), nullptr);
    ASSERT_NE(working()->getUniformColor(), QColor(Qt::red));

    const QString connectorLine = QStringLiteral("The connector of the expander lies inside the arch model.");
    command->handlerSelected(TRNY);
    const double down = working()->getMesh()->getXrefY()[1] < 0.0f ? 1.0 : -1.0;
    ui->dsbTransf1_RPE->setValue(down * double(gap + 0.15f));
    EXPECT_EQ(working()->getUniformColor(), QColor(Qt::red));
    EXPECT_FALSE(command->isDefined());
    MessageOnScene* message = scene->getMessageItem();
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getMessage(), connectorLine);
    // The drag of a handle says so under its own value, and at its end.
    const float shown = float(ui->dsbTransf1_RPE->value());
    emit scene->handlerTranslation(TRNY, shown);
    EXPECT_EQ(message->getMessage(),
              QStringLiteral("Longitudinal %1 mm\n").arg(QString::number(shown, 'f', 2)) + connectorLine);
    emit scene->handlerMovementCompleted(TRNY);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getMessage(), connectorLine);

    ui->dsbTransf1_RPE->setValue(0.0);
    EXPECT_NE(working()->getUniformColor(), QColor(Qt::red));
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(command->isDefined());
}

// An expander moved by typed values while it is being placed again ("Redefine
// expander"): a save and an autosave keep it where the user put it, as
// applying it would (body, connector, handles), and the project opened again
// has it there, the step complete. An expander that may not be applied (it
// collides) is not kept, and the user's save says so first: Cancel saves
// nothing, OK saves without it.
TEST_F(ExpanderStep, SavesKeepTheExpanderWhereTheTypedValuesPutIt)
{
    for (const bool autosave : {false, true}) {
        SCOPED_TRACE(autosave ? "autosave" : "save");
        window->newDocument();
        prepare(0, 80.0f);
        command->initialize();
        command->applyRPE();
        ASSERT_TRUE(command->isCompleted());
        const QString path = dir.filePath(autosave ? "autosaved.vsp" : "saved.vsp");
        fileAnswer = path;
        window->updateDocumentState(QString(), false);
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(scenetest::waitFor([] { return !CmdExportModel::isSaving(); }, 20000));
        ASSERT_EQ(window->getCurrentDocument(), path);

        answer = QMessageBox::Ok;
        command->redefineExpander();
        ASSERT_NE(working(), nullptr);
        ui->dsbTransf0_RPE->setValue(0.0);  // the field as the page shows it after a redefinition
        const point X = working()->getMesh()->getXrefX();
        const point start = workingOrigin();
        ui->dsbTransf0_RPE->setValue(0.5);  // Transversal 0.50 mm
        const point moved = workingOrigin();
        ASSERT_LT(meshkernel::dist(moved, start + 0.5f * X), 1e-4f);
        ASSERT_TRUE(window->isDocumentModified());
        if (autosave) {
            prefs->setAutoSaveActive(true);
            window->autoSaveDocument(false);
            prefs->setAutoSaveActive(false);
        } else {
            fileAction(QStringLiteral("Save project..."))->trigger();
        }
        ASSERT_TRUE(scenetest::waitFor([] { return !CmdExportModel::isSaving(); }, 20000));
        EXPECT_FALSE(window->isDocumentModified());
        // Still being placed in this window.
        EXPECT_NE(working(), nullptr);
        EXPECT_EQ(shell(QStringLiteral("expander_K3282_10D")), nullptr);

        // In the file, and in the project opened again: applied where it was moved.
        std::unique_ptr<WorkerDataIM> file(workervsp(path, QString()));
        ASSERT_FALSE(file->failed()) << file->error.toStdString();
        QStringList names;
        for (const ShellData& e : file->shells) names << e.name;
        EXPECT_EQ(names.count(QStringLiteral("expander_K3282_10D")), 1) << names.join(' ').toStdString();
        EXPECT_FALSE(names.contains(QStringLiteral("Expander")));
        file->discardContents();
        MainWindow fresh(prefs);
        fresh.importModel(path);
        ASSERT_TRUE(scenetest::waitFor([&fresh] { return fresh.getMenuBar()->isEnabled(); }, 20000));
        Object3D* body = fresh.getScene()->getObjectByName(QStringLiteral("expander_K3282_10D"));
        ASSERT_NE(body, nullptr);
        EXPECT_LT(meshkernel::dist(body->getMesh()->getXrefO(), moved), 1e-3f);
        for (const char* part : {"con", "han"})
            EXPECT_FALSE(fresh.getScene()->getAllObjectNamesStartingWithName(QLatin1String(part)).isEmpty()) << part;
        auto* reopened = dynamic_cast<CmdRPEPositioner*>(fresh.getWizard()->getCommand(2));
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(reopened->isCompleted());
        command->disconnecUI();
    }

    // Moved into the palate: not kept, and said so before the save.
    window->newDocument();
    prepare(0);
    command->initialize();
    ASSERT_TRUE(scene->moveCurrentObject(command->getHandles()[1], false, -1.5f));
    ASSERT_EQ(working()->getUniformColor(), QColor(Qt::red));
    const QString path = dir.filePath("colliding.vsp");
    for (const QMessageBox::StandardButton reply : {QMessageBox::Cancel, QMessageBox::Ok}) {
        boxes.clear();
        answer = reply;
        fileAnswer = path;
        window->updateDocumentState(QString(), false);
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(scenetest::waitFor([] { return !CmdExportModel::isSaving(); }, 20000));
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text, "Save document");
        EXPECT_TRUE(boxes[0].informative.startsWith("This work of the open step cannot be kept in the file:\n- the "
                                                    "expander's new position: it collides"))
            << boxes[0].informative.toStdString();
        EXPECT_EQ(QFile::exists(path), reply == QMessageBox::Ok);
    }
    answer = QMessageBox::Ok;
}

TEST_F(ExpanderStep, ResetWithoutAnExpanderDoesNothing)
{
    prepare(0);
    command->initialize();
    command->onCancel();
    EXPECT_EQ(shell(QStringLiteral("Expander")), nullptr);
    const int shells = scene->getAllObject(false).size();
    command->onResetExpanderPosition();
    EXPECT_EQ(scene->getAllObject(false).size(), shells);
}

// ---------------------------------------------------------------- model change and redefinition

TEST_F(ExpanderStep, VerticalCorrectionAfterAModelChange)
{
    // The expander placed out of reach ends 3 mm from its point; the palate is
    // then moved 1.2 mm beyond its boxes, and the corrected replacement rises
    // (falls on the lower arch) 1.0 mm to the first contact of its boxes, then
    // back as far as its connector needs to leave the plate (the lower K3164
    // connector reaches past its boxes).
    struct Case {
        int scheme;
        bool connectorReachesPastBoxes;
    };
    for (const Case c : {Case{0, false}, Case{15, true}}) {
        const int id = c.scheme;
        scene->deleteAll();
        scheme(id);
        holdArmsAtTheirRadius();
        const bool lower = wizard->isLowerWorkingArch();
        palate(lower ? -80.0f : 80.0f);
        referencePoint(point(0, 0, 0));
        command->initialize();
        ASSERT_NE(working(), nullptr);
        const point start = workingOrigin();
        const int other = id == 0 ? 2 : 1;
        const auto subBoxes = command->getExpanderModelBoxesByID(other);
        std::unique_ptr<Mesh> model(command->getExpanderModelByID(other));
        const float shift = start[1] - model->getXrefO()[1];
        // The palate moved (not replaced: the expander tests against it).
        Object3D* arch = shell(wizard->getWorkingArchName());
        const float target = lower ? shift + bottomOf(subBoxes) - 1.2f : shift + topOf(subBoxes) + 1.2f;
        arch->applyTransform(xform::translation(0.0, double(target - (lower ? -80.0f : 80.0f)), 0.0), false, false);

        answer = QMessageBox::Ok;
        const size_t asked = this->boxes.size();
        ui->cbExpanderSelector->setCurrentIndex(other);
        ASSERT_EQ(this->boxes.size(), asked + 1);
        EXPECT_EQ(this->boxes.back().text, QStringLiteral("Reset expander vertical position?"));
        EXPECT_EQ(working()->getCollider_name(),
                  QStringLiteral("expander_") + (id == 0 ? QStringLiteral("K3282_12D") : QStringLiteral("K3164_11D")));
        const point toward(0, lower ? -1.0f : 1.0f, 0);
        const point moved = workingOrigin() - start;
        EXPECT_LT(meshkernel::len(moved - toward * meshkernel::dot(moved, toward)), 1e-4f) << id;
        if (c.connectorReachesPastBoxes) {
            EXPECT_GT(meshkernel::dot(moved, toward), 0.0f) << id;
            EXPECT_LT(meshkernel::dot(moved, toward), 1.0f - 0.05f) << id;
        } else {
            EXPECT_NEAR(meshkernel::dot(moved, toward), 1.0f, 1e-4f) << id;
        }
        EXPECT_FALSE(command->getAskVerticalCorrection());
        command->applyRPE();
        Object3D* connector = shell(command->getConnectorName(command->getCurrentConfig()));
        ASSERT_NE(connector, nullptr);
        // The plate's faces look toward the expander: inside is negative.
        const meshkernel::meshDistance surface(arch->getMesh());
        float deepest = 0.0f;
        for (const point& v : connector->getMesh()->vertices) deepest = std::max(deepest, -surface.getSignedDistanceFrom(v));
        EXPECT_LE(deepest, 0.01f) << id;
        command->disconnecUI();
    }
}

TEST_F(ExpanderStep, DeclinedCorrectionKeepsThePoseAndAsksAgain)
{
    prepare(0, 80.0f);
    command->initialize();
    const point start = workingOrigin();
    answer = QMessageBox::Cancel;
    ui->cbExpanderSelector->setCurrentIndex(0);
    EXPECT_LT(meshkernel::dist(workingOrigin(), start), 1e-4f);
    EXPECT_TRUE(command->getAskVerticalCorrection());
    const size_t asked = boxes.size();
    ui->cbExpanderSelector->setCurrentIndex(2);
    EXPECT_EQ(boxes.size(), asked + 1);
}

TEST_F(ExpanderStep, TwinScrewModelChangeGoesToBothExpanders)
{
    prepare(32);
    command->initialize();
    answer = QMessageBox::Cancel;  // no vertical correction
    ui->cbExpanderSelector->setCurrentIndex(4);
    EXPECT_NE(shell(QStringLiteral("exp-p_K3282_10Dp")), nullptr);
    EXPECT_EQ(shell(QStringLiteral("exp-p_K3282_10D")), nullptr);
    ASSERT_NE(working(), nullptr);
    EXPECT_EQ(working()->getCollider_name(), QStringLiteral("exp-a_K3282_10Dp"));
    EXPECT_EQ(command->getCurrentConfig(), Command::ExpanderAnterior);
    EXPECT_EQ(scene->getAllObjectNamesStartingWithName(QStringLiteral("con-p")).size(), 1);
}

TEST_F(ExpanderStep, AnteriorModelChangeOfThreeExpandersRebuildsTheTestedBody)
{
    prepare(39);
    command->initialize();
    answer = QMessageBox::Cancel;
    ui->cbExpanderSelector->setCurrentIndex(2);
    ASSERT_NE(working(), nullptr);
    // What is tested for collisions is what Apply builds.
    EXPECT_EQ(working()->getCollider_name(), QStringLiteral("exp-a_K3282_12D"));
    QuarnelConstructor q;
    std::unique_ptr<Mesh> model(q.K3282_12D());
    EXPECT_EQ(working()->getMesh()->vertices.size(), model->vertices.size());
    command->applyRPE();
    EXPECT_NE(shell(QStringLiteral("exp-a_K3282_12D")), nullptr);
    // The side expanders keep their own model.
    EXPECT_NE(shell(QStringLiteral("exp-l_K4465_08D")), nullptr);
}

TEST_F(ExpanderStep, SwitchingExpandersRedefinesOrPlaces)
{
    prepare(32);
    command->initialize();
    // To the posterior one (applied): it becomes the working expander in its pose.
    const point posterior = shell(QStringLiteral("exp-p_K3282_10D"))->getMesh()->getXrefO();
    // A four-TAD scheme has no bands to select: the next step is complete, so
    // the switch asks first. Refused, the anterior one stays the chosen one.
    const Command::ExpanderConfig before = command->getCurrentConfig();
    answer = QMessageBox::Cancel;
    const size_t asked = boxes.size();
    ui->pbPosteriorRPE->click();
    ASSERT_EQ(boxes.size(), asked + 1);
    EXPECT_EQ(boxes.back().text, QStringLiteral("Redefine the expander?"));
    EXPECT_EQ(command->getCurrentConfig(), before);
    EXPECT_FALSE(ui->pbPosteriorRPE->isChecked());
    EXPECT_NE(shell(QStringLiteral("exp-p_K3282_10D")), nullptr);

    answer = QMessageBox::Ok;
    ui->pbPosteriorRPE->click();
    EXPECT_EQ(command->getCurrentConfig(), Command::ExpanderPosterior);
    EXPECT_TRUE(ui->pbPosteriorRPE->isChecked());
    EXPECT_FALSE(ui->pbAnteriorRPE->isChecked());
    EXPECT_NE(shell(QStringLiteral("exp-a_K3282_10D")), nullptr);
    EXPECT_EQ(shell(QStringLiteral("exp-p_K3282_10D")), nullptr);
    EXPECT_EQ(shell(QStringLiteral("con-p")), nullptr);
    ASSERT_NE(working(), nullptr);
    EXPECT_LT(meshkernel::dist(workingOrigin(), posterior), 1e-4f);

    // "Redefine Expander?" refused: nothing changes; the button is there for one-expander schemes only.
    EXPECT_FALSE(ui->pbRedefineExpander->isVisibleTo(ui->pageRPEPositioner));
}

TEST_F(ExpanderStep, ApplyWhileTypingOnlyCommitsTheValue)
{
    prepare(0, 80.0f);
    window->show();
    QApplication::setActiveWindow(window.get());
    scenetest::waitFor([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5000);
    command->initialize();
    ui->dsbTransf0_RPE->setFocus();
    QApplication::processEvents();
    if (!ui->dsbTransf0_RPE->hasFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
    command->onApply();
    EXPECT_NE(working(), nullptr);
    EXPECT_FALSE(ui->dsbTransf0_RPE->hasFocus());
    command->onApply();
    EXPECT_EQ(working(), nullptr);
    EXPECT_NE(shell(QStringLiteral("expander_K3282_10D")), nullptr);
}

// ---------------------------------------------------------------- arm parameters, checks, plane

TEST_F(ExpanderStep, ArmDiameterRebuildsTheExpanderWithoutAsking)
{
    prepare(2);
    command->initialize();
    QDoubleSpinBox* diameter = ui->dsbArmsDiameter_RPE;
    diameter->setValue(diameter->minimum());
    auto changed = std::make_shared<int>(0);
    QObject::connect(command, &Command::definitionChanged, command, [changed] { ++*changed; });
    const size_t asked = boxes.size();
    const point origin = workingOrigin();
    diameter->setValue(diameter->maximum());
    EXPECT_NEAR(wizard->getArmsRadius(), diameter->maximum() / 2.0, 1e-6);
    EXPECT_EQ(boxes.size(), asked);  // rebuilt in place, no vertical correction
    ASSERT_NE(working(), nullptr);
    EXPECT_LT(meshkernel::dist(workingOrigin(), origin), 1e-4f);
    EXPECT_TRUE(command->getAskVerticalCorrection());
    EXPECT_EQ(*changed, 1);
    ui->dsbMinDistance_RPE->setValue(1.25);
    EXPECT_FLOAT_EQ(wizard->getArmDistanceFromRef(), 1.25f);
    ui->dsbTArmsWidth_RPE->setValue(2.4);
    EXPECT_FLOAT_EQ(wizard->getTadsArmsWidth(), 2.4f);
}

TEST_F(ExpanderStep, ResetPreferencesAsksByWhatIsBuilt)
{
    prepare(0);
    command->initialize();
    scene->setObject(testmesh::cube(), QStringLiteral("frameWork"));
    answers = {QMessageBox::Ok, QMessageBox::Cancel};
    ui->pbResetPrefs_RPE->click();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_TRUE(boxes[boxes.size() - 2].informative.startsWith(QStringLiteral("These values are used")));
    EXPECT_EQ(boxes.back().text, QStringLiteral("Reset to factory defaults?"));
    EXPECT_NEAR(ui->dsbArmsDiameter_RPE->value(), double(wizard->getArmsDiameter()), 1e-6);

    scene->removeObject(shell(QStringLiteral("frameWork")));
    answers = {QMessageBox::Cancel};
    ui->pbResetPrefs_RPE->click();
    EXPECT_EQ(boxes.back().informative, QStringLiteral("Are you sure you want to reset the preference values?"));
}

TEST_F(ExpanderStep, SafetyChecksAskOnlyToBeSwitchedOff)
{
    prepare(0);
    command->initialize();
    scene->setObject(testmesh::cube(), QStringLiteral("label_0"));
    answer = QMessageBox::Cancel;
    ui->cbDisableSecurityChecks->setChecked(true);
    EXPECT_FALSE(ui->cbDisableSecurityChecks->isChecked());
    EXPECT_FALSE(wizard->disabledSecurityChecks());
    answer = QMessageBox::Ok;
    ui->cbDisableSecurityChecks->setChecked(true);
    EXPECT_TRUE(wizard->disabledSecurityChecks());
    EXPECT_EQ(shell(QStringLiteral("label_0")), nullptr);
    const size_t asked = boxes.size();
    ui->cbDisableSecurityChecks->setChecked(false);
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_FALSE(wizard->disabledSecurityChecks());
}

TEST_F(ExpanderStep, ReferencePlaneThroughTheReferencePoint)
{
    prepare(0);
    command->initialize();
    const point at(1, 2, 3);
    scene->getMarkerByName(QStringLiteral("expRefPts"))->setPos(&at[0]);
    EXPECT_FALSE(ui->pbRefSagittal->isEnabled());
    ui->cbRefGrid->click();
    Plane3D* plane = scene->getPlaneByName(QStringLiteral("RPE_RefPlane"));
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(ui->pbRefOcclusal->isChecked());
    EXPECT_FALSE(plane->savedInDocument);

    const struct {
        QPushButton* button;
        point normal;
    } planes[] = {{ui->pbRefSagittal, point(1, 0, 0)}, {ui->pbRefSagittal, point(1, 0, 0)},
                  {ui->pbRefCoronal, point(0, 0, 1)}, {ui->pbRefOcclusal, point(0, 1, 0)}};
    for (const auto& p : planes) {
        p.button->click();  // clicking the checked one keeps it checked
        EXPECT_TRUE(p.button->isChecked());
        plane = scene->getPlaneByName(QStringLiteral("RPE_RefPlane"));
        ASSERT_NE(plane, nullptr);
        EXPECT_LT(meshkernel::dist(plane->getNormal(), p.normal), 1e-6f);
        EXPECT_LT(meshkernel::dist(plane->getOrigin(), at), 1e-6f);
        EXPECT_EQ(scene->getAllPlanesStartingWithName(QStringLiteral("RPE_RefPlane")).size(), 1);
    }
    ui->cbRefGrid->click();
    EXPECT_EQ(scene->getPlaneByName(QStringLiteral("RPE_RefPlane")), nullptr);
    for (QPushButton* b : {ui->pbRefOcclusal, ui->pbRefSagittal, ui->pbRefCoronal}) EXPECT_FALSE(b->isChecked());
    ui->cbRefGrid->click();
    command->leave();
    EXPECT_EQ(scene->getPlaneByName(QStringLiteral("RPE_RefPlane")), nullptr);
}

TEST_F(ExpanderStep, CleaningFollowsTheWorkingArchsRefinedModel)
{
    struct Case {
        int scheme;
        const char* refined;
        bool kept;
    } cases[] = {{15, "lower_refined", true}, {15, "upper_refined", false}, {0, "upper_refined", true},
                 {0, "lower_refined", false}};
    for (const Case& c : cases) {
        scene->deleteAll();
        prepare(c.scheme);
        command->initialize();
        command->leave();
        ASSERT_TRUE(command->isCompleted());
        scene->setObject(testmesh::cube(), QLatin1String(c.refined));
        command->cleanResults();
        EXPECT_EQ(command->isCompleted(), c.kept) << c.scheme << " " << c.refined;
    }
}
