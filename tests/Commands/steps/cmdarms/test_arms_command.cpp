// The arms step on a real main window: the names that store an arm's design,
// the required arms and colour checks by scheme, the expander's handle
// directions, the pick messages, additional arms by picks (straight, conformed,
// short), hooks placed, flipped and converted, control points removed by a
// Shift pick, the questions asked before a definition changes, and the arms
// that the step start can no longer keep.
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include "FrameworkStepKit.h"
#include "MeshTransforms.h"
#include "TreeViewFrame.h"
#include "Marker3D.h"
#include "EntityConstructor.h"
#include "MessageOnScene.h"
#include "armnames.h"
#include "steps/cmdarms/cmdarms.h"
#include "frameworkbuilders.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"

using frameworktest::crown;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

class Arms : public frameworktest::FrameworkStepTest {
protected:
    void start(int scheme)
    {
        setUpScheme(scheme, 60, 12);
        command = dynamic_cast<CmdArms*>(wizard->getCommand(5));
        ASSERT_NE(command, nullptr);
    }
    // The expander's four handle points over the front of the crown.
    void addCrownHandles()
    {
        addHandles("handlers", {crown(1.2, M_PI / 2, 4), crown(1.9, M_PI / 2, 4), crown(1.3, M_PI / 2, 6),
                                crown(1.8, M_PI / 2, 6)});
    }
    void enter()
    {
        command->initialize();
        ASSERT_TRUE(command->isStarted());
    }
    Object3D* vertices(const QString& name, std::vector<point> pts)
    {
        auto* m = new Mesh;
        m->vertices = std::move(pts);
        return scene->setObject(m, name, false, true);
    }
    QString message() const { return scene->getMessageItem()->getMessage(); }
    void pick(const point& p, const QString& name) { emit scene->pointPickedOnObject(p, 0, name); }

    CmdArms* command = nullptr;
};

}  // namespace

TEST(ArmNames, NamesStoreTheArmsParameters)
{
    EXPECT_EQ(armnames::additionalArmDefinitionName(3, 1.0 / 2.0, 0.2), "armAdd_def_3_0.5_0.2");
    EXPECT_EQ(armnames::additionalArmDefinitionName(1, 0.25, 0.0), "armAdd_def_1_0.25_0");
    EXPECT_EQ(armnames::armDefinitionName(2, 28), "arm_def2_28");
    EXPECT_EQ(armnames::numberAfter("armAdd_12", 7), 12);
    EXPECT_EQ(armnames::numberAfter("armAdd_x", 7), 0);
    EXPECT_FALSE(QStringLiteral("armAdd_def_11_0.5_0").contains(armnames::additionalArmDefinitionPrefix(1)));
    EXPECT_TRUE(QStringLiteral("armAdd_def_1_0.5_0").contains(armnames::additionalArmDefinitionPrefix(1)));
}

TEST(ArmNames, RequiredArmsBySchemes)
{
    struct Case {
        int scheme;
        QStringList required;
    } cases[] = {{19, {"arm_2", "arm_3"}},
                 {28, {"arm_0", "arm_1"}},
                 {33, {"arm_0", "arm_1", "arm_2", "arm_3", "arm_4", "arm_5"}},
                 {57, {"arm_1", "arm_3"}},
                 {60, {"arm_0", "arm_2"}},
                 {0, {"arm_0", "arm_1", "arm_2", "arm_3"}}};
    for (const Case& c : cases) EXPECT_EQ(armnames::requiredArms(c.scheme), c.required) << c.scheme;
}

TEST(ArmNames, HandleDirectionsByRule)
{
    struct Case {
        int scheme, expander;
        std::vector<point> normals;
    } cases[] = {
        {1, 0, {point(-1, 0, 0), point(1, 0, 0), point(-1, 0, 0), point(1, 0, 0)}},
        {13, 0, {point(-1, 0, 0), point(1, 0, 0)}},
        {37, 3, {point(-1, 0, 0), point(1, 0, 0)}},
        {37, 5, {point(0, -1, 0), point(0, -1, 0), point(0, 1, 0), point(0, 1, 0)}},
        {0, 0, {point(0, -1, 0), point(0, -1, 0), point(0, 1, 0), point(0, 1, 0)}},
    };
    for (const Case& c : cases) {
        Mesh h;
        h.vertices = {point(0, 0, 0), point(4, 0, 0), point(0, 3, 0), point(4, 3, 0)};
        armnames::setHandleDirections(&h, c.scheme, c.expander, false);
        EXPECT_EQ(h.normals, c.normals) << c.scheme << " " << c.expander;
    }
    Mesh same;
    same.vertices = {point(1, 1, 1), point(1, 1, 1), point(0, 0, 0)};
    armnames::setHandleDirections(&same, 13, 0, false);
    EXPECT_EQ(same.normals[0], point(1, 0, 0)) << "a zero difference";
}

