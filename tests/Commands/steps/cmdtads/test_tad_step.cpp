// The TAD step in a real main window: when it is defined, identification of a
// TAD by fitting a template to a scanned scan body (screw, locator, axis, the
// PSM choice, failures and abort), the slot rules and the scheme switch, the
// axes and the common insertion direction, the arch update around the TADs,
// custom rings with their pins, and the additional model with its alignment.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Label3D.h"
#include "ExpanderSceneKit.h"
#include "TadStepScene.h"
#include "MeshComponents.h"
#include "MessageOnScene.h"
#include "OrientationTestKit.h"
#include "QuarnelTadsConstructor.h"
#include "RotationBetween.h"
#include "SolidCheck.h"
#include "SyntheticArch.h"
#include "TadGeometry.h"
#include "subdiv.h"
#include "steps/cmdtads/cmdtads.h"
#include "objecttransformer.h"
#include "steps/cmdtads/tadsjobs.h"
#include "ui_mainwindow.h"

namespace {

using expandertest::plateAt;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// Gives the angle between two directions in degrees. Both are normalized first, so callers may
// pass the difference of two transformed points without scaling it. The factor 57.29578 is 180 /
// pi.
float tadAngleDeg(const point& a, const point& b)
{
    const float c = meshkernel::dot(meshkernel::normalized(a), meshkernel::normalized(b));
    // The clamp matters when the directions coincide: rounding can make the cosine slightly more
    // than 1, acos then returns NaN, and a comparison such as EXPECT_LT(NaN, 0.5f) fails although
    // the axes agree.
    return std::acos(std::max(-1.0f, std::min(1.0f, c))) * 57.29578f;
}

// Scan-body poses on a palate at y = 20: the bodies hang from it (their axis
// up), tilted and turned about their axis.
xform scanBodyPose(point at, double tilt, double turn)
{
    // The product acts on a point from right to left: the turn about the body's own Y, then the
    // tilt about (1, 0, 0.3), then the move. The rotations keep the origin, so pose * point(0, 0,
    // 0) is exactly `at`, which the tests use as the expected screw origin.
    return xform::translation(double(at[0]), double(at[1]), double(at[2])) * xform::rotation(tilt, 1.0, 0.0, 0.3) *
           xform::rotation(turn, 0.0, 1.0, 0.0);
}
// The two poses mirror each other in place only (x = -7 and x = 7, both on the palate's plane y =
// 20). Tilt and turn differ in size and sign, so a fit that ignored the orientation would miss the
// axis checks.
const xform kRightBody = scanBodyPose(point(-7, 20, 8), 0.15, 0.3);
const xform kLeftBody = scanBodyPose(point(7, 20, 8), -0.1, -0.4);

// The palate with scanned bodies of the given kind at the given poses.
Mesh* scanWithBodies(const std::vector<xform>& poses, bool psm = false)
{
    // Returns a new mesh: the tests either hand it to the scene or hold it in a unique_ptr. With
    // no poses the result is the bare palate, which is enough for tests that place their screws
    // themselves.
    Mesh* scan = plateAt(20.0f, 25.0f, 0.5f);
    for (const xform& pose : poses) {
        Mesh* body = psm ? QuarnelTadsConstructor::ScanBodyPSMShort() : QuarnelTadsConstructor::ScanBody();
        meshkernel::apply_xform(body, pose);
        meshkernel::catMeshes(scan, body, true);
    }
    // Normals are asked for after the last body is joined, so that they cover the bodies' vertices
    // as well as the palate's.
    scan->need_normals(true);
    return scan;
}

// Where the user clicks: the middle of the flat top of the body.
point scanBodyTop(const xform& pose, bool psm = false) { return pose * point(0, psm ? -6.02748f : -5.8f, 0); }

// A last step that counts as built, for the redefinition questions.
class BuiltLastStep : public Command {
public:
    BuiltLastStep() : Command(nullptr, nullptr, false, ENTITY_ANY, 0, nullptr) {}
    // Both answers are true whatever the scene holds. Once lastStepBuilt() has installed this
    // command, the TAD step sees a finished later step and asks before changing anything that step
    // would depend on.
    bool isCompleted() override { return true; }
    bool isDefined() override { return true; }
};

// Helpers shared by the tests of this step. They work through the scene, wizard and command the
// base fixture opens, and so need its SetUp to have succeeded.
class TadStep : public expandertest::TadStepScene {
protected:
    // The name comes from the wizard and not from a literal, so the helper also serves a scheme
    // whose working arch is the lower one. The scheme must therefore be chosen before this is
    // called.
    Object3D* arch(Mesh* mesh) { return scene->setObject(mesh, wizard->getWorkingArchName()); }
    // Gives false when the job is still running after 120000 ms, so a hung worker ends the test
    // through ASSERT_TRUE and does not block the run.
    bool waitJob() { return scenetest::waitFor([this] { return !command->isJobRunning(); }, 120000); }
    QString message() const { return scene->getMessageItem()->getMessage(); }
    // A screw in a slot with its axis along `axis` (the frame's Y).
    Object3D* screwWithAxis(int slot, point origin, point axis)
    {
        Mesh* m = QuarnelTadsConstructor::Screw003_2009_10();
        // The rotation that takes Y to `axis` acts first and the translation second. In the other
        // order the origin would be swung round as well and the screw would not stand at `origin`.
        meshkernel::apply_xform(m, xform::translation(double(origin[0]), double(origin[1]), double(origin[2])) *
                                       meshkernel::rotationBetween(0.0, 1.0, 0.0, axis[0], axis[1], axis[2]));
        return scene->setObject(m, QStringLiteral("screw_%1").arg(slot));
    }
    // Identifies the TAD of a slot as a user does: the button, then a double click.
    void identify(QPushButton* button, point pick)
    {
        // The click has to come first, since it opens the pick request that the signal then
        // answers. The assertion below returns from this helper alone, so after a timeout the
        // calling test goes on to its own checks.
        button->click();
        emit scene->pointPickedOnObject(pick, 0, wizard->getWorkingArchName());
        ASSERT_TRUE(waitJob());
    }
    void lastStepBuilt()
    {
        // Replaces the command of the last step in the wizard's current list. That list belongs to
        // the scheme, so call this after scheme().
        const QList<int> steps = wizard->getSteps();
        wizard->installStepCommand(steps.last(), new BuiltLastStep);
    }

};

}  // namespace

// ---------------------------------------------------------------- definition

TEST_F(TadStep, DefinedByTheScrewsTheSchemeNeeds)
{
    // In scheme 6 the count decides as much as the slots: three TADs are too few and four will do,
    // but a fifth without the sixth makes the step undefined again, and six define it. The one-TAD
    // schemes 29 and 56 are tried with different slots, 3 and 1.
    struct Case {
        int scheme;
        std::vector<int> tads;
        bool defined;
    } cases[] = {
        {6, {0, 1, 2}, false}, {6, {0, 1, 2, 3}, true},    {6, {0, 1, 2, 3, 4}, false}, {6, {0, 1, 2, 3, 4, 5}, true},
        {2, {0, 1}, true},     {2, {0}, false},            {29, {3}, true},             {56, {1}, true},
        {59, {}, false},
    };
    for (const Case& c : cases) {
        // The scene is emptied for each case because the screws are found by name: those left from
        // {0, 1, 2, 3} would otherwise make the next case look defined.
        scene->deleteAll();
        scheme(c.scheme);
        for (int slot : c.tads) screw(slot, point(float(slot), 0, 0));
        EXPECT_EQ(command->isDefined(), c.defined) << c.scheme << " with " << c.tads.size();
        // Screws alone do not complete the step, even where they define it. The arch saved under
        // "upperArch_orig", added next, is what turns a defined step into a completed one, and it
        // does nothing for an undefined one.
        EXPECT_FALSE(command->isCompleted());
        scene->setObject(testmesh::cube(), QStringLiteral("upperArch_orig"));
        EXPECT_EQ(command->isCompleted(), c.defined);
    }
}

// ---------------------------------------------------------------- identification

