// The TAD step's rings: the sizes of the custom rings (every ring rebuilt with
// its arch-side face kept in place, and its hidden screw pin), the
// confirmation of a ring moved by hand, and the project's ring radius,
// thickness and type, whose changes throw away the structures built on them.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QPushButton>
#include <QSignalBlocker>

#include "Frames.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "RotationBetween.h"
#include "TadGeometry.h"
#include "cmdtads.h"
#include "cmdtads_common.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

using tadstep::in;
using tadstep::kRingColour;
using tadstep::slotName;

namespace {

const QColor kPinColour(255, 137, 0);

// Only marked for translation here, under the context CmdTADS; the lookup happens where
// tr(kGuardText) is called.
const char* const kGuardText = QT_TRANSLATE_NOOP(
    "CmdTADS",
    "The already defined structure will be deleted and willhave to be rebuilt going back to the last step.\nAre you "
    "sure you want to proceed ?");

// Marks a change as accepted while it runs, so that the changes it sets off
// are not asked about again.
class AcceptedChange {
public:
    // The earlier value is saved and put back rather than simply cleared, so a nested change ends
    // with the flag still true for the outer one.
    explicit AcceptedChange(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~AcceptedChange() { flag = before; }

private:
    bool& flag;
    bool before;
};


}  // namespace

void CmdTADS::enableCustomRingFrame()
{
    if (!ui) return;
    ui->frRingManualParams->setEnabled(true);
    ui->frRingsParams->setEnabled(true);
}

// Rebuilds the hidden pin of a slot in the frame of its ring. The name matters:
// applyPostProcessing finds the screws by it and reads their frames. The sizes come from the
// boxes, not from the ring, so the boxes must hold the ring's values at the time of the call. A
// null ring is ignored.
void CmdTADS::placeScrew(Object3D* ring, int slot)
{
    if (!ring || !ring->getMesh() || !scene || !ui) return;
    const float hole = float(ui->dsbCustomRingHoleDiameter->value());
    // A hole diameter of 2 gives 0.95 and 1.1 for the first two sizes; the third is half the ring
    // height.
    Mesh* pin = meshkernel::makeScrewPin(hole / 2.0f - 0.05f, hole / 2.0f + 0.1f,
                                         float(ui->dsbCustomRingHeight->value()) / 2.0f);
    if (!pin) return;
    // Done in two steps: this turns z to y, and the next transform sends y to the ring's negative
    // Z, so what was built along z ends up pointing against the ring's Z.
    meshkernel::apply_xform(pin, meshkernel::rotationBetween(0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1e-6), false, true);
    const Mesh* r = ring->getMesh();
    meshkernel::apply_xform(pin,
                            meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), r->getXrefO(),
                                                 r->getXrefX(), -r->getXrefZ()),
                            true, true);
    const QString name = slotName("screw_", slot);
    scene->removeObject(scene->getObjectByName(name), false);
    if (Object3D* shell = scene->setObject(pin, name, false, false)) {
        shell->setUniformColor(kPinColour);
        shell->setVisible(false);
    }
}

// Builds a new ring in the old one's frame and swaps it in under the same name. A slot without a
// ring returns at once, which lets onChangeCustomRing run through all six.
void CmdTADS::changeCustomRing(int slot, float outerRadius, float innerRadius, float height)
{
    if (!scene) return;
    Object3D* old = scene->getObjectByName(slotName("custom_ring_", slot));
    if (!old || !old->getMesh()) return;
    // The old ring gives up its name but stays in the scene for now, as its frame and its link to
    // the transformer are still needed.
    old->setName(QStringLiteral("to_be_deleted"));
    const Mesh* m = old->getMesh();
    const point o = m->getXrefO(), X = m->getXrefX(), Y = m->getXrefY(), Z = m->getXrefZ();
    // The height is the last stored value. Going from 3 to 5 moves the centre by 1 along Z, so the
    // face at -1.5 is still at 1 - 2.5 = -1.5. Without stored sizes 0 is used, and the old origin
    // is then taken as the face itself.
    const float h0 = m->values.size() >= 3 ? m->values[m->values.size() - 1] : 0.0f;
    // The face on the arch side stays; the ring grows away from the arch.
    const point c = o - Z * ((h0 - height) / 2.0f);
    Mesh* ring = meshkernel::makeRing(outerRadius, innerRadius, height);
    if (!ring) {
        old->setName(slotName("custom_ring_", slot));
        return;
    }
    // The order is outer, inner, height; the next change reads the last one as the old height.
    ring->values.push_back(outerRadius);
    ring->values.push_back(innerRadius);
    ring->values.push_back(height);
    meshkernel::apply_xform(ring, meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), c, X, Y), true,
                            true);
    Object3D* shell = scene->setObject(ring, slotName("custom_ring_", slot), false, false);
    if (shell) {
        shell->setUniformColor(kRingColour);
        shell->setOpacity(0.75f);
        // The transformer is handed the new shell before the old one is removed, so it is not left
        // holding a removed object.
        if (ringTransformer && ringTransformer->getObject() == old) ringTransformer->changeObject(shell, nullptr);
    }
    scene->removeObject(old, false);
    placeScrew(shell, slot);
    showTADaxis(slot, true, true);
    // postProcessCompleted hid the arch when it became the previous one, so a restored arch has to
    // be shown again.
    if (restorePreviousArch())
        if (Object3D* arch = workingArchObject()) {
            arch->setOpacity(1.0f);
            arch->setVisible(true);
        }
    emit definitionChanged();
    markModified();
}