TEST(ArmNames, UpVectorsFollowInsertedAndRemovedPoints)
{
    Mesh def;
    def.vertices = {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0)};
    def.colors = {meshkernel::Color(0, 0, 1), meshkernel::Color(0, 1, 0), meshkernel::Color(0, 1, 0)};
    def.vertices.insert(def.vertices.begin() + 1, point(0.5f, 0, 0));
    armnames::fixDefArm(&def, true, 1);
    ASSERT_EQ(def.colors.size(), 4u);
    EXPECT_NEAR(def.colors[1][1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(def.colors[1][2], std::sqrt(0.5f), 1e-6f);
    armnames::fixDefArm(&def, false, 1);
    EXPECT_EQ(def.colors.size(), 3u);
    armnames::fixDefArm(nullptr, true, 1);  // nothing, no crash
}

TEST_F(Arms, ExpanderHandlesOfSchemeTwentyEightChangePlaceOnce)
{
    ASSERT_NO_FATAL_FAILURE(start(28));
    const std::vector<point> placed = {point(0, 0, 0), point(4, 0, 0), point(0, 3, 0), point(4, 3, 0)};
    Object3D* handles = addHandles("handlers", placed);
    ASSERT_NO_FATAL_FAILURE(enter());
    const std::vector<point> first = handles->getMesh()->vertices;
    EXPECT_EQ(first[0], placed[1]);
    EXPECT_EQ(first[1], placed[0]);
    command->leave();
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(handles->getMesh()->vertices, first) << "a second start keeps the order";
    // The mark is saved with the project: a reopened scene keeps the order too.
    EXPECT_TRUE(scene->getObjectByName("handles_order_0")->isSavedInDocument());
}

TEST_F(Arms, TadArmSectionWidthIsHeldInItsRange)
{
    ASSERT_NO_FATAL_FAILURE(start(2));
    struct Case {
        float width, held;
    } cases[] = {{1.5f, 2.2f}, {2.5f, 2.5f}, {4.0f, 3.2f}};
    for (const Case& c : cases) {
        wizard->setTadsArmsWidth(c.width);
        EXPECT_FLOAT_EQ(command->tadSectionWidth(), c.held) << c.width;
    }
}

// A pick the arm cannot end on, or a double click that hit nothing (a band's
// edge seen through the see-through arch), is refused with its reason, and the
// request the button gave stays in its own words.
TEST_F(Arms, MainArmPicksThatDoNotFitAreRefusedWithTheirReasonAndTheSameRequest)
{
    struct Case {
        int scheme;
        QPushButton* Ui_MainWindow::*button;
        QString picked;  // empty: the double click hit nothing
        QString reason;
    } cases[] = {
        {2, &Ui_MainWindow::pbArm0, "band_0", "That point is not on a TAD screw."},
        {0, &Ui_MainWindow::pbArm2, "upperArch", "That point is not on a band."},
        {0, &Ui_MainWindow::pbArm3, "screw_0", "That point is not on a band."},
        {0, &Ui_MainWindow::pbArm2, "",
         "No point was placed: the double click hit no band\n(the see-through arch takes no picks: double-click on "
         "the band itself)."},
    };
    for (const Case& c : cases) {
        scene->deleteAll();
        ASSERT_NO_FATAL_FAILURE(start(c.scheme));
        addBand(0, 2.8);
        ASSERT_NO_FATAL_FAILURE(enter());
        (ui->*c.button)->click();
        const int arm = command->getCurrentArm();
        ASSERT_GE(arm, 0);
        const QString asked = message();
        EXPECT_EQ(command->pickRequest(), asked);
        QSignalSpy added(command, &Command::definitionAdded);
        for (int twice = 0; twice < 2; ++twice) {
            if (c.picked.isEmpty())
                emit scene->objectPicked(QString());
            else
                pick(crown(1.5), c.picked);
            EXPECT_EQ(message(), c.reason + "\n\n" + asked) << c.scheme;
        }
        EXPECT_EQ(added.count(), 0);
        EXPECT_EQ(command->getCurrentArm(), arm) << "the user picks again";
        EXPECT_EQ(command->getEditor(), nullptr);
        command->leave();
    }
}

// The request names whose side (the patient's) and where on the band the arm ends.
TEST_F(Arms, EachArmsRequestNamesThePatientsSideAndTheSideOfTheBand)
{
    struct Case {
        int scheme;
        QPushButton* Ui_MainWindow::*button;
        const char* text;
    } cases[] = {
        {0, &Ui_MainWindow::pbArm2, "Pick the arm's end point on the palatal side\nof the posterior part of the patient's right band"},
        {0, &Ui_MainWindow::pbArm3, "Pick the arm's end point on the palatal side\nof the posterior part of the patient's left band"},
        {15, &Ui_MainWindow::pbArm0, "Pick the arm's end point on the lingual side\nof the anterior part of the patient's right band"},
        {15, &Ui_MainWindow::pbArm1, "Pick the arm's end point on the lingual side\nof the anterior part of the patient's left band"},
    };
    for (const Case& c : cases) {
        scene->deleteAll();
        ASSERT_NO_FATAL_FAILURE(start(c.scheme));
        addBand(0, 2.8);
        ASSERT_NO_FATAL_FAILURE(enter());
        (ui->*c.button)->click();
        EXPECT_EQ(message(), c.text) << c.scheme;
        command->leave();
    }
}

TEST_F(Arms, APickOnTheArchNextToABandDefinesTheArm)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    addCrownHandles();
    Object3D* band = addBand(0, 2.6);
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->pbArm2->click();
    EXPECT_EQ(message(), "Pick the arm's end point on the palatal side\nof the posterior part of the patient's right band");
    EXPECT_FALSE(ui->pbPreview_Arms->isEnabled());
    QSignalSpy added(command, &Command::definitionAdded);
    pick(band->getMesh()->vertices.front(), "upperArch");
    EXPECT_GE(added.count(), 1);
    ASSERT_NE(command->getEditor(), nullptr);
    EXPECT_EQ(ui->pbArm2->text(), "Redefine");
    EXPECT_NE(scene->getObjectByName("arm_def2_0"), nullptr);
    EXPECT_TRUE(ui->pbPreview_Arms->isEnabled());
    EXPECT_TRUE(ui->wizardframe->isEnabled());
}