TEST_F(TadStep, ScanBodyIdentifiedAsAScrewWithItsLocatorAndAxis)
{
    // Follows one identification from the button to the placed screw. The first half checks the
    // waiting state, in which the abort page is up, navigation is hidden and the other button is
    // disabled; the second half checks that the job's end undoes that state.
    scheme(2);
    arch(scanWithBodies({kRightBody}));
    command->initialize();
    ui->pbPickTADS1->click();
    EXPECT_EQ(message(), QStringLiteral("Select a point on the flat surface\nof the anterior right scan body"));
    EXPECT_EQ(ui->swCentralTool->currentIndex(), int(Ui_PageTadsLocator::CentralToolAbortPage));
    EXPECT_TRUE(ui->frameNavigation->isHidden());
    EXPECT_FALSE(ui->pbPickTADS2->isEnabled());
    // A click beside the arch leaves the request waiting.
    emit scene->pointPickedOnObject(point(0, 0, 0), 0, QStringLiteral("holer_1"));
    // No job may start here: the pick names a shell other than the working arch, and a fit begun
    // from it would have no seed on the scan.
    EXPECT_FALSE(command->isJobRunning());
    EXPECT_TRUE(scene->getPickMode());
    EXPECT_EQ(ui->swCentralTool->currentIndex(), int(Ui_PageTadsLocator::CentralToolAbortPage));

    emit scene->pointPickedOnObject(scanBodyTop(kRightBody), 0, QStringLiteral("upperArch"));
    ASSERT_TRUE(waitJob());
    Object3D* screw = shell(QStringLiteral("screw_0"));
    ASSERT_NE(screw, nullptr);
    const Mesh* m = screw->getMesh();
    EXPECT_LT(meshkernel::dist(m->getXrefO(), kRightBody * point(0, 0, 0)), 0.05f);
    // Subtracting the image of the origin removes the pose's translation and leaves the pure
    // direction of the body's Y. Just this axis is checked, and not the turn about it, which the
    // PSM test below adds through X.
    EXPECT_LT(tadAngleDeg(m->getXrefY(), kRightBody * point(0, 1, 0) - kRightBody * point(0, 0, 0)), 0.5f);
    EXPECT_EQ(screw->getUniformColor(), QColor(0, 79, 159));
    Object3D* locator = shell(QStringLiteral("holer_0"));
    ASSERT_NE(locator, nullptr);
    // The locator is a view aid put beside the screw and is kept out of the saved document; the
    // screw carries the result.
    EXPECT_FALSE(locator->isSavedInDocument());
    std::unique_ptr<Mesh> standard(QuarnelTadsConstructor::ScanBody());
    // The vertex count tells which template the locator was built from: the standard body here,
    // the PSM one in the next test.
    EXPECT_EQ(locator->getMesh()->vertices.size(), standard->vertices.size());
    EXPECT_EQ(scene->getMarkerByName(QStringLiteral("PSM")), nullptr);
    EXPECT_NE(scene->getAxisByName(QStringLiteral("tad_axis_0")), nullptr);
    EXPECT_EQ(ui->pbPickTADS1->text(), QStringLiteral("Redefine"));
    EXPECT_FALSE(ui->frameNavigation->isHidden());
    EXPECT_TRUE(ui->pbPickTADS2->isEnabled());
    EXPECT_FALSE(scene->getPickMode());
}

// Identifies two PSM bodies one after the other. The first finds the kind of body and records it
// as the "PSM" marker; the second has to cope with that marker being there already.
TEST_F(TadStep, PsmScanBodyFixesTheWholeFrameAndIsTheOnlyOneTriedAfterwards)
{
    scheme(2);
    arch(scanWithBodies({kRightBody, kLeftBody}, true));
    command->initialize();
    identify(ui->pbPickTADS1, scanBodyTop(kRightBody, true));
    Object3D* screw = shell(QStringLiteral("screw_0"));
    ASSERT_NE(screw, nullptr);
    const Mesh* m = screw->getMesh();
    EXPECT_LT(meshkernel::dist(m->getXrefO(), kRightBody * point(0, 0, 0)), 0.05f);
    const point O = kRightBody * point(0, 0, 0);
    // Y and X together fix the whole orientation, since the third axis follows from them. A body
    // round about its axis could not give X; the PSM body's flat side does.
    EXPECT_LT(tadAngleDeg(m->getXrefY(), kRightBody * point(0, 1, 0) - O), 0.5f);
    EXPECT_LT(tadAngleDeg(m->getXrefX(), kRightBody * point(1, 0, 0) - O), 0.5f);  // the flat side
    // The marker is a hidden reference point: it holds the fact that PSM bodies are in use without
    // showing anything to the user.
    Marker3D* psm = scene->getMarkerByName(QStringLiteral("PSM"));
    ASSERT_NE(psm, nullptr);
    EXPECT_FALSE(psm->isVisible());
    EXPECT_TRUE(psm->isRefPoint());
    // The scan was made with ScanBodyPSMShort, yet the locator shown is the ScanBodyPSM shape, so
    // the count is compared with that one.
    std::unique_ptr<Mesh> psmBody(QuarnelTadsConstructor::ScanBodyPSM());
    EXPECT_EQ(shell(QStringLiteral("holer_0"))->getMesh()->vertices.size(), psmBody->vertices.size());

    // The second TAD: only the PSM template, and still one marker.
    identify(ui->pbPickTADS2, scanBodyTop(kLeftBody, true));
    ASSERT_NE(shell(QStringLiteral("screw_1")), nullptr);
    EXPECT_EQ(scene->getAllMarkerStartingWithName(QStringLiteral("PSM")).size(), 1);
    EXPECT_TRUE(command->isDefined());
}

TEST_F(TadStep, TemplateChoiceAndTheResidualLimit)
{
    // Ties go to the PSM template.
    EXPECT_TRUE(tads::psmTemplateWins(0.1f, 0.1f));
    // The second argument is the PSM template's residual. With 0.1 for the standard body, 0.05
    // wins and 0.2 loses; the equal case above also goes to PSM, so the comparison has to include
    // equality.
    EXPECT_TRUE(tads::psmTemplateWins(0.1f, 0.05f));
    EXPECT_FALSE(tads::psmTemplateWins(0.1f, 0.2f));
    // A residual of exactly 0.15 places nothing.
    std::unique_ptr<Mesh> below(tads::placedScrew(xform::translation(1.0, 2.0, 3.0), 0.1499f));
    ASSERT_NE(below, nullptr);
    EXPECT_LT(meshkernel::dist(below->getXrefO(), point(1, 2, 3)), 1e-6f);
    // The limit itself is excluded: 0.1499 gives a screw at the transform's origin, 0.15 gives
    // null. Callers have to check for null before they use the mesh.
    EXPECT_EQ(tads::placedScrew(xform(), 0.15f), nullptr);
    EXPECT_EQ(tads::placedScrew(xform(), 100.0f), nullptr);

    // A record limited to one template reports that one.
    for (int mode : {0, 1}) {
        // The worker is called here directly, without a job, so the record has to be filled as the
        // step would do it: template mode, picked point, outward normal, nearest vertex and a scan
        // of its own.
        auto record = std::make_unique<tads::WorkerTads>();
        record->kind = 1;
        record->psmMode = mode;
        record->point = scanBodyTop(kRightBody);
        // The body's flat top lies at negative Y in its own frame (y = -5.8), so the outward
        // normal at the pick is the image of -Y, again with the translation subtracted.
        record->normal = kRightBody * point(0, -1, 0) - kRightBody * point(0, 0, 0);
        std::unique_ptr<Mesh> scan(scanWithBodies({kRightBody}));
        const meshkernel::KDtree tree(scan->vertices);
        // The index is looked up in `scan` but used on `source`. That holds because the source is
        // a copy with the same vertex order.
        record->seedVertex = tree.closest_to_pt_idx(&record->point[0]);
        record->source = new Mesh(*scan);
        tads::workerTads(record.get());
        // The scan holds a standard body in both rounds, yet mode 1 reports PSM: with one template
        // allowed there is no contest, and the flag tells which template was tried, not which body
        // is there.
        EXPECT_EQ(record->psmFound, mode == 1) << mode;
        // The worker has to give up its source mesh before it returns; the record must not be
        // expected to hold the scan afterwards.
        EXPECT_EQ(record->source, nullptr);
    }
}

