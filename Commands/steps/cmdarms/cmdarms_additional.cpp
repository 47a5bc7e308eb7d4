// The arms step: additional arms (linear, conformed and short), their list,
// diameter, distance and segments, removal and the repair at the step start.
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "armnames.h"
#include "cmdarms.h"
#include "customopenglscene.h"
#include "frameworkrecord.h"
#include "mainwindow.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

// Curves whose names contain the text, sorted by name.
QList<Curve3D*> sortedCurves(CustomOpenGLScene* scene, const QString& text)
{
    QList<Curve3D*> curves = scene->getAllCurvesStartingWithName(text);
    // The order is that of text, not of numbers: armAdd_10 comes before armAdd_2, here and so in
    // the list on the page.
    std::sort(curves.begin(), curves.end(),
              [](const Curve3D* a, const Curve3D* b) { return a->getName() < b->getName(); });
    return curves;
}

}  // namespace

// Gives the smallest number that no additional arm's curve bears, so a removed arm's number is
// used again: with armAdd_0 and armAdd_2 in the scene it gives 1, with none it gives 0.
int CmdArms::nextAdditionalArmNumber() const
{
    std::set<int> used;
    // 7 is the length of "armAdd_", so the number is read from just behind the prefix.
    for (Curve3D* c : scene->getAllCurvesStartingWithName(latin("armAdd_")))
        used.insert(armnames::numberAfter(c->getName(), 7));
    int n = 0;
    while (used.count(n)) ++n;
    return n;
}

// Prepares the scene and the page for an additional arm and asks for its first pick; no curve or
// definition is made here. A short or conformed arm is chosen by the flags its own slot sets
// before it calls this one.
void CmdArms::onAddArm()
{
    if (!confirmLaterStepsChange()) return;
    deleteEditor();
    deleteTransformer();
    ui->frHooks->setEnabled(false);
    cleanPreview();
    updateUI();
    if (wizard->isFrameWork() && scene->getAllObjectStartingWithName(latin("band_")).isEmpty() &&
        scene->getAllObjectStartingWithName(latin("screw_")).isEmpty())
        setWorkingArchOpacity(100);

    const int n = nextAdditionalArmNumber();
    currentAdditionalArm = n;
    // With no main arm current, curveChanged returns at once and leaves the main arms' definitions
    // alone.
    currentArm = -1;
    {
        // The values are defaults for the arm to come and not an edit by the user, so the spin
        // boxes are set without signals. The preference holds a radius and the box a diameter: 0.6
        // is shown as 1.2.
        const QSignalBlocker b1(ui->dsbCurrentArmDiameter), b2(ui->dsbMinAddArmDistance);
        if (prefs) ui->dsbCurrentArmDiameter->setValue(2.0 * prefs->getAdditionalArmRadius());
        ui->dsbMinAddArmDistance->setValue(0.0);
    }
    {
        // The item is selected silently and currentAdditionalItem is set by hand;
        // onChangeAdditionalArm compares with it to tell a new choice from a second click on the
        // same arm.
        const QSignalBlocker block(ui->lwAdditionalsArms);
        auto* item = new QListWidgetItem(tr("Arm %1").arg(n), ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->setCurrentItem(item);
        currentAdditionalItem = item;
    }
    // Lets the arm start or end on another curve: onPickCurvePoint then passes the point on as a
    // pick instead of inserting a control point there.
    pickAlongArm = true;
    pickingAdditionalArm = true;
    resetPicking();
    scene->setActiveMeshPicking(true);
    scene->setActiveCurvePicking(true);
    scene->setPickMode(true);
    // While the picks are pending, nothing that would start, change or remove another arm may be
    // used; navigation is locked for the same time.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->dsbCurrentArmDiameter, ui->dsbMinAddArmDistance, ui->lbAdditionalArmDiameter,
             ui->lbAdditionalArmDistances, ui->lwAdditionalsArms, ui->pbAddArm, ui->pbAddConformedArm,
             ui->pbAddShortArm, ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbFlexibilityAdd,
             ui->pbFlexibilitySub, ui->pbPreview_Arms, ui->pbRemoveArm})
        w->setEnabled(false);
    lockNavigation();
    askForPick(additionalArmStartPrompt());
    emit definitionChanged();
    markModified();
}