// Bands as they lie on an oriented upper arch (crowns toward -y): on the sides
// of a crown, from 1.2 mm under its top down to `depth` under it. A pick on the
// band's biting edge is moved down the band's side until the arm's whole
// section lies on the band, or refused when the band has no such room; a pick
// on the band's side is kept.
TEST_F(Arms, AnArmPickedOnABandsBitingEdgeLeavesFromTheBandsSideOrIsRefused)
{
    const auto turned = [](const point& p) { return point(p[0], -p[2], p[1]); };
    const double s = 2.6;
    const point top = turned(crown(s));
    // The point of the crown's palatal side `below` mm under the top, and the
    // band vertex nearest to it.
    const auto palatal = [&](float below) {
        double phi = M_PI / 2;
        while (turned(crown(s, phi))[1] - top[1] < below) phi += 0.001;
        return turned(crown(s, phi));
    };
    const auto nearestVertex = [](const Object3D* o, const point& p) {
        point best = o->getMesh()->vertices.front();
        for (const point& v : o->getMesh()->vertices)
            if (meshkernel::dist(v, p) < meshkernel::dist(best, p)) best = v;
        return best;
    };
    struct Case {
        const char* what;
        bool additional;  // the start of an additional arm, else the band end of arm 2
        float depth;      // how far down the crown the band reaches
        float below;      // where the pick lies under the crown's top
        enum { Kept, Moved, Refused } outcome;
    } cases[] = {
        {"on the band's side", false, 5.0f, 3.1f, Case::Kept},
        {"on the biting edge", false, 5.0f, 1.25f, Case::Moved},
        {"on the biting edge of a narrow band", false, 2.4f, 1.25f, Case::Refused},
        {"an additional arm's start on the biting edge", true, 5.0f, 1.25f, Case::Moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->deleteAll();
        wizard->setWizardSchemeSilently(c.additional ? 21 : 0);
        Mesh* arch = testmesh::syntheticArch(160, 48);
        for (point& v : arch->vertices) v = turned(v);
        arch->normals.clear();
        arch->need_normals(true);
        refined = scene->setObject(new Mesh(*arch), "upper_refined");
        undercut = scene->setObject(new Mesh(*arch), wizard->getWorkingUndercutFreeName());
        archModel = scene->setObject(arch, wizard->getWorkingArchName());
        command = dynamic_cast<CmdArms*>(wizard->getCommand(5));
        ASSERT_NE(command, nullptr);
        const Mesh* crowns = refined->getMesh();
        Mesh* area = frameworktest::patchWhere(crowns, [&](const point& v) {
            return meshkernel::dist(v, top) < 7.0f && v[1] > top[1] + 1.2f && v[1] < top[1] + c.depth;
        });
        scene->setObject(new Mesh(*area), "selection_0", false, true);
        Object3D* bandObject = scene->setObject(area, "band_0", false, false);
        if (!c.additional)
            addHandles("handlers", {turned(crown(1.2, M_PI / 2, 4)), turned(crown(1.9, M_PI / 2, 4)),
                                    turned(crown(1.3, M_PI / 2, 6)), turned(crown(1.8, M_PI / 2, 6))});
        ASSERT_NO_FATAL_FAILURE(enter());
        prefs->setConformRPEsArms(false);
        if (c.additional)
            ui->pbAddArm->click();
        else
            ui->pbArm2->click();
        const QString asked = message();
        const point at = nearestVertex(bandObject, palatal(c.below));
        QSignalSpy added(command, &Command::definitionAdded);
        pick(at, "band_0");
        point end;
        if (c.additional) {
            Marker3D* start = scene->getFirstMarkerStartingWithName("Pick0");
            if (c.outcome != Case::Refused) ASSERT_NE(start, nullptr);
            if (start) end = start->getMarkerPoint();
        } else if (Object3D* def = scene->getObjectByName("arm_def2_0")) {
            end = def->getMesh()->vertices.back();
        }
        const float radius = c.additional ? float(ui->dsbCurrentArmDiameter->value()) / 2.0f : wizard->getArmsRadius();
        switch (c.outcome) {
        case Case::Kept:
            EXPECT_GE(added.count(), 1);
            EXPECT_LT(meshkernel::dist(end, at), c.additional ? radius + 0.01f : 1e-4f);
            break;
        case Case::Moved: {
            EXPECT_GE(added.count(), 1);
            // Far enough under the biting edge for the arm's section, and no
            // farther than the nearest such place. (An additional arm starts
            // its radius off the band, along the crown's normal.)
            const point onBand = c.additional ? nearestVertex(bandObject, end) : end;
            EXPECT_GE(onBand[1] - top[1], 1.2f + radius) << "the arm's section juts over the biting edge";
            EXPECT_LT(meshkernel::dist(end, at), radius + 1.5f);
            EXPECT_TRUE(message().startsWith("The point on the band's biting edge was moved ")) << message().toStdString();
            break;
        }
        case Case::Refused:
            EXPECT_EQ(added.count(), 0);
            EXPECT_EQ(scene->getObjectByName("arm_def2_0"), nullptr);
            EXPECT_EQ(message(), "That point is on the band's biting edge, and the band is too narrow for the arm to "
                                 "leave from its side (it needs 1.0 mm of band from each edge).\nPaint the band wider "
                                 "toward the gum line, or make the arm thinner.\n\n" + asked);
            break;
        }
        command->leave();
        prefs->setConformRPEsArms(true);
    }
}

// An arm that keeps too little distance from the arch is told on the view:
// which arm, how much too close, where along it and what to do; the message
// goes once the arm is clear.
TEST_F(Arms, ACollidingArmIsToldWhereAndByHowMuch)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    addCrownHandles();
    Object3D* band = addBand(0, 2.6);
    ASSERT_NO_FATAL_FAILURE(enter());
    prefs->setConformRPEsArms(false);
    wizard->setArmDistanceFromRef(3.0f);
    ui->pbArm2->click();
    pick(band->getMesh()->vertices.front(), "upperArch");
    scEditableCurve* editor = command->getEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->collisions().empty());
    const QRegularExpression told(
        "^Arm \"Posterior right\" comes ([0-9.]+) mm too close to the arch model, ([0-9.]+) mm from its start "
        "\\(shown in red\\)\\.\nDrag the control points there away from it, or redefine the arm\\.$");
    const QRegularExpressionMatch m = told.match(message());
    ASSERT_TRUE(m.hasMatch()) << message().toStdString();
    EXPECT_GT(m.captured(1).toFloat(), 0.0f);
    EXPECT_LE(m.captured(1).toFloat(), 3.0f + wizard->getArmsRadius());
    EXPECT_GE(m.captured(2).toFloat(), 0.0f);
    EXPECT_LE(m.captured(2).toFloat(), editor->collisions().front().lineLength);

    editor->changeArmParams(wizard->processPrefs().ArmMaxPathRadius, 0.05f);
    EXPECT_TRUE(editor->collisions().empty());
    EXPECT_FALSE(scene->getMessageItem()->isVisible());
    prefs->setConformRPEsArms(true);
}