TEST_F(TadStep, FailedIdentificationSaysSoAndLeavesTheSlotEmpty)
{
    scheme(2);
    // A crumb of the scan under the palate: no run of any fit succeeds on it.
    Mesh* scan = scanWithBodies({kRightBody});
    // The sphere's centre is at y = 18 and its radius is 0.5, so it ends at y = 18.5, clear of the
    // palate at y = 20. The pick at y = 17.5 is its lowest point. The real scan body stands far
    // off at x = -7.
    Mesh* crumb = testmesh::sphere(0.5f, 10, 10);
    meshkernel::apply_xform(crumb, xform::translation(15.0, 18.0, -15.0));
    meshkernel::catMeshes(scan, crumb, true);
    // Repeated although scanWithBodies() has already done it, because the crumb was joined
    // afterwards and its vertices need normals too.
    scan->need_normals(true);
    arch(scan);
    command->initialize();
    identify(ui->pbPickTADS1, point(15, 17.5f, -15));
    EXPECT_EQ(shell(QStringLiteral("screw_0")), nullptr);
    EXPECT_EQ(message(), QStringLiteral("No TAD was found there: no scan body fits the scan there.\nDouble-click the "
                                        "flat top of a scan body, or tick \"Manual\" on the workflow page to place "
                                        "the TADs by hand."));
    // After a failure the slot is as it was before the request: the button offers "Identify", is
    // enabled, and navigation is back, so the user can try again at once.
    EXPECT_EQ(ui->pbPickTADS1->text(), QStringLiteral("Identify"));
    EXPECT_TRUE(ui->pbPickTADS1->isEnabled());
    EXPECT_FALSE(ui->frameNavigation->isHidden());
}

// A slot asked for again keeps its TAD, shown, through the question and the
// pick, and after a request that brings no new one (aborted, or a fit that
// finds nothing); only a new TAD replaces it.
TEST_F(TadStep, ARedefinedTadStaysUntilANewOneIsFound)
{
    // The same old TAD goes through three endings. Two bring no new TAD and must leave the very
    // same shell behind; the third must replace it.
    struct Case {
        const char* what;
        bool abort;       // aborted before any pick
        point pick;       // else picked there
        bool found;       // a new TAD replaces the old one
    } cases[] = {
        {"aborted", true, point(), false},
        {"a pick on bare palate", false, point(0, 20, -12), false},
        {"a pick on the scan body", false, scanBodyTop(kRightBody), true},
    };
    for (const Case& c : cases) {
        scene->removeObject(scene->getObjectByName(QStringLiteral("upperArch")));
        scheme(2);
        arch(scanWithBodies({kRightBody}));
        // Clears the TAD of the previous case before a new one is placed by hand, so that `before`
        // is the slot's sole screw.
        command->cleanResults();
        Object3D* before = screwWithAxis(0, point(1, 2, 3), point(0, 1, 0));
        // Held as a value, not a reference, because the shell may be gone by the time a new TAD is
        // found. The old origin (1, 2, 3) is about 20 mm from the scan body's (-7, 20, 8), so the
        // 1 mm test below cannot confuse the two.
        const point origin = before->getMesh()->getXrefO();
        command->initialize();
        // Screw, locator and axis together make up an identified TAD. Adding the last two by hand
        // lets the test see that a request without result keeps all three.
        command->createLocator(0);
        command->showTADaxis(0, true, true);
        bool shownAtTheQuestion = false;
        // The reply runs while the question is open, the one moment at which the scene can be
        // looked at in that state. It holds references to locals of this iteration, so the box has
        // to open before the iteration ends.
        replies.push_back([&](QMessageBox&) {
            Object3D* screw = shell(QStringLiteral("screw_0"));
            shownAtTheQuestion = screw == before && screw->isVisible() && screw->getOpacity() == 1.0f;
            return int(QMessageBox::Ok);
        });
        ui->pbPickTADS1->click();
        EXPECT_EQ(boxes.back().text, QStringLiteral("Redefine this TAD?")) << c.what;
        EXPECT_TRUE(shownAtTheQuestion) << c.what;
        // Waiting for the pick: still there, shown through so that it does
        // not catch the pick.
        ASSERT_EQ(shell(QStringLiteral("screw_0")), before) << c.what;
        EXPECT_TRUE(before->isVisible()) << c.what;
        EXPECT_FALSE(before->isOpaque()) << c.what;
        if (c.abort) {
            ui->pbAbortIdentification->click();
        } else {
            emit scene->pointPickedOnObject(c.pick, 0, wizard->getWorkingArchName());
            ASSERT_TRUE(waitJob()) << c.what;
        }
        Object3D* after = shell(QStringLiteral("screw_0"));
        ASSERT_NE(after, nullptr) << c.what;
        EXPECT_NE(scene->getAxisByName(QStringLiteral("tad_axis_0")), nullptr) << c.what;
        EXPECT_NE(shell(QStringLiteral("holer_0")), nullptr) << c.what;
        EXPECT_EQ(ui->pbPickTADS1->text(), QStringLiteral("Redefine")) << c.what;
        EXPECT_FALSE(scene->getPickMode()) << c.what;
        if (c.found) {
            // (A new shell may take the old one's address: told by where it is.)
            EXPECT_LT(meshkernel::dist(after->getMesh()->getXrefO(), kRightBody * point(0, 0, 0)), 1.0f) << c.what;
            continue;
        }
        EXPECT_EQ(after, before) << c.what;
        EXPECT_LT(meshkernel::dist(after->getMesh()->getXrefO(), origin), 1e-6f) << c.what;
        // The see-through look belongs to the waiting alone. Aborted or failed, the request has to
        // give the old screw its opacity back, or later picks would pass through it.
        EXPECT_TRUE(after->isOpaque()) << c.what;
        if (!c.abort) EXPECT_TRUE(message().startsWith(QStringLiteral("No TAD was found there: "))) << c.what;
    }
}

// Builds the scene as an arch update leaves it: the scan hidden under "upperArch_orig" and another
// mesh, here a cube, as the working arch. The screw in slot 0 makes the button ask for a
// redefinition.
TEST_F(TadStep, RedefiningAfterTheArchUpdateBringsThePreviousArchBack)
{
    scheme(2);
    Object3D* previous = arch(scanWithBodies({kRightBody}));
    previous->setName(QStringLiteral("upperArch_orig"));
    previous->setVisible(false);
    arch(testmesh::cube());
    screwWithAxis(0, point(1, 2, 3), point(0, 1, 0));
    command->initialize();
    answer = QMessageBox::Ok;
    ui->pbPickTADS1->click();
    // The same object returns under the working name, shown again; it is not a copy. The count of
    // one at the end proves that the updated arch was removed and not left beside it.
    EXPECT_EQ(shell(QStringLiteral("upperArch")), previous);
    EXPECT_TRUE(previous->isVisible());
    EXPECT_EQ(shell(QStringLiteral("upperArch_orig")), nullptr);
    EXPECT_EQ(scene->getAllObjectNamesStartingWithName(QStringLiteral("upperArch")).size(), 1);
}

// ---------------------------------------------------------------- slots and scheme switch

TEST_F(TadStep, ExtraSlotsOpenWithTheRearPairAndPromptsFollowTheScheme)
{
    scheme(6);
    arch(scanWithBodies({}));
    // Slots count from 0 and buttons from 1: screws 2 and 3 are the rear pair, and pbPickTADS5 is
    // slot 4, the first of the extra ones.
    screw(2, point(0, 0, 0));
    screw(3, point(1, 0, 0));
    command->initialize();
    EXPECT_TRUE(ui->pbPickTADS5->isEnabled());
    EXPECT_TRUE(ui->lbArm2_3->isEnabled());
    // The interface is let go before each new initialize(), so that the page is set up afresh from
    // the screws now in the scene and its signals are not connected twice.
    command->disconnecUI();
    scene->removeObject(shell(QStringLiteral("screw_3")));
    screw(4, point(2, 0, 0));
    command->initialize();
    // The rear pair is now broken, yet button 5 stays enabled with a TAD in its slot, which can
    // thus still be redefined. Button 6, whose slot is empty, is closed.
    EXPECT_TRUE(ui->pbPickTADS5->isEnabled());
    EXPECT_FALSE(ui->pbPickTADS6->isEnabled());
    command->disconnecUI();

    // Scheme 16 has no prompt.
    scene->deleteAll();
    scheme(16);
    arch(scanWithBodies({}));
    command->initialize();
    // Hides what initialize() may have shown, so that a visible text after the click could have
    // come from the click alone.
    scene->hideMessage();
    ui->pbPickTADS1->click();
    EXPECT_TRUE(message().isEmpty() || !scene->getMessageItem()->isVisible());
    ui->pbAbortIdentification->click();
}

