// The arms step: the two hooks, placed by a pick onto a band or the arch,
// moved with the object transformer, flipped, converted into additional arms
// and removed.
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <set>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "QuarnelConstructor.h"
#include "RotationBetween.h"
#include "TreeViewFrame.h"
#include "armnames.h"
#include "cmdarms.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;
using meshkernel::xform;

namespace {

using cmdkit::latin;

using cmdkit::localNormal;

}  // namespace

// The scene's curve names are the record of which hooks exist: a side's buttons come alive when
// its curve is found and enable is true. With enable false the hook curves are also hidden, so one
// call sets both what can be clicked and what is seen.
void CmdArms::updateHooksUI(bool enable)
{
    const bool L = scene->getCurveByName(latin("hook_left")) != nullptr;
    const bool R = scene->getCurveByName(latin("hook_right")) != nullptr;
    ui->pbEditLeftHook->setEnabled(L && enable);
    ui->pbFlipLeftHook->setEnabled(L && enable);
    ui->pbConvertLeftHook->setEnabled(L && enable);
    ui->pbEditRightHook->setEnabled(R && enable);
    ui->pbFlipRightHook->setEnabled(R && enable);
    ui->pbConvertRightHook->setEnabled(R && enable);
    // Reads back the edit buttons set just above, so it must follow them. isEnabled() is also
    // false while a parent widget is disabled, in which case the remove buttons go grey and the
    // caption below reads "Add hook".
    ui->pbRemoveLeftHook->setEnabled(enable && ui->pbEditLeftHook->isEnabled());
    ui->pbRemoveRightHook->setEnabled(enable && ui->pbEditRightHook->isEnabled());
    {
        // setChecked() emits toggled when the state changes; the blockers keep this refresh from
        // being taken for the user ending an edit.
        const QSignalBlocker b1(ui->pbEditLeftHook), b2(ui->pbEditRightHook);
        ui->pbEditLeftHook->setChecked(false);
        ui->pbEditRightHook->setChecked(false);
    }
    // Only with both sides filled is the next pick sure to replace a hook. With a left hook alone
    // the caption stays "Add hook", though a pick at x >= 0 would still replace it.
    ui->pbPickHookPosition->setText(ui->pbEditLeftHook->isEnabled() && ui->pbEditRightHook->isEnabled()
                                        ? tr("Redefine hook")
                                        : tr("Add hook"));
    for (const char* name : {"hook_left", "hook_right"})
        if (Curve3D* c = scene->getCurveByName(latin(name))) c->setVisible(enable);
    scene->update();
}

void CmdArms::onPickHookPosition()
{
    // Asked before anything is torn down, so a refusal leaves the editor, the transformer and the
    // preview as they were.
    if (!confirmLaterStepsChange()) return;
    deleteEditor();
    deleteTransformer();
    cleanPreview();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->frAddArmsOptions, ui->frArms, ui->pbAddArm, ui->pbAddConformedArm, ui->pbAddShortArm,
             ui->pbRemoveArm, ui->pbPickHookPosition, ui->pbPreview_Arms, ui->pbFlipLeftHook, ui->pbFlipRightHook,
             ui->pbConvertLeftHook, ui->pbConvertRightHook, ui->pbRemoveLeftHook, ui->pbRemoveRightHook})
        w->setEnabled(false);
    ui->lwAdditionalsArms->clearSelection();
    updateAddArmsUI(false);
    {
        const QSignalBlocker b1(ui->pbEditLeftHook), b2(ui->pbEditRightHook);
        ui->pbEditLeftHook->setChecked(false);
        ui->pbEditRightHook->setChecked(false);
    }
    askForPick(tr("Please select a point\nwhere place the hook"));
    // Routes the next mesh pick to placeHook() and makes a missed pick be refused as a hook pick.
    // placeHook() clears it at its end.
    pickingHook = true;
    if (treeView) {
        // The working arch is shown opaque and its tree row locked for the length of the pick;
        // placeHook() puts it back to 50 and unlocks the row.
        const TreeElement archRow = wizard->isUpperWorkingArch() ? UPPER_ARCH : LOWER_ARCH;
        treeView->setOpacity(archRow, 100, true);
        treeView->setElementEnabled(archRow, false);
    }
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    lockNavigation();
    scene->update();
}