// With no arm open in the editor, a required arm that still collides is told
// on the view: after the preview has closed its editor, and when the step
// starts again with the arm kept from before. The message names the arm, how
// much too close it comes and where, and how to clear it.
TEST_F(Arms, ACollidingArmIsToldWithNoArmOpen)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    addCrownHandles();
    Object3D* band = addBand(0, 2.6);
    ASSERT_NO_FATAL_FAILURE(enter());
    prefs->setConformRPEsArms(false);
    wizard->setArmDistanceFromRef(3.0f);
    ui->pbArm2->click();
    pick(band->getMesh()->vertices.front(), "upperArch");
    ASSERT_NE(command->getEditor(), nullptr);
    ASSERT_FALSE(command->getEditor()->collisions().empty());
    const float length = command->getEditor()->collisions().front().lineLength;
    const QRegularExpression told(
        "^Arm \"Posterior right\" comes ([0-9.]+) mm too close to the arch model, ([0-9.]+) mm from its start "
        "\\(shown in red\\)\\.\nClick the arm's Edit button and drag its control points there away from it, or "
        "redefine the arm\\.$");
    const auto check = [&](const char* when) {
        EXPECT_EQ(command->getEditor(), nullptr) << when;
        EXPECT_FALSE(command->isCompleted()) << when;
        EXPECT_TRUE(scene->getMessageItem()->isVisible()) << when;
        const QRegularExpressionMatch m = told.match(message());
        ASSERT_TRUE(m.hasMatch()) << when << ": " << message().toStdString();
        EXPECT_GT(m.captured(1).toFloat(), 0.0f) << when;
        EXPECT_LE(m.captured(1).toFloat(), 3.0f + wizard->getArmsRadius()) << when;
        EXPECT_LE(m.captured(2).toFloat(), length) << when;
    };
    ui->pbPreview_Arms->click();
    ASSERT_TRUE(waitJob(command));
    check("after the preview");
    command->leave();
    EXPECT_FALSE(scene->getMessageItem()->isVisible());
    ASSERT_NO_FATAL_FAILURE(enter());
    check("when the step starts again");
    prefs->setConformRPEsArms(true);
}