void CmdArms::onAddConformedArm()
{
    shortArm = false;
    conformedArm = true;
    onAddArm();
    // onAddArm has just disabled these fields, so they are enabled after it: a conformed arm's
    // diameter and distance can still be set before its points are picked.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbCurrentArmDiameter, ui->dsbMinAddArmDistance,
                                                      ui->lbAdditionalArmDiameter, ui->lbAdditionalArmDistances})
        w->setEnabled(true);
}

void CmdArms::onAddShortArm()
{
    shortArm = true;
    conformedArm = false;
    onAddArm();
}

// Opens the chosen arm in the editor. A second click on the arm already chosen, or no item, closes
// the editor and clears the selection instead.
void CmdArms::onChangeAdditionalArm(QListWidgetItem* item)
{
    if (!item || item == currentAdditionalItem) {
        deleteEditor();
        const QSignalBlocker block(ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->clearSelection();
        currentAdditionalItem = nullptr;
        currentAdditionalArm = -1;
    } else {
        currentAdditionalItem = item;
        if (wizard->commandNeedChangeDefinition() &&
            !confirmAction(tr("Redefine this additional arm?"),
                           tr("This arm is already defined.\nAre you sure to redefine this element?\nAll elements "
                              "built later using this element will be deleted.")))
            return;
        emit definitionChanged();
        markModified();
        cleanPreview();
    }
    deleteEditor();
    deleteTransformer();
    updateUI();
    ui->frAddArmsOptions->setEnabled(true);
    // The selection decides here, not the item passed in: after a deselection the fields and the
    // segment and remove buttons go grey.
    const bool s = !ui->lwAdditionalsArms->selectedItems().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbCurrentArmDiameter, ui->dsbMinAddArmDistance,
                                                      ui->lbAdditionalArmDiameter, ui->lbAdditionalArmDistances,
                                                      ui->pbFlexibilityAdd, ui->pbFlexibilitySub, ui->pbRemoveArm})
        w->setEnabled(s);
    updateAddArmsUI(false);
    scene->setActiveCurvePicking(false);
    if (!currentAdditionalItem) return;

    // The number is the second word of the item's text: "Arm 3" gives 3. A translation of "Arm %1"
    // has to keep the number in that place.
    const int n = armnames::numberAfter(currentAdditionalItem->text().section(QLatin1Char(' '), 1, 1), 0);
    Object3D* def = additionalDefinition(n);
    if (!def || !def->getMesh()) return;
    int number = 0;
    float radius = 0.0f, distance = 0.0f;
    // Radius and distance are kept in the definition's name, so they are read back from there.
    frameworkrecord::readAdditionalArmName(def->getName(), number, radius, distance);
    {
        // Without the blockers, filling in the stored values would count as an edit by the user.
        const QSignalBlocker b1(ui->dsbCurrentArmDiameter), b2(ui->dsbMinAddArmDistance);
        ui->dsbCurrentArmDiameter->setValue(2.0 * radius);
        ui->dsbMinAddArmDistance->setValue(distance);
    }
    currentAdditionalArm = n;
    // The editor's distance is measured to the arm's centre line, so the radius is added: a
    // distance of 0.5 and a radius of 0.6 give 1.1. The empty up vectors and zero section sizes
    // stand for an arm without a flat section.
    initEditor(QString::number(n), def->getMesh()->vertices, armnames::additionalArmCurveName(n), distance + radius,
               {}, 0.0f, 0.0f);
    scene->setActiveCurvePicking(true);
}

