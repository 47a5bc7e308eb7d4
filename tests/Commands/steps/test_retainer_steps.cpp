// The two retainer steps in a real main window. Holes: numbering that fills
// gaps, the list in creation order, names that carry the radius, hole 1 never
// mistaken for hole 10, redefinition, picks anywhere, and holes off the bands
// dropped and reported at the next start. Supports: the six definition points, picking on the
// bands, definitions that left the bands reported, the diameter parameter, and
// the final build that stays on the step when it makes nothing.
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "DesignSceneKit.h"
#include "HandleSceneTest.h"
#include "MainWindowTestKit.h"
#include "documents/projectfile.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "steps/cmdretainerholes/cmdretainerholes.h"
#include "steps/cmdretainersupports/cmdretainersupports.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

class RetainerStep : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        savedTessellation = prefs->getTessellation();
        prefs->setTessellation(0.35f);
        wizard = window->getWizard();
        ui = window->getUI();
        wizard->setWizardSchemeSilently(10);
        wizard->processPrefs().DisabledUndercuts = true;
        holes = qobject_cast<CmdRetainerHoles*>(wizard->getCommand(8));
        supports = qobject_cast<CmdRetainerSupports*>(wizard->getCommand(9));
        ASSERT_TRUE(holes && supports);
        designscene::addDesign(scene, {true, false, false, 120, 24});
    }
    void TearDown() override
    {
        prefs->setTessellation(savedTessellation);
        MainWindowTest::TearDown();
    }
    // A point of band k (the centre of face f) and that face.
    std::pair<point, int> onBand(int k, int f = 0) const
    {
        const Mesh* m = scene->getObjectByName(QStringLiteral("band_%1").arg(k))->getMesh();
        const auto& F = m->faces[size_t(f)];
        return {(m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f, f};
    }
    void placeHole(int faceOnBand0)
    {
        holes->onAddHole();
        const auto [p, f] = onBand(0, faceOnBand0);
        holes->onPointPickedOnMesh(p, f, QStringLiteral("band_0"));
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < ui->lwRetainerHoles->count(); ++i) out << ui->lwRetainerHoles->item(i)->text();
        return out;
    }
    QStringList holeNames() const
    {
        QStringList out;
        for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) out << m->getName();
        out.sort();
        return out;
    }
    void select(const QString& entry)
    {
        QListWidgetItem* item = ui->lwRetainerHoles->findItems(entry, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << entry.toStdString();
        ui->lwRetainerHoles->setCurrentItem(item);
        holes->onChangeRetainerHole(item);
    }
    QString sceneMessage() const { return scene->getMessageItem()->getMessage(); }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdRetainerHoles* holes = nullptr;
    CmdRetainerSupports* supports = nullptr;
    float savedTessellation = 0.2f;
};

}  // namespace

TEST_F(RetainerStep, HoleNamesAndFreeNumbers)
{
    EXPECT_EQ(CmdRetainerHoles::holeName(0, double(0.9f * 0.5f)), "rhole_0_0.45");
    EXPECT_EQ(CmdRetainerHoles::holeName(3, 0.75), "rhole_3_0.75");
    EXPECT_EQ(CmdRetainerHoles::freeHoleNumber({}), 0);
    EXPECT_EQ(CmdRetainerHoles::freeHoleNumber({"rhole_0_0.45", "rhole_2_0.45"}), 1);
    EXPECT_EQ(CmdRetainerHoles::freeHoleNumber({"rhole_0_0.45", "rhole_1_0.5", "rhole_2_0.45"}), 3);
}