// The arms from the expander to the TADs go each to the TAD of its own side:
// built when the step starts where each TAD stands on the side it was placed
// for, not built and said where the TADs were placed on swapped sides; and a
// pick that would end an arm on the other side's TAD is refused with what to
// do. The patient's left is +x.
TEST_F(Arms, AnArmToATadEndsOnTheTadOfItsOwnSide)
{
    struct Case {
        const char* what;
        double rightAt, leftAt;  // where along the arch the TADs "Anterior right" and "Anterior left" stand
        const char* said;        // null: both arms built
    } cases[] = {
        {"each on its side", 2.0, 1.1, nullptr},
        {"on swapped sides", 1.1, 2.0,
         "The arms to these TADs are not built:\nThe TAD \"Anterior right\" was placed for the patient's right side "
         "but stands on the left side: the TADs were placed on swapped sides. Place each again on its own side in the "
         "TAD step.\nThe TAD \"Anterior left\" was placed for the patient's left side but stands on the right side: "
         "the TADs were placed on swapped sides. Place each again on its own side in the TAD step."},
    };
    for (const Case& c : cases) {
        scene->deleteAll();
        ASSERT_NO_FATAL_FAILURE(start(2));
        addCrownHandles();
        addScrew(0, crown(c.rightAt, M_PI / 2, 6));
        addScrew(1, crown(c.leftAt, M_PI / 2, 6));
        ASSERT_NO_FATAL_FAILURE(enter());
        EXPECT_EQ(scene->getCurveByName("arm_0") != nullptr, c.said == nullptr) << c.what;
        EXPECT_EQ(scene->getCurveByName("arm_1") != nullptr, c.said == nullptr) << c.what;
        if (c.said) EXPECT_EQ(message(), QString::fromUtf8(c.said)) << c.what;
        command->leave();
    }

    // Defined by a pick where the step could not build it: the other side's
    // TAD and the swapped one are refused, each with what to do.
    scene->deleteAll();
    ASSERT_NO_FATAL_FAILURE(start(2));
    addCrownHandles();
    addScrew(0, crown(1.1, M_PI / 2, 6));
    addScrew(1, crown(2.0, M_PI / 2, 6));
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->pbArm0->click();
    ASSERT_EQ(command->getCurrentArm(), 0);
    const QString asked = message();
    QSignalSpy added(command, &Command::definitionAdded);
    const std::pair<const char*, const char*> picks[2] = {
        {"screw_1", "That is the TAD \"Anterior left\", on the patient's left side: this arm goes to a TAD on the "
                    "patient's right side."},
        {"screw_0", "The TAD \"Anterior right\" was placed for the patient's right side but stands on the left side: "
                    "the TADs were placed on swapped sides. Place each again on its own side in the TAD step."}};
    for (const auto& [name, refused] : picks) {
        pick(scene->getObjectByName(name)->getMesh()->getXrefO(), name);
        EXPECT_EQ(message(), QString::fromUtf8(refused) + "\n\n" + asked) << name;
    }
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(command->getEditor(), nullptr);
}

TEST_F(Arms, APickWithNoArmChosenDefinesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(2));
    addScrew(0, crown(1.2, M_PI / 2, 6));
    ASSERT_NO_FATAL_FAILURE(enter());
    QSignalSpy added(command, &Command::definitionAdded);
    QSignalSpy changed(command, &Command::definitionChanged);
    const bool wasModified = window->isDocumentModified();
    pick(crown(1.2, M_PI / 2, 6), "screw_0");
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(window->isDocumentModified(), wasModified);
    EXPECT_EQ(command->getEditor(), nullptr);
}