// The switch happens inside the click, so the wizard must end on the same step and page, with the
// prompt of the slot that was clicked and the abort page up. A switch made after the prompt could
// reset these.
TEST_F(TadStep, FourTadSchemeWithFewTadsSwitchesBeforeThePrompt)
{
    scheme(6);
    arch(scanWithBodies({}));
    command->initialize();
    ASSERT_EQ(wizard->getCurrentStepCommand(), 7);
    ui->pbPickTADS3->click();
    EXPECT_EQ(wizard->getWizardScheme(), 2);
    EXPECT_EQ(wizard->getCurrentStepCommand(), 7);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), int(Ui_PageTadsLocator::PageTadsLocatorIndex));
    EXPECT_EQ(message(), QStringLiteral("Select a point on the flat surface\nof the posterior right scan body"));
    EXPECT_EQ(ui->swCentralTool->currentIndex(), int(Ui_PageTadsLocator::CentralToolAbortPage));
    ui->pbAbortIdentification->click();

    // Three other TADs: the scheme stays.
    scene->deleteAll();
    scheme(6);
    arch(scanWithBodies({}));
    // Slots 0, 1 and 3 are filled and the click asks for slot 2. This would be the fourth TAD, so
    // scheme 6 can still be met and is kept.
    for (int slot : {0, 1, 3}) screw(slot, point(float(slot), 0, 0));
    command->disconnecUI();
    command->initialize();
    ui->pbPickTADS3->click();
    EXPECT_EQ(wizard->getWizardScheme(), 6);
    ui->pbAbortIdentification->click();
}

// ---------------------------------------------------------------- axes

TEST_F(TadStep, CommonDirectionFromSelectedAxesOrFromTheModel)
{
    scheme(2);
    arch(scanWithBodies({}));
    // Axes 1 and 2 are opposite and axes 1 and 3 parallel, which gives the sum of zero and the
    // plain mean checked below. The origins are spread so that their centre, (0, 0, 3), is none of
    // the three.
    screwWithAxis(0, point(-5, 0, 0), point(0, 1, 0));
    screwWithAxis(1, point(5, 0, 0), point(0, -1, 0));
    screwWithAxis(2, point(0, 0, 9), point(0, 1, 0));
    command->initialize();
    for (int i = 0; i < 3; ++i) EXPECT_NE(scene->getAxisByName(QStringLiteral("tad_axis_%1").arg(i)), nullptr);
    EXPECT_FALSE(ui->cbTadsAxis->isChecked());

    // The editor on: the model direction first, of zero length before the next step.
    ui->cbTadsAxis->setChecked(true);
    Axis3D* model = scene->getAxisByName(QStringLiteral("model_axis"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getSize(), 0.0f);
    EXPECT_LT(meshkernel::dist(model->getOrigin(), shell(QStringLiteral("upperArch"))->getMesh()->barycenter()), 1e-4f);
    EXPECT_EQ(message(), QStringLiteral("The model insert direction will be\ndefined at the end of next step"));

    // Mean of the selected axes: none for one axis or two opposite ones.
    ui->rbUseAverageInsertDirection->setChecked(true);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("model_axis")), nullptr);
    ui->cbTADSaxis1->setChecked(true);
    // One selected axis is no mean yet. With the second, (0, 1, 0) + (0, -1, 0) is the zero
    // vector, which has no direction, so again no common axis may be shown.
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("tads_axis")), nullptr);
    ui->cbTADSaxis2->setChecked(true);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("tads_axis")), nullptr);
    ui->cbTADSaxis2->setChecked(false);
    ui->cbTADSaxis3->setChecked(true);
    // The shown axis starts 10 mm behind the centre along its direction. The origins (-5, 0, 0),
    // (5, 0, 0) and (0, 0, 9) average to (0, 0, 3), the unselected second TAD included, so the
    // start lies at (0, -10, 3).
    Axis3D* common = scene->getAxisByName(QStringLiteral("tads_axis"));
    ASSERT_NE(common, nullptr);
    EXPECT_LT(tadAngleDeg(common->getDir(), point(0, 1, 0)), 0.01f);
    // Centred on every TAD with an axis, selected or not.
    EXPECT_LT(meshkernel::dist(common->getOrigin() + 10.0f * common->getDir(), point(0, 0, 3)), 1e-4f);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("tad_axis_0"))->getUniformColor(), QColor(Qt::green));

    // Off: every axis deselected, the common one gone.
    ui->cbTadsAxis->setChecked(false);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("tads_axis")), nullptr);
    // Grey (100, 100, 100) is the colour of an unselected axis and green that of a selected one.
    // The TADs' own axes stay in the scene when the editor closes; the common one is removed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scene->getAxisByName(QStringLiteral("tad_axis_%1").arg(i))->getUniformColor(), QColor(100, 100, 100));
}

TEST_F(TadStep, RefusedRedefinitionLeavesTheAxesAsTheyWere)
{
    scheme(2);
    arch(scanWithBodies({}));
    screwWithAxis(0, point(-5, 0, 0), point(0, 1, 0));
    screwWithAxis(1, point(5, 0, 0), point(0, 1, 0));
    command->initialize();
    // Installed after initialize(), so that setting up the page does not meet a finished later
    // step. From here on, switching the editor on raises the question, which the next line answers
    // with Cancel.
    lastStepBuilt();
    answer = QMessageBox::Cancel;
    ui->cbTadsAxis->setChecked(true);
    EXPECT_EQ(boxes.back().text, QStringLiteral("Change insert direction configuration?"));
    // The checkbox has already changed when the question comes, so a refusal has to set it back as
    // well as leave out the axes; otherwise page and scene would disagree.
    EXPECT_FALSE(ui->cbTadsAxis->isChecked());
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("model_axis")), nullptr);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("tads_axis")), nullptr);
}

// ---------------------------------------------------------------- arch update

TEST_F(TadStep, ArchUpdateUnitesSupportersCutsHolersAndKeepsThePreviousArch)
{
    // Scheme 6 with TADs in slots 0, 1 and 3: two are used, and the scheme
    // becomes the two-TAD one.
    scheme(6);
    Object3D* original = arch(orientationtest::symmetricArch(96, 20));
    for (int slot : {0, 1, 3}) {
        // phi is the angle along the arch from its middle: slots 0 and 1 lie at -0.35 and 0.35,
        // slot 3 further back on one side at 0.9.
        const float phi = slot == 0 ? -0.35f : (slot == 1 ? 0.35f : 0.9f);
        const point radial(std::sin(phi), 0.0f, std::cos(phi));
        // The section's radius varies along the arch. At phi = 0.35 the cosine of 3.15 is nearly
        // -1, so r = 4 * 0.85 = 3.4. The screw's origin is then set 0.05 mm further in than that
        // radius, just off the surface, with its axis pointing into the arch.
        const float r = 4.0f * (1.0f + 0.15f * std::cos(9.0f * phi));
        const point surface = orientationtest::archCentre(phi) - (r + 0.05f) * radial;
        screwWithAxis(slot, surface, radial);  // into the arch from its inner side
    }
    scene->setObject(testmesh::cube(), QStringLiteral("upper_refined"));
    // The counter is shared with the lambda, which may still be called after the test body has
    // ended, while the fixture waits for the job. A plain local captured by reference would be
    // gone by then.
    auto completed = std::make_shared<int>(0);
    QObject::connect(command, &Command::completedPostProcessing, command, [completed] { ++*completed; });
    // True means that the update has started. The scheme is already 2 before the job is awaited,
    // while the new arch and the completion signal come with the job's end.
    ASSERT_TRUE(command->applyPostProcessing());
    EXPECT_EQ(wizard->getWizardScheme(), 2);
    ASSERT_TRUE(waitJob());
    EXPECT_EQ(*completed, 1);
    Object3D* updated = shell(QStringLiteral("upperArch"));
    ASSERT_NE(updated, nullptr);
    EXPECT_NE(updated, original);
    // The previous arch is kept as the same object, renamed and hidden, which makes the undo
    // exact: cleanResults() gives it its name back and drops the screws.
    EXPECT_EQ(shell(QStringLiteral("upperArch_orig")), original);
    EXPECT_FALSE(original->isVisible());
    EXPECT_EQ(updated->getUniformColor(), QColor(230, 230, 230));
    // The refined mesh was derived from the arch before the update and no longer fits, so the
    // update removes it.
    EXPECT_EQ(shell(QStringLiteral("upper_refined")), nullptr);
    EXPECT_TRUE(solidcheck::isSolid(updated->getMesh()));
    EXPECT_GT(updated->getMesh()->faces.size(), original->getMesh()->faces.size());
    EXPECT_TRUE(command->isCompleted());

    // Cleaning undoes it.
    command->cleanResults();
    EXPECT_EQ(shell(QStringLiteral("upperArch")), original);
    EXPECT_EQ(shell(QStringLiteral("screw_0")), nullptr);
}