TEST_F(RetainerStep, HolesAreNumberedListedAndEditedByNumber)
{
    holes->initialize();
    EXPECT_TRUE(holes->isCompleted());
    EXPECT_EQ(ui->lwRetainerHoles->count(), 0);
    EXPECT_FALSE(ui->pbRemoveRetainerHole->isEnabled());
    EXPECT_FALSE(ui->dsbCurrentRetainerHoleDiameter->isEnabled());

    QSignalSpy added(holes, &Command::definitionAdded);
    placeHole(0);
    ASSERT_EQ(holeNames(), QStringList{"rhole_0_0.45"});
    Marker3D* first = holes->holeMarker(0);
    EXPECT_EQ(first->getUniformColor(), QColor(Qt::red));
    EXPECT_TRUE(first->isRefPoint());
    EXPECT_FLOAT_EQ(first->getSize(), 0.45f);
    EXPECT_EQ(entries(), QStringList{"Hole 0"});
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(ui->pbRemoveRetainerHole->isEnabled());

    // 0, 1, 2; remove 1; the next hole is 1 again, listed after hole 2.
    placeHole(4);
    placeHole(8);
    select(QStringLiteral("Hole 1"));
    holes->onRemoveCurrentHole();
    EXPECT_EQ(boxes.back().text, "Remove the hole?");
    placeHole(12);
    EXPECT_EQ(entries(), QStringList({"Hole 0", "Hole 2", "Hole 1"}));
    EXPECT_EQ(holeNames(), QStringList({"rhole_0_0.45", "rhole_1_0.45", "rhole_2_0.45"}));

    // Twelve holes: hole 1 is edited and removed without touching 10 and 11.
    for (int f = 16; holeNames().size() < 12; f += 4) placeHole(f);
    select(QStringLiteral("Hole 1"));
    ui->dsbCurrentRetainerHoleDiameter->setValue(1.5);
    EXPECT_TRUE(holeNames().contains("rhole_1_0.75"));
    EXPECT_TRUE(holeNames().contains("rhole_10_0.45"));
    EXPECT_FLOAT_EQ(holes->holeMarker(1)->getSize(), 0.75f);
    EXPECT_EQ(holes->holeMarker(10)->getUniformColor(), QColor(Qt::darkYellow));
    holes->onRemoveCurrentHole();
    EXPECT_EQ(holes->holeMarker(1), nullptr);
    EXPECT_NE(holes->holeMarker(10), nullptr);
    EXPECT_NE(holes->holeMarker(11), nullptr);
    EXPECT_EQ(holeNames().size(), 11);

    // Selecting sets the spin box to the hole's diameter and changes nothing.
    QSignalSpy changed(holes, &Command::definitionChanged);
    select(QStringLiteral("Hole 2"));
    EXPECT_DOUBLE_EQ(ui->dsbCurrentRetainerHoleDiameter->value(), 0.9);
    EXPECT_EQ(changed.count(), 0);

    // Redefining hole 2 keeps its number and its entry; the hole stays where
    // it was until its new place is picked.
    const QStringList before = entries();
    Marker3D* old = holes->holeMarker(2);
    holes->onRedefineHole();
    EXPECT_EQ(holes->holeMarker(2), old);
    EXPECT_FALSE(ui->lwRetainerHoles->isEnabled());
    const auto [p, f] = onBand(1, 3);
    holes->onPointPickedOnMesh(p, f, QStringLiteral("band_1"));
    ASSERT_NE(holes->holeMarker(2), nullptr);
    EXPECT_TRUE(scenetest::near3(holes->holeMarker(2)->getMarkerPoint(), p));
    EXPECT_EQ(holeNames().count(QStringLiteral("rhole_2_0.45")), 1);
    EXPECT_EQ(entries(), before);
    holes->leave();
}

// A hole whose place is being redefined is not lost before the new place is
// picked: a save meanwhile holds it where it was, and leaving the step (or
// adding another hole) keeps it there.
TEST_F(RetainerStep, AHoleBeingPlacedAgainIsKeptUntilItsNewPlaceIsPicked)
{
    holes->initialize();
    placeHole(0);
    placeHole(8);
    const point where = holes->holeMarker(1)->getMarkerPoint();
    const QString path = dir.filePath(QStringLiteral("redefining.vsp"));
    for (const char* how : {"saved", "left", "another added"}) {
        SCOPED_TRACE(how);
        if (!holes->isStarted()) holes->initialize();
        select(QStringLiteral("Hole 1"));
        holes->onRedefineHole();
        ASSERT_EQ(holes->pendingRedefinition(), 1);
        if (how == std::string("saved")) {
            fileAnswer = path;
            window->updateDocumentState(QString(), false);
            fileAction(QStringLiteral("Save project..."))->trigger();
            ASSERT_TRUE(waitSaved());
            std::unique_ptr<WorkerDataIM> file(workervsp(path, QString()));
            ASSERT_FALSE(file->failed()) << file->error.toStdString();
            QStringList saved;
            for (const MarkerData& m : file->markers)
                if (m.name.startsWith(QLatin1String("rhole_"))) {
                    saved << m.name;
                    if (m.name.startsWith(QLatin1String("rhole_1_"))) EXPECT_TRUE(scenetest::near3(m.position, where));
                }
            saved.sort();
            EXPECT_EQ(saved, QStringList({"rhole_0_0.45", "rhole_1_0.45"}));
            file->discardContents();
            // The pick still awaited places it.
            const auto [p, f] = onBand(1, 3);
            holes->onPointPickedOnMesh(p, f, QStringLiteral("band_1"));
            ASSERT_NE(holes->holeMarker(1), nullptr);
            EXPECT_TRUE(scenetest::near3(holes->holeMarker(1)->getMarkerPoint(), p));
            EXPECT_EQ(holeNames().size(), 2);
            // Back to where it was for the cases below.
            holes->onRedefineHole();
            holes->onPointPickedOnMesh(where, 0, QStringLiteral("band_0"));
            continue;
        }
        if (how == std::string("left"))
            holes->leave();
        else
            placeHole(16);
        ASSERT_NE(holes->holeMarker(1), nullptr);
        EXPECT_TRUE(scenetest::near3(holes->holeMarker(1)->getMarkerPoint(), where));
        EXPECT_EQ(holes->pendingRedefinition(), -1);
    }
    EXPECT_EQ(holeNames(), QStringList({"rhole_0_0.45", "rhole_1_0.45", "rhole_2_0.45"}));
    holes->leave();
}

