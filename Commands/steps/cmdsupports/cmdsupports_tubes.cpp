// The supports step: one tube per side on the vestibular side of a band —
// catalogue tubes (separate objects) or generic tubes (a rounded box with an
// optional hole, built into the framework) — placed by a pick, moved, resized
// and removed.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "EntityConstructor.h"
#include "Frames.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelConstructor.h"
#include "RotationBetween.h"
#include "TreeViewFrame.h"
#include "cmdsupports.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

using cmdkit::latin;

using cmdkit::kTubeColour;

using cmdkit::localNormal;

}  // namespace

// ---------------------------------------------------------------- meshes

Mesh* CmdSupports::makeGenericTubeMesh(int side, const point& size, const point& hole, float holeLength,
                                       float filletRadius)
{
    // Nothing below gives the cutter an offset, so the hole runs through the origin of the box's
    // own frame. The sideways shift has to stay the last step, or the hole would end up off
    // centre.
    EntityConstructor ec;
    Mesh* body = ec.make_roundedbox(size, filletRadius, 3);
    if (!body) return nullptr;
    // The two hole sizes also encode its shape: zero width means a solid tube, a width with zero
    // height means a round hole of that diameter, and two sizes mean a rectangular one. So (0.8,
    // 0) gives a cylinder of radius 0.4, and (0.8, 0.8) a square cut.
    if (hole[0] != 0.0f) {
        Mesh* cut;
        xform scale;
        if (hole[1] != 0.0f) {
            cut = ec.make_cube(20);
            // The extra 0.5 lengthens the cutter so that it passes right through the ends instead
            // of finishing level with them, where a boolean is prone to fail. For a holeLength of
            // 3 the Z factor is 1.5 + 0.5 = 2.
            scale = xform::scaling(hole[0] / 2.0, hole[1] / 2.0, holeLength / 2.0 + 0.5);
        } else {
            cut = ec.make_ccyl(20, 20, hole[0] / 2.0f);
            scale = xform::scaling(1.0, 1.0, holeLength / 2.0 + 0.5);
        }
        if (cut) {
            meshkernel::apply_xform(cut, scale, true, true);
            std::vector<Mesh*> parts = meshkernel::booleanMeshes(meshkernel::BOOL_DIFFERENCE, body, nullptr, cut,
                                                                 nullptr);
            delete cut;
            if (!parts.empty()) {
                auto* joined = new Mesh;
                meshkernel::catMeshes(joined, parts, true);
                // A failed difference keeps the body whole rather than losing it.
                if (!joined->faces.empty()) {
                    delete body;
                    body = joined;
                } else {
                    delete joined;
                }
            }
        }
    }
    // Side 1 shifts the box by minus half its width and side 2 by plus half, so a width of 2 moves
    // it 1 unit either way. The reference frame stays behind (first flag false), which leaves the
    // frame's origin on a side face, the one that meets the band.
    meshkernel::apply_xform(body, xform::translation((side == 1 ? -0.5f : 0.5f) * size[0], 0.0f, 0.0f), false, true);
    return body;
}

Mesh* CmdSupports::makeTubeMesh(bool upper, bool right, bool catalogue, QString& name, const point& size,
                                const point& hole, float holeLength, float filletRadius)
{
    // The name is set before the mesh is built, so the caller gets it even when null is returned.
    // The "tubeg" prefix is what setupTubes later reads to tell a generic tube from a catalogue
    // one.
    name = catalogue ? (right ? latin("tube_right") : latin("tube_left"))
                     : (right ? latin("tubeg_right") : latin("tubeg_left"));
    // True for upper left and lower right, false for upper right and lower left: diagonal
    // quadrants share one handed shape, so two shapes serve four positions.
    const bool mirrored = upper != right;
    Mesh* mesh;
    if (catalogue) {
        QuarnelConstructor parts;
        mesh = mirrored ? parts.S6604_13() : parts.S6604_12();
    } else {
        mesh = makeGenericTubeMesh(mirrored ? 2 : 1, size, hole, holeLength, filletRadius);
    }
    if (!mesh) return nullptr;
    const point Z(0, 0, 1);
    // The frame and the geometry are turned about Z separately. Upper right turns the frame by 180
    // degrees, upper left turns it by -90, lower right turns the frame by 90 and the geometry by
    // 180, and lower left turns the geometry alone by 180.
    double frameTurn = 0.0, geometryTurn = 0.0;
    if (right && upper)
        frameTurn = M_PI;
    else if (right)
        frameTurn = M_PI / 2, geometryTurn = M_PI;
    else if (upper)
        frameTurn = -M_PI / 2;
    else
        geometryTurn = M_PI;
    if (frameTurn != 0.0) meshkernel::apply_xform(mesh, xform::rotation(frameTurn, Z), true, false);
    if (geometryTurn != 0.0) meshkernel::apply_xform(mesh, xform::rotation(geometryTurn, Z), false, true);
    return mesh;
}