// Failure is tried twice: first through the step, which must keep the arch, tell the user and open
// its page again, then in the worker alone, with an arch the boolean uses up.
TEST_F(TadStep, ArchUpdateThatFailsKeepsTheArchSaysWhyAndStays)
{
    scheme(2);
    // An arch that nothing is left of once cleaned: every face names a vertex twice.
    auto* broken = new Mesh;
    broken->vertices = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)};
    broken->faces = {Mesh::Face(0, 0, 1), Mesh::Face(1, 2, 2)};
    Object3D* original = arch(broken);
    screw(0, point(0, 0, 0));
    screw(1, point(1, 0, 0));
    command->initialize();
    command->leave();
    auto completed = std::make_shared<int>(0);
    QObject::connect(command, &Command::completedPostProcessing, command, [completed] { ++*completed; });
    // Still true, since starting succeeds and the failure shows up in the worker. A caller has to
    // go by completedPostProcessing, which must not be emitted here, and not by this return value.
    ASSERT_TRUE(command->applyPostProcessing());
    ASSERT_TRUE(waitJob());
    EXPECT_EQ(*completed, 0);
    EXPECT_EQ(shell(QStringLiteral("upperArch")), original);
    EXPECT_EQ(shell(QStringLiteral("upperArch_orig")), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("Update arch model"));
    EXPECT_TRUE(boxes.back().informative.startsWith(QStringLiteral("The arch model could not be updated")));
    EXPECT_TRUE(command->isStarted());  // the page is usable again

    // A boolean that leaves nothing (the arch wholly inside a holer) is a
    // failure too, never an empty arch.
    auto record = std::make_unique<tads::WorkerPrepare>();
    Mesh* inside = testmesh::cube();
    // The scaling acts before the translation, so the shift of (-1, -3, -1) is not doubled.
    meshkernel::apply_xform(inside, xform::translation(-1.0, -3.0, -1.0) * xform::scaling(2.0, 2.0, 2.0));
    // A cube has 12 triangles and each pass splits one into four: after five passes there are 12 *
    // 1024 = 12288.
    for (int i = 0; i < 5; ++i) meshkernel::subdiv(inside, 0);  // more faces than the supporter
    record->base = inside;
    record->screws.push_back({point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)});
    tads::workerPrepare(record.get());
    // The failure is reported by a null result together with a text in `problem`. Code that takes
    // the result has to test the pointer first.
    EXPECT_EQ(record->result, nullptr);
    EXPECT_FALSE(record->problem.isEmpty());
}

// ---------------------------------------------------------------- custom rings

// Before the orientation the step reads the sides from the arch's own shape:
// it looks at the crowns with the incisors up, names the patient's right and
// left on the view and in the prompt, and keeps each TAD on its own side: a
// pick across the midline is refused and the request waits for another.
TEST_F(TadStep, TheStepNamesThePatientsSidesAndKeepsEachTadOnItsSide)
{
    scheme(4);
    // The synthetic arch (crowns +z, incisors +y, as an upper arch its left at
    // +x), turned and moved as a scan may lie.
    const xform pose = xform::translation(3.0, -8.0, 40.0) * xform::rotation(2.0, 0.4, 1.0, 0.2);
    Mesh* m = testmesh::syntheticArch(80, 12);
    meshkernel::apply_xform(m, pose);
    m->need_normals(true);
    Object3D* shown = arch(m);
    // Directions are carried through the pose as differences of two points. Transforming (0, 0, 1)
    // alone would add the translation (3, -8, 40) to it.
    const point crownward = meshkernel::normalized(pose * point(0, 0, 1) - pose * point(0, 0, 0));
    const point left = meshkernel::normalized(pose * point(1, 0, 0) - pose * point(0, 0, 0));
    command->initialize();
    // Looking at the crowns, the incisors toward the top of the view.
    float o0[3], d0[3], o1[3], d1[3];
    scene->getPickingData(QPoint(200, 200), o0, d0);
    // Widget coordinates grow downward, so the ray at y = 100 starts above the one at y = 200. The
    // difference of their origins is the view's upward direction, compared with the incisors'
    // below.
    scene->getPickingData(QPoint(200, 100), o1, d1);
    // The view ray runs against the crowns' direction: a cosine below -0.95 allows a deviation of
    // about 18 degrees.
    EXPECT_LT(meshkernel::dot(point(d0[0], d0[1], d0[2]), crownward), -0.95f);
    const point front = meshkernel::normalized(pose * point(0, 1, 0) - pose * point(0, 0, 0));
    EXPECT_GT(meshkernel::dot(meshkernel::normalized(point(o1[0] - o0[0], o1[1] - o0[1], o1[2] - o0[2])), front), 0.95f);
    Label3D* rightLabel = scene->getLabelByName(QStringLiteral("tad_side_right"));
    Label3D* leftLabel = scene->getLabelByName(QStringLiteral("tad_side_left"));
    ASSERT_NE(rightLabel, nullptr);
    ASSERT_NE(leftLabel, nullptr);
    // Measured along the patient's left, the right label lies more than 20 mm behind the left one.
    // Exchanged labels would give a positive number.
    EXPECT_LT(meshkernel::dot(rightLabel->getAnchor() - leftLabel->getAnchor(), left), -20.0f);
    EXPECT_TRUE(message().startsWith(QStringLiteral("Press \"Identify\" beside a TAD"))) << message().toStdString();

    // Takes a point in the arch's own frame, before the pose, and snaps it to the nearest vertex,
    // so that the emitted pick lies on the mesh as a real one would.
    const auto onBand = [&](point p) {
        const point at = pose * p;
        return shown->getMesh()->vertices[size_t(shown->getNearestPointID(at, 0.0f))];
    };
    ui->pbPickTADS1->click();
    EXPECT_EQ(message(), QStringLiteral("Select a point on the\nanterior right upper arch surface\nOn the patient's "
                                        "right, as marked on the view."));
    // Slot 0 goes on the right and x = 18 is on the patient's left, so no ring may appear. Pick
    // mode stays on, which lets the mirrored point at x = -18 be accepted without another press of
    // the button.
    emit scene->pointPickedOnObject(onBand(point(18, 12, 7)), 0, QStringLiteral("upperArch"));
    EXPECT_EQ(shell(QStringLiteral("custom_ring_0")), nullptr);
    EXPECT_TRUE(message().startsWith(QStringLiteral("That point is on the patient's left, and this TAD goes on the "
                                                    "patient's right")))
        << message().toStdString();
    EXPECT_TRUE(scene->getPickMode());
    emit scene->pointPickedOnObject(onBand(point(-18, 12, 7)), 0, QStringLiteral("upperArch"));
    EXPECT_NE(shell(QStringLiteral("custom_ring_0")), nullptr);
    ui->pbConfirmManualPosition->click();
    // The sides leave the view with the step.
    command->leave();
    EXPECT_EQ(scene->getLabelByName(QStringLiteral("tad_side_right")), nullptr);
}