// The argument is ignored and all sizes are read from the boxes. With manual TADs the limits are
// applied first and every ring is then rebuilt; otherwise only the stored radius changes and the
// framework and bars made with the old one are removed.
void CmdTADS::onChangeCustomRing(double)
{
    if (!ui || !wizard || !scene) return;
    // A change is asked before it throws away what the last step built.
    if (!redefinitionAllowed(tr("Change ring sizes?"))) return;
    const AcceptedChange accepted(changeAccepted);
    if (wizard->haveManualTADS()) {
        // Keeps the hole at least 1.8 narrower than the ring, 0.9 on each side: a ring of 5 with a
        // hole of 4 gets a hole of 3.2. Signals are blocked so the correction does not start this
        // change again.
        if (ui->dsbRingDiameter->value() - ui->dsbCustomRingHoleDiameter->value() < 1.8) {
            const QSignalBlocker block(ui->dsbCustomRingHoleDiameter);
            ui->dsbCustomRingHoleDiameter->setValue(ui->dsbRingDiameter->value() - 1.8);
        }
        // An arm may not be thicker than the ring is high. onChangeRingHeight keeps the same rule
        // from the other side, by raising the ring.
        if (ui->dsbArmThickness->value() > ui->dsbCustomRingHeight->value())
            ui->dsbArmThickness->setValue(ui->dsbCustomRingHeight->value());
        for (int slot = 0; slot < 6; ++slot)
            changeCustomRing(slot, float(ui->dsbRingDiameter->value()) / 2.0f,
                             float(ui->dsbCustomRingHoleDiameter->value()) / 2.0f,
                             float(ui->dsbCustomRingHeight->value()));
        // Remembered as the last accepted sizes; redefinitionAllowed puts them back in the boxes
        // when a later change is refused.
        ringDiameter = float(ui->dsbRingDiameter->value());
        ringHoleDiameter = float(ui->dsbCustomRingHoleDiameter->value());
        ringHeight = float(ui->dsbCustomRingHeight->value());
    } else {
        wizard->processPrefs().TRingExternalRadius = float(ui->dsbRingDiameter->value()) / 2.0f;
        for (const char* name : {"frameWork", "frameWork_refined"})
            scene->removeObject(scene->getObjectByName(QLatin1String(name)), false);
        for (int i = 0; i < 4; ++i) {
            scene->removeCurve(scene->getCurveByName(slotName("bar_", i)), false);
            scene->removeObject(scene->getObjectByName(slotName("bar_def_", i)), false);
        }
    }
    emit definitionChanged();
    markModified();
}

// Stores the new thickness, raises manual rings that would be lower than the arms, and removes the
// arms, bars and framework made with the old value.
void CmdTADS::onChangeRingHeight(double value)
{
    if (!ui || !wizard || !scene) return;
    if (!redefinitionAllowed(tr("Change ring sizes?"))) return;
    const AcceptedChange accepted(changeAccepted);
    wizard->processPrefs().TRingThickness = float(value);
    if (wizard->haveManualTADS() && ui->dsbArmThickness->value() > ui->dsbCustomRingHeight->value())
        ui->dsbCustomRingHeight->setValue(ui->dsbArmThickness->value());
    if (hasTadArms()) {
        for (int i = 0; i < 6; ++i) scene->removeCurve(scene->getCurveByName(slotName("arm_", i)), false);
        // Schemes 39 to 41 have two arm shells to remove, others up to six. For scheme 40 the
        // names are "arm_def0_40" and "arm_def1_40".
        const int defs = in(scheme, 39, 41) ? 2 : 6;
        for (int i = 0; i < defs; ++i)
            scene->removeObject(scene->getObjectByName(QStringLiteral("arm_def%1_%2").arg(i).arg(scheme)), false);
        for (const char* name : {"frameWork", "frameWork_refined", "bar_def_0", "bar_def_1"})
            scene->removeObject(scene->getObjectByName(QLatin1String(name)), false);
        for (int i = 0; i < 2; ++i) scene->removeCurve(scene->getCurveByName(slotName("bar_", i)), false);
    }
    // The arms and the framework built on the rings are gone.
    emit definitionChanged();
    markModified();
}