float CmdSupports::limitedHole(float outer, float hole, float fillet)
{
    return fillet > (outer - hole) / 2.0f ? outer - 2.0f * fillet : hole;
}

// ---------------------------------------------------------------- page

Object3D* CmdSupports::tubeOfSide(bool left) const
{
    // A catalogue tube wins if both kinds are present under the same side; null means that the
    // side has no tube.
    if (Object3D* t = scene->getObjectByName(left ? latin("tube_left") : latin("tube_right"))) return t;
    return scene->getObjectByName(left ? latin("tubeg_left") : latin("tubeg_right"));
}

// Fills the page from the scene and the wizard first and connects the handlers last, so that
// loading the values can't rebuild tubes that are already placed.
void CmdSupports::setupTubes()
{
    Object3D* left = tubeOfSide(true);
    Object3D* right = tubeOfSide(false);
    for (Object3D* t : {left, right})
        if (t) t->setVisible(true);
    // The type is taken from the tubes in the scene, the left one first and the right one if the
    // left is missing or not generic. With no tube at all the page starts on the catalogue type.
    bool generic = false;
    if (left && left->getName().contains(latin("tubeg")))
        generic = true;
    else if (right && right->getName().contains(latin("tubeg")))
        generic = true;
    {
        const QSignalBlocker b1(ui->rbGenericTubes), b2(ui->rbQuarnelTubes);
        ui->rbGenericTubes->setChecked(generic);
        ui->rbQuarnelTubes->setChecked(!generic);
    }
    // The visibility of this group doubles as the record of the current type: onChangeTubes reads
    // it to learn which type was active before a click.
    ui->gbTubeGeneric->setVisible(generic);
    {
        const QSignalBlocker b1(ui->dsbTubeLenght), b2(ui->dsbTubeHeight), b3(ui->dsbTubeWidth),
            b4(ui->dsbTubeFilletRadius), b5(ui->dsbTubeHoleHeight), b6(ui->dsbTubeHoleWidth), b7(ui->cbTubeHoled),
            b8(ui->rbTubeHoleCyl), b9(ui->rbTubeHoleRect);
        ui->dsbTubeLenght->setValue(wizard->getTubeLenght());
        ui->dsbTubeHeight->setValue(wizard->getTubeHeight());
        ui->dsbTubeWidth->setValue(wizard->getTubeWidth());
        ui->dsbTubeFilletRadius->setValue(wizard->getTubeFilletRadius());
        ui->dsbTubeHoleHeight->setValue(wizard->getTubeHoleHeight());
        ui->dsbTubeHoleWidth->setValue(wizard->getTubeHoleWidth());
        const bool holed = wizard->isTubeHoled();
        const bool circular = wizard->isTubeHoleCircular();
        ui->cbTubeHoled->setChecked(holed);
        ui->rbTubeHoleCyl->setChecked(holed && circular);
        ui->rbTubeHoleRect->setChecked(holed && !circular);
        // A round hole shows just the width field, which then holds its diameter; the height field
        // appears for a rectangular hole.
        ui->frTubeHole->setEnabled(holed);
        ui->lbTubeHoleHeight->setVisible(holed && !circular);
        ui->dsbTubeHoleHeight->setVisible(holed && !circular);
        ui->lbTubeHoleWidth->setVisible(holed);
        ui->dsbTubeHoleWidth->setVisible(holed);
    }
    updateTubeUI();
    // Selects the double version of valueChanged, which is overloaded in Qt 5.
    const auto dbl = qOverload<double>(&QDoubleSpinBox::valueChanged);
    connections << connect(ui->rbQuarnelTubes, &QRadioButton::clicked, this, &CmdSupports::onChangeTubes)
                << connect(ui->rbGenericTubes, &QRadioButton::clicked, this, &CmdSupports::onChangeTubes)
                << connect(ui->pbPickTubePosition_supports, &QPushButton::clicked, this,
                           &CmdSupports::onPickTubePosition)
                << connect(ui->pbMoveTubeLeft_supports, &QPushButton::clicked, this, &CmdSupports::onEditTube)
                << connect(ui->pbMoveTubeRight_supports, &QPushButton::clicked, this, &CmdSupports::onEditTube)
                << connect(ui->pbRemoveTubes_supports, &QPushButton::clicked, this, &CmdSupports::onRemoveTubes)
                << connect(ui->cbTubeHoled, &QCheckBox::clicked, this, &CmdSupports::onTubesHoled)
                << connect(ui->rbTubeHoleCyl, &QRadioButton::clicked, this, &CmdSupports::onChangeTubesHole)
                << connect(ui->rbTubeHoleRect, &QRadioButton::clicked, this, &CmdSupports::onChangeTubesHole)
                << connect(ui->dsbTubeLenght, dbl, this, &CmdSupports::onChangeTubeLenght)
                << connect(ui->dsbTubeHeight, dbl, this, &CmdSupports::onChangeTubeHeight)
                << connect(ui->dsbTubeWidth, dbl, this, &CmdSupports::onChangeTubeWidth)
                << connect(ui->dsbTubeFilletRadius, dbl, this, &CmdSupports::onChangeTubeFilletRadius)
                << connect(ui->dsbTubeHoleHeight, dbl, this, &CmdSupports::onChangeTubeHoleHeight)
                << connect(ui->dsbTubeHoleWidth, dbl, this, &CmdSupports::onChangeTubeHoleWidth);
}

