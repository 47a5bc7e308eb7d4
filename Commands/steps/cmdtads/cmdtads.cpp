// The TAD step: entering, the page set-up, completion, cleaning and leaving,
// the slots' scene entities, and the TAD axes with the common insertion
// direction.
#include "cmdtads.h"

#include <algorithm>
#include <cmath>
#include "cmdtads_common.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "Axis3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Label3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "tadsjobs.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;

using tadstep::in;
using tadstep::slotName;

namespace {

// The colour of a TAD axis is also its state: grey means not selected and green means selected.
// showTADaxis and updateCommonAxisDirection read it back, so changing a colour changes the
// selection.
const QColor kAxisGrey(100, 100, 100);

}  // namespace

CmdTADS::CmdTADS(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                 int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

CmdTADS::~CmdTADS()
{
    // A job still running is awaited and its record dropped.
    dropJob(identificationWatcher, nullptr);
    dropJob(prepareWatcher, nullptr);
    dropJob(importWatcher, nullptr);
    dropJob(alignWatcher, nullptr);
    delete ringTransformer;
}

bool CmdTADS::isJobRunning() const
{
    // A watcher that isn't null counts as a running job, so each pointer has to be cleared when
    // its job ends or the step would look busy for good.
    return identificationWatcher || prepareWatcher || importWatcher || alignWatcher;
}

void CmdTADS::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// ---------------------------------------------------------------- scheme sets and names

bool CmdTADS::isIdentificationScheme() const
{
    static const int ids[] = {2, 3, 6, 7, 16, 17, 24, 25, 29, 30, 32, 33, 36, 37, 39, 40, 43, 44, 46, 47, 51, 52, 56, 57,
                              59, 60};
    // Without a wizard the scheme is -1, which matches no entry in the list.
    const int s = wizard ? wizard->getWizardScheme() : -1;
    for (int id : ids)
        if (id == s) return true;
    return false;
}

bool CmdTADS::isManualScheme() const { return wizard && wizard->haveManualTADS(); }

bool CmdTADS::hasTadArms() const
{
    // Uses the cached scheme, which initialize or connectUI takes from the wizard, so the answer
    // means nothing before one of them has run.
    return in(scheme, 2, 4) || in(scheme, 6, 8) || in(scheme, 32, 34) || in(scheme, 39, 41) || in(scheme, 43, 48);
}

QString CmdTADS::additionalModelName() const
{
    // Falls back to the upper arch's name when there is no wizard.
    return wizard && !wizard->isUpperWorkingArch() ? QStringLiteral("lowerArch_T_add")
                                                   : QStringLiteral("upperArch_T_add");
}

QString CmdTADS::previousArchName() const
{
    return wizard && !wizard->isUpperWorkingArch() ? QStringLiteral("lowerArch_orig")
                                                   : QStringLiteral("upperArch_orig");
}

Object3D* CmdTADS::workingArchObject() const
{
    return scene && wizard ? scene->getObjectByName(wizard->getWorkingArchName()) : nullptr;
}

Object3D* CmdTADS::additionalModel() const { return scene ? scene->getObjectByName(additionalModelName()) : nullptr; }

Object3D* CmdTADS::previousArch() const { return scene ? scene->getObjectByName(previousArchName()) : nullptr; }

QPushButton* CmdTADS::pickButton(int slot) const
{
    QPushButton* buttons[] = {ui->pbPickTADS1, ui->pbPickTADS2, ui->pbPickTADS3,
                              ui->pbPickTADS4, ui->pbPickTADS5, ui->pbPickTADS6};
    // A slot outside 0 to 5 gives null instead of reading past the array.
    return slot >= 0 && slot < 6 ? buttons[slot] : nullptr;
}

QCheckBox* CmdTADS::axisBox(int slot) const
{
    QCheckBox* boxes[] = {ui->cbTADSaxis1, ui->cbTADSaxis2, ui->cbTADSaxis3,
                          ui->cbTADSaxis4, ui->cbTADSaxis5, ui->cbTADSaxis6};
    return slot >= 0 && slot < 6 ? boxes[slot] : nullptr;
}

int CmdTADS::slotOfButton(QObject* from) const
{
    // Accepts either of a slot's two widgets, its pick button or its axis box. A sender that is
    // neither ends up as slot 0, so this should be called just from handlers of those widgets.
    for (int i = 0; i < 6; ++i)
        if (from == pickButton(i) || from == axisBox(i)) return i;
    return 0;
}

bool CmdTADS::restorePreviousArch()
{
    Object3D* previous = previousArch();
    if (!previous || !wizard) return false;
    // The updated arch is removed before the original takes over its name, so that two objects
    // never share it. After the rename previousArch no longer finds the original under its old
    // name, which is how the step comes to count as not completed.
    if (Object3D* current = workingArchObject(); current && current != previous) scene->removeObject(current, false);
    previous->setName(wizard->getWorkingArchName());
    return true;
}

// ---------------------------------------------------------------- completion

bool CmdTADS::isDefined()
{
    if (!scene || !wizard) return false;
    // A framework needs a single TAD in whichever slot. The one-sided mini distalizers need one of
    // the first two slots, and the remaining schemes need both of them.
    if (wizard->isFrameWork()) {
        for (int i = 0; i < 6; ++i)
            if (existTAD(i)) return true;
        return false;
    }
    if (wizard->isLeftMiniPlenkDistalizer() || wizard->isRightMiniPlenkDistalizer()) return existTAD(0) || existTAD(1);
    if (!existTAD(0) || !existTAD(1)) return false;
    if (wizard->schemeHaveTwoTADS()) return true;
    int more = 0;
    for (int i = 2; i < 6; ++i) more += existTAD(i) ? 1 : 0;
    // Beyond the first two, TADs have to come in pairs. Slots 0 to 2 filled gives one extra and is
    // not enough, slots 0 to 3 gives two and passes, five TADs fail and six pass. The count is
    // tested, not which slots make it up.
    return more == 2 || more == 4;
}

// The original arch kept under its own name is the sign that the working arch has been updated;
// the TADs alone don't complete the step.
bool CmdTADS::isCompleted() { return previousArch() != nullptr && isDefined(); }

void CmdTADS::cleanResults()
{
    if (!scene) return;
    // The original arch comes back first, then the slot objects and the axes are removed, which
    // leaves the scene as it was before the arch was updated.
    restorePreviousArch();
    for (const char* base : {"screw_", "holer_", "custom_ring_"})
        for (int i = 0; i < 6; ++i) scene->removeObject(scene->getObjectByName(slotName(base, i)), false);
    for (int i = 0; i < 6; ++i) scene->removeAxis(scene->getAxisByName(slotName("tad_axis_", i)), false);
    for (const char* name : {"tads_axis", "model_axis"})
        scene->removeAxis(scene->getAxisByName(QLatin1String(name)), false);
    scene->update();
}

void CmdTADS::cleanTAD(int slot, bool keepScrew)
{
    if (!scene) return;
    scene->removeObject(scene->getObjectByName(slotName("holer_", slot)), false);
    // With keepScrew set just the holer goes; leave uses this so that the TADs themselves outlast
    // the page.
    if (!keepScrew) {
        scene->removeObject(scene->getObjectByName(slotName("screw_", slot)), false);
        scene->removeObject(scene->getObjectByName(slotName("custom_ring_", slot)), false);
    }
    scene->update();
}

void CmdTADS::moveTAD(int from, int to)
{
    if (!scene) return;
    // A slot is nothing more than the number at the end of an object's name, so renaming moves the
    // TAD. The target slot should be empty; leave makes sure of that by calling this when exactly
    // one of the first two slots is filled.
    for (const char* base : {"screw_", "fastener_"})
        if (Object3D* shell = scene->getObjectByName(slotName(base, from))) shell->setName(slotName(base, to));
    if (Axis3D* axis = scene->getAxisByName(slotName("tad_axis_", from))) axis->setName(slotName("tad_axis_", to));
}

// ---------------------------------------------------------------- entering and leaving

void CmdTADS::initialize()
{
    // Guards against entering twice. disconnecUI clears the flag, so a later visit runs the whole
    // set-up again.
    if (started) return;
    started = true;
    if (!scene || !wizard || !ui) return;
    scheme = wizard->getWizardScheme();
    static const int keepsAdditional[] = {2,  4,  6,  8,  29, 31, 32, 34, 36, 38, 39,
                                          41, 43, 45, 46, 48, 51, 53, 56, 58, 59, 61};
    bool keep = false;
    // The additional model survives for the listed schemes and is removed from the scene for the
    // others.
    for (int id : keepsAdditional) keep = keep || id == scheme;
    if (!keep) scene->removeObject(additionalModel(), false);

    const QString working = wizard->getWorkingArchName();
    scene->showObjects(false, {working, additionalModelName(), QStringLiteral("screw_0"), QStringLiteral("screw_1"),
                               QStringLiteral("holer_0"), QStringLiteral("holer_1"), QStringLiteral("custom_ring_0"),
                               QStringLiteral("custom_ring_1"), QStringLiteral("holer_2"), QStringLiteral("holer_3"),
                               QStringLiteral("custom_ring_2"), QStringLiteral("custom_ring_3")});
    scene->showCurves(false, {});
    scene->showMarkers(false, {});

    const bool upper = wizard->isUpperWorkingArch();
    if (treeView) {
        treeView->setAnnotationsEnabled(true);
        treeView->enabledHelp(false, QString());
        if (upper) treeView->setExtendedEntites({additionalModelName()}, {}, false);
        else treeView->setExtendedEntites({}, {additionalModelName()}, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->updateTree(true, false);
        treeView->enabledElements(upper, !upper, false, false, true, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 100, true);
        treeView->setOpacity(TADS, wizard->haveManualTADS() ? 0 : 100, true);
    }
    // The arch seen from its crowns, the incisors up, its sides named: the
    // step comes before the orientation, so the scan's own shape tells them.
    Object3D* arch = workingArchObject();
    // Without an arch mesh an empty frame is stored, so one left from an earlier visit can't place
    // the side labels wrongly.
    archFrame = arch && arch->getMesh() ? tadsides::archFrameOf(*arch->getMesh(), upper) : tadsides::ArchFrame{};
    if (archFrame.found) {
        // The view turns world to eye by Rz(phi) Ry(theta) Rz(psi): its rows
        // are the screen's right, up (the incisors) and toward the viewer (the
        // crowns' side).
        const point z = archFrame.crownward, y = archFrame.front, x = meshkernel::cross(y, z);
        // Rounding can push a unit vector's component slightly past 1, and acos would then return
        // NaN, hence the clamp. theta is the tilt between the world's Z and the viewer's
        // direction.
        const double t = std::clamp(double(z[2]), -1.0, 1.0), theta = std::acos(t);
        double phi = 0.0, psi = 0.0;
        // The square root is the sine of theta. While it isn't zero, the third column of the
        // rotation gives phi and its third row gives psi.
        if (std::sqrt(1.0 - t * t) > 1e-5) {
            phi = std::atan2(double(y[2]), double(x[2]));
            psi = std::atan2(double(z[1]), -double(z[0]));
        } else {
            // When the view looks straight along Z, phi and psi turn about the same line and can't
            // be told apart, so psi stays 0 and phi takes the whole turn. With crownward (0, 0, 1)
            // and front (0, 1, 0), x is (1, 0, 0) and phi is 0. Looking from the other end flips
            // the signs, because Ry(180) negates X.
            phi = t > 0.0 ? std::atan2(double(y[0]), double(x[0])) : std::atan2(-double(y[0]), -double(x[0]));
        }
        scene->updateViewDirection(phi, theta, psi);
        if (tools) tools->fitView();
    } else if (tools) {
        tools->workingView(upper);
    }
    // An RMS can't be negative, so -1 stands for no alignment measured yet.
    alignmentRms = -1.0f;
    connectUI();
    // Needs archFrame, which was worked out above.
    showSides(true);
    // The hint appears just when neither of the first two slots is filled, so a user who comes
    // back to a started step isn't told how to begin.
    if (!existTAD(0) && !existTAD(1))
        scene->showMessage(isManualScheme()
                               ? tr("Press \"Identify\" beside a TAD, then double-click on the palate where it "
                                    "stands.")
                               : tr("Press \"Identify\" beside a TAD, then double-click on its scan body or head "
                                    "on the arch."),
                           true);
}

void CmdTADS::showSides(bool show)
{
    if (!scene) return;
    // Old labels are removed before new ones are set, so repeated calls don't pile them up, and a
    // call with false simply clears them.
    for (const char* name : {"tad_side_right", "tad_side_left"})
        if (Label3D* label = scene->getLabelByName(QLatin1String(name))) scene->removeLabel(label, false);
    if (!show || !archFrame.found) return;
    // The labels stand 4 units outside the arch: with a half width of 30 each one is 34 from the
    // centre, to either side along archFrame.left.
    const float out = archFrame.halfWidth + 4.0f;
    const point right = archFrame.centre - archFrame.left * out, left = archFrame.centre + archFrame.left * out;
    scene->setLabel(&right[0], tr("Patient's right"), QStringLiteral("tad_side_right"), QColor(Qt::white),
                    QColor(0, 79, 159));
    scene->setLabel(&left[0], tr("Patient's left"), QStringLiteral("tad_side_left"), QColor(Qt::white),
                    QColor(0, 79, 159));
}

QString CmdTADS::sideHint(int slot) const
{
    // An empty string means there is nothing to say, either because the arch's sides are unknown
    // or because the slot isn't tied to one.
    if (!archFrame.found) return QString();
    switch (tadsides::sideOfSlot(slot)) {
    case tadsides::Side::Right: return tr("On the patient's right, as marked on the view.");
    case tadsides::Side::Left: return tr("On the patient's left, as marked on the view.");
    default: return QString();
    }
}

// Returns the text to show when the point lies on the opposite side from the one the slot belongs
// to, and an empty string when the point is acceptable.
QString CmdTADS::wrongSide(int slot, const point& p) const
{
    const tadsides::Side wanted = tadsides::sideOfSlot(slot);
    const tadsides::Side at = tadsides::sideOf(archFrame, p, 2.0f);
    // Doubt counts in the user's favour: a slot without a side, or a point that can't be put on
    // one, is accepted.
    if (wanted == tadsides::Side::None || at == tadsides::Side::None || at == wanted) return QString();
    return wanted == tadsides::Side::Right
               ? tr("That point is on the patient's left, and this TAD goes on the patient's right: double-click "
                    "on the right side of the palate, as marked on the view.")
               : tr("That point is on the patient's right, and this TAD goes on the patient's left: double-click "
                    "on the left side of the palate, as marked on the view.");
}

void CmdTADS::runCommand()
{
    // connectUI sets started itself, so running the command again while the page is active does
    // nothing.
    if (!started) connectUI();
}

void CmdTADS::onApply() { disconnecUI(); }

void CmdTADS::enableExtraSlots()
{
    // Slots 4 and 5 open once slots 2 and 3 are both filled. A slot that already holds a TAD stays
    // open even if 2 or 3 is empty, so that its TAD can still be picked again.
    const bool both23 = existTAD(2) && existTAD(3);
    const bool four = existTAD(4) || both23, five = existTAD(5) || both23;
    ui->pbPickTADS5->setEnabled(four);
    ui->lbArm2_3->setEnabled(four);
    ui->pbPickTADS6->setEnabled(five);
    ui->lbArm3_3->setEnabled(five);
}

void CmdTADS::connectUI()
{
    if (!ui || !scene || !wizard) return;
    // Set here as well, because runCommand can get here without going through initialize; the
    // scheme is fetched below for the same reason.
    started = true;
    if (scheme < 0) scheme = wizard->getWizardScheme();
    scene->showCommandTip(tr("Usage tip: Double click the mouse to select the point."));
    releaseRingTransformer();

    // A kept original means that the working arch has already been updated. The additional model
    // is then hidden, and further down the manual ring sizes are locked.
    const bool updated = previousArch() != nullptr;
    if (Object3D* additional = additionalModel()) additional->setVisible(!updated);
    setExpanderModelIcons();

    // Slots 3 to 6 by scheme.
    const bool twoTadDistalizer = in(scheme, 16, 18) || in(scheme, 24, 26) || in(scheme, 36, 41) ||
                                  in(scheme, 51, 53) || in(scheme, 56, 61);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->pbPickTADS3, ui->pbPickTADS4, ui->cbTADSaxis3,
                                                      ui->cbTADSaxis4, ui->lbArm2_2, ui->lbArm3_2})
        w->setVisible(!twoTadDistalizer);
    // The third pair of slots needs a scheme with one expander and is never offered where the
    // second pair is hidden.
    const bool extra = !twoTadDistalizer && wizard->schemeHaveOneExpander();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->pbPickTADS5, ui->pbPickTADS6, ui->cbTADSaxis5,
                                                      ui->cbTADSaxis6, ui->lbArm2_3, ui->lbArm3_3})
        w->setVisible(extra);
    enableExtraSlots();

    ui->frTadsAxis->setVisible(false);
    {
        const QSignalBlocker block(ui->cbTadsAxis);
        ui->cbTadsAxis->setChecked(false);
    }
    if (wizard->haveScanBodies())
        for (int i = 0; i < 6; ++i)
            if (existTAD(i)) createLocator(i);

    const bool manual = wizard->haveManualTADS();
    ui->frTADArmsParams->setVisible(hasTadArms());
    ui->frRingHeight->setVisible(scheme == 36 || scheme == 37 || scheme == 51 || scheme == 52);
    ui->frRingManualParams->setVisible(manual);
    ui->pbRedefineRingSizes->setVisible(manual);
    ui->frAdditionalsModel->setVisible(wizard->haveScanBodies());

    {
        // The handlers may still be connected from an earlier call, so the signals are blocked to
        // keep the loading of these fields from being taken for edits.
        const QSignalBlocker b1(ui->dsbRingDiameter), b2(ui->dsbArmThickness), b3(ui->dsbRingHeight),
            b4(ui->dsbCustomRingHoleDiameter), b5(ui->dsbCustomRingHeight);
        ui->dsbRingDiameter->setValue(2.0 * wizard->getRingExternalRadius());
        ui->dsbArmThickness->setValue(wizard->getRingThickness());
        // Shows the same wizard value as the arm thickness field; the two fields are two views of
        // one setting.
        ui->dsbRingHeight->setValue(wizard->getRingThickness());
        // Starting sizes, used when no manual ring in the scene carries its own.
        ringDiameter = 4.0f;
        ringHoleDiameter = 2.25f;
        ringHeight = 0.0f;
        if (manual) {
            for (Object3D* ring : scene->getAllObjectStartingWithName(QStringLiteral("custom_ring"))) {
                ring->setOpacity(0.75f);
                const Mesh* m = ring->getMesh();
                // A manual ring stores its outer radius, hole radius and height as the last three
                // values of its mesh. Values ending in 2.0, 1.125, 1.5 give a diameter of 4.0, a
                // hole of 2.25 and a height of 1.5. The size check also keeps n - 3 from wrapping
                // round, and with several rings the last one read decides the fields.
                if (m && m->values.size() >= 3) {
                    const size_t n = m->values.size();
                    ringDiameter = 2.0f * m->values[n - 3];
                    ringHoleDiameter = 2.0f * m->values[n - 2];
                    ringHeight = m->values[n - 1];
                }
            }
            // In manual mode this replaces the diameter taken from the wizard a few lines earlier.
            ui->dsbRingDiameter->setValue(ringDiameter);
            ui->dsbCustomRingHoleDiameter->setValue(ringHoleDiameter);
            ui->dsbCustomRingHeight->setValue(ringHeight);
            // The two are opposites: once the arch is updated the sizes are locked and the
            // redefine button is offered instead.
            ui->pbRedefineRingSizes->setEnabled(updated);
            ui->frRingManualParams->setEnabled(!updated);
        }
    }

    ui->label_2->setText(wizard->haveScanBodies() ? tr("Additional scan body model") : tr("Additional reference model"));
    const bool additional = additionalModel() != nullptr;
    ui->pbRemoveUpperRefAdditional->setEnabled(additional);
    ui->pbEditRefAdditional->setEnabled(additional);
    ui->pbAlignRefModel->setEnabled(additional);
    ui->pbConfirmManualPosition->setVisible(manual);
    ui->pbConfirmManualPosition->setEnabled(false);
    ui->pbResetPairPoints->setEnabled(false);
    ui->pbUndoLastPoint->setEnabled(false);
    ui->pbAlignFineRefModel->setEnabled(false);
    {
        const QSignalBlocker b1(ui->cbRingTolerant_TADS), b2(ui->cbRingOvalized_TADS);
        // One setting holds the ring type, 1 for tolerant and 2 for ovalized, so at most one box
        // is ticked; other values leave both clear.
        ui->cbRingTolerant_TADS->setChecked(wizard->processPrefs().TRingType == 1);
        ui->cbRingOvalized_TADS->setChecked(wizard->processPrefs().TRingType == 2);
    }
    updateButtonTexts();

    // connectUI can run more than once on the same page. Without this flag the connections would
    // double and each click would be handled twice.
    if (!connected) {
        connected = true;
        connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdTADS::onPointPickedOnMesh);
        for (int i = 0; i < 6; ++i) connect(pickButton(i), &QPushButton::clicked, this, &CmdTADS::onDetectTad);
        connect(ui->cbTadsAxis, &QCheckBox::toggled, this, &CmdTADS::onShowEditAxis);
        connect(ui->rbUseModelInsertDirection, &QRadioButton::toggled, this, &CmdTADS::onChangeInsertDirection);
        connect(ui->rbUseAverageInsertDirection, &QRadioButton::toggled, this, &CmdTADS::onChangeInsertDirection);
        // toggled also fires when code changes a box, unlike clicked. onShowEditAxis relies on
        // that to deselect the axes, while updateAxisSelector has to block it.
        for (int i = 0; i < 6; ++i) connect(axisBox(i), &QCheckBox::toggled, this, &CmdTADS::onToggleTadAxis);
        connect(ui->pbResetToOriginal, &QPushButton::clicked, this, &CmdTADS::onResetScenario);
        connect(ui->pbImportUpperRefAdditional, &QPushButton::clicked, this, &CmdTADS::onImportAdditionalRefModel);
        connect(ui->pbEditRefAdditional, &QPushButton::clicked, this, &CmdTADS::onEditAdditionalRefModel);
        connect(ui->pbRemoveUpperRefAdditional, &QPushButton::clicked, this, &CmdTADS::onRemoveAdditionalRefModel);
        connect(ui->pbAlignRefModel, &QPushButton::clicked, this, &CmdTADS::onAlignAdditionalRefModel);
        connect(ui->pbResetPairPoints, &QPushButton::clicked, this, &CmdTADS::onResetAligment);
        connect(ui->pbAlignFineRefModel, &QPushButton::clicked, this, &CmdTADS::onRegisterAdditionalRefModel);
        connect(ui->pbUndoLastPoint, &QPushButton::clicked, this, &CmdTADS::onUndoLastPoint);
        connect(ui->pbConfirmManualPosition, &QPushButton::clicked, this, &CmdTADS::onConfirmManualPosition);
        connect(ui->pbRedefineRingSizes, &QPushButton::clicked, this, &CmdTADS::onConfirmRedefineRing);
        connect(ui->cbRingTolerant_TADS, &QCheckBox::clicked, this, &CmdTADS::onChangeRing);
        connect(ui->cbRingOvalized_TADS, &QCheckBox::clicked, this, &CmdTADS::onChangeRing);
        connect(ui->pbAbortIdentification, &QPushButton::clicked, this, &CmdTADS::onAbortIdentification);
        for (QDoubleSpinBox* box : {ui->dsbRingDiameter, ui->dsbCustomRingHoleDiameter, ui->dsbCustomRingHeight})
            connect(box, &QDoubleSpinBox::valueChanged, this, &CmdTADS::onChangeCustomRing);
        connect(ui->dsbArmThickness, &QDoubleSpinBox::valueChanged, this, &CmdTADS::onChangeRingHeight);
        connect(ui->dsbRingHeight, &QDoubleSpinBox::valueChanged, this, &CmdTADS::onChangeRingHeight2);
    }

    ui->swCentralTool->setCurrentIndex(Ui_PageTadsLocator::CentralToolIconPage);
    updateAxisSelector();
    ui->pageTadsLocator->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageTadsLocator::PageTadsLocatorIndex);
    // Pending events may call back into this object, so this comes after the page has been fully
    // set up.
    QApplication::processEvents();
}