// The variant without arms to clear: it stores the thickness, drops the framework and resets the
// last step.
void CmdTADS::onChangeRingHeight2(double value)
{
    if (!wizard || !scene) return;
    if (!redefinitionAllowed(tr("Change ring sizes?"))) return;
    wizard->processPrefs().TRingThickness = float(value);
    for (const char* name : {"frameWork", "frameWork_refined"})
        scene->removeObject(scene->getObjectByName(QLatin1String(name)), false);
    wizard->resetLastSteps(1);
    markModified();
}

// Searches by prefix, so "frameWork" also finds "frameWork_refined", and "arm_" and "bar_" find
// both the curves and the shells.
bool CmdTADS::laterResultsExist() const
{
    if (!scene) return false;
    for (const char* name : {"frameWork", "arm_", "bar_"})
        if (!scene->getAllObjectStartingWithName(QLatin1String(name)).isEmpty() ||
            !scene->getAllCurvesStartingWithName(QLatin1String(name)).isEmpty())
            return true;
    return false;
}

// Asks before a change that would cost later results. It agrees silently inside an already
// accepted change, or when nothing has been built yet. On refusal it returns false after resetting
// the boxes, with their signals blocked so that this does not count as a new change.
bool CmdTADS::redefinitionAllowed(const QString& title)
{
    if (!wizard || !ui || changeAccepted) return true;
    if (!wizard->isLastStepDefined() && !laterResultsExist()) return true;
    if (confirmAction(title, tr(kGuardText))) return true;
    // Refused: the boxes show the values the project and the rings hold.
    const QSignalBlocker b1(ui->dsbRingDiameter), b2(ui->dsbCustomRingHoleDiameter), b3(ui->dsbCustomRingHeight),
        b4(ui->dsbArmThickness), b5(ui->dsbRingHeight);
    ui->dsbArmThickness->setValue(wizard->getRingThickness());
    ui->dsbRingHeight->setValue(wizard->getRingThickness());
    // Manual sizes come from the members last set by onChangeCustomRing; otherwise the diameter is
    // twice the project's radius.
    if (wizard->haveManualTADS()) {
        ui->dsbRingDiameter->setValue(ringDiameter);
        ui->dsbCustomRingHoleDiameter->setValue(ringHoleDiameter);
        ui->dsbCustomRingHeight->setValue(ringHeight);
    } else {
        ui->dsbRingDiameter->setValue(2.0 * wizard->getRingExternalRadius());
    }
    return false;
}

// Only unlocks the size fields. Nothing is deleted yet; that happens when a size is actually
// changed.
void CmdTADS::onConfirmRedefineRing()
{
    if (confirmAction(tr("Redefine custom ring parameters?"),
                      tr("Are you sure you want to proceed?\nAll elements built later using these elements will be "
                         "deleted.")))
        enableCustomRingFrame();
}

// Shared by the two type check boxes, with sender() telling which one was used, so it is meant to
// run from their signals.
void CmdTADS::onChangeRing()
{
    if (!ui || !wizard) return;
    QObject* from = sender();
    // A reference into the preferences: assigning to it below changes the project directly.
    int& type = wizard->processPrefs().TRingType;
    if (wizard->isLastStepDefined() && !confirmAction(tr("Change ring type?"), tr(kGuardText))) {
        const QSignalBlocker b1(ui->cbRingTolerant_TADS), b2(ui->cbRingOvalized_TADS);
        ui->cbRingTolerant_TADS->setChecked(type == 1);
        ui->cbRingOvalized_TADS->setChecked(type == 2);
        return;
    }
    const int chosen = from == ui->cbRingTolerant_TADS ? 1 : 2;
    // Choosing the type already in force resets nothing and leaves the project unmodified.
    if (chosen != type) {
        type = chosen;
        wizard->resetLastSteps(1);
        markModified();
    }
}

void CmdTADS::onConfirmManualPosition()
{
    if (!ui || !scene || !wizard) return;
    Object3D* ring = ringTransformer ? ringTransformer->getObject() : nullptr;
    if (ring) {
        // The ring's mesh is settled first, because placeScrew takes the pin's position from that
        // mesh's frame.
        ring->restoreMeshFormGeometry(false);
        placeScrew(ring, currentTAD);
        showTADaxis(currentTAD, true, true);
        updateAxisSelector();
    }
    refreshTree(true);
    unlockNavigation();
    wizard->updateBar();
    enablePickPage();
    ui->pbConfirmManualPosition->setEnabled(false);
    // Released last, since the ring worked on above was obtained from the transformer.
    releaseRingTransformer();
    emit definitionAdded();
    markModified();
}