// A hole's place off the retainer's bands (where it would cut nothing) is
// refused at once, said under the unchanged request; holes the bands no longer
// carry when the step starts again (the bands were made anew) are dropped, and said.
TEST_F(RetainerStep, HolesOffTheBandsAreRefusedAndHolesTheBandsLostAreDroppedAndSaid)
{
    holes->initialize();
    const auto [p, f] = onBand(1);
    holes->onAddHole();
    const QString asked = sceneMessage();
    EXPECT_EQ(holes->pickRequest(), asked);
    holes->onPointPickedOnMesh(point(0, -5, 20), 0, QStringLiteral("upperArch"));
    EXPECT_EQ(sceneMessage(), "That point is not on the retainer: a hole goes on its bands.\n\n" + asked);
    emit scene->pickMissed();
    EXPECT_EQ(sceneMessage(), Command::missedPickReason() + "\n\n" + asked);
    EXPECT_TRUE(holeNames().isEmpty());
    EXPECT_TRUE(scene->getPickMode()) << "the hole's place is still awaited";
    holes->onPointPickedOnMesh(p, f, QStringLiteral("band_1"));
    EXPECT_EQ(holeNames(), QStringList({"rhole_0_0.45"}));
    EXPECT_FALSE(scene->getPickMode());
    EXPECT_EQ(entries(), QStringList({"Hole 0"}));
    holes->leave();

    const float away[3] = {0, 40, 0};
    Marker3D* stray = scene->setMarker(away, 0.45f, QColor(Qt::darkYellow), QStringLiteral("rhole_5_0.45"));
    stray->setRefPoint(true);
    holes->initialize();
    EXPECT_NE(holes->holeMarker(0), nullptr);
    EXPECT_EQ(holes->holeMarker(5), nullptr);
    EXPECT_EQ(entries(), QStringList{"Hole 0"});
    EXPECT_TRUE(sceneMessage().contains("removed: 5")) << sceneMessage().toStdString();
    holes->leave();
}