void CmdTADS::releaseRingTransformer()
{
    // The pointer is cleared after the delete because this runs both on connecting and on
    // disconnecting, and the destructor deletes it too.
    delete ringTransformer;
    ringTransformer = nullptr;
}

void CmdTADS::disconnecUI()
{
    // Point pairs picked for an alignment that was not finished are dropped and don't carry over
    // to the next visit.
    fixedPoints.clear();
    movingPoints.clear();
    pickHistory.clear();
    restoreHeldTAD();
    showSides(false);
    if (scene) {
        for (int i = 0; i < 6; ++i)
            if (existTAD(i)) showTADaxis(i, false, false);
        for (const char* name : {"tads_axis", "model_axis"})
            if (Axis3D* axis = scene->getAxisByName(QLatin1String(name))) axis->setVisible(false);
        disconnect(scene, nullptr, this, nullptr);
        // A request or an alignment left open ends with the page.
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    if (ui && connected) {
        for (int i = 0; i < 6; ++i) {
            disconnect(pickButton(i), nullptr, this, nullptr);
            disconnect(axisBox(i), nullptr, this, nullptr);
        }
        // This list has to match the widgets connected in connectUI. One left out would keep its
        // connection and respond twice after the page is entered again.
        for (QObject* sender : std::initializer_list<QObject*>{
                 ui->cbTadsAxis, ui->rbUseModelInsertDirection, ui->rbUseAverageInsertDirection,
                 ui->pbResetToOriginal, ui->pbImportUpperRefAdditional, ui->pbEditRefAdditional,
                 ui->pbRemoveUpperRefAdditional, ui->pbAlignRefModel, ui->pbResetPairPoints, ui->pbAlignFineRefModel,
                 ui->pbUndoLastPoint, ui->pbConfirmManualPosition, ui->pbRedefineRingSizes, ui->cbRingTolerant_TADS,
                 ui->cbRingOvalized_TADS, ui->pbAbortIdentification, ui->dsbRingDiameter,
                 ui->dsbCustomRingHoleDiameter, ui->dsbCustomRingHeight, ui->dsbArmThickness, ui->dsbRingHeight})
            disconnect(sender, nullptr, this, nullptr);
    }
    // With both flags cleared the next initialize runs in full and connectUI makes its connections
    // afresh.
    connected = false;
    started = false;
    releaseRingTransformer();
}

void CmdTADS::leave()
{
    if (!started) return;
    // A one-sided distalizer with a single TAD keeps it in a fixed slot: slot 1 for the left and
    // slot 0 for the right. If the left scheme's TAD was picked into slot 0 it is renamed to slot
    // 1; with both slots filled nothing moves.
    if (wizard && (wizard->isLeftMiniPlenkDistalizer() || wizard->isRightMiniPlenkDistalizer()) &&
        existTAD(0) != existTAD(1)) {
        if (wizard->isLeftMiniPlenkDistalizer() && existTAD(0)) moveTAD(0, 1);
        if (wizard->isRightMiniPlenkDistalizer() && existTAD(1)) moveTAD(1, 0);
    }
    if (treeView) treeView->cleanExtendedEntites();
    for (int i = 0; i < 6; ++i) cleanTAD(i, true);
    if (scene) scene->hideCommandTip();
    // Comes last because it clears started, which marks the step as left.
    disconnecUI();
}

// ---------------------------------------------------------------- axes

bool CmdTADS::showTADaxis(int slot, bool show, bool recreate)
{
    // The result says whether the axis is selected, not whether it is shown: true comes back just
    // for an axis that already existed and is green. A newly made axis is grey, so it gives false,
    // and recreating a selected axis therefore deselects it.
    if (!scene) return false;
    Axis3D* axis = scene->getAxisByName(slotName("tad_axis_", slot));
    if (axis && show && recreate) {
        scene->removeAxis(axis, false);
        axis = nullptr;
    }
    if (!axis) {
        // A request to hide an axis that doesn't exist ends here without making one.
        if (!show) return false;
        Object3D* screw = scene->getObjectByName(slotName("screw_", slot));
        if (!screw || !screw->getMesh()) return false;
        const point o = screw->getMesh()->getXrefO(), Y = screw->getMesh()->getXrefY();
        // The axis follows the Y direction of the screw's frame, from 10 units behind its origin
        // to 20 in front. For an origin at zero and Y pointing along world Z it runs from z = -10
        // to z = 20.
        const point from = o - 10.0f * Y, to = o + 20.0f * Y;
        if (Axis3D* made = scene->setAxis(&from[0], &to[0], kAxisGrey, 2, slotName("tad_axis_", slot)))
            made->setAlwaysVisible(true);
        // The average axis is centred on the screws that have an axis, so one more axis can shift
        // it and it has to be worked out again.
        updateCommonAxisDirection();
        return false;
    }
    axis->setVisible(show);
    return axis->getUniformColor() == QColor(Qt::green);
}

void CmdTADS::deleteTADaxis(int slot)
{
    if (scene) scene->removeAxis(scene->getAxisByName(slotName("tad_axis_", slot)), true);
}

void CmdTADS::updateAxisSelector()
{
    if (!scene || !ui) return;
    Axis3D* tadsAxis = scene->getAxisByName(QStringLiteral("tads_axis"));
    Axis3D* modelAxis = scene->getAxisByName(QStringLiteral("model_axis"));
    const bool common = tadsAxis || modelAxis;
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        const bool e = existTAD(i);
        // Without a common axis there is no selection to keep, so a colour left over from earlier
        // is set back to grey before showTADaxis reads it.
        if (e && !common)
            if (Axis3D* axis = scene->getAxisByName(slotName("tad_axis_", i))) axis->setUniformColor(kAxisGrey);
        // Creates the axis if the TAD has none yet, which may in turn rebuild the common axes.
        const bool s = e && showTADaxis(i, true, false);
        any = any || s;
        QCheckBox* box = axisBox(i);
        // Blocked so that showing the state doesn't count as the user's choice, which would bring
        // up the question in onToggleTadAxis and reset later steps.
        const QSignalBlocker block(box);
        box->setEnabled(e);
        box->setChecked(s);
    }
    // The common axes may have been remade by the axes just created.
    tadsAxis = scene->getAxisByName(QStringLiteral("tads_axis"));
    modelAxis = scene->getAxisByName(QStringLiteral("model_axis"));
    if (any) {
        const QSignalBlocker b1(ui->rbUseAverageInsertDirection), b2(ui->rbUseModelInsertDirection);
        // The radio buttons follow whichever common axis exists, the average one being looked at
        // first.
        if (tadsAxis) {
            ui->rbUseAverageInsertDirection->setChecked(true);
            tadsAxis->setVisible(true);
        } else if (modelAxis) {
            ui->rbUseModelInsertDirection->setChecked(true);
            modelAxis->setVisible(true);
        }
    } else {
        // With no TAD axis selected a common direction has no basis here, so both kinds are
        // removed and the frame is hidden below.
        scene->removeAxis(tadsAxis, false);
        scene->removeAxis(modelAxis, false);
    }
    {
        const QSignalBlocker block(ui->cbTadsAxis);
        ui->cbTadsAxis->setChecked(any);
    }
    ui->frTadsAxis->setVisible(any);
}

