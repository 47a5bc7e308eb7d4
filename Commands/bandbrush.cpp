/*
 * Paints a selection onto a model's vertices with a spherical brush and lets the face selection
 * follow from it. A model has to be taken first; the pointers set then are shared by strokes,
 * replay and clearing, which change no selection while none is held. Each stroke point becomes a
 * seed vertex, a region grown from that seed, a set of changed bits and a pass over the faces
 * around them. The last seed and the last point carry over from one step to the next until the
 * stroke is ended. The free functions at the end find, place and remove shells by name.
 */
#include "bandbrush.h"

#include <QColor>
#include <QCursor>
#include <QSlider>
#include <QToolTip>
#include <cmath>

#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "preferences.h"

using meshkernel::Mesh;
using meshkernel::point;

bool BandBrush::take(CustomOpenGLScene* scene, const QString& name, bool setOpaque)
{
    return take(scene ? scene->getObjectByName(name) : nullptr, setOpaque);
}

bool BandBrush::take(Object3D* o, bool setOpaque)
{
    // The former model is let go before the new one is tested, so a failed take leaves the brush
    // with no model, not with the old one.
    forget();
    if (!o || !o->getMesh()) return false;
    workingObject = o;
    workingMesh = o->getMesh();
    if (setOpaque) o->setOpacity(1.0f);
    workingMesh->need_neighbors(false);
    workingMesh->need_adjacentfaces(false);
    workingMesh->need_SelectionFlags();
    // Sized from the vertex count of this moment: a mesh that gains vertices afterwards has to be
    // taken again.
    workingMesh->flags.assign(workingMesh->vertices.size(), 0u);
    lastSeed = -1;
    return true;
}

// Drops the pointers only. The selection bits stay on the mesh and the sphere stays in the scene;
// release clears those too.
void BandBrush::forget()
{
    workingObject = nullptr;
    workingMesh = nullptr;
    lastSeed = -1;
}

void BandBrush::makeSphere(CustomOpenGLScene* scene, const QString& baseName)
{
    if (!scene) return;
    // Without this a second call would leave the earlier marker in the scene with nothing pointing
    // to it.
    removeSphere(scene);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    brushSphere = scene->setMarker(origin, 1.0f, QColor(Qt::blue), scene->uniqueMarkerName(baseName),
                                   QString(), QString(), 0.4f);
    if (brushSphere) {
        brushSphere->setVisible(false);
        brushSphere->setAutoSize(false);
    }
}

void BandBrush::removeSphere(CustomOpenGLScene* scene)
{
    if (brushSphere && scene) scene->removeMarker(brushSphere, false);
    brushSphere = nullptr;
}

void BandBrush::showSphereAtPreview(CustomOpenGLScene* scene, bool visible)
{
    if (!brushSphere || !scene) return;
    // Place and size are worked out only for showing; without a model the sphere appears where it
    // last was.
    if (visible && workingMesh) {
        workingMesh->need_bsphere(false);
        const point p = scene->getNearPointView(workingMesh->bsphere.center, workingMesh->bsphere.r);
        brushSphere->setPosAndSize(&p[0], radius());
    }
    brushSphere->setVisible(visible);
    scene->update();
}

float BandBrush::modelRadius() const
{
    if (!workingMesh) return 0.0f;
    workingMesh->need_bsphere(false);
    return workingMesh->bsphere.r;
}

float BandBrush::setRadiusForSlider(int value)
{
    // With R = 40, a value of 100 gives r = 1; a value of 1000 gives a quarter of R, whatever the
    // model.
    const float r = float(value) * modelRadius() / 4000.0f;
    brushRadius2 = r * r;
    if (brushSphere) brushSphere->setSize(r);
    return r;
}

float BandBrush::radius() const { return std::sqrt(brushRadius2); }

bool BandBrush::deselecting(const Preferences* prefs, Qt::KeyboardModifiers modifiers)
{
    // The && binds tighter than the ?:, so missing preferences fall to the Shift branch.
    return prefs && prefs->use3ButtonsMouse() ? modifiers.testFlag(Qt::ControlModifier)
                                              : modifiers.testFlag(Qt::ShiftModifier);
}