TEST_F(TadStep, CustomRingPlacedByAPickAndConfirmedWithItsPin)
{
    scheme(4);
    arch(plateAt(20.0f));
    command->initialize();
    EXPECT_FLOAT_EQ(command->getRingDiameter(), 4.0f);
    EXPECT_FLOAT_EQ(command->getRingHoleDiameter(), 2.25f);
    // The command reports a height of 0 at the start, so the ring's height is read from the spin
    // box further down and not from this getter.
    EXPECT_FLOAT_EQ(command->getRingHeight(), 0.0f);
    EXPECT_DOUBLE_EQ(ui->dsbCustomRingHoleDiameter->value(), 2.25);
    ui->pbPickTADS1->click();
    EXPECT_EQ(message(), QStringLiteral("Select a point on the\nanterior right upper arch surface"));
    const point pick(2, 20, 3);
    emit scene->pointPickedOnObject(pick, 0, QStringLiteral("upperArch"));
    Object3D* ring = shell(QStringLiteral("custom_ring_0"));
    ASSERT_NE(ring, nullptr);
    const float h = float(ui->dsbCustomRingHeight->value());
    const Mesh* rm = ring->getMesh();
    // The ring's origin is the middle of its height, half a height out from the pick along the
    // surface normal. Its arch-side face thus lies on the picked point.
    EXPECT_LT(meshkernel::dist(rm->getXrefO(), pick + point(0, -h / 2.0f, 0)), 1e-4f);  // the plate faces -y
    EXPECT_LT(tadAngleDeg(rm->getXrefZ(), point(0, -1, 0)), 0.01f);
    ASSERT_GE(rm->values.size(), 3u);
    // The ring keeps its sizes at the end of `values`: third from last is the outer radius, second
    // from last the hole's radius. Both are radii, while the page shows diameters.
    EXPECT_FLOAT_EQ(rm->values[rm->values.size() - 3], float(ui->dsbRingDiameter->value()) / 2.0f);
    EXPECT_FLOAT_EQ(ring->getOpacity(), 0.75f);
    ASSERT_NE(command->getRingTransformer(), nullptr);
    EXPECT_TRUE(ui->pbConfirmManualPosition->isEnabled());

    // Confirming ends the editing: the transformer goes and a hidden pin takes the slot as
    // "screw_0", so later code finds a TAD there as it would after an identification. The pin's Y
    // is opposite to the ring's Z and points into the arch.
    ui->pbConfirmManualPosition->click();
    Object3D* pin = shell(QStringLiteral("screw_0"));
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(pin->isVisible());
    EXPECT_EQ(pin->getUniformColor(), QColor(255, 137, 0));
    EXPECT_LT(tadAngleDeg(pin->getMesh()->getXrefY(), point(0, 1, 0)), 0.01f);  // into the arch
    EXPECT_LT(meshkernel::dist(pin->getMesh()->getXrefO(), rm->getXrefO()), 1e-4f);
    EXPECT_NE(scene->getAxisByName(QStringLiteral("tad_axis_0")), nullptr);
    EXPECT_EQ(command->getRingTransformer(), nullptr);
    EXPECT_FALSE(ui->frameNavigation->isHidden());
}

TEST_F(TadStep, RingSizesRebuildEveryRingWithItsArchSideInPlace)
{
    scheme(4);
    arch(plateAt(20.0f));
    command->initialize();
    ui->dsbRingDiameter->setValue(6.0);
    ui->dsbCustomRingHoleDiameter->setValue(3.0);
    ui->dsbCustomRingHeight->setValue(2.0);
    // The first ring is confirmed before the second is asked for, because a ring under its
    // transformer still occupies the page.
    for (QPushButton* b : {ui->pbPickTADS1, ui->pbPickTADS2}) {
        b->click();
        emit scene->pointPickedOnObject(b == ui->pbPickTADS1 ? point(-4, 20, 0) : point(4, 20, 0), 0,
                                        QStringLiteral("upperArch"));
        ui->pbConfirmManualPosition->click();
    }
    auto holeChanges = std::make_shared<int>(0);
    QObject::connect(ui->dsbCustomRingHoleDiameter, &QDoubleSpinBox::valueChanged, command,
                     [holeChanges] { ++*holeChanges; });

    // 4.3 with a hole of 3 leaves less than 1.8: the hole becomes 2.5 in the same change.
    ui->dsbRingDiameter->setValue(4.3);
    EXPECT_DOUBLE_EQ(ui->dsbCustomRingHoleDiameter->value(), 2.5);
    // The correction of the hole must not send its own signal; one change of the diameter would
    // otherwise be handled twice, the second time in the middle of the first.
    EXPECT_EQ(*holeChanges, 0);
    for (int slot : {0, 1}) {
        const Mesh* m = shell(QStringLiteral("custom_ring_%1").arg(slot))->getMesh();
        ASSERT_GE(m->values.size(), 3u);
        // Checked on both rings: 4.3 / 2 = 2.15 outside, and the corrected hole of 4.3 - 1.8 = 2.5
        // gives 1.25. The pins must survive the rebuild too.
        EXPECT_FLOAT_EQ(m->values[m->values.size() - 3], 2.15f);
        EXPECT_FLOAT_EQ(m->values[m->values.size() - 2], 1.25f);
        EXPECT_NE(shell(QStringLiteral("screw_%1").arg(slot)), nullptr);
    }

    // Height 2 -> 3: the arch-side face stays, the far face moves 1 mm out.
    auto extent = [this](bool far) {
        // Looked up again at each call, as a size change may replace the ring's mesh and a pointer
        // kept from before would dangle.
        const Mesh* m = shell(QStringLiteral("custom_ring_0"))->getMesh();
        float lo = 1e9f, hi = -1e9f;
        for (const point& v : m->vertices) {
            lo = std::min(lo, v[1]);
            hi = std::max(hi, v[1]);
        }
        return far ? lo : hi;  // the ring stands below the palate (y = 20)
    };
    const float archSide = extent(false), farSide = extent(true);
    ui->dsbCustomRingHeight->setValue(3.0);
    EXPECT_NEAR(extent(false), archSide, 1e-4f);
    EXPECT_NEAR(extent(true), farSide - 1.0f, 1e-4f);

    // Arm thickness above the ring height raises the height; a lower height lowers the thickness.
    ui->dsbArmThickness->setValue(3.0);
    ui->dsbCustomRingHeight->setValue(3.0);
    ui->dsbArmThickness->setValue(2.9);
    // The height falls below the thickness of 2.9, so the thickness follows down to 1.5, and the
    // project's ring thickness with it.
    ui->dsbCustomRingHeight->setValue(1.5);
    EXPECT_DOUBLE_EQ(ui->dsbArmThickness->value(), 1.5);
    EXPECT_FLOAT_EQ(wizard->getRingThickness(), 1.5f);
}

TEST_F(TadStep, RingChangesAskBeforeDroppingWhatWasBuilt)
{
    // Outside the manual schemes the ring diameter is the project's radius.
    scheme(2);
    arch(plateAt(20.0f));
    command->initialize();
    scene->setObject(testmesh::cube(), QStringLiteral("frameWork"));
    scene->setObject(testmesh::cube(), QStringLiteral("bar_def_0"));
    auto changed = std::make_shared<int>(0);
    QObject::connect(command, &Command::definitionChanged, command, [changed] { ++*changed; });

    answer = QMessageBox::Cancel;
    const double before = ui->dsbRingDiameter->value();
    ui->dsbRingDiameter->setValue(5.0);
    EXPECT_EQ(boxes.back().text, QStringLiteral("Change ring sizes?"));
    EXPECT_NE(shell(QStringLiteral("frameWork")), nullptr);
    // After a refusal the spin box must show the old value again, and not just for the user:
    // setting 5.0 a second time below emits a change only if the box no longer holds 5.0.
    EXPECT_DOUBLE_EQ(ui->dsbRingDiameter->value(), before);
    EXPECT_EQ(*changed, 0);

    answer = QMessageBox::Ok;
    ui->dsbRingDiameter->setValue(5.0);
    EXPECT_FLOAT_EQ(wizard->getRingExternalRadius(), 2.5f);
    EXPECT_EQ(shell(QStringLiteral("frameWork")), nullptr);
    EXPECT_EQ(shell(QStringLiteral("bar_def_0")), nullptr);
    // One signal for one accepted change, although two shells were dropped. The refused change
    // before it sent none.
    EXPECT_EQ(*changed, 1);

    // The arm thickness drops the arms of the TADs, and says the definition changed.
    *changed = 0;
    scene->setObject(testmesh::cube(), QStringLiteral("arm_def0_2"));
    const size_t asked = boxes.size();
    ui->dsbArmThickness->setValue(1.4);
    // The count and not the last text is compared, which shows that the thickness raised exactly
    // one question of its own.
    EXPECT_EQ(boxes.size(), asked + 1);
    EXPECT_EQ(shell(QStringLiteral("arm_def0_2")), nullptr);
    EXPECT_EQ(*changed, 1);
    EXPECT_FLOAT_EQ(wizard->getRingThickness(), 1.4f);
}

TEST_F(TadStep, ArmThicknessOfTheDistoExpanderDropsItsTwoTadArms)
{
    scheme(40);
    arch(plateAt(20.0f));
    command->initialize();
    // The names carry the arm's number and then the scheme's. Arms 0 and 1 belong to the TADs and
    // depend on the thickness; arm 2 has to stay, so a removal by the common prefix alone would be
    // wrong.
    for (int i : {0, 1, 2}) scene->setObject(testmesh::cube(), QStringLiteral("arm_def%1_40").arg(i));
    answer = QMessageBox::Ok;
    ui->dsbArmThickness->setValue(1.6);
    EXPECT_EQ(shell(QStringLiteral("arm_def0_40")), nullptr);
    EXPECT_EQ(shell(QStringLiteral("arm_def1_40")), nullptr);
    EXPECT_NE(shell(QStringLiteral("arm_def2_40")), nullptr);
}