void CmdTADS::selectTADaxis(int slot, bool on)
{
    if (!scene) return;
    Axis3D* axis = scene->getAxisByName(slotName("tad_axis_", slot));
    if (!axis) return;
    // The colour has to change before the common axis is updated, since that update finds the
    // selected axes by their colour.
    axis->setUniformColor(on ? QColor(Qt::green) : kAxisGrey);
    updateCommonAxisDirection();
    if (wizard) wizard->resetLastSteps(1);
}

void CmdTADS::updateCommonAxisDirection()
{
    if (!scene || !ui || !wizard) return;
    // Both kinds are removed before one is built, so at most one common axis exists and its name
    // tells which mode is in force.
    for (const char* name : {"tads_axis", "model_axis"})
        scene->removeAxis(scene->getAxisByName(QLatin1String(name)), false);
    if (ui->rbUseAverageInsertDirection->isChecked()) {
        // The two sums cover different sets: the centre averages the screw origins of the slots
        // that have an axis, while the direction adds up just the green ones.
        point centre(0, 0, 0), direction(0, 0, 0);
        int m = 0, k = 0;
        for (int i = 0; i < 6; ++i) {
            Axis3D* axis = scene->getAxisByName(slotName("tad_axis_", i));
            if (!axis) continue;
            if (Object3D* screw = scene->getObjectByName(slotName("screw_", i)); screw && screw->getMesh()) {
                centre += screw->getMesh()->getXrefO();
                ++m;
            }
            if (axis->getUniformColor() == QColor(Qt::green)) {
                // Each direction is brought to unit length first, so that a longer axis doesn't
                // weigh more in the average.
                direction += meshkernel::normalized(axis->getDir());
                ++k;
            }
        }
        // An average needs at least two selected axes and two screws. Two exactly opposite
        // directions add up to zero and leave nothing to normalize, so no axis is made then.
        if (k > 1 && m > 1 && meshkernel::len2(direction) > 0.0f) {
            // For example, (0, 0, 1) and (0, 0.6, 0.8) add up to (0, 0.6, 1.8), which normalizes
            // to about (0, 0.32, 0.95). The axis then runs 10 units each way from the centre.
            const point d = meshkernel::normalized(direction), c = centre / float(m);
            const point from = c - 10.0f * d, to = c + 10.0f * d;
            if (Axis3D* axis = scene->setAxis(&from[0], &to[0], QColor(Qt::red), 3, QStringLiteral("tads_axis")))
                axis->setAlwaysVisible(true);
        }
    } else if (Object3D* arch = workingArchObject(); arch && arch->getMesh()) {
        // Until the next step is completed the model axis has no length: both ends sit on the
        // barycentre. It is still created, because its name in the scene records that the model
        // direction was chosen.
        float L = wizard->isNextStepCompleted() ? 10.0f : 0.0f;
        // The sign reverses the axis for the lower arch. With the barycentre at y = 5 the upper
        // axis runs from -5 to 15 and the lower one from 15 to -5.
        if (wizard->isLowerWorkingArch()) L = -L;
        const point b = arch->getMesh()->barycenter();
        const point from(b[0], b[1] - L, b[2]), to(b[0], b[1] + L, b[2]);
        if (Axis3D* axis = scene->setAxis(&from[0], &to[0], QColor(Qt::red), 3, QStringLiteral("model_axis")))
            axis->setAlwaysVisible(true);
    }
    scene->update();
}