bool BandBrush::strokeStep(const point& p, bool deselect)
{
    // The sphere follows the pointer before the model is tested, so it moves even where nothing
    // gets painted.
    if (brushSphere) {
        brushSphere->setUniformColor(deselect ? QColor(Qt::green) : QColor(Qt::blue));
        brushSphere->setPos(&p[0]);
        brushSphere->setVisible(true);
    }
    if (!workingObject || !workingMesh) return false;
    const meshkernel::KDtree* tree = workingObject->getKdTree();
    if (!tree) return false;
    // Collects over the whole step, the points along the way and the end point, so that the face
    // pass runs once.
    changed.clear();
    // The seed: the model's vertex nearest to p within the radius; where the
    // model's triangles are larger than the brush, the nearest within two radii,
    // painted about itself (as along a segment below), so that a stroke paints
    // from its first point. A point with no vertex that near lies off the model:
    // it paints nothing, and the stroke goes on from the next point on it.
    const float r = std::sqrt(brushRadius2);
    int seed = tree->closest_to_pt_idx(p, brushRadius2);
    point centre = p;
    if (seed < 0) {
        // The tree takes squared distances, so four times r squared means two radii: r = 0.5 gives
        // 0.25, the limit becomes 1 and the reach is 1.
        seed = tree->closest_to_pt_idx(p, 4.0f * brushRadius2);
        if (seed < 0) {
            // Ending the stroke here keeps the next point on the model from being joined to the
            // last one across the gap.
            endStroke();
            return false;
        }
        // No vertex lies within the radius of p, so a sphere left about p would hold none to
        // paint.
        centre = workingMesh->vertices[size_t(seed)];
    }
    // A fast drag reports its points far apart: the brush also passes over the
    // surface between them, every half radius about the model's vertex nearest
    // to the segment (within two radii of it), so that the stroke paints one
    // continuous region, not dots. Where the segment leaves the surface (a jump
    // across the arch) nothing is painted along it.
    const float gap = strokeOpen ? meshkernel::dist(lastPoint, p) : 0.0f;
    // Up to one radius apart, the patches of two points overlap by themselves. The test of r also
    // guards the division below.
    if (r > 0.0f && gap > r) {
        // With r = 0.5 and a gap of 1.2 this is ceil(4.8) = 5 steps: i runs from 1 to 4, points
        // 0.24 apart, and p itself is painted after the loop.
        const int steps = int(std::ceil(gap / (0.5f * r)));
        for (int i = 1; i < steps; ++i) {
            const point q = lastPoint + (p - lastPoint) * (float(i) / float(steps));
            const int s = tree->closest_to_pt_idx(q, 4.0f * brushRadius2);
            // Neighbouring points often share their nearest vertex; growing the same region again
            // would change nothing.
            if (s < 0 || s == lastSeed) continue;
            lastSeed = s;
            const point& on = workingMesh->vertices[size_t(s)];
            editorbrush::regionInSphere(*workingMesh, workingMesh->vertices, s, on, brushRadius2, scratch, region);
            editorbrush::paintVertices(*workingMesh, region, !deselect, changed);
        }
    }
    lastPoint = p;
    strokeOpen = true;
    if (seed != lastSeed) {
        lastSeed = seed;
        editorbrush::regionInSphere(*workingMesh, workingMesh->vertices, seed, centre, brushRadius2, scratch, region);
        editorbrush::paintVertices(*workingMesh, region, !deselect, changed);
    }
    if (changed.empty()) return false;
    // Only the faces around a changed vertex can change under the face rule.
    editorbrush::refreshFacesAround(*workingMesh, changed);
    return true;
}

void BandBrush::paint(CustomOpenGLScene* scene, const point& p, bool deselect, bool rebuild)
{
    if (strokeStep(p, deselect)) refreshDisplay(rebuild);
    if (scene) scene->update();
}

void BandBrush::finishStroke(CustomOpenGLScene* scene)
{
    if (brushSphere) brushSphere->setVisible(false);
    if (scene) scene->update();
    endStroke();
}

void BandBrush::release(CustomOpenGLScene* scene)
{
    if (scene) {
        scene->setPickContinuosly(false);
        scene->setActiveMesh(QString());
    }
    removeSphere(scene);
    // Has to come before forget, since clearing returns at once when no mesh is held.
    clearSelection(false);
    if (workingObject) workingObject->cleanTemporaryData();
    forget();
}