// The definition is renamed because its name is where the radius is stored. An open editor then
// gets the new centre line distance and conforms the curve again: a diameter of 1.2 with a
// distance of 0.5 gives 0.6 + 0.5 = 1.1.
void CmdArms::onAdditionalArmRadiusChange(double diameter)
{
    Object3D* def = currentAdditionalArm >= 0 ? additionalDefinition(currentAdditionalArm) : nullptr;
    if (!def) return;
    const double r = diameter / 2.0;
    const double m = ui->dsbMinAddArmDistance->value();
    def->setName(armnames::additionalArmDefinitionName(currentAdditionalArm, r, m));
    if (editor) {
        editor->changeArmParams(wizard->processPrefs().ArmMaxPathRadius,
                                float(ui->dsbCurrentArmDiameter->value() / 2.0 + ui->dsbMinAddArmDistance->value()));
        editor->conformeAddCurve(true, true, false, 0);
    }
}

// Works as the diameter's slot does, with the radius taken from its spin box and the distance from
// the signal.
void CmdArms::onAdditionalArmDistanceChange(double distance)
{
    Object3D* def = currentAdditionalArm >= 0 ? additionalDefinition(currentAdditionalArm) : nullptr;
    if (!def) return;
    const double r = ui->dsbCurrentArmDiameter->value() / 2.0;
    def->setName(armnames::additionalArmDefinitionName(currentAdditionalArm, r, distance));
    if (editor) {
        editor->changeArmParams(wizard->processPrefs().ArmMaxPathRadius,
                                float(ui->dsbCurrentArmDiameter->value() / 2.0 + ui->dsbMinAddArmDistance->value()));
        editor->conformeAddCurve(true, true, false, 0);
    }
}

// Ignores its argument and reads both spin boxes. Unlike the two slots above, it hands the editor
// the new values without conforming the curve again.
void CmdArms::onAdditionalArmConformedArmChange(double)
{
    Object3D* def = currentAdditionalArm >= 0 ? additionalDefinition(currentAdditionalArm) : nullptr;
    if (!def) return;
    const double r = ui->dsbCurrentArmDiameter->value() / 2.0;
    const double m = ui->dsbMinAddArmDistance->value();
    def->setName(armnames::additionalArmDefinitionName(currentAdditionalArm, r, m));
    if (editor) editor->changeArmParams(wizard->processPrefs().ArmMaxPathRadius, float(r + m));
}

void CmdArms::onAddSegment()
{
    Object3D* def = currentAdditionalArm >= 0 ? additionalDefinition(currentAdditionalArm) : nullptr;
    if (!def || !editor) return;
    editor->addSegment(true);
    // The definition has to follow each change of the control points: the editor is opened from
    // it, and a lost curve is rebuilt from it.
    def->getMesh()->vertices = editor->getHandlerPoints();
}

void CmdArms::onSubSegment()
{
    Object3D* def = currentAdditionalArm >= 0 ? additionalDefinition(currentAdditionalArm) : nullptr;
    if (!def || !editor) return;
    // The editor decides whether a segment can be spared; if not, the arm stays as it was and the
    // user is told.
    if (!editor->canRemoveSegment()) {
        scene->showMessage(tr("You cannot delete other segments from this arm"), false, false, false);
        return;
    }
    editor->removeSegment();
    def->getMesh()->vertices = editor->getHandlerPoints();
}

void CmdArms::onRemoveArm()
{
    if (!confirmAction(tr("Remove this arm?"), tr("Are you sure to delete this element?"))) return;
    if (!confirmLaterStepsChange()) return;
    // The number is taken before the editor and the transformer are closed, so the removal does
    // not depend on what closing them does to the current arm.
    const int n = currentAdditionalArm;
    deleteEditor();
    deleteTransformer();
    if (n >= 0) {
        if (Curve3D* c = scene->getCurveByName(armnames::additionalArmCurveName(n))) scene->removeCurve(c);
        if (Object3D* d = additionalDefinition(n)) scene->removeObject(d, false);
    }
    // Refills the list from the curves left in the scene, which also drops an item whose arm has
    // no curve yet.
    check_additionals_arms(false);
    // The refill has deleted the list's items, so the old pointer must not be compared or read any
    // more.
    currentAdditionalItem = nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->pbAddArm, ui->pbAddConformedArm, ui->pbAddShortArm,
                                                      ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbArm4,
                                                      ui->pbArm5})
        w->setEnabled(true);
    updateAddArmsUI(false);
    unlockNavigation();
    wizard->updateBar();
}

