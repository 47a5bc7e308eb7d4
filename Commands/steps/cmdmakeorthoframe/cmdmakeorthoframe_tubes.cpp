// Catalogue tubes on the framework: placed by a pick on its vestibular side,
// moved and turned with the object transformer, removed together.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelConstructor.h"
#include "RotationBetween.h"
#include "TreeViewFrame.h"
#include "cmdmakeorthoframe.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::kTubeColour;

// Only the four x/y entries are written; the others keep what a fresh xform holds. Positive angles
// turn x towards y: 90 degrees gives c = 0 and s = 1, so (1, 0, 0) goes to (0, 1, 0).
meshkernel::xform turnAboutZ(double degrees)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    meshkernel::xform t;
    t(0, 0) = c;
    t(0, 1) = -s;
    t(1, 0) = s;
    t(1, 1) = c;
    return t;
}

}  // namespace

void CmdMakeOrthoFrame::endTubeEdit()
{
    if (!m_tubeTransformer) return;
    // The tube is looked up while the transformer still exists, since getObject() tells which one
    // it holds. Matching against objects found in the scene leaves this null for a tube already
    // removed, and the restore below is then skipped.
    Object3D* tube = nullptr;
    for (const char* n : {"tube_left", "tube_right"})
        if (Object3D* o = scene->getObjectByName(QLatin1String(n)); o && m_tubeTransformer->getObject() == o) tube = o;
    delete m_tubeTransformer;
    m_tubeTransformer = nullptr;
    if (tube) tube->restoreMeshFormGeometry(false);
}

void CmdMakeOrthoFrame::onToggleTubes(bool on)
{
    if (!m_cbEnableTubes) return;
    m_pbAddTube->setEnabled(on);
    const bool left = scene->getObjectByName(QStringLiteral("tube_left")) != nullptr;
    const bool right = scene->getObjectByName(QStringLiteral("tube_right")) != nullptr;
    m_pbEditLeftTube->setEnabled(on && left);
    m_pbEditRightTube->setEnabled(on && right);
    // Signals are blocked so that clearing the buttons from here does not pass for a user's
    // action.
    auto uncheck = [this] {
        const QSignalBlocker b1(m_pbEditLeftTube), b2(m_pbEditRightTube);
        m_pbEditLeftTube->setChecked(false);
        m_pbEditRightTube->setChecked(false);
    };
    uncheck();
    // Reads the enabled states set just above: with the switch on and just a left tube present,
    // the left button is enabled and so is removal; with no tube, removal is off.
    m_pbRemoveTubes->setEnabled(on && (m_pbEditLeftTube->isEnabled() || m_pbEditRightTube->isEnabled()));
    endTubeEdit();
    uncheck();
    // Switching off hides the tubes but keeps them in the scene, so switching on again shows the
    // same ones.
    for (const char* n : {"tube_left", "tube_right"})
        if (Object3D* o = scene->getObjectByName(QLatin1String(n))) o->setVisible(on);
    scene->update();
}

void CmdMakeOrthoFrame::onPickTubePosition()
{
    endTubeEdit();
    {
        const QSignalBlocker b1(m_pbEditLeftTube), b2(m_pbEditRightTube);
        m_pbEditLeftTube->setChecked(false);
        m_pbEditRightTube->setChecked(false);
    }
    // The same action starts and cancels a pick. This is the mode before the call: true means
    // cancel, which ends the request, unfreezes the page and returns the tubes to full opacity.
    const bool was = scene->getPickMode();
    if (was)
        endPickRequest();
    else
        askForPick(tr("Please select a point on the vestibular side of the framework\nwhere place the tube"));
    scene->setActiveMeshPicking(!was);
    scene->setPickMode(!was);
    // onPointPickedOnMesh drops points while this is true, so it has to be false once a pick has
    // been asked for.
    m_pickIdle = was;
    freeze_during_pick(!was);
    for (const char* n : {"tube_left", "tube_right"})
        if (Object3D* o = scene->getObjectByName(QLatin1String(n))) o->setOpacity(was ? 1.0f : 0.2f);
    scene->update();
}

void CmdMakeOrthoFrame::setInterfaceLocked(bool locked)
{
    if (locked) {
        // The space is reserved before the frame is hidden and given up only after it is shown
        // again below, so the layout does not jump in between.
        setRetainSizeWhenHidden(ui->frameNavigation);
        ui->frameNavigation->setVisible(false);
        ui->wizardframe->setEnabled(false);
        if (mainWindow) mainWindow->setMenuEnabled(false);
    } else {
        if (mainWindow) mainWindow->setMenuEnabled(true);
        ui->frameNavigation->setVisible(true);
        ui->wizardframe->setEnabled(true);
        clearRetainSizeWhenHidden(ui->frameNavigation);
    }
}