void BandBrush::sliderMoved(CustomOpenGLScene* scene, QSlider* slider, int value,
                            const std::function<QString()>& tipFor)
{
    // Comes first because both the tip text and the preview sphere read the new radius.
    setRadiusForSlider(value);
    if (slider) {
        const QString tip = tipFor();
        slider->setToolTip(tip);
        if (slider->isVisible()) QToolTip::showText(QCursor::pos(), tip, slider);
    }
    showSphereAtPreview(scene, true);
}

void BandBrush::preset(CustomOpenGLScene* scene, QSlider* slider, int percent)
{
    // 50 percent sets 500, which is an eighth of the model's radius. Qt signals only a changed
    // value, so a preset equal to the present one moves nothing.
    if (slider) slider->setValue(10 * percent);
    // Hidden last, because the slider's own handler shows the sphere.
    showSphereAtPreview(scene, false);
}

void BandBrush::markNear(Object3D* entity, bool select)
{
    if (!entity || !entity->getMesh() || !workingObject || !workingMesh) return;
    workingMesh->need_selectionVertices();
    for (const point& p : entity->getMesh()->vertices) {
        // Each vertex of the entity marks at most one model vertex, its nearest within reach; a
        // negative index means none was near enough. On a model finer than the entity, vertices in
        // between can stay as they were.
        const int v = workingObject->getNearestPointID(p, replayReach2);
        if (v >= 0 && size_t(v) < workingMesh->selectionVertices.size()) workingMesh->selectionVertices[size_t(v)] = select;
    }
}

void BandBrush::replay(Object3D* entity, bool select, bool rebuild)
{
    if (!workingMesh) return;
    markNear(entity, select);
    // markNear touches vertex bits only, so the faces have to be brought in line before the
    // display is refreshed.
    faceRule();
    refreshDisplay(rebuild);
}

void BandBrush::faceRule()
{
    if (workingMesh) editorbrush::refreshAllFaces(*workingMesh);
}

void BandBrush::clearSelection(bool refresh)
{
    if (!workingMesh) return;
    workingMesh->cleanFacesSelection();
    workingMesh->cleanVerticesSelection();
    workingMesh->need_SelectionFlags();
    if (refresh) refreshDisplay(true);
}

bool BandBrush::anyFaceSelected() const { return workingMesh && editorbrush::anyFaceSelected(*workingMesh); }

void BandBrush::refreshDisplay(bool rebuild)
{
    if (workingObject) workingObject->updateMeshSelection(false, rebuild);
}

// A substring match: "arm_1" also finds "arm_10", so the text must be distinctive enough.
Object3D* firstShellContaining(CustomOpenGLScene* scene, const QString& text)
{
    if (!scene) return nullptr;
    for (Object3D* o : scene->getAllObject())
        if (o && o->getName().contains(text)) return o;
    return nullptr;
}

void showOnlyWorkingArchRow(TreeViewFrame* tree, bool upper)
{
    if (!tree) return;
    tree->setOpacity(upper ? UPPER_ARCH : LOWER_ARCH, 100, true);
    tree->setOpacity(upper ? LOWER_ARCH : UPPER_ARCH, 0, true);
    tree->setElementEnabled(UPPER_ARCH, true);
    tree->setElementEnabled(LOWER_ARCH, true);
}

Object3D* placeBuiltShell(CustomOpenGLScene* scene, Mesh* mesh, const QString& name, const QColor& colour,
                          float opacity, bool saved)
{
    // Without a scene nothing takes the mesh over, and it stays the caller's.
    if (!scene) return nullptr;
    removeShellsNamed(scene, {name});
    Object3D* o = scene->setObject(mesh, name, false, false);
    if (!o) return nullptr;
    o->setUniformColor(colour);
    o->setFlatShaded(false);
    // A negative opacity means none was given and leaves the one the scene set.
    if (opacity >= 0.0f) o->setOpacity(opacity);
    if (!saved) o->setSavedInDocument(false);
    return o;
}

void removeShellsNamed(CustomOpenGLScene* scene, const QStringList& names)
{
    if (!scene) return;
    // Loops because several shells may bear one name. It ends only because removeObject takes the
    // shell out of the name lookup.
    for (const QString& name : names)
        while (Object3D* o = scene->getObjectByName(name)) scene->removeObject(o, false);
}