// Builds the template hook near the origin, names it after the side of P, turns it about Z while
// it is still there, then carries object and curve to the picked surface with one common
// transform. Whatever hook the side had before is replaced.
void CmdArms::placeHook(point P, const QString& name)
{
    Object3D* picked = scene->getObjectByName(name);
    // This first normal decides which way the hook faces. It is replaced further down if the two
    // probe rays both find the surface.
    point N = localNormal(picked, P);
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);

    // The template as "hook", drawn once by the arm editor.
    if (Object3D* old = scene->getObjectByName(latin("hook"))) scene->removeObject(old, false);
    if (Curve3D* old = scene->getCurveByName(latin("hook"))) scene->removeCurve(old);
    QuarnelConstructor parts;
    meshkernel::Mesh* hookMesh = parts.DelaireHook();
    // Copied now because the mesh is handed to the scene on the next line, while initEditor()
    // still needs the points.
    const std::vector<point> points = hookMesh->vertices;
    Object3D* def = scene->setObject(hookMesh, latin("hook"), false, true);
    initEditor(latin("hook"), points, latin("hook"), 1.0f, {}, 0.0f, 0.0f);
    scene->setActiveCurvePicking(false);
    if (editor) {
        // The editor was only needed to draw the curve. Disconnecting first keeps its teardown
        // from reaching this step's slots, and the null pointer tells later code that no edit is
        // open.
        disconnect(editor, nullptr, this, nullptr);
        delete editor;
        editor = nullptr;
    }
    Curve3D* curve = scene->getCurveByName(latin("hook"));

    // x = 0 counts as left. The side's old object and curve go before the template takes their
    // name, so a lookup by name cannot find the old hook.
    const QString side = P[0] >= 0.0f ? latin("hook_left") : latin("hook_right");
    if (Object3D* old = scene->getObjectByName(side)) scene->removeObject(old, false);
    if (Curve3D* old = scene->getCurveByName(side)) scene->removeCurve(old);
    if (curve) curve->setName(side);
    if (def) def->setName(side);

    // Half turns about Z by the side and the arch.
    const bool upper = wizard->isUpperWorkingArch();
    const double R = upper ? M_PI / 2 : -M_PI / 2;
    // True on an upper arch where the surface faces more along Y than along X; it reverses the
    // choice made in E.
    const bool s = upper && std::fabs(N[1]) > std::fabs(N[0]);
    // The normal's X part measured away from the middle: positive when the surface faces outward
    // on either side.
    const float m = P[0] > 0.0f ? N[0] : -N[0];
    // Upper arch, P x = 20, N = (0.9, 0.3, 0): s is false, m = 0.9, both sides of the comparison
    // are false, so E is true and D is +X. At x = -20 with N = (-0.9, 0.3, 0), E is false and D is
    // -X, outward again. With N = (0.3, 0.9, 0) at x = 20, s is true and D becomes -X.
    const bool E = (P[0] < 0.0f) == (s != (m < 0.0f));
    const point Z(0, 0, 1);
    // +90 degrees on either arch (the lower arch's -90 then 180).
    const xform pointsTurn = xform::rotation(M_PI / 2, Z);
    xform frameTurn;
    if (upper)
        frameTurn = E ? xform() : xform::rotation(M_PI, Z);
    else
        frameTurn = E ? xform::rotation(R, Z) : xform();
    const point D = E ? point(1, 0, 0) : point(-1, 0, 0);
    if (def) {
        def->applyTransform2(pointsTurn, false, true);
        def->applyTransform2(frameTurn, true, false);
    }
    if (curve) curve->applyTransform(pointsTurn);

    // The surface under the hook's end.
    if (picked) {
        // Two probes start 2 units out along D, half a unit above and below P, and look back at
        // the surface. For P = (20, 5, 3) and D = +X they start at (22, 5, 3.5) and (22, 5, 2.5).
        const point A = P + D * 2.0f + point(0, 0, 0.5f), B = P + D * 2.0f - point(0, 0, 0.5f);
        const point back = -D;
        float ha[3], hb[3];
        // Both rays must hit; otherwise the normal at the picked point stays. Averaging two places
        // keeps one uneven facet from tilting the hook.
        if (picked->IntersectWithRay(&A[0], &back[0], ha) && picked->IntersectWithRay(&B[0], &back[0], hb))
            N = meshkernel::normalized(localNormal(picked, point(ha[0], ha[1], ha[2])) +
                                       localNormal(picked, point(hb[0], hb[1], hb[2])));
    }
    // Read from right to left: D is turned onto N about the origin, then the hook is moved to P +
    // N, off the surface along the normal. The other order would swing the hook away from P.
    const xform T = xform::translation(P + N) * meshkernel::rotationBetween(D[0], D[1], D[2], N[0], N[1], N[2], 1e-6);
    if (def) def->applyTransform2(T, true, true);
    if (curve) curve->applyTransform(T);

    endPickRequest();
    scene->update();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frArms, ui->lwAdditionalsArms, ui->pbAddArm,
                                                      ui->pbAddConformedArm, ui->pbAddShortArm, ui->pbPickHookPosition,
                                                      ui->pbPreview_Arms})
        w->setEnabled(true);
    unlockNavigation();
    updateAddArmsUI(false);
    // Has to come after the renaming above, since it finds the hooks by their names.
    updateHooksUI(true);
    emit definitionChanged();
    markModified();
    if (treeView) {
        const TreeElement archRow = wizard->isUpperWorkingArch() ? UPPER_ARCH : LOWER_ARCH;
        treeView->setOpacity(archRow, 50, true);
        treeView->setElementEnabled(archRow, true);
    }
    pickingHook = false;
}