namespace {

// True when the change may go on: asked (and accepted) only when the last step
// is defined; *asked tells whether the question came.
bool redefinitionGuard(Command* command, Wizard* wizard, const QString& title, bool* asked = nullptr)
{
    if (asked) *asked = false;
    // With no later work at stake the change goes ahead without a question, and asked stays false.
    if (!wizard || !wizard->isLastStepDefined()) return true;
    if (asked) *asked = true;
    return command->confirmAction(title, QCoreApplication::translate(
                                             "CmdTADS",
                                             "The already defined structure will be deleted and willhave to be rebuilt "
                                             "going back to the last step.\nAre you sure you want to proceed ?"));
}

}  // namespace

void CmdTADS::onShowEditAxis(bool on)
{
    if (!ui || !scene || !wizard) return;
    bool asked = false;
    if (!redefinitionGuard(this, wizard, tr("Change insert direction configuration?"), &asked)) {
        // The user refused, so the box goes back to its former state, blocked so that this doesn't
        // start the same question again.
        const QSignalBlocker block(ui->cbTadsAxis);
        ui->cbTadsAxis->setChecked(!on);
        return;
    }
    // Later steps are reset just when the question was put and accepted.
    if (asked) wizard->resetLastSteps(1);
    ui->frTadsAxis->setVisible(on);
    if (on) {
        // Opening the frame with no common axis yet starts on the model direction. The radio
        // buttons are set with their signals blocked, and the axis is then built once by the
        // explicit call.
        if (!scene->getAxisByName(QStringLiteral("tads_axis")) && !scene->getAxisByName(QStringLiteral("model_axis"))) {
            {
                const QSignalBlocker b1(ui->rbUseAverageInsertDirection), b2(ui->rbUseModelInsertDirection);
                ui->rbUseAverageInsertDirection->setChecked(false);
                ui->rbUseModelInsertDirection->setChecked(true);
            }
            updateCommonAxisDirection();
            if (!wizard->isNextStepCompleted())
                scene->showMessage(tr("The model insert direction will be\ndefined at the end of next step"));
        }
        return;
    }
    // These signals are left unblocked on purpose of effect: each box that was ticked runs
    // onToggleTadAxis, which turns its axis grey again.
    for (int i = 0; i < 6; ++i) axisBox(i)->setChecked(false);
    // Has to follow the loop above, because each axis deselected there rebuilds a common axis.
    for (const char* name : {"tads_axis", "model_axis"})
        scene->removeAxis(scene->getAxisByName(QLatin1String(name)), false);
    scene->update();
}