// A TAD arm that would come too close to the arch just past its joint with the
// ring leaves the ring higher up the screw (or round the rim); where the ring is
// too low for that, the page names the arm and the ring height that clears it,
// and a ring of that height lets the arm come out clear.
TEST_F(Arms, AnArmLeavesItsTadRingClearOrSaysWhatRingItNeeds)
{
    // TADs placed by hand with a ring of their own (whose height the arm's
    // thickness does not follow), and TADs whose rings are as high as the arms
    // are thick.
    for (const bool custom : {true, false}) {
        SCOPED_TRACE(custom ? "a ring of its own" : "the project's rings");
        const int scheme = custom ? 4 : 2;
        ASSERT_NO_FATAL_FAILURE(start(scheme));
        addHandles("handlers", {crown(1.25, M_PI / 2, 2.0), crown(1.9, M_PI / 2, 4), crown(1.3, M_PI / 2, 6),
                                crown(1.8, M_PI / 2, 6)});
        const point Y(0, 0, 1);
        const QString def = QStringLiteral("arm_def0_%1").arg(scheme);
        const auto armAt = [&](float lift, float ring) {
            command->leave();
            for (const char* name : {"arm_0", "arm_1"})
                if (Curve3D* c = scene->getCurveByName(name)) scene->removeCurve(c);
            for (const QString& name : {def, QStringLiteral("screw_0"), QStringLiteral("custom_ring_0")})
                if (Object3D* o = scene->getObjectByName(name)) scene->removeObject(o, false);
            addScrew(0, crown(1.55, M_PI / 2, lift), Y);
            if (custom) {
                auto* ringMesh = new Mesh;
                ringMesh->vertices = {crown(1.55, M_PI / 2, lift)};
                ringMesh->values = {2.15f, 1.125f, ring};
                scene->setObject(ringMesh, "custom_ring_0", false, true);
            } else {
                wizard->processPrefs().TRingThickness = ring;
            }
            enter();
            return scene->getCurveByName("arm_0");
        };
        // The ring's centre 0.3 mm under the crown's top: in the ring's plane the
        // arm would touch the crown next to the ring; it leaves the ring higher
        // up, or round the rim, still on the rim and no higher than the ring.
        Curve3D* arm = armAt(-0.3f, 1.0f);
        ASSERT_NE(arm, nullptr);
        EXPECT_NE(arm->getUniformColor(), QColor(Qt::red)) << message().toStdString();
        const point O = crown(1.55, M_PI / 2, -0.3);
        const point first = scene->getObjectByName(def)->getMesh()->vertices.front();
        const float h = meshkernel::dot(first - O, Y);
        EXPECT_GE(h, -1e-3f);
        EXPECT_LE(h, 1.0f + 1e-3f);
        EXPECT_NEAR(meshkernel::len(first - O - Y * h), command->getReferenceRingRadius() + 0.6f, 1e-3f);

        // 0.6 mm under it no place on a ring 1 mm high clears the arm: the page
        // says which arm and the ring height that would; with it the arm clears.
        arm = armAt(-0.6f, 1.0f);
        ASSERT_NE(arm, nullptr);
        EXPECT_EQ(arm->getUniformColor(), QColor(Qt::red));
        EXPECT_FALSE(command->isCompleted());
        const QRegularExpression told(
            "^Arm \"Anterior right\" comes ([0-9.]+) mm too close to the arch model where it leaves its TAD ring "
            "\\(shown in red\\), also raised up the screw as high as the ring and turned round the ring\\. Give the "
            "TAD's ring a height of at least ([0-9.]+) mm in the TADs step \\(the arm is made again\\), or place the "
            "TAD farther from the slope of the palate\\.$");
        const QRegularExpressionMatch m = told.match(message());
        ASSERT_TRUE(m.hasMatch()) << message().toStdString();
        const float needed = m.captured(2).toFloat();
        EXPECT_GT(needed, 1.0f);
        arm = armAt(-0.6f, needed);
        ASSERT_NE(arm, nullptr);
        EXPECT_NE(arm->getUniformColor(), QColor(Qt::red)) << message().toStdString();
        command->leave();
    }
}

TEST_F(Arms, AdditionalArmPointsStraightOrConformed)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    ASSERT_NO_FATAL_FAILURE(enter());
    struct Case {
        float length;
        bool conformed;
        size_t points;
    } cases[] = {{10.0f, false, 3}, {3.9f, false, 2}, {3.9f, true, 2}, {5.0f, true, 3}, {0.0f, false, 2}};
    const point P0 = crown(1.0, M_PI / 2, 1.0);
    for (const Case& c : cases) {
        const point P1 = P0 + point(c.length, 0, 0);
        const std::vector<point> pts = command->additionalArmPoints(P0, P1, c.conformed, 1.0f, 0.2f);
        EXPECT_EQ(pts.size(), c.points) << c.length << (c.conformed ? " conformed" : "");
        if (!c.conformed) {
            EXPECT_EQ(pts.front(), P0);
            EXPECT_NEAR(meshkernel::dist(pts.back(), P1), 0.0f, 1e-4f);
        }
    }
    // A conformed arm's inner points keep the offset from the arch.
    const std::vector<point> pts = command->additionalArmPoints(crown(0.8, M_PI / 2, 0.1), crown(1.2, M_PI / 2, 0.1),
                                                                true, 1.0f, 0.2f);
    ASSERT_GE(pts.size(), 3u);
    for (size_t j = 1; j + 1 < pts.size(); ++j)
        EXPECT_NEAR(undercut->getPointDistanceFromObject(pts[j], 0.0f, false), 0.7f, 0.1f);
}

// Where TADs were placed by hand (a ring with a hidden pin), the arms step
// shows the TADs with their row, and a pick on a ring is a pick on its TAD:
// an additional arm starts there.
TEST_F(Arms, TadsPlacedByHandAreShownAndTheirRingsTakeThePicks)
{
    ASSERT_NO_FATAL_FAILURE(start(31));
    atStep(5);  // a change here cleans only the later steps
    const point at = crown(1.2, M_PI / 2, 6);
    Object3D* pin = addScrew(0, at);
    pin->setVisible(false);  // as the TAD step leaves a custom ring's pin
    Mesh* ringMesh = EntityConstructor().make_ccyl(24, 2, 2.0f);
    meshkernel::trans(ringMesh, at);
    scene->setObject(ringMesh, "custom_ring_0");
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_TRUE(pin->isVisible());
    TreeViewFrame* tree = scene->getTreeViewUI();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isElementVisible(TADS));
    ui->pbAddArm->click();
    ASSERT_TRUE(command->isPickingAdditionalArm());
    const QString asked = message();
    pick(at + point(1.9f, 0, 0), "custom_ring_0");
    EXPECT_NE(message(), asked) << "the start is taken: the end is asked for";
    Marker3D* start = scene->getFirstMarkerStartingWithName("Pick0");
    ASSERT_NE(start, nullptr);
    EXPECT_LT(meshkernel::dist(start->getMarkerPoint(), at), 1e-4f);
}