void CmdMakeOrthoFrame::freeze_during_pick(bool freeze)
{
    ui->frCommands_FrameWork->setEnabled(!freeze);
    ui->frParameters_FrameWork->setEnabled(!freeze);
    ui->frRingChoice_FrameWork->setEnabled(!freeze);
    // The test on the left button stands for both, so the two buttons must be created together.
    // Unfreezing does not enable them blindly: each one needs its tube in the scene.
    if (m_pbEditLeftTube) {
        m_pbEditLeftTube->setEnabled(!freeze && scene->getObjectByName(QStringLiteral("tube_left")));
        m_pbEditRightTube->setEnabled(!freeze && scene->getObjectByName(QStringLiteral("tube_right")));
    }
    if (freeze) {
        if (m_pbRemoveTubes) m_pbRemoveTubes->setEnabled(false);
    } else if (m_pbRemoveTubes) {
        m_pbRemoveTubes->setEnabled(m_pbEditLeftTube->isEnabled() || m_pbEditRightTube->isEnabled());
    }
    setInterfaceLocked(freeze);
}

void CmdMakeOrthoFrame::onPointPickedOnMesh(point p, int, QString name)
{
    if (m_pickIdle) return;
    // A refused point leaves pick mode on and the page frozen, so the user can try again. The test
    // is on part of the name, but the surface used below is the one called frameworkName().
    if (!name.contains(QStringLiteral("frameWork"))) {
        refusePick(name.isEmpty() ? missedPickReason() : tr("That point is not on the framework."));
        return;
    }
    Object3D* surface = scene->getObjectByName(frameworkName());
    if (!surface) return;
    float normal[3] = {0, 0, 0};
    if (!surface->getLocalNormalByPoint(p.v, normal, -1.0f)) return;
    point n(normal[0], normal[1], normal[2]);
    // Outward means away from the plane x = 0. At x = 20 a normal with x = 0.8 gives 0.8 and
    // passes; at x = -20 the same normal gives -0.8 and is refused.
    const float s = p[0] > 0 ? n[0] : -n[0];
    if (s < 0) {
        // Not the vestibular side: picking goes on.
        refusePick(tr("That point is on the inner side of the framework: a tube goes on its outer (vestibular) side."));
        return;
    }
    // The point is accepted from here on, so pick mode ends before the tube is built and no second
    // point can start another one.
    currentPickRequest.clear();
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    m_pickIdle = true;

    const bool rightSide = p[0] < 0;
    const bool upper = wizard->isUpperWorkingArch();
    QuarnelConstructor catalogue;
    Mesh* tube = nullptr;
    // The two catalogue parts are shared crosswise: S6604_12 serves upper right and lower left,
    // S6604_13 lower right and upper left. Each case has its own turns about z to bring the part
    // round for its side.
    if (rightSide && upper) {
        tube = catalogue.S6604_12();
        if (tube) meshkernel::apply_xform(tube, turnAboutZ(180), true, false);
    } else if (rightSide) {
        tube = catalogue.S6604_13();
        if (tube) {
            meshkernel::apply_xform(tube, turnAboutZ(90), true, false);
            meshkernel::apply_xform(tube, turnAboutZ(180), false, true);
        }
    } else if (upper) {
        tube = catalogue.S6604_13();
        if (tube) meshkernel::apply_xform(tube, turnAboutZ(-90), true, false);
    } else {
        tube = catalogue.S6604_12();
        if (tube) meshkernel::apply_xform(tube, turnAboutZ(180), false, true);
    }
    const QString tubeName = rightSide ? QStringLiteral("tube_right") : QStringLiteral("tube_left");
    for (const char* t : {"tube_left", "tube_right"})
        if (Object3D* o = scene->getObjectByName(QLatin1String(t))) o->setOpacity(1.0f);
    // Without a catalogue mesh the page is released and a tube already on that side stays as it
    // was.
    if (!tube) {
        freeze_during_pick(false);
        return;
    }

    // The normal from two rays across the framework just above and below the
    // pick, when both meet it.
    const float sigma = rightSide ? -1.0f : 1.0f;
    // The rays start 2 units outside the pick and run towards x = 0. For a pick at (-20, 5, 3)
    // sigma is -1, so they start at (-22, 5, 3.5) and (-22, 5, 2.5) and go along +x.
    const float dir[3] = {-sigma, 0.0f, 0.0f};
    float hitA[3], hitB[3];
    const float fromA[3] = {p[0] + 2 * sigma, p[1], p[2] + 0.5f};
    const float fromB[3] = {p[0] + 2 * sigma, p[1], p[2] - 0.5f};
    if (surface->IntersectWithRay(fromA, dir, hitA) && surface->IntersectWithRay(fromB, dir, hitB)) {
        float na[3] = {0, 0, 0}, nb[3] = {0, 0, 0};
        surface->getLocalNormalByPoint(hitA, na, -1.0f);
        surface->getLocalNormalByPoint(hitB, nb, -1.0f);
        const point sum(na[0] + nb[0], na[1] + nb[1], na[2] + nb[2]);
        // Two opposite normals add up to zero and cannot be normalised, hence the fixed direction.
        // If either ray misses, the normal at the pick itself stays in use.
        n = meshkernel::len2(sum) > 0 ? meshkernel::normalized(sum) : point(1, 0, 0);
    }
    meshkernel::xform R = meshkernel::rotationBetween(sigma, 0, 0, n[0], n[1], n[2], 1e-6);
    // The rotation stands on the right, so the tube is first turned about its own origin, from the
    // side's outward x direction to n, and then moved to the pick.
    meshkernel::xform placed = meshkernel::xform::translation(double(p[0]), double(p[1]), double(p[2])) * R;
    meshkernel::apply_xform(tube, placed, true, true);
    // There is one tube per side: a new pick on the same side replaces the earlier tube under that
    // name.
    scene->removeObject(scene->getObjectByName(tubeName));
    if (Object3D* o = scene->setObject(tube, tubeName, false, false)) o->setUniformColor(kTubeColour);
    scene->hideMessage();
    scene->update();
    // Must follow setObject, because unfreezing looks the tubes up by name to decide which edit
    // and remove buttons to enable.
    freeze_during_pick(false);
    emit definitionChanged();
    markModified();
}