TEST_F(RetainerStep, PreviewCutsTheHolesAndAnyChangeDropsIt)
{
    holes->initialize();
    placeHole(6);
    holes->onPreview();
    ASSERT_TRUE(holes->isBuilding());
    ASSERT_TRUE(scenetest::waitFor([this] { return !holes->isBuilding(); }, 120000));
    Object3D* preview = scene->getObjectByName(QStringLiteral("frameWork_preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FLOAT_EQ(preview->getOpacity(), 0.6f);
    EXPECT_FALSE(holes->holeMarker(0)->isVisible());
    EXPECT_FALSE(scene->getObjectByName(QStringLiteral("band_0"))->isVisible());
    select(QStringLiteral("Hole 0"));
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork_preview")), nullptr);
    EXPECT_TRUE(holes->holeMarker(0)->isVisible());
    holes->leave();
}

TEST_F(RetainerStep, SupportDefinitionFromTwoEndPoints)
{
    const point up(0, 1, 0), out(0, 0, 1);
    struct Case {
        point p0, n0, p1, n1;
        float step;
    };
    // Lifted ends 10 apart: steps of 3; 5 apart: 2 (0.4 x 5).
    for (const Case& c : {Case{point(0, 2, 0), out, point(6, 10, 0), out, 3.0f},
                          Case{point(0, 5, 0), up, point(4, 2, 0), up, 2.0f}}) {
        const std::vector<point> d = CmdRetainerSupports::makeSupportDefinition(c.p0, c.n0, c.p1, c.n1);
        ASSERT_EQ(d.size(), 6u);
        const bool firstHigher = c.p0[1] > c.p1[1];
        const point low = firstHigher ? c.p1 : c.p0, high = firstHigher ? c.p0 : c.p1;
        const point nLow = firstHigher ? c.n1 : c.n0, nHigh = firstHigher ? c.n0 : c.n1;
        EXPECT_EQ(d[0], low);
        EXPECT_EQ(d[5], high);
        EXPECT_TRUE(scenetest::near3(d[1], low + 3.0f * nLow));
        EXPECT_TRUE(scenetest::near3(d[4], high + 3.0f * nHigh));
        EXPECT_NEAR(meshkernel::dist(d[1], d[2]), c.step, 1e-4f);
        EXPECT_NEAR(meshkernel::dist(d[4], d[3]), c.step, 1e-4f);
    }
    // A tie in height: the second pick is the higher end.
    const std::vector<point> tie = CmdRetainerSupports::makeSupportDefinition(point(0, 1, 0), up, point(4, 1, 0), up);
    EXPECT_EQ(tie[5], point(4, 1, 0));
}

TEST_F(RetainerStep, SupportsArePickedOnTheBandsAndBuiltOnLeaving)
{
    supports->initialize();
    EXPECT_EQ(ui->pbRSupport0->text(), "Define");
    EXPECT_FALSE(ui->pbPreview_Retainer_Support->isEnabled());
    for (int k = 0; k < 2; ++k) {
        if (k == 0)
            supports->onEditSupport0();
        else
            supports->onEditSupport1();
        if (k == 0) {
            // A pick on the arch, and a double click on nothing: said under the
            // unchanged request, nothing counted.
            const QString asked = "Pick the two end points of the support\non the retainer";
            EXPECT_EQ(sceneMessage(), asked);
            supports->onPointPickedOnMesh(point(0, -5, 20), 0, QStringLiteral("upperArch"));
            EXPECT_EQ(supports->pickCount(), 0);
            EXPECT_EQ(sceneMessage(), "That point is not on a band.\n\n" + asked);
            emit scene->pickMissed();
            EXPECT_EQ(sceneMessage(), Command::missedPickReason() + "\n\n" + asked);
            EXPECT_EQ(supports->pickCount(), 0);
        }
        const auto [p0, f0] = onBand(0, 10 + k);
        const auto [p1, f1] = onBand(1, 10 + k);
        supports->onPointPickedOnMesh(p0, f0, QStringLiteral("band_0"));
        supports->onPointPickedOnMesh(p1, f1, QStringLiteral("band_1"));
        if (k == 0) {
            ASSERT_NE(scene->getCurveByName(QStringLiteral("retsupp_0")), nullptr);
            Object3D* def = scene->getObjectByName(QStringLiteral("retsupp_def_0"));
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(def->getMesh()->vertices.size(), 6u);
            EXPECT_FALSE(def->isVisible());
            EXPECT_EQ(ui->pbRSupport0->text(), "Edit");
        }
    }
    ASSERT_TRUE(supports->isDefined());
    EXPECT_TRUE(ui->pbPreview_Retainer_Support->isEnabled());

    // The step's post-processing builds the retainer and lets the wizard go on.
    QSignalSpy done(supports, &Command::completedPostProcessing);
    supports->leave();
    supports->applyPostProcessing();
    ASSERT_TRUE(scenetest::waitFor([this] { return !supports->isBuilding(); }, 120000));
    EXPECT_EQ(done.count(), 1);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("supports")), nullptr);
    EXPECT_TRUE(supports->isCompleted());

    // The diameter with a framework asks; Cancel restores it.
    supports->initialize();
    answer = QMessageBox::Cancel;
    const double diameter = ui->dsbSupportsDiameter_Retainer->value();
    ui->dsbSupportsDiameter_Retainer->setValue(1.8);
    EXPECT_EQ(boxes.back().text, "Redefine this parameter?");
    EXPECT_DOUBLE_EQ(ui->dsbSupportsDiameter_Retainer->value(), diameter);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    answer = QMessageBox::Ok;
    ui->dsbSupportsDiameter_Retainer->setValue(1.8);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    EXPECT_FLOAT_EQ(wizard->getBarDiameter(), 1.8f);
    supports->leave();
}

TEST_F(RetainerStep, SupportsThatLeftTheBandsAndAnEmptyFinalBuildAreSaid)
{
    // A definition whose end points are off the bands (the bands were redone).
    auto* def = new Mesh;
    def->vertices.assign(6, point(0, 40, 0));
    scene->setObject(def, QStringLiteral("retsupp_def_1"), false, true);
    supports->initialize();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("retsupp_def_1")), nullptr);
    EXPECT_TRUE(sceneMessage().contains("Support 2")) << sceneMessage().toStdString();
    EXPECT_EQ(ui->pbRSupport1->text(), "Define");

    // Nothing to build a retainer from: the wizard is not moved on.
    for (const char* n : {"selection_0", "selection_1"}) scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    QSignalSpy done(supports, &Command::completedPostProcessing);
    supports->leave();
    supports->applyPostProcessing();
    ASSERT_TRUE(scenetest::waitFor([this] { return !supports->isBuilding(); }, 120000));
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(boxes.back().text, "FrameWork creation");
    EXPECT_TRUE(supports->isStarted()) << "the step is open again";
    supports->leave();
}