TEST_F(TadStep, RefusedRingTypeKeepsTheStoredType)
{
    scheme(2);
    arch(plateAt(20.0f));
    command->initialize();
    lastStepBuilt();
    // Stored type 1 goes with the "tolerant" box and 2 with the "ovalized" one. The click has
    // already moved the check mark when the question comes, so Cancel has to restore the boxes and
    // leave the stored number alone.
    wizard->processPrefs().TRingType = 1;
    answer = QMessageBox::Cancel;
    ui->cbRingOvalized_TADS->click();
    EXPECT_EQ(boxes.back().text, QStringLiteral("Change ring type?"));
    EXPECT_TRUE(ui->cbRingTolerant_TADS->isChecked());
    EXPECT_FALSE(ui->cbRingOvalized_TADS->isChecked());
    EXPECT_EQ(wizard->processPrefs().TRingType, 1);
    answer = QMessageBox::Ok;
    ui->cbRingOvalized_TADS->click();
    EXPECT_EQ(wizard->processPrefs().TRingType, 2);
}

// ---------------------------------------------------------------- additional model

TEST_F(TadStep, NumberedSiblingsAreImportedTogether)
{
    for (const char* name : {"x_1.stl", "x_3.stl", "x_5.stl", "y.stl", "z_2.stl", "w_a.stl"}) {
        Mesh* cube = testmesh::cube();
        // The third character of the name sets the cube's x, so the x_ files lie at 1, 3 and 5.
        // For the names without a digit there the shift is just some other number, which no check
        // uses.
        meshkernel::apply_xform(cube, xform::translation(double(name[2] - '0'), 0.0, 0.0));
        writeMesh(QLatin1String(name), cube);
    }
    const QString d = dir.path() + QLatin1Char('/');
    const struct {
        const char* chosen;
        QStringList files;
    } cases[] = {{"x_3.stl", {d + "x_1.stl", d + "x_3.stl", d + "x_5.stl"}},
                 {"y.stl", {d + "y.stl"}},
                 {"z_2.stl", {d + "z_2.stl"}},
                 {"w_a.stl", {d + "w_a.stl"}}};
    // Choosing x_3 brings in x_1 and x_5 as well, in rising order and in spite of the gaps. A
    // numbered file without siblings, or a name whose ending is not a number, stands alone.
    for (const auto& c : cases) EXPECT_EQ(tads::additionalModelFiles(d + c.chosen), c.files) << c.chosen;

    std::unique_ptr<tads::WorkerAdditionalRef> joined(tads::workerAdditionalRef(d + "x_3.stl", 0.0f));
    ASSERT_NE(joined->result, nullptr);
    // Three cubes of 12 triangles give 36: the files were joined, and a target edge of 0 asks for
    // no refinement.
    EXPECT_EQ(joined->result->faces.size(), 36u);
    EXPECT_TRUE(joined->problem.isEmpty());
}

TEST_F(TadStep, ImportedModelIsRefinedToTheArchsEdgeAndUnreadableFilesAreNamed)
{
    std::unique_ptr<Mesh> coarse(testmesh::grid(6));
    const float edge = coarse->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
    writeMesh(QStringLiteral("coarse.stl"), new Mesh(*coarse));
    struct Case {
        // Each refinement halves the edges and makes four faces of one. For a third of the edge,
        // one pass leaves a half, still too long, and the second a quarter, hence 16 times the
        // faces. At 0.95 of the edge nothing is split, so a small excess is tolerated; a longer
        // target never coarsens the model.
        float target;
        size_t faces;
    } cases[] = {{edge / 3.0f, coarse->faces.size() * 16}, {edge * 0.95f, coarse->faces.size()},
                 {edge * 3.0f, coarse->faces.size()}};
    for (const Case& c : cases) {
        std::unique_ptr<tads::WorkerAdditionalRef> r(tads::workerAdditionalRef(dir.path() + "/coarse.stl", c.target));
        ASSERT_NE(r->result, nullptr);
        EXPECT_EQ(r->result->faces.size(), c.faces) << c.target;
    }
    const QString bad = writeBytes(QStringLiteral("notes.stl"), "not a mesh");
    std::unique_ptr<tads::WorkerAdditionalRef> r(tads::workerAdditionalRef(bad, 0.2f));
    EXPECT_EQ(r->result, nullptr);
    EXPECT_TRUE(r->problem.contains(QStringLiteral("notes.stl")));

    // Through the page: the box names the file and no model is added.
    scheme(2);
    arch(testmesh::syntheticArch(60, 8));
    command->initialize();
    // The path the file dialog will return; it has to be set before the button is clicked.
    fileAnswer = bad;
    ui->pbImportUpperRefAdditional->click();
    ASSERT_TRUE(waitJob());
    EXPECT_EQ(shell(QStringLiteral("upperArch_T_add")), nullptr);
    EXPECT_TRUE(boxes.back().informative.contains(QStringLiteral("notes.stl")));
    EXPECT_FALSE(ui->pbAlignRefModel->isEnabled());
}

class AdditionalModel : public TadStep {
protected:
    // The arch and, in a file, a copy of it moved away (or not).
    void prepare(const xform& moved)
    {
        scheme(2);
        archObject = arch(testmesh::syntheticArch(60, 8));
        // The copy is made from the mesh the scene holds, so vertex k of the file matches vertex k
        // of the arch. pickPairs() rests on this.
        auto* copy = new Mesh(*archObject->getMesh());
        meshkernel::apply_xform(copy, moved);
        fileAnswer = writeMesh(QStringLiteral("additional.ply"), copy);  // PLY keeps the vertex order
        command->initialize();
    }
    Object3D* additional() const { return shell(QStringLiteral("upperArch_T_add")); }
    // The next box answered by the button with that text (after the import's notice).
    void clickOnNextBox(const QString& text)
    {
        // Replies are used up in the order in which they are queued, one for each box, so a test
        // has to queue them in the order in which its boxes will open.
        replies.push_back([text](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                if (b->text() == text) b->click();
            return int(QMessageBox::Ok);
        });
    }
    // Three matching vertices picked on both models, spread along the arch.
    void pickPairs()
    {
        const size_t n = archObject->getMesh()->vertices.size();
        ASSERT_EQ(additional()->getMesh()->vertices.size(), n);
        // The arch is picked first and then the same vertex on the additional model, which makes
        // one pair. Three pairs far apart fix the rigid motion; neighbouring vertices would leave
        // the turn badly determined.
        for (size_t k : {n / 10, n / 2, n - n / 10}) {
            emit scene->pointPickedOnObject(archObject->getMesh()->vertices[k], 0, QStringLiteral("upperArch"));
            emit scene->pointPickedOnObject(additional()->getMesh()->vertices[k], 0, QStringLiteral("upperArch_T_add"));
        }
    }
    Object3D* archObject = nullptr;
};

TEST_F(AdditionalModel, ThreePointsAndIcpAlignAMovedScan)
{
    prepare(xform::translation(3.0, -2.0, 1.5) * xform::rotation(0.3, 0.0, 1.0, 0.0));
    // The import's notice, then "Align" to the alignment problem.
    clickOnNextBox(QStringLiteral("Ok"));
    clickOnNextBox(QStringLiteral("Align"));
    ui->pbImportUpperRefAdditional->click();
    ASSERT_TRUE(waitJob());
    ASSERT_NE(additional(), nullptr);
    EXPECT_EQ(additional()->getUniformColor(), QColor(190, 190, 190));
    EXPECT_EQ(boxes.back().text, QStringLiteral("Alignment problem"));
    ASSERT_TRUE(ui->pbAlignRefModel->isChecked());
    EXPECT_EQ(command->getAlignmentRms(), 100001.0f);
    EXPECT_TRUE(ui->frameNavigation->isHidden());
    // Beside the arch along x, 5 mm apart (the centres (wA + wB + 10) / 2 apart).
    Mesh* a = archObject->getMesh();
    Mesh* b = additional()->getMesh();
    // The boxes are computed anew because the model has just been set aside, which makes any
    // bounds from before the move wrong.
    a->need_bbox(true);
    b->need_bbox(true);
    EXPECT_NEAR(b->bbox.min[0] - a->bbox.max[0], 5.0f, 1e-3f);

    pickPairs();
    EXPECT_NE(scene->getAxisByName(QStringLiteral("from_to_2")), nullptr);
    EXPECT_TRUE(ui->pbAlignFineRefModel->isEnabled());
    ui->pbAlignFineRefModel->click();
    ASSERT_TRUE(waitJob());
    EXPECT_EQ(message(), QStringLiteral("Alignment completed!"));
    EXPECT_EQ(command->getAlignmentRms(), -1.0f);
    EXPECT_FALSE(ui->pbAlignRefModel->isChecked());
    EXPECT_FALSE(ui->frameNavigation->isHidden());
    EXPECT_FALSE(scene->getPickMode());
    // Registered: every vertex back on the arch.
    const meshkernel::KDtree tree(a->vertices);
    // The identity transform means that the model is measured where it now lies. A small distance
    // thus proves that the alignment was applied to its vertices and not just computed.
    EXPECT_LT(meshkernel::distanceRMS(b, xform(), a, &tree), 0.01f);
}