// Matches the buttons to the tubes found in the scene, so it has to run after a tube has been
// added or removed, not before.
void CmdSupports::updateTubeUI()
{
    ui->frTubeType->setEnabled(true);
    ui->pbPickTubePosition_supports->setEnabled(true);
    const bool left = tubeOfSide(true) != nullptr, right = tubeOfSide(false) != nullptr;
    ui->pbMoveTubeLeft_supports->setEnabled(left);
    ui->pbMoveTubeRight_supports->setEnabled(right);
    ui->pbRemoveTubes_supports->setEnabled(left || right);
}

// ---------------------------------------------------------------- placement

void CmdSupports::onPickTubePosition()
{
    // Starts a modal pick: the controls are switched off here and placeTube switches them on again
    // once a usable point has been clicked.
    deleteEditor();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frSupports, ui->frRingChoice_supports,
                                                      ui->frParams_supports, ui->gbTubeGeneric})
        w->setEnabled(false);
    updateUI();
    // This group is disabled after updateUI, so nothing that updateUI does to these widgets can
    // leave them enabled during the pick.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->pbPreview_Supports, ui->frTubeType,
                                                      ui->pbPickTubePosition_supports, ui->pbRemoveTubes_supports,
                                                      ui->pbMoveTubeLeft_supports, ui->pbMoveTubeRight_supports})
        w->setEnabled(false);
    lockNavigation();
    // Unchecking the move buttons below doesn't emit clicked, so onEditTube won't run and a move
    // in progress has to be ended explicitly.
    endTubeMove();
    {
        const QSignalBlocker b1(ui->pbMoveTubeLeft_supports), b2(ui->pbMoveTubeRight_supports);
        ui->pbMoveTubeLeft_supports->setChecked(false);
        ui->pbMoveTubeRight_supports->setChecked(false);
    }
    scene->showMessage(tr("Please select a point on the vestibular side of the framework\nwhere place the tube"),
                       true, false, false);
    pickingTubePosition = true;
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    // The counterpart is at the end of placeTube, which calls showFramework(true) when no generic
    // tube exists and otherwise emits definitionChanged.
    if (!genericTubesExist()) showFramework(false);
    // Tubes already placed are half transparent while picking; placeTube sets them back to full
    // opacity.
    for (bool left : {true, false})
        if (Object3D* t = tubeOfSide(left)) t->setOpacity(0.5f);
}