// Serves both edit buttons and tells them apart by sender(). Called directly, with no sender, it
// would act on the right hook.
void CmdArms::onEditHook(bool down)
{
    deleteEditor();
    cleanPreview();
    const bool left = sender() == ui->pbEditLeftHook;
    const QString side = left ? latin("hook_left") : latin("hook_right");
    Object3D* def = scene->getObjectByName(side);
    Curve3D* curve = scene->getCurveByName(side);
    // The question is put only when no hook is being edited yet; going straight from one hook to
    // the other does not ask again. On a refusal the button is unchecked silently, so that this
    // slot is not entered a second time.
    if (def && down && !hookTransformer && !confirmLaterStepsChange()) {
        const QSignalBlocker b(left ? ui->pbEditLeftHook : ui->pbEditRightHook);
        (left ? ui->pbEditLeftHook : ui->pbEditRightHook)->setChecked(false);
        return;
    }
    // A transformer is bound to one object. Going from the left hook to the right one finds the
    // left object in it, so it is dropped before a new one is made.
    if (hookTransformer && (!down || hookTransformer->getObject() != def)) deleteTransformer();
    if (def && down) {
        hookTransformer = new ObjectTransformer(def, curve, scene, false);
        hookTransformer->attachHandlers();
        emit definitionChanged();
        markModified();
    }
    {
        // Makes the two edit buttons exclude each other by hand, without a toggled signal from
        // either.
        const QSignalBlocker b1(ui->pbEditLeftHook), b2(ui->pbEditRightHook);
        (left ? ui->pbEditLeftHook : ui->pbEditRightHook)->setChecked(down);
        (left ? ui->pbEditRightHook : ui->pbEditLeftHook)->setChecked(false);
    }
    // True when the edit ends: the rest of the page is locked while a hook is being moved and
    // opened again afterwards.
    const bool F = !down;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frArms, ui->lwAdditionalsArms, ui->pbAddArm,
                                                      ui->pbAddConformedArm, ui->pbAddShortArm, ui->pbPickHookPosition,
                                                      ui->pbPreview_Arms})
        w->setEnabled(F);
    ui->frAddArmsOptions->setEnabled(false);
    ui->pbRemoveArm->setEnabled(false);
    {
        const QSignalBlocker block(ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->clearSelection();
    }
    updateAddArmsUI(false);
    updateUI();
    const bool L = scene->getObjectByName(latin("hook_left")) != nullptr;
    const bool R = scene->getObjectByName(latin("hook_right")) != nullptr;
    // Set after updateUI(), so these lines have the last word. During an edit they stay off, which
    // keeps a hook from being flipped, converted or removed under its transformer.
    ui->pbFlipLeftHook->setEnabled(F && L);
    ui->pbConvertLeftHook->setEnabled(F && L);
    ui->pbRemoveLeftHook->setEnabled(F && L);
    ui->pbFlipRightHook->setEnabled(F && R);
    ui->pbConvertRightHook->setEnabled(F && R);
    ui->pbRemoveRightHook->setEnabled(F && R);
}