TEST_F(Arms, ShortArmAlongAnArmPointsThreeMillimetresDown)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    scene->setCurve({crown(1.0, M_PI / 2, 2), crown(1.4, M_PI / 2, 2)}, QColor(Qt::blue), "armAdd_0", false);
    vertices("armAdd_def_0_0.5_0", {crown(1.0, M_PI / 2, 2), crown(1.4, M_PI / 2, 2)});
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->pbAddShortArm->click();
    EXPECT_TRUE(command->isPickingAdditionalArm());
    EXPECT_EQ(message(),
              "Please select the starting point\nof the additional arm on one of the bands, TADs or along an arm");
    const point p = crown(1.2, M_PI / 2, 2);
    emit scene->pointPickedOnCurve(p, "armAdd_0");
    EXPECT_FALSE(command->isPickingAdditionalArm());
    Object3D* def = scene->getFirstObjectStartingWithName("armAdd_def_1_");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->getMesh()->vertices.size(), 2u);
    EXPECT_EQ(def->getMesh()->vertices[1] - def->getMesh()->vertices[0], point(0, -3, 0));
    EXPECT_NE(command->getEditor(), nullptr);
    EXPECT_EQ(command->getCurrentAdditionalArm(), 1);
}

TEST_F(Arms, HooksArePlacedFlippedAndConverted)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, QColor(Qt::cyan), "armAdd_0", false);
    vertices("armAdd_def_0_0.5_0", {point(0, 0, 0), point(1, 0, 0)});
    scene->setCurve({point(0, 2, 0), point(1, 2, 0)}, QColor(Qt::cyan), "armAdd_2", false);
    vertices("armAdd_def_2_0.5_0", {point(0, 2, 0), point(1, 2, 0)});
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(ui->pbPickHookPosition->text(), "Add hook");
    ui->pbPickHookPosition->click();
    EXPECT_TRUE(command->isPickingHook());
    pick(crown(M_PI / 2, M_PI / 2), "upperArch");  // x = 0
    EXPECT_FALSE(command->isPickingHook());
    Object3D* def = scene->getObjectByName("hook_left");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(scene->getCurveByName("hook_left"), nullptr);
    EXPECT_EQ(scene->getObjectByName("hook"), nullptr);
    EXPECT_TRUE(ui->pbFlipLeftHook->isEnabled());
    EXPECT_FALSE(ui->pbFlipRightHook->isEnabled());

    // Two half turns about the tail bring the hook back; each is a change of
    // the design.
    const std::vector<point> placed = def->getMesh()->vertices;
    window->updateDocumentState(QString(), true);
    QSignalSpy changed(command, &Command::definitionChanged);
    ui->pbFlipLeftHook->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_GT(meshkernel::dist(def->getMesh()->vertices.front(), placed.front()), 0.1f);
    ui->pbFlipLeftHook->click();
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_NEAR(meshkernel::dist(def->getMesh()->vertices[i], placed[i]), 0.0f, 1e-4f) << i;

    // Converted: the free number between arms 0 and 2.
    window->updateDocumentState(QString(), true);
    answer = QMessageBox::Ok;
    ui->pbConvertLeftHook->click();
    EXPECT_NE(scene->getObjectByName("armAdd_def_1_0.6_0.4"), nullptr);
    ASSERT_NE(scene->getCurveByName("armAdd_1"), nullptr);
    EXPECT_EQ(scene->getCurveByName("armAdd_1")->getUniformColor(), QColor(Qt::cyan));
    EXPECT_EQ(scene->getCurveByName("hook_left"), nullptr);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_EQ(ui->lwAdditionalsArms->currentItem()->text(), "Arm 1");
}

TEST_F(Arms, ShiftPickOnAHandleRemovesThatControlPoint)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    std::vector<point> pts;
    for (int i = 0; i < 9; ++i) pts.push_back(crown(0.6 + 0.1 * i, M_PI / 2, 1.5));
    vertices("armAdd_def_0_0.5_0", pts);
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_EQ(ui->lwAdditionalsArms->count(), 1) << "the curve came back from its definition";
    command->onChangeAdditionalArm(ui->lwAdditionalsArms->item(0));
    ASSERT_NE(command->getEditor(), nullptr);
    ASSERT_EQ(command->getEditor()->getHandersPointsCount(), 9);
    command->onPickHandlerPoint("0_TRN007", Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(command->getEditor()->getHandersPointsCount(), 9);
    command->onPickHandlerPoint("0_TRN007", Qt::ShiftModifier);
    const std::vector<point> left = command->getEditor()->getHandlerPoints();
    ASSERT_EQ(left.size(), 8u);
    EXPECT_EQ(left[7], pts[8]);
    EXPECT_EQ(left[6], pts[6]);
    EXPECT_EQ(scene->getObjectByName("armAdd_def_0_0.5_0")->getMesh()->vertices, left);
}