void CmdSupports::placeTube(point p, const QString& name)
{
    // A click on something other than a band is ignored and the pick stays active, so the user can
    // simply click again.
    if (!name.contains(latin("band"))) return;
    Object3D* picked = scene->getObjectByName(name);
    point n = localNormal(picked, p);
    // Positive when the surface faces away from the plane x = 0, whichever side was clicked. At x
    // = -20 a normal with x = -0.9 gives 0.9, an outer face, while a normal with x = 0.9 gives
    // -0.9, an inner face.
    const float outward = p[0] > 0.0f ? n[0] : -n[0];
    const bool catalogue = ui->rbQuarnelTubes->isChecked();
    // A catalogue tube is refused on an inner face. This has to come before picking is switched
    // off, so that the user can try another point.
    if (catalogue && outward < 0.0f) return;
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    const bool right = p[0] < 0.0f;
    QString tubeName;
    Mesh* mesh = makeTubeMesh(wizard->isUpperWorkingArch(), right, catalogue, tubeName,
                              point(wizard->getTubeWidth(), wizard->getTubeHeight(), wizard->getTubeLenght()),
                              point(wizard->getTubeHoleWidth(), wizard->getTubeHoleHeight(), 0.0f),
                              wizard->getTubeLenght() + 0.35f, wizard->getTubeFilletRadius());
    // A band whose name contains the digit 0 or 1 uses the band offset, and other bands use the
    // extension offset. The choice rests on the name alone, so renaming bands would change where
    // tubes sit.
    float offset = (name.contains(QLatin1Char('0')) || name.contains(QLatin1Char('1')))
                       ? wizard->getBandExternalOffset()
                       : wizard->getExtensionExternalOffset();
    if (!catalogue && outward < 0.0f) offset += 1.5f;
    // The position uses the normal at the clicked point. It is fixed here because n may be
    // replaced by an averaged normal further down, which is meant for the orientation alone.
    const point pp = p + n * offset;
    for (bool left : {true, false})
        if (Object3D* t = tubeOfSide(left)) t->setOpacity(1.0f);
    // The direction in which the tube points away from the band before it is rotated: -X on the
    // right, +X on the left, reversed for an inner face.
    point v = right ? point(-1, 0, 0) : point(1, 0, 0);
    if (outward < 0.0f) v = -v;
    if (picked) {
        const point back = -v;
        // Two rays start 2 units out from the tube's position, 0.5 above and 0.5 below it in Z,
        // and run back towards the band. The mean of the normals they hit replaces that of the
        // single clicked spot, so one tilted facet doesn't tip the tube. If either ray misses, the
        // clicked normal is kept.
        const point A = pp + v * 2.0f + point(0, 0, 0.5f), B = pp + v * 2.0f - point(0, 0, 0.5f);
        float ha[3], hb[3];
        if (picked->IntersectWithRay(&A[0], &back[0], ha) && picked->IntersectWithRay(&B[0], &back[0], hb))
            n = meshkernel::normalized(localNormal(picked, point(ha[0], ha[1], ha[2])) +
                                       localNormal(picked, point(hb[0], hb[1], hb[2])));
    }
    if (mesh) {
        // Read from right to left: the tube is first turned about its own origin so that v lines
        // up with n, then carried to pp. The other order would swing it around the world origin.
        const xform T =
            xform::translation(pp) * meshkernel::rotationBetween(v[0], v[1], v[2], n[0], n[1], n[2], 1e-6);
        // Frame and geometry move together here, since updateGenericTubes later reads the
        // placement back from the frame.
        meshkernel::apply_xform(mesh, T, true, true);
        // The old tube goes before the new one takes its name, because tubes are found by name and
        // each name must stand for one object.
        if (Object3D* old = scene->getObjectByName(tubeName)) scene->removeObject(old, false);
        if (Object3D* o = scene->setObject(mesh, tubeName, false, false)) o->setUniformColor(kTubeColour);
    }
    scene->hideMessage();
    scene->update();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frSupports, ui->frRingChoice_supports,
                                                      ui->frParams_supports, ui->gbTubeGeneric})
        w->setEnabled(true);
    ui->pbPreview_Supports->setEnabled(isDefined());
    unlockNavigation();
    updateTubeUI();
    // Generic tubes are part of the framework, so placing one changes its definition. Catalogue
    // tubes are separate objects, and the framework just has to be shown again.
    if (genericTubesExist())
        emit definitionChanged();
    else
        showFramework(true);
    markModified();
    pickingTubePosition = false;
}

