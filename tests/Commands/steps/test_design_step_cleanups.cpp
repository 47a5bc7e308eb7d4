// What the framework design steps delete: the arms step's repair of the
// additional arms when it starts (orphan curves and definitions of a name the
// step cannot read go, missing curves come back from their definitions), and
// the questions before the band step cleans or redefines its bands and before
// the supports step switches the tube type or removes the tubes. Each case
// starts from a small scene of its own; a declined question leaves the scene
// as it was, and an agreed one drops exactly what it says together with what
// later steps built on it.
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "FrameworkStepKit.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "menu/editorbrush.h"
#include "mainwindow.h"

using frameworktest::crown;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

class StepCleanups : public frameworktest::FrameworkStepTest {
protected:
    // A shell of bare vertices, as definitions are stored.
    Object3D* definition(const QString& name, std::vector<point> pts)
    {
        auto* m = new Mesh;
        m->vertices = std::move(pts);
        return scene->setObject(m, name, false, true);
    }
    QStringList objectNames() const
    {
        QStringList names;
        for (Object3D* o : scene->getAllObject()) names << o->getName();
        names.sort();
        return names;
    }
    QStringList curveNames() const
    {
        QStringList names;
        for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("armAdd_"))) names << c->getName();
        names.sort();
        return names;
    }
    // The document is saved: a change shows as the modified mark again.
    void markSaved() { window->updateDocumentState(QString(), true); }
};

}  // namespace