TEST_F(Arms, BothQuestionsComeBeforeTheDesignChanges)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    addCrownHandles();
    Object3D* band = addBand(0, 2.6);
    addBand(1, 0.5);
    ASSERT_NO_FATAL_FAILURE(enter());
    // Arm 2 defined by its pick, its editor open.
    ui->pbArm2->click();
    pick(band->getMesh()->vertices.front(), "band_0");
    ASSERT_EQ(command->getCurrentArm(), 2);
    ASSERT_NE(command->armCurve(2), nullptr);
    // A later step (the supports) is completed.
    scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, QColor(Qt::green), "bar_0", false);
    scene->setCurve({point(0, 1, 0), point(1, 1, 0)}, QColor(Qt::green), "bar_1", false);
    scene->setObject(testmesh::cube(), "frameWork");
    wizard->setCurrentStep(int(wizard->getSteps().indexOf(5)));
    ASSERT_TRUE(wizard->commandNeedChangeDefinition());

    // The edit question accepted, the redefinition refused: nothing went out.
    QSignalSpy changed(command, &Command::definitionChanged);
    answers = {QMessageBox::Ok, QMessageBox::Cancel};
    const size_t asked = boxes.size();
    ui->pbArm2->click();
    ASSERT_EQ(boxes.size(), asked + 2);
    EXPECT_EQ(boxes[asked].text, "Edit this arm?");
    EXPECT_EQ(boxes[asked + 1].text, "Redefine this arm?");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_NE(command->getEditor(), nullptr) << "the editor stays open";
}

TEST_F(Arms, TheStepStartNamesTheArmsItDrops)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    addCrownHandles();
    addBand(0, 2.6);
    addBand(1, 0.5);
    // Arm 3's definition lies nowhere near a band, handle or TAD; its curve is gone.
    vertices("arm_def3_0", {point(100, 0, 0), point(101, 0, 0), point(102, 0, 0)});
    const size_t asked = boxes.size();
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(scene->getObjectByName("arm_def3_0"), nullptr);
    ASSERT_EQ(boxes.size(), asked + 1);
    EXPECT_EQ(boxes.back().text, "Arms to define again");
    EXPECT_TRUE(boxes.back().informative.endsWith("Arm 3"));
}

TEST_F(Arms, TheArmBetweenTwoTadsAsksBeforeReplacingTheBar)
{
    ASSERT_NO_FATAL_FAILURE(start(16));
    addScrew(0, crown(0.9, M_PI / 2, 8));
    addScrew(1, crown(2.2, M_PI / 2, 8));
    scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, QColor(Qt::gray), "bar_0", false);
    answer = QMessageBox::Cancel;
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_TRUE(boxTexts().contains("Join the TADs with an arm?"));
    EXPECT_NE(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_EQ(scene->getCurveByName("arm_6"), nullptr);
    command->leave();

    answer = QMessageBox::Ok;
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_NE(scene->getCurveByName("arm_6"), nullptr);
}

TEST_F(Arms, PreviewWritesTheOpenArmAndBuildsWithTheSchemesBuilder)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    addBand(0, 2.6);
    std::vector<point> pts = {crown(2.6, M_PI / 2, 1.5), crown(2.2, M_PI / 2, 1.5)};
    vertices("armAdd_def_0_0.5_0", pts);
    ASSERT_NO_FATAL_FAILURE(enter());
    command->onChangeAdditionalArm(ui->lwAdditionalsArms->item(0));
    ASSERT_NE(command->getEditor(), nullptr);
    command->getEditor()->addSegment(true);
    const std::vector<point> edited = command->getEditor()->getHandlerPoints();
    ui->pbPreview_Arms->click();
    EXPECT_EQ(scene->getObjectByName("armAdd_def_0_0.5_0")->getMesh()->vertices, edited);
    ASSERT_TRUE(waitJob(command));
    EXPECT_EQ(frameworkjob::lastBuilder(), &workerFrameWorkBandsAddArms);
    ASSERT_NE(scene->getObjectByName("frameWork_preview"), nullptr);
    ASSERT_NE(scene->getObjectByName("supports_preview"), nullptr);
    EXPECT_FALSE(scene->getObjectByName("frameWork_preview")->isSavedInDocument());

    // Leaving a framework scheme keeps the preview as the framework.
    command->leave();
    EXPECT_EQ(scene->getObjectByName("frameWork_preview"), nullptr);
    ASSERT_NE(scene->getObjectByName("frameWork"), nullptr);
    EXPECT_TRUE(scene->getObjectByName("frameWork")->isSavedInDocument());
}