// ---------------------------------------------------------------- moving, removal, type

void CmdSupports::endTubeMove()
{
    // Does nothing when no move is under way, so callers needn't check. The object is reached
    // through the transformer, hence its restore comes before the delete; removeTubes calls this
    // before it removes the tubes themselves.
    if (!tubeTransformer) return;
    if (Object3D* o = tubeTransformer->getObject()) o->restoreMeshFormGeometry(false);
    delete tubeTransformer;
    tubeTransformer = nullptr;
}

void CmdSupports::onEditTube(bool on)
{
    deleteEditor();
    if (genericTubesExist()) cleanPreview();
    updateUI();
    if (treeView) treeView->setAnnotationsEnabled(!on);
    if (on) {
        lockNavigation();
    } else {
        unlockNavigation();
        wizard->updateBar();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frSupports, ui->frParams_supports, ui->frRingChoice_supports,
                                                      ui->frTubeType, ui->pbPickTubePosition_supports,
                                                      ui->pbRemoveTubes_supports, ui->gbTubeGeneric})
        w->setEnabled(!on);
    ui->pbPreview_Supports->setEnabled(!on && isDefined());
    // The side comes from the button that sent the signal. A direct call has no sender and would
    // be taken as the right side.
    const bool left = sender() == ui->pbMoveTubeLeft_supports;
    {
        QPushButton* other = left ? ui->pbMoveTubeRight_supports : ui->pbMoveTubeLeft_supports;
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    Object3D* tube = tubeOfSide(left);
    // Handles a switch from one tube to the other without a stop in between: the transformer on
    // the old tube is ended here, and the next block makes one for the new tube.
    if (tubeTransformer && (!on || tubeTransformer->getObject() != tube)) endTubeMove();
    if (on && tube && !tubeTransformer) {
        tubeTransformer = new ObjectTransformer(tube, nullptr, scene, false);
        tubeTransformer->attachHandlers(0);
        if (genericTubesExist()) emit definitionChanged();
        markModified();
    }
}

void CmdSupports::onToggleTubes(bool on)
{
    ui->pbPickTubePosition_supports->setEnabled(on);
    ui->pbMoveTubeLeft_supports->setEnabled(on && tubeOfSide(true));
    ui->pbMoveTubeRight_supports->setEnabled(on && tubeOfSide(false));
    {
        const QSignalBlocker b1(ui->pbMoveTubeLeft_supports), b2(ui->pbMoveTubeRight_supports);
        ui->pbMoveTubeLeft_supports->setChecked(false);
        ui->pbMoveTubeRight_supports->setChecked(false);
    }
    // Reads the enabled state of the two move buttons, so it has to follow the lines that set
    // them.
    ui->pbRemoveTubes_supports->setEnabled(
        on && (ui->pbMoveTubeLeft_supports->isEnabled() || ui->pbMoveTubeRight_supports->isEnabled()));
    endTubeMove();
    scene->update();
}

void CmdSupports::onRemoveTubes()
{
    // The question is asked when there is something to lose: a tube on either side or a move in
    // progress.
    if ((tubeOfSide(true) || tubeOfSide(false) || tubeTransformer) &&
        !confirmAction(tr("Remove the tubes"), tr("Are you sure you want to delete the defined tubes?")))
        return;
    deleteEditor();
    updateUI();
    // The argument is evaluated before the removal starts; afterwards no generic tube would be
    // left to detect.
    removeTubes(genericTubesExist());
}

void CmdSupports::removeTubes(bool notify)
{
    // The transformer holds one of the tubes, so it has to go before the objects are removed.
    endTubeMove();
    removeNamed({latin("tube_left"), latin("tube_right"), latin("tubeg_left"), latin("tubeg_right")});
    {
        const QSignalBlocker b1(ui->pbMoveTubeLeft_supports), b2(ui->pbMoveTubeRight_supports);
        ui->pbMoveTubeLeft_supports->setChecked(false);
        ui->pbMoveTubeRight_supports->setChecked(false);
    }
    ui->pbMoveTubeLeft_supports->setEnabled(false);
    ui->pbMoveTubeRight_supports->setEnabled(false);
    ui->pbRemoveTubes_supports->setEnabled(false);
    if (notify) emit definitionChanged();
    markModified();
}