// Gives the hook a half turn about an axis through its frame origin, parallel to its last segment.
// The turn leaves that axis unchanged, so a second flip brings the hook back, up to rounding.
void CmdArms::flipHookOf(const QString& side)
{
    Object3D* def = scene->getObjectByName(side);
    Curve3D* curve = scene->getCurveByName(side);
    if (!def || !def->getMesh() || def->getMesh()->vertices.size() < 2) return;
    // A reference to the live vertices, which applyTransform2() moves; the axis and T are
    // therefore worked out first.
    const std::vector<point>& p = def->getMesh()->vertices;
    const size_t k = p.size();
    const point a = meshkernel::normalized(p[k - 2] - p[k - 1]);
    const point O = def->getMesh()->getXrefO();
    // From right to left: O goes to the origin, the half turn is made, and O goes back, so O
    // itself stays in place. The curve gets the same T to stay on its object.
    const xform T = xform::translation(O) * xform::rotation(M_PI, a) * xform::translation(-O);
    def->applyTransform2(T, false, true);
    if (curve) curve->applyTransform(T);
    scene->update();
    emit definitionChanged();
    markModified();
}

void CmdArms::onFlipHook()
{
    const bool left = sender() == ui->pbFlipLeftHook;
    if (!confirmLaterStepsChange()) return;
    deleteEditor();
    deleteTransformer();
    cleanPreview();
    {
        const QSignalBlocker block(ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->clearSelection();
    }
    flipHookOf(left ? latin("hook_left") : latin("hook_right"));
}

// Keeps the hook's shape and only gives its object and curve the names of an additional arm. The
// hook names then find nothing, so the side is free for a new hook.
void CmdArms::onConvertHook()
{
    const bool left = sender() == ui->pbConvertLeftHook;
    if (!confirmAction(tr("Convert the hook?"), tr("Are you sure you want to convert this hook into a modifiable arm?")))
        return;
    if (!confirmLaterStepsChange()) return;
    deleteEditor();
    deleteTransformer();
    cleanPreview();
    {
        const QSignalBlocker block(ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->clearSelection();
    }
    updateAddArmsUI(false);
    const QString side = left ? latin("hook_left") : latin("hook_right");
    Object3D* def = scene->getObjectByName(side);
    Curve3D* curve = scene->getCurveByName(side);
    if (!def && !curve) return;
    // Taken once, so that the object, the curve and the list row carry the same number.
    const int k = nextAdditionalArmNumber();
    // makeAdditionalArm() passes half the diameter and the minimum distance here, so 0.6 and 0.4
    // stand for an arm 1.2 thick kept 0.4 clear.
    if (def) def->setName(armnames::additionalArmDefinitionName(k, 0.6, 0.4));
    if (curve) {
        curve->setName(armnames::additionalArmCurveName(k));
        curve->setUniformColor(QColor(Qt::cyan));
    }
    updateHooksUI(true);
    {
        const QSignalBlocker block(ui->lwAdditionalsArms);
        auto* item = new QListWidgetItem(tr("Arm %1").arg(k), ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->setCurrentItem(item);
    }
    scene->update();
    emit definitionChanged();
    markModified();
}

void CmdArms::onRemoveHooks()
{
    if (!confirmAction(tr("Remove the hooks?"), tr("Are you sure you want to delete these elements?"))) return;
    if (!confirmLaterStepsChange()) return;
    deleteEditor();
    deleteTransformer();
    cleanPreview();
    ui->lwAdditionalsArms->clearSelection();
    // Object and curve are looked up separately, so a hook that has only one of them is still
    // removed completely.
    for (const char* name : {"hook_left", "hook_right"}) {
        if (Object3D* o = scene->getObjectByName(latin(name))) scene->removeObject(o, false);
        if (Curve3D* c = scene->getCurveByName(latin(name))) scene->removeCurve(c);
    }
    updateHooksUI(true);
    updateAddArmsUI(false);
    emit definitionChanged();
    markModified();
}

void CmdArms::onRemoveHook()
{
    const bool left = sender() == ui->pbRemoveLeftHook;
    if (!confirmAction(left ? tr("Remove the left hook?") : tr("Remove the right hook?"),
                       tr("Are you sure you want to delete this element?")))
        return;
    if (!confirmLaterStepsChange()) return;
    deleteEditor();
    deleteTransformer();
    cleanPreview();
    ui->lwAdditionalsArms->clearSelection();
    const QString side = left ? latin("hook_left") : latin("hook_right");
    if (Object3D* o = scene->getObjectByName(side)) scene->removeObject(o, false);
    if (Curve3D* c = scene->getCurveByName(side)) scene->removeCurve(c);
    // Run after the removal, because the buttons follow the curves still found in the scene.
    updateHooksUI(true);
    updateAddArmsUI(false);
    emit definitionChanged();
    markModified();
}