// With repair, curves and definitions are first matched to each other; in both cases the page's
// list is then refilled from the curves.
void CmdArms::check_additionals_arms(bool repair)
{
    if (repair) {
        for (int i = 0; i < 4; ++i)
            if (Object3D* band = scene->getObjectByName(QStringLiteral("band_%1").arg(i)); band && band->getMesh())
                band->getMesh()->need_adjacentfaces(false);
        // Curves without a definition go.
        for (Curve3D* c : sortedCurves(scene, latin("armAdd_")))
            if (!additionalDefinition(armnames::numberAfter(c->getName(), 7))) scene->removeCurve(c);
        // Definitions: invalid names go, missing curves come back from them.
        std::vector<Object3D*> defs = scene->getAllObjectStartingWithNameVector(latin("armAdd_def_"));
        std::sort(defs.begin(), defs.end(),
                  [](const Object3D* a, const Object3D* b) { return a->getName() < b->getName(); });
        for (Object3D* def : defs) {
            int n = 0;
            float radius = 0.0f, distance = 0.0f;
            // A name that cannot be read gives no radius or distance to draw the arm with, so the
            // definition is removed.
            if (!frameworkrecord::readAdditionalArmName(def->getName(), n, radius, distance)) {
                scene->removeObject(def, false);
                emit definitionChanged();
                markModified();
                continue;
            }
            // An arm that has its curve needs nothing, and one without points cannot be drawn; the
            // test also guards the front() below.
            if (scene->getCurveByName(armnames::additionalArmCurveName(n)) || !def->getMesh() ||
                def->getMesh()->vertices.empty())
                continue;
            const point first = def->getMesh()->vertices.front();
            // On a band: a surface point within the arm's reach (radius plus
            // distance from the arch, at least 0.2 mm).
            const float reach = std::max(0.2f, radius + distance);
            bool onBand = false;
            for (int i = 0; i < 4 && !onBand; ++i) {
                Object3D* band = scene->getObjectByName(QStringLiteral("band_%1").arg(i));
                point q;
                if (band && band->getMesh() && band->getNearestPoint(first, q, reach * reach, true)) onBand = true;
            }
            // Outside a framework an arm that does not start at a band gets no curve, though its
            // definition stays in the scene.
            if (!onBand && !wizard->isFrameWork()) continue;
            initEditor(QString::number(n), def->getMesh()->vertices, armnames::additionalArmCurveName(n),
                       distance + radius, {}, 0.0f, 0.0f);
            // The editor was needed just to draw the curve, which stays. It is taken out of the
            // member and disconnected before it is deleted, so none of its signals reaches this
            // step on the way.
            scEditableCurve* made = editor;
            editor = nullptr;
            if (made) {
                disconnect(made, nullptr, this, nullptr);
                delete made;
            }
            emit definitionAdded();
            markModified();
        }
    }
    // Clearing the list must not look like a choice by the user. clear() deletes the items, so a
    // caller holding currentAdditionalItem has to drop it.
    const QSignalBlocker block(ui->lwAdditionalsArms);
    ui->lwAdditionalsArms->clear();
    ui->lwAdditionalsArms->clearSelection();
    for (Curve3D* c : sortedCurves(scene, latin("armAdd_")))
        new QListWidgetItem(tr("Arm %1").arg(armnames::numberAfter(c->getName(), 7)), ui->lwAdditionalsArms);
}