void CmdSupports::onChangeTubes(bool)
{
    // The click has already changed the radio buttons, so the previous type is read from the
    // group. isHidden reports its own setting even when the whole page is not on screen, where
    // isVisible would say false.
    const bool generic = !ui->gbTubeGeneric->isHidden();
    QRadioButton* current = generic ? ui->rbGenericTubes : ui->rbQuarnelTubes;
    if (current->isChecked()) return;
    if ((tubeOfSide(true) || tubeOfSide(false)) &&
        !confirmAction(tr("Change tubes type"), tr("To change the type of tubes, it is necessary to redefine the "
                                                   "tubes already defined. Are you sure ?"))) {
        const QSignalBlocker b1(ui->rbGenericTubes), b2(ui->rbQuarnelTubes);
        ui->rbGenericTubes->setChecked(generic);
        ui->rbQuarnelTubes->setChecked(!generic);
        return;
    }
    // A notification is needed when the old type was generic, since those tubes were part of the
    // framework. The new type is recorded in the group's visibility afterwards.
    removeTubes(generic);
    ui->gbTubeGeneric->setVisible(ui->rbGenericTubes->isChecked());
    updateTubeUI();
}

// ---------------------------------------------------------------- generic tube dimensions

void CmdSupports::updateGenericTubes()
{
    // Rebuilds each generic tube in the scene with the wizard's current sizes and puts it where
    // the old one stood, so a tube the user has moved keeps its place.
    for (const char* name : {"tubeg_left", "tubeg_right"}) {
        Object3D* old = scene->getObjectByName(latin(name));
        if (!old || !old->getMesh()) continue;
        const bool left = QString::fromLatin1(name).contains(latin("left"));
        QString tubeName;
        Mesh* mesh = makeTubeMesh(wizard->isUpperWorkingArch(), !left, false, tubeName,
                                  point(wizard->getTubeWidth(), wizard->getTubeHeight(), wizard->getTubeLenght()),
                                  point(wizard->getTubeHoleWidth(), wizard->getTubeHoleHeight(), 0.0f),
                                  wizard->getTubeLenght(), wizard->getTubeFilletRadius());
        if (!mesh) continue;
        const Mesh* from = old->getMesh();
        // Maps the new mesh's frame onto the old one and applies that to the geometry alone; the
        // frame is then copied outright, which also carries over the centre of rotation.
        const xform T = meshkernel::WCStoWCS(mesh->getXrefO(), mesh->getXrefX(), mesh->getXrefY(), from->getXrefO(),
                                             from->getXrefX(), from->getXrefY());
        meshkernel::apply_xform(mesh, T, false, true);
        mesh->setXref(from->getXrefO(), from->getXrefCenterOfRotation(), from->getXrefX(), from->getXrefY(),
                      from->getXrefZ());
        // The old mesh belongs to the object being removed, so everything needed from it has to be
        // read before this line.
        scene->removeObject(old, false);
        if (Object3D* o = scene->setObject(mesh, tubeName, false, false)) o->setUniformColor(kTubeColour);
    }
    // Sent once after both sides are done, so a size change doesn't announce the framework twice.
    if (genericTubesExist()) emit definitionChanged();
    markModified();
}

void CmdSupports::onTubesHoled(bool on)
{
    ui->frTubeHole->setEnabled(on);
    const bool rect = on && ui->rbTubeHoleRect->isChecked();
    ui->lbTubeHoleHeight->setVisible(rect);
    ui->dsbTubeHoleHeight->setVisible(rect);
    ui->lbTubeHoleWidth->setVisible(on);
    ui->dsbTubeHoleWidth->setVisible(on);
    // Ticking the box starts again from 0.8 and forgets earlier sizes: 0.8 by 0.8 for a rectangle,
    // width 0.8 and height 0 for a round hole, and zero for both when there is no hole.
    wizard->setTubeHoleHeight(rect ? 0.8f : 0.0f);
    wizard->setTubeHoleWidth(on ? 0.8f : 0.0f);
    {
        const QSignalBlocker b1(ui->dsbTubeHoleHeight), b2(ui->dsbTubeHoleWidth);
        ui->dsbTubeHoleHeight->setValue(wizard->getTubeHoleHeight());
        ui->dsbTubeHoleWidth->setValue(wizard->getTubeHoleWidth());
    }
    updateGenericTubes();
}