TEST_F(AdditionalModel, PickingPairsUndoAndLeavingWithoutPicks)
{
    // With no displacement the import finds a good match, so it gives a message and leaves the
    // alignment mode off. The button then has to be pressed by hand.
    prepare(xform());
    ui->pbImportUpperRefAdditional->click();
    ASSERT_TRUE(waitJob());
    EXPECT_EQ(message(), QStringLiteral("The initial alignment seem acceptable.\nSelect the align with 3 points tool to "
                                        "change it"));
    ASSERT_NE(additional(), nullptr);
    const point before = additional()->getMesh()->vertices[0];

    // A good match asks first.
    answer = QMessageBox::Ok;
    ui->pbAlignRefModel->click();
    EXPECT_EQ(boxes.back().text, QStringLiteral("Models Aligment"));
    ASSERT_TRUE(ui->pbAlignRefModel->isChecked());

    const point f0 = archObject->getMesh()->vertices[10], f1 = archObject->getMesh()->vertices[20];
    // Read after the mode has been switched on, since the model has by then been set aside and an
    // earlier position would no longer lie on it.
    const point m0 = additional()->getMesh()->vertices[10];
    emit scene->pointPickedOnObject(f0, 0, QStringLiteral("upperArch"));
    emit scene->pointPickedOnObject(m0, 0, QStringLiteral("upperArch_T_add"));
    emit scene->pointPickedOnObject(f1, 0, QStringLiteral("upperArch"));
    EXPECT_EQ(command->getFixedPoints().size(), 2u);
    ui->pbUndoLastPoint->click();
    // The last pick was an arch point without a partner, so undo takes that one alone. The
    // complete first pair and its connecting axis stay.
    EXPECT_EQ(command->getFixedPoints().size(), 1u);
    EXPECT_EQ(command->getMovingPoints().size(), 1u);
    EXPECT_NE(scene->getAxisByName(QStringLiteral("from_to_0")), nullptr);
    EXPECT_EQ(scene->getMarkerByName(QStringLiteral("RefPt_f1")), nullptr);
    // A fourth pick on one model, or a pick on another shell, adds nothing.
    for (int i = 0; i < 4; ++i) emit scene->pointPickedOnObject(f0, 0, QStringLiteral("upperArch"));
    emit scene->pointPickedOnObject(f0, 0, QStringLiteral("screw_0"));
    // One point was left and four more were picked, but the list stops at three. The pick on
    // "screw_0" belongs to neither model and is ignored.
    EXPECT_EQ(command->getFixedPoints().size(), 3u);

    // Unchecking asks (points were picked) and puts the model back.
    ui->pbAlignRefModel->click();
    EXPECT_EQ(boxes.back().informative, QStringLiteral("Are you sure you want to delete this aligment?"));
    EXPECT_LT(meshkernel::dist(additional()->getMesh()->vertices[0], before), 1e-4f);
    EXPECT_EQ(scene->getAllMarkerStartingWithName(QStringLiteral("RefPt_")).size(), 0);
    EXPECT_FALSE(ui->frameNavigation->isHidden());

    // Without picks the model goes back without a question.
    ui->pbAlignRefModel->click();
    // Counted after the mode is on, because switching it on raises a question of its own for a
    // good match. Only the leaving has to be silent.
    const size_t asked = boxes.size();
    ui->pbAlignRefModel->click();
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_LT(meshkernel::dist(additional()->getMesh()->vertices[0], before), 1e-4f);
}

TEST_F(AdditionalModel, DiscardingAfterANonIdealRefinementEndsTheMode)
{
    prepare(xform());
    // The additional model is a handful of points far from matching anything.
    auto* few = new Mesh;
    few->vertices = {point(0, 0, 0), point(9, 0, 0), point(0, 9, 0), point(0, 0, 9)};
    few->faces = {Mesh::Face(0, 2, 1), Mesh::Face(0, 1, 3), Mesh::Face(0, 3, 2), Mesh::Face(1, 2, 3)};
    // Replaces the file that prepare() has chosen, so it has to come after that call.
    fileAnswer = writeMesh(QStringLiteral("few.stl"), few);
    clickOnNextBox(QStringLiteral("Ok"));
    clickOnNextBox(QStringLiteral("Align"));
    ui->pbImportUpperRefAdditional->click();
    ASSERT_TRUE(waitJob());
    ASSERT_TRUE(ui->pbAlignRefModel->isChecked());
    // Arch vertices 50, 150 and 250 are paired with corners of a small tetrahedron. The three
    // pairs satisfy the tool's need for points but describe no real match, so the refinement ends
    // with a poor fit.
    for (int k : {0, 1, 2}) {
        emit scene->pointPickedOnObject(archObject->getMesh()->vertices[size_t(100 * k + 50)], 0,
                                        QStringLiteral("upperArch"));
        emit scene->pointPickedOnObject(additional()->getMesh()->vertices[size_t(k)], 0,
                                        QStringLiteral("upperArch_T_add"));
    }
    // Queued just before the refinement, whose result opens the box. The discard must remove the
    // model and also end the mode, or the page would stay in picking with nothing to align.
    clickOnNextBox(QStringLiteral("Discard"));
    ui->pbAlignFineRefModel->click();
    ASSERT_TRUE(waitJob());
    EXPECT_EQ(boxes.back().text, QStringLiteral("Non-ideal alignment"));
    EXPECT_EQ(additional(), nullptr);
    EXPECT_FALSE(ui->pbAlignRefModel->isChecked());
    EXPECT_FALSE(ui->frameNavigation->isHidden());
    EXPECT_FALSE(scene->getPickMode());
    EXPECT_TRUE(ui->pbImportUpperRefAdditional->isEnabled());
    EXPECT_FALSE(ui->pbRemoveUpperRefAdditional->isEnabled());
    EXPECT_EQ(command->getAlignmentRms(), -1.0f);
}

TEST_F(TadStep, SideBySidePlacementMeasuresTheWorkingArch)
{
    // A lower working arch beside an upper arch far away: the additional model
    // lands beside the lower one.
    scheme(15);
    ASSERT_TRUE(wizard->isLowerWorkingArch());
    Object3D* lower = arch(testmesh::syntheticArch(40, 6));
    Mesh* far = testmesh::syntheticArch(40, 6);
    meshkernel::apply_xform(far, xform::translation(0.0, 300.0, 0.0));
    scene->setObject(far, QStringLiteral("upperArch"));
    command->initialize();
    scene->setObject(testmesh::syntheticArch(40, 6), QStringLiteral("lowerArch_T_add"));  // as an import adds it
    // setChecked() emits toggled but not clicked, so the alignment's handler is called directly
    // two lines below, with the button already in the state it would have after a click.
    ui->pbAlignRefModel->setChecked(true);
    answer = QMessageBox::Ok;
    command->onAlignAdditionalRefModel();
    Mesh* a = lower->getMesh();
    Mesh* b = shell(QStringLiteral("lowerArch_T_add"))->getMesh();
    a->need_bbox(true);
    b->need_bbox(true);
    EXPECT_NEAR(b->bbox.min[0] - a->bbox.max[0], 5.0f, 1e-3f);
    // Both arches have the same shape, so beside the lower one their smallest y agrees. Had the
    // upper arch been measured, the model would lie about 300 mm away in y.
    EXPECT_NEAR(b->bbox.min[1], a->bbox.min[1], 1e-3f);
}