TEST_F(StepCleanups, ArmsStepStartRepairsTheAdditionalArms)
{
    const std::vector<point> onBand = {crown(2.6, M_PI / 2), crown(2.3, M_PI / 2, 3), crown(2.0, M_PI / 2, 3)};
    const std::vector<point> offBands = {point(100, 0, 0), point(101, 0, 0), point(102, 0, 0)};
    const struct {
        const char* what;
        int scheme;
        std::vector<const char*> curves;  // drawn curves "armAdd_%1" before the start
        std::vector<std::pair<const char*, bool>> definitions;  // name, first point on the band
        QStringList definitionsAfter;
        QStringList curvesAfter;  // and so the rows "Arm %1"
        bool changed;             // definitionChanged and the modified mark
    } cases[] = {
        {"the curve of arm 1 beside arm 10's definition is an orphan", 0, {"armAdd_1", "armAdd_10"},
         {{"armAdd_def_10_0.5_0", true}}, {"armAdd_def_10_0.5_0"}, {"armAdd_10"}, false},
        {"a definition of six parts goes", 0, {}, {{"armAdd_def_2_0.5_0_9", true}}, {}, {}, true},
        {"a missing curve comes back from a definition on the band", 0, {}, {{"armAdd_def_3_0.5_0", true}},
         {"armAdd_def_3_0.5_0"}, {"armAdd_3"}, true},
        {"a definition of four parts is read with no distance", 0, {}, {{"armAdd_def_4_0.5", true}},
         {"armAdd_def_4_0.5"}, {"armAdd_4"}, true},
        {"off the bands it stays without its curve", 0, {}, {{"armAdd_def_5_0.5_0", false}},
         {"armAdd_def_5_0.5_0"}, {}, false},
        {"off the bands a framework scheme draws it all the same", 21, {}, {{"armAdd_def_6_0.5_0", false}},
         {"armAdd_def_6_0.5_0"}, {"armAdd_6"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->deleteAll();
        setUpScheme(c.scheme, 60, 12);
        auto* arms = dynamic_cast<CmdArms*>(wizard->getCommand(5));
        ASSERT_NE(arms, nullptr);
        atStep(5);
        addBand(0, 2.6);
        addBand(1, 0.5);
        for (const char* curve : c.curves) scene->setCurve(onBand, QColor(Qt::green), QLatin1String(curve), false);
        for (const auto& [name, on] : c.definitions) definition(QLatin1String(name), on ? onBand : offBands);
        markSaved();
        QSignalSpy changed(arms, &Command::definitionChanged);
        QSignalSpy added(arms, &Command::definitionAdded);
        arms->initialize();
        ASSERT_TRUE(arms->isStarted());

        QStringList definitions;
        for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")))
            definitions << o->getName();
        definitions.sort();
        EXPECT_EQ(definitions, c.definitionsAfter);
        EXPECT_EQ(curveNames(), c.curvesAfter);
        QStringList rows, expectedRows;
        for (int i = 0; i < ui->lwAdditionalsArms->count(); ++i) rows << ui->lwAdditionalsArms->item(i)->text();
        for (const QString& curve : c.curvesAfter) expectedRows << QStringLiteral("Arm ") + curve.mid(7);
        EXPECT_EQ(rows, expectedRows);
        EXPECT_EQ(changed.count() + added.count() > 0, c.changed);
        EXPECT_EQ(window->isDocumentModified(), c.changed);
        arms->leave();
    }
}

TEST_F(StepCleanups, BandStepCleansOrRedefinesOnlyOnceAgreed)
{
    const struct {
        const char* what;
        bool clean;  // "Clean selection", else "Redefine"
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"clean, declined", true, QMessageBox::Cancel},
        {"clean, agreed", true, QMessageBox::Ok},
        {"redefine, declined", false, QMessageBox::Cancel},
        {"redefine, agreed", false, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->deleteAll();
        setUpScheme(0, 60, 12);
        auto* bands = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
        ASSERT_NE(bands, nullptr);
        atStep(3);
        // Cleaning is offered while painting (one band of two), redefining once
        // the bands are done.
        addBand(0, 2.6);
        if (!c.clean) addBand(1, 0.5);
        addShell(QStringLiteral("frameWork_preview"));
        addShell(QStringLiteral("frameWork"));  // built by the framework step later on
        bands->initialize();
        ASSERT_TRUE(bands->isStarted());
        ASSERT_EQ(ui->pbRedefineSelection->isHidden(), c.clean);
        ASSERT_TRUE((c.clean ? ui->pbCleanSelection : ui->pbRedefineSelection)->isEnabled());
        const Mesh* arch = refined->getMesh();
        ASSERT_TRUE(editorbrush::anyFaceSelected(*arch)) << "the stored areas are painted again";
        const QStringList before = objectNames();
        markSaved();
        QSignalSpy changed(bands, &Command::definitionChanged);

        boxes.clear();
        answer = c.answer;
        (c.clean ? ui->pbCleanSelection : ui->pbRedefineSelection)->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.clean ? "Clean selection?" : "Redefine bands?");
        if (c.answer != QMessageBox::Ok) {
            EXPECT_EQ(objectNames(), before);
            EXPECT_TRUE(editorbrush::anyFaceSelected(*arch));
            EXPECT_EQ(ui->pbRedefineSelection->isHidden(), c.clean);
            EXPECT_EQ(changed.count(), 0);
            EXPECT_FALSE(window->isDocumentModified());
        } else {
            for (const char* gone : {"band_0", "band_1", "selection_0", "selection_1", "frameWork_preview",
                                     "frameWork"})
                EXPECT_EQ(scene->getObjectByName(QLatin1String(gone)), nullptr) << gone;
            // Cleaning unpaints the arch; redefining keeps the paint to edit it.
            // Either way the user paints on.
            EXPECT_EQ(editorbrush::anyFaceSelected(*arch), !c.clean);
            EXPECT_TRUE(ui->pbRedefineSelection->isHidden());
            EXPECT_GE(changed.count(), 1);
            EXPECT_TRUE(window->isDocumentModified());
        }
        bands->leave();
    }
}

TEST_F(StepCleanups, SupportsStepSwitchesOrRemovesTheTubesOnlyOnceAgreed)
{
    const struct {
        const char* what;
        bool generic;  // the tube placed is a generic one, else a catalogue tube
        bool remove;   // "Remove tubes", else the other tube type
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"generic tube, type switch declined", true, false, QMessageBox::Cancel},
        {"generic tube, type switch agreed", true, false, QMessageBox::Ok},
        {"generic tube, removal declined", true, true, QMessageBox::Cancel},
        {"generic tube, removal agreed", true, true, QMessageBox::Ok},
        {"catalogue tube, type switch agreed", false, false, QMessageBox::Ok},
        {"catalogue tube, removal agreed", false, true, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->deleteAll();
        setUpScheme(21, 40, 8);
        auto* supports = dynamic_cast<CmdSupports*>(wizard->getCommand(6));
        ASSERT_NE(supports, nullptr);
        atStep(6);
        Object3D* band = addBand(0, 2.9);
        supports->initialize();
        ASSERT_TRUE(supports->isStarted());
        QRadioButton* type = c.generic ? ui->rbGenericTubes : ui->rbQuarnelTubes;
        QRadioButton* other = c.generic ? ui->rbQuarnelTubes : ui->rbGenericTubes;
        if (!type->isChecked()) type->click();
        ui->pbPickTubePosition_supports->click();
        emit scene->pointPickedOnObject(crown(2.9, M_PI / 2.5), 0, band->getName());
        const QString tubeName = c.generic ? QStringLiteral("tubeg_right") : QStringLiteral("tube_right");
        Object3D* tube = scene->getObjectByName(tubeName);
        ASSERT_NE(tube, nullptr);
        ASSERT_TRUE(ui->pbRemoveTubes_supports->isEnabled());
        const QStringList before = objectNames();
        markSaved();
        QSignalSpy changed(supports, &Command::definitionChanged);

        boxes.clear();
        answer = c.answer;
        (c.remove ? static_cast<QAbstractButton*>(ui->pbRemoveTubes_supports) : other)->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.remove ? "Remove the tubes" : "Change tubes type");
        const bool agreed = c.answer == QMessageBox::Ok;
        if (!agreed) {
            EXPECT_EQ(objectNames(), before);
            EXPECT_EQ(scene->getObjectByName(tubeName), tube);
            EXPECT_TRUE(type->isChecked());
            EXPECT_FALSE(other->isChecked());
            EXPECT_TRUE(ui->pbRemoveTubes_supports->isEnabled());
            EXPECT_EQ(changed.count(), 0);
            EXPECT_FALSE(window->isDocumentModified());
        } else {
            for (const char* gone : {"tube_left", "tube_right", "tubeg_left", "tubeg_right"})
                EXPECT_EQ(scene->getObjectByName(QLatin1String(gone)), nullptr) << gone;
            EXPECT_FALSE(ui->pbRemoveTubes_supports->isEnabled());
            EXPECT_FALSE(ui->pbMoveTubeRight_supports->isEnabled());
            // The type switched only when asked to.
            EXPECT_EQ(type->isChecked(), c.remove);
            // Generic tubes are part of the design the framework is built from.
            EXPECT_EQ(changed.count(), c.generic ? 1 : 0);
            EXPECT_TRUE(window->isDocumentModified());
        }
        supports->leave();
    }
}