void CmdSupports::onChangeTubesHole(bool)
{
    if (ui->rbQuarnelTubes->isChecked()) return;
    if (!wizard->isTubeHoled() && ui->dsbTubeHoleWidth->isHidden()) return;
    const bool rect = ui->rbTubeHoleRect->isChecked();
    // The height field is visible just for rectangular holes, so it tells which shape was in use
    // before the click. If the shape hasn't changed there is nothing to rebuild.
    const bool shownRect = !ui->dsbTubeHoleHeight->isHidden();
    if (rect == shownRect) return;
    deleteEditor();
    updateUI();
    ui->lbTubeHoleHeight->setVisible(rect);
    ui->dsbTubeHoleHeight->setVisible(rect);
    if (rect) {
        // A round hole turned rectangular takes its diameter as the height, so a 0.8 circle
        // becomes a 0.8 square.
        if (wizard->getTubeHoleHeight() == 0.0f) wizard->setTubeHoleHeight(wizard->getTubeHoleWidth());
        const QSignalBlocker block(ui->dsbTubeHoleHeight);
        ui->dsbTubeHoleHeight->setValue(wizard->getTubeHoleHeight());
    } else {
        // Zero height is what makes makeGenericTubeMesh cut a cylinder.
        wizard->setTubeHoleHeight(0.0f);
    }
    updateGenericTubes();
}

void CmdSupports::onChangeTubeLenght(double value)
{
    wizard->setTubeLenght(float(value));
    updateGenericTubes();
}

void CmdSupports::onChangeTubeHeight(double value)
{
    wizard->setTubeHeight(float(value));
    // The wizard has to hold the new height first, because keepTubeWalls reads its sizes from
    // there. A height change can thin the walls above and below the hole, so the hole's width is
    // left alone.
    keepTubeWalls(true, false);
    updateGenericTubes();
}

void CmdSupports::onChangeTubeWidth(double value)
{
    wizard->setTubeWidth(float(value));
    keepTubeWalls(false, true);
    updateGenericTubes();
}

void CmdSupports::onChangeTubeFilletRadius(double value)
{
    wizard->setTubeFilletRadius(float(value));
    // The fillet sets the minimum wall in both directions, so both hole sizes are checked again.
    keepTubeWalls(true, true);
    updateGenericTubes();
}

void CmdSupports::keepTubeWalls(bool height, bool width)
{
    const float f = wizard->getTubeFilletRadius();
    if (height) {
        const float h = limitedHole(wizard->getTubeHeight(), wizard->getTubeHoleHeight(), f);
        if (h != wizard->getTubeHoleHeight()) {
            wizard->setTubeHoleHeight(h);
            const QSignalBlocker block(ui->dsbTubeHoleHeight);
            ui->dsbTubeHoleHeight->setValue(h);
        }
    }
    if (width) {
        const float w = limitedHole(wizard->getTubeWidth(), wizard->getTubeHoleWidth(), f);
        if (w != wizard->getTubeHoleWidth()) {
            wizard->setTubeHoleWidth(w);
            const QSignalBlocker block(ui->dsbTubeHoleWidth);
            ui->dsbTubeHoleWidth->setValue(w);
        }
    }
}

void CmdSupports::onChangeTubeHoleHeight(double value)
{
    // The typed value is limited before it is stored. For a tube height of 1.5 and a fillet of
    // 0.2, typing 1.3 would leave a wall of 0.1, so 1.1 is stored and written back into the field.
    const float h = limitedHole(wizard->getTubeHeight(), float(value), wizard->getTubeFilletRadius());
    wizard->setTubeHoleHeight(h);
    if (h != float(value)) {
        const QSignalBlocker block(ui->dsbTubeHoleHeight);
        ui->dsbTubeHoleHeight->setValue(h);
    }
    updateGenericTubes();
}

void CmdSupports::onChangeTubeHoleWidth(double value)
{
    // The width is limited in the same way against the tube's width; for a round hole this value
    // is the diameter.
    const float w = limitedHole(wizard->getTubeWidth(), float(value), wizard->getTubeFilletRadius());
    wizard->setTubeHoleWidth(w);
    if (w != float(value)) {
        const QSignalBlocker block(ui->dsbTubeHoleWidth);
        ui->dsbTubeHoleWidth->setValue(w);
    }
    updateGenericTubes();
}