void CmdTADS::onToggleTadAxis(bool on)
{
    if (!ui) return;
    QObject* from = sender();
    if (!redefinitionGuard(this, wizard, tr("Change insert direction configuration?"))) {
        if (auto* box = qobject_cast<QCheckBox*>(from)) {
            const QSignalBlocker block(box);
            // A refusal puts the box back without a signal; the axis colour was never touched, so
            // the two agree again.
            box->setChecked(!on);
        }
        return;
    }
    selectTADaxis(slotOfButton(from), on);
}

void CmdTADS::onChangeInsertDirection(bool)
{
    if (!ui || !scene || !wizard) return;
    QObject* from = sender();
    // One of the two directions has to stay chosen, so a button switched off with nothing in its
    // place is switched on again.
    if (!ui->rbUseAverageInsertDirection->isChecked() && !ui->rbUseModelInsertDirection->isChecked()) {
        if (auto* radio = qobject_cast<QRadioButton*>(from)) {
            const QSignalBlocker block(radio);
            radio->setChecked(true);
        }
        return;
    }
    if (!redefinitionGuard(this, wizard, tr("Change insert direction configuration?"))) {
        const QSignalBlocker b1(ui->rbUseAverageInsertDirection), b2(ui->rbUseModelInsertDirection);
        // On a refusal the buttons are set from the axis that is in the scene, since the click has
        // already changed their own state.
        ui->rbUseAverageInsertDirection->setChecked(scene->getAxisByName(QStringLiteral("tads_axis")) != nullptr);
        ui->rbUseModelInsertDirection->setChecked(scene->getAxisByName(QStringLiteral("model_axis")) != nullptr);
        return;
    }
    {
        const QSignalBlocker b1(ui->rbUseAverageInsertDirection), b2(ui->rbUseModelInsertDirection);
        const bool average = from == ui->rbUseAverageInsertDirection;
        ui->rbUseAverageInsertDirection->setChecked(average);
        ui->rbUseModelInsertDirection->setChecked(!average);
    }
    // Done before the axis is rebuilt, because the model axis gets its length from
    // isNextStepCompleted and should match the wizard's state after the reset.
    wizard->resetLastSteps(1);
    updateCommonAxisDirection();
    // The model axis has no length at this stage and can't be seen, so the message tells the user
    // when it will appear.
    if (ui->rbUseModelInsertDirection->isChecked() && !wizard->isNextStepCompleted())
        scene->showMessage(tr("The model insert direction will be\ndefined at the end of next step"));
}