void CmdMakeOrthoFrame::onEditTube(bool checked)
{
    if (treeView) treeView->setAnnotationsEnabled(!checked);
    if (checked) {
        setInterfaceLocked(true);
    } else {
        setInterfaceLocked(false);
        wizard->updateBar();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frRingChoice_FrameWork, ui->frParameters_FrameWork,
                                                     ui->cbExportArches, ui->cbExportArchesSupports,
                                                     ui->pbExportFrameWork, ui->pbRebuildFrameWork})
        w->setEnabled(!checked);
    enableOnlyThisTab(QStringLiteral("Quarnel tubes"), checked);
    m_cbEnableTubes->setEnabled(!checked);
    m_pbAddTube->setEnabled(!checked);
    m_pbRemoveTubes->setEnabled(!checked);
    // Both edit buttons share this slot and sender() tells them apart. A call from anywhere but
    // the left button counts as the right tube.
    const bool left = sender() == m_pbEditLeftTube;
    Object3D* tube = scene->getObjectByName(left ? QStringLiteral("tube_left") : QStringLiteral("tube_right"));
    {
        QPushButton* other = left ? m_pbEditRightTube : m_pbEditLeftTube;
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    const bool editingThis = m_tubeTransformer && tube && m_tubeTransformer->getObject() == tube;
    // Going from left to right finds the transformer on the other tube, so it is ended here and a
    // new one made below. Checking the tube already being edited keeps its transformer.
    if (!(editingThis && checked)) endTubeEdit();
    if (checked && tube && !m_tubeTransformer) {
        m_tubeTransformer = new ObjectTransformer(tube, nullptr, scene, false);
        m_tubeTransformer->attachHandlers(0);
        // Later steps are told as soon as editing starts, not when the tube is first moved.
        emit definitionChanged();
        markModified();
    }
}

void CmdMakeOrthoFrame::onRemoveTubes()
{
    // With nothing to remove, the question is skipped and the rest just resets the buttons.
    const bool any = m_tubeTransformer || scene->getObjectByName(QStringLiteral("tube_left")) ||
                     scene->getObjectByName(QStringLiteral("tube_right"));
    if (any && !confirmAction(tr("Remove the tubes"), tr("Are you sure you want to delete the defined tubes?"))) return;
    // The transformer goes before the tube it works on. endTubeEdit() is not used, as restoring a
    // tube about to be removed would serve nothing.
    delete m_tubeTransformer;
    m_tubeTransformer = nullptr;
    for (const char* n : {"tube_left", "tube_right"}) scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    {
        const QSignalBlocker b1(m_pbEditLeftTube), b2(m_pbEditRightTube);
        m_pbEditLeftTube->setChecked(false);
        m_pbEditRightTube->setChecked(false);
        m_pbEditLeftTube->setEnabled(false);
        m_pbEditRightTube->setEnabled(false);
    }
    m_pbRemoveTubes->setEnabled(false);
    scene->update();
    emit definitionChanged();
    markModified();
}
