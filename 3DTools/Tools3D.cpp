/*
 * Carries out view, mesh-cutting and entity commands for the user interface on a scene and an undo
 * stack that it borrows. Entity commands take a name and a kind, look the object up in the scene
 * on each call and hold no object pointers between calls, so a name that matches nothing changes
 * no object. Renames, deletions and, on request, colour changes hand the object to the undo stack
 * before altering it; visibility, lock, opacity and shading changes are not recorded here. The
 * mesh cutters are independent of the scene: they read a mesh and return newly allocated ones.
 * Methods that alter how something looks end with a repaint request.
 */
#include "Tools3D.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstddef>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "customopenglscene.h"
#include "undoredoObject3D.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Crease shading angle of the shell display modes (30 degrees).
constexpr float kCreaseAngle = 0.5235f;

// The macro only marks the text for translation and leaves a plain literal. The lookup happens in
// toggleEntityLock, and its context string must stay equal to the one given here, or the
// translated text is not found.
const char* const kReferenceModelMessage =
    QT_TRANSLATE_NOOP("Tools3D", "This object is a reference model\nand can not be modified!");

}  // namespace

// The QObject gets no parent, so Qt does not delete this object and its creator must. Either
// pointer may be null: without a scene the commands do nothing, and without an undo stack they run
// unrecorded. A scene that is given must outlive the calls made here, since the raw pointer is not
// reset when the scene goes away.
Tools3D::Tools3D(CustomOpenGLScene* s, UndoRedoObject3DStack* u) : QObject(nullptr), scene(s), undoRedo(u) {}

// Deletes nothing; it just drops the borrowed scene pointer.
Tools3D::~Tools3D() { scene = nullptr; }

void Tools3D::updateScene()
{
    // Checked here so that callers can ask for a repaint without testing the scene themselves.
    if (scene) scene->update();
}

// ---------------------------------------------------------------- view presets

void Tools3D::changeViewDirections(point x, point y, point z)
{
    // The three vectors should stay perpendicular, of unit length and right-handed (x cross y
    // gives z), as the presets below are. Flipping the sign of a single one would ask for a
    // mirrored view instead of a rotated one.
    if (scene) scene->changeViewDirections(x, y, z);
}

// World and screen axes coincide: X to the right, Y up, Z toward the viewer.
void Tools3D::frontView() { changeViewDirections(point(1, 0, 0), point(0, 1, 0), point(0, 0, 1)); }

// Half a turn about the vertical from the front: Y stays up while X and Z both change sign.
void Tools3D::backView() { changeViewDirections(point(-1, 0, 0), point(0, 1, 0), point(0, 0, -1)); }

// World X points at the viewer, so the scene is seen from its +X side, with Z running to the left
// of the screen.
void Tools3D::leftView() { changeViewDirections(point(0, 0, 1), point(0, 1, 0), point(-1, 0, 0)); }

// The opposite of leftView: X points away from the viewer, so the eye is on the -X side and Z runs
// to the right.
void Tools3D::rightView() { changeViewDirections(point(0, 0, -1), point(0, 1, 0), point(1, 0, 0)); }

// World Y is the height axis here: it points at the viewer, and Z runs down the screen.
void Tools3D::topView() { changeViewDirections(point(1, 0, 0), point(0, 0, 1), point(0, -1, 0)); }

// Seen from the -Y side: Y points away from the viewer and Z runs up the screen.
void Tools3D::bottomView() { changeViewDirections(point(1, 0, 0), point(0, 0, -1), point(0, 1, 0)); }

// The upper arch uses the same directions as bottomView and the lower arch those of topView.
// Unlike those two presets, this one also refits the view, so a change to either preset has to be
// repeated here by hand if both are to agree.
void Tools3D::workingView(bool upper)
{
    // Each arch is looked at from its crowns' side: the upper arch from below,
    // the lower arch from above (the patient's right on the left, the incisors
    // toward the bottom, as an occlusal photograph of the lower arch shows it).
    if (upper)
        changeViewDirections(point(1, 0, 0), point(0, 0, -1), point(0, 1, 0));
    else
        changeViewDirections(point(1, 0, 0), point(0, 0, 1), point(0, -1, 0));
    if (scene) scene->fitAllView(false);
}

void Tools3D::fitView()
{
    if (scene) scene->fitAllView(false);
}

void Tools3D::zoomIn()
{
    // zoomOut passes the same 1.03, so the step has to be changed in both places to keep the two
    // matched.
    if (scene) scene->setZoomIn(1.03f);
}

void Tools3D::zoomOut()
{
    if (scene) scene->setZoomOut(1.03f);
}

// ---------------------------------------------------------------- mesh cutting

Mesh* Tools3D::cloneSelection(Mesh* mesh)
{
    // Works by elimination: it copies the whole mesh, marks the faces that are not selected,
    // removes them and then drops the vertices left without a face. Since the marks live in the
    // copy, the source selection is only read.
    if (mesh == nullptr) return nullptr;
    Mesh* copy = new Mesh(mesh, false, false);
    // The loop below writes bits 0 to nf - 1 by index, so the copy's selection vector has to exist
    // at full length before it starts.
    copy->need_selectionFaces();

    // The copy's bit i marks face i for removal: every face not selected in the
    // source. std::vector<bool> packs its bits into words, so each thread takes
    // whole words (64 faces, aligned) and no word is written by two threads.
    const ptrdiff_t nf = ptrdiff_t(copy->faces.size());
    // The source selection may be shorter than the face list, or empty. Faces past its end count
    // as not selected: with 5 faces and the selection 0,1,0,1 the removal marks become 1,0,1,0,1,
    // and faces 1 and 3 survive.
    const ptrdiff_t nsel = std::min<ptrdiff_t>(nf, ptrdiff_t(mesh->selectionFaces.size()));
    constexpr ptrdiff_t kWord = 64;
    // Rounded up so that a last partial block is covered. For 130 faces this gives 193 / 64 = 3
    // blocks: 0 to 63, 64 to 127 and 128 to 129.
    const ptrdiff_t words = (nf + kWord - 1) / kWord;
    std::vector<bool>& removal = copy->selectionFaces;
    const std::vector<bool>& selected = mesh->selectionFaces;
#pragma omp parallel for schedule(static)
    for (ptrdiff_t w = 0; w < words; ++w) {
        const ptrdiff_t end = std::min(nf, (w + 1) * kWord);
        for (ptrdiff_t i = w * kWord; i < end; ++i) removal[size_t(i)] = !(i < nsel && selected[size_t(i)]);
    }

    meshkernel::remove_faces(copy, copy->selectionFaces);
    if (copy->faces.empty()) {
        // Nothing was selected: no vertex belongs to the result either (the
        // kernel keeps the vertices of a mesh without faces as a point cloud).
        meshkernel::remove_vertices(copy, std::vector<bool>(copy->vertices.size(), true));
    } else {
        // Runs after the face removal, because only then is it known which vertices no remaining
        // face uses.
        meshkernel::remove_unused_vertices(copy);
    }
    // At this point the copy's selection holds leftovers of the removal marks, not a choice of the
    // user, so it is cleared before the mesh is handed out.
    copy->removeFacesSelection();
    return copy;
}

std::vector<Mesh*> Tools3D::splitClustersToMeshes(Mesh* mesh)
{
    // Labels each face with its connected component, groups the face indices by label with a
    // counting sort, then builds one mesh per label in parallel. The pieces come out in label
    // order, so their order is the one find_comps gives to its components.
    std::vector<Mesh*> result;
    if (mesh == nullptr || mesh->faces.empty() || mesh->vertices.empty()) return result;

    // Rebuilt from the current faces by the labelling.
    mesh->adjacentfaces.clear();
    // Clearing the table is not enough: the flag must be dropped too, so that the labelling does
    // not take the emptied table for a current one.
    mesh->invalidate(Mesh::LT_ADJACENTFACES);
    std::vector<int> comps, sizes;
    meshkernel::find_comps(mesh, comps, sizes, false);

    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    const int ncomp = int(sizes.size());
    // Without exactly one label per face the grouping below could not index comps by face, so the
    // result stays empty.
    if (ncomp == 0 || comps.size() != nf) return result;

    // True for a face whose label and three vertex indices are all in range. Other faces are left
    // out of the pieces, which lets the code below index its tables without further checks.
    auto usable = [&](size_t f) {
        const int c = comps[f];
        if (c < 0 || c >= ncomp) return false;
        const Mesh::Face& face = mesh->faces[f];
        for (int k = 0; k < 3; ++k)
            if (face[k] < 0 || size_t(face[k]) >= nv) return false;
        return true;
    };

    // The faces of each component, in their order in the mesh (one pass to
    // count, one to place).
    std::vector<size_t> first(size_t(ncomp) + 1, 0);
    // Counts are stored one slot to the right, so that the running sum turns them into start
    // positions. Labels 0,1,0,1,1 give the counts 0,2,3, then the starts 0,2,5: component 0 owns
    // places 0 to 1 and component 1 places 2 to 4.
    for (size_t f = 0; f < nf; ++f)
        if (usable(f)) ++first[size_t(comps[f]) + 1];
    // Afterwards first[c] is where component c begins and first[c + 1] where it ends; the last
    // entry is the number of usable faces.
    for (int c = 0; c < ncomp; ++c) first[size_t(c) + 1] += first[size_t(c)];
    std::vector<int> byComponent(first[size_t(ncomp)]);
    {
        // A separate set of write positions, because first is still needed unchanged to delimit
        // the pieces.
        std::vector<size_t> next(first.begin(), first.end() - 1);
        // Must apply the same test as the counting pass, or a component would write past its
        // range. For the labels 0,1,0,1,1 the result is 0,2,1,3,4.
        for (size_t f = 0; f < nf; ++f)
            if (usable(f)) byComponent[next[size_t(comps[f])]++] = int(f);
    }

    // A vertex attribute is carried over only when it has one entry per vertex; a missing or
    // partial array is left out of the pieces rather than read out of range.
    const bool withColors = mesh->colors.size() == nv;
    const bool withConfidences = mesh->confidences.size() == nv;
    const bool withNormals = mesh->normals.size() == nv;
    // One slot per component, so that threads write to different entries without a lock and the
    // order does not depend on which thread finishes first.
    std::vector<Mesh*> pieces(size_t(ncomp), nullptr);

    // Each piece takes its faces and the vertices they use, the vertices in
    // their old order. The vertex renumbering table is per thread and is
    // cleared after each piece by walking only that piece's vertices.
#pragma omp parallel
    {
        // Old vertex index to new one, with -1 for a vertex not yet met in the current piece.
        // Being declared inside the parallel region, each thread has its own.
        std::vector<int> remap;
        std::vector<int> used;
#pragma omp for schedule(dynamic, 1)
        // Pieces can differ greatly in size, so threads fetch them one at a time instead of
        // getting fixed shares.
        for (int c = 0; c < ncomp; ++c) {
            const size_t begin = first[size_t(c)], end = first[size_t(c) + 1];
            // A component whose faces were all unusable keeps its null slot.
            if (begin == end) continue;
            // Allocated at the thread's first real piece, so a thread that gets no work does not
            // pay for a table as long as the vertex list.
            if (remap.empty()) remap.assign(nv, -1);
            used.clear();
            for (size_t i = begin; i < end; ++i) {
                const Mesh::Face& face = mesh->faces[size_t(byComponent[i])];
                for (int k = 0; k < 3; ++k)
                    if (remap[size_t(face[k])] < 0) {
                        // The 0 here merely marks the vertex as seen, so that it enters the list
                        // once although several faces share it. The final index is written after
                        // the sort.
                        remap[size_t(face[k])] = 0;
                        used.push_back(face[k]);
                    }
            }
            // The vertices were gathered in the order the faces mention them; sorting brings back
            // their order in the source mesh.
            std::sort(used.begin(), used.end());

            Mesh* piece = new Mesh;
            // The reference frame of the source goes along with each piece.
            piece->xrefX = mesh->xrefX;
            piece->xrefY = mesh->xrefY;
            piece->xrefZ = mesh->xrefZ;
            piece->xrefO = mesh->xrefO;
            piece->xrefCenterOfRotation = mesh->xrefCenterOfRotation;
            piece->vertices.reserve(used.size());
            if (withColors) piece->colors.reserve(used.size());
            if (withConfidences) piece->confidences.reserve(used.size());
            if (withNormals) piece->normals.reserve(used.size());
            for (size_t j = 0; j < used.size(); ++j) {
                const size_t v = size_t(used[j]);
                // Replaces the seen mark by the new index. With the used vertices 2, 5, 9 the
                // table maps 2 to 0, 5 to 1 and 9 to 2, and the face (9, 2, 5) becomes (2, 0, 1).
                remap[v] = int(j);
                piece->vertices.push_back(mesh->vertices[v]);
                if (withColors) piece->colors.push_back(mesh->colors[v]);
                if (withConfidences) piece->confidences.push_back(mesh->confidences[v]);
                if (withNormals) piece->normals.push_back(mesh->normals[v]);
            }
            piece->faces.reserve(end - begin);
            // Needs the finished table, hence a second walk over the faces. Corner order is kept,
            // and with it the orientation of each face.
            for (size_t i = begin; i < end; ++i) {
                const Mesh::Face& face = mesh->faces[size_t(byComponent[i])];
                piece->faces.push_back(
                    Mesh::Face(remap[size_t(face[0])], remap[size_t(face[1])], remap[size_t(face[2])]));
            }
            // Restores the all -1 state that the next piece on this thread relies on. A forgotten
            // entry would look already seen, and its vertex would be missing from that piece.
            for (int v : used) remap[size_t(v)] = -1;
            pieces[size_t(c)] = piece;
        }
    }

    result.reserve(pieces.size());
    // Empty slots are skipped, so there may be fewer meshes than components.
    for (Mesh* piece : pieces)
        if (piece != nullptr) result.push_back(piece);
    return result;
}

// ---------------------------------------------------------------- reference axes

void Tools3D::WCS(bool show, bool atOrigin)
{
    if (scene == nullptr) return;
    point origin(0.0f, 0.0f, 0.0f);
    // The centre is the plain mean of the bounding sphere centres, whatever the size of the
    // shells: centres at x = 0 and x = 10 put the axes at x = 5. Shells without a mesh are not
    // counted.
    if (!atOrigin) {
        const QList<Object3D*> shells = scene->getAllObject(false);
        int counted = 0;
        point sum(0.0f, 0.0f, 0.0f);
        for (Object3D* shell : shells) {
            Mesh* m = shell->getMesh();
            if (m == nullptr) continue;
            // The sphere is computed on demand, so it has to be requested before its centre is
            // read.
            m->need_bsphere();
            sum += m->bsphere.center;
            ++counted;
        }
        // Without shells the axes stand at the world origin.
        if (counted > 0) origin = sum / float(counted);
    }

    // Old axes are removed even when new ones follow, so repeated calls replace them instead of
    // piling them up. The inner loop also catches several axes of one name; it ends because a
    // removed axis is no longer found by that name.
    for (const char* name : {"RefX", "RefY", "RefZ"})
        while (Axis3D* axis = scene->getAxisByName(name)) scene->removeAxis(axis, true);

    if (show) {
        const struct {
            const char* name;
            point direction;
            Qt::GlobalColor color;
        } axes[] = {{"RefX", point(1, 0, 0), Qt::red}, {"RefY", point(0, 1, 0), Qt::green},
                    {"RefZ", point(0, 0, 1), Qt::blue}};
        for (const auto& a : axes) {
            Axis3D* axis = scene->setAxis(origin.data(), a.direction.data(), 10.0f, QColor(a.color), 3, a.name);
            axis->setThickness(2);
            axis->persistent = false;
            axis->setAlwaysVisible(true);
        }
    }
    updateScene();
}

// ---------------------------------------------------------------- entity operations

void Tools3D::enableEntityView(const QString& name, ModelTreeEntityType kind, bool visible)
{
    if (scene == nullptr) return;
    switch (kind) {
    case ENTITY_SHELL:
        if (Object3D* o = scene->getObjectByName(name)) {
            // Asked before the visibility change, since afterwards this shell could influence the
            // answer. If nothing was shown until now, the camera may be aimed elsewhere, so the
            // view is refitted.
            const bool anyShown = scene->haveObjects(true);
            o->setVisible(visible);
            if (!anyShown) scene->fitAllView(false);
        }
        break;
    case ENTITY_PLANE:
        if (Plane3D* p = scene->getPlaneByName(name)) p->setVisible(visible);
        break;
    case ENTITY_CURVE:
        if (Curve3D* c = scene->getCurveByName(name)) c->setVisible(visible);
        break;
    case ENTITY_AXIS:
        if (Axis3D* a = scene->getAxisByName(name)) a->setVisible(visible);
        break;
    case ENTITY_MEASURE:
        if (Measure3D* m = scene->getMeasureByName(name)) m->setVisible(visible);
        break;
    case ENTITY_POINT:
        if (Marker3D* m = scene->getMarkerByName(name)) m->setVisible(visible);
        break;
    case ENTITY_LABEL:
        if (Label3D* l = scene->getLabelByName(name)) l->setVisible(visible);
        break;
    default:
        // An unsupported kind leaves without a repaint, whereas a supported kind with an unknown
        // name still reaches the one below.
        return;
    }
    updateScene();
}

bool Tools3D::isEnabledEntityView(const QString& name, ModelTreeEntityType kind) const
{
    // False means hidden, not found or an unsupported kind; a caller cannot tell these apart from
    // the result.
    if (scene == nullptr) return false;
    switch (kind) {
    case ENTITY_SHELL:
        if (Object3D* o = scene->getObjectByName(name)) return o->isVisible();
        break;
    case ENTITY_PLANE:
        if (Plane3D* p = scene->getPlaneByName(name)) return p->isVisible();
        break;
    case ENTITY_CURVE:
        if (Curve3D* c = scene->getCurveByName(name)) return c->isVisible();
        break;
    case ENTITY_AXIS:
        if (Axis3D* a = scene->getAxisByName(name)) return a->isVisible();
        break;
    case ENTITY_MEASURE:
        if (Measure3D* m = scene->getMeasureByName(name)) return m->isVisible();
        break;
    case ENTITY_POINT:
        if (Marker3D* m = scene->getMarkerByName(name)) return m->isVisible();
        break;
    case ENTITY_LABEL:
        if (Label3D* l = scene->getLabelByName(name)) return l->isVisible();
        break;
    default:
        break;
    }
    return false;
}

bool Tools3D::toggleEntityView(const QString& name, ModelTreeEntityType kind)
{
    enableEntityView(name, kind, !isEnabledEntityView(name, kind));
    // The state is read back rather than assumed. For an unknown name the first query gives false,
    // the switch to visible finds nothing, and the result is false again.
    return isEnabledEntityView(name, kind);
}

bool Tools3D::toggleEntityLock(const QString& name, ModelTreeEntityType kind)
{
    // False can mean that the object is now unlocked or that none was found. In the second case
    // the method returns before the repaint.
    if (scene == nullptr) return false;
    bool state = false;
    switch (kind) {
    case ENTITY_SHELL: {
        Object3D* o = scene->getObjectByName(name);
        if (o == nullptr) return false;
        // The lock flag of a reference model is left untouched; the user gets a message and the
        // caller is told that it is locked.
        if (o->isReferenceModel()) {
            scene->showMessage(QCoreApplication::translate("Tools3D", kReferenceModelMessage), false, false, false);
            state = true;
        } else {
            o->setLocked(!o->isLocked());
            state = o->isLocked();
        }
        break;
    }
    case ENTITY_PLANE: {
        Plane3D* p = scene->getPlaneByName(name);
        if (p == nullptr) return false;
        p->locked = !p->locked;
        state = p->locked;
        break;
    }
    case ENTITY_CURVE: {
        Curve3D* c = scene->getCurveByName(name);
        if (c == nullptr) return false;
        c->locked = !c->locked;
        state = c->locked;
        break;
    }
    case ENTITY_AXIS: {
        Axis3D* a = scene->getAxisByName(name);
        if (a == nullptr) return false;
        a->locked = !a->locked;
        state = a->locked;
        break;
    }
    case ENTITY_MEASURE: {
        Measure3D* m = scene->getMeasureByName(name);
        if (m == nullptr) return false;
        m->toggleLock();
        state = m->isLocked();
        break;
    }
    case ENTITY_POINT: {
        Marker3D* m = scene->getMarkerByName(name);
        if (m == nullptr) return false;
        m->locked = !m->locked;
        state = m->locked;
        break;
    }
    case ENTITY_LABEL: {
        Label3D* l = scene->getLabelByName(name);
        if (l == nullptr) return false;
        l->locked = !l->locked;
        state = l->locked;
        break;
    }
    default:
        return false;
    }
    updateScene();
    return state;
}

void Tools3D::renameMesh(const QString& oldName, const QString& newName)
{
    if (scene == nullptr) return;
    Object3D* o = scene->getObjectByName(oldName);
    if (o == nullptr) return;
    // Must come before setName, because the undo entry has to capture the old name. This is the
    // same sequence as the shell case of renameEntity.
    if (undoRedo) undoRedo->renameObject(o, QStringLiteral("Shell Rename"), CHANGE_SINGLE);
    o->setName(newName);
}

void Tools3D::renameEntity(const QString& oldName, const QString& newName, ModelTreeEntityType kind)
{
    // Without an undo stack the rename still takes place, but nothing is recorded.
    if (scene == nullptr) return;
    // Each rename pushes its entry on the object undo stack first (it keeps the
    // old name).
    switch (kind) {
    case ENTITY_SHELL:
        if (Object3D* o = scene->getObjectByName(oldName)) {
            if (undoRedo) undoRedo->renameObject(o, QStringLiteral("Shell Rename"), CHANGE_SINGLE);
            o->setName(newName);
        }
        break;
    case ENTITY_PLANE:
        if (Plane3D* p = scene->getPlaneByName(oldName)) {
            if (undoRedo) undoRedo->renamePlane(p, QStringLiteral("Plane Rename"), CHANGE_SINGLE);
            p->setName(newName);
        }
        break;
    case ENTITY_CURVE:
        if (Curve3D* c = scene->getCurveByName(oldName)) {
            if (undoRedo) undoRedo->renameCurve(c, QStringLiteral("Curve Rename"), CHANGE_SINGLE);
            c->setName(newName);
        }
        break;
    case ENTITY_AXIS:
        if (Axis3D* a = scene->getAxisByName(oldName)) {
            if (undoRedo) undoRedo->renameAxis(a, QStringLiteral("Axis Rename"), CHANGE_SINGLE);
            a->setName(newName);
        }
        break;
    case ENTITY_MEASURE:
        if (Measure3D* m = scene->getMeasureByName(oldName)) {
            if (undoRedo) undoRedo->renameMeasure(m, QStringLiteral("Measure Rename"), CHANGE_SINGLE);
            m->setName(newName);
        }
        break;
    case ENTITY_POINT:
        if (Marker3D* m = scene->getMarkerByName(oldName)) {
            if (undoRedo) undoRedo->renameMarker(m, QStringLiteral("Point Rename"), CHANGE_SINGLE);
            m->setName(newName);
        }
        break;
    case ENTITY_LABEL:
        if (Label3D* l = scene->getLabelByName(oldName)) {
            if (undoRedo) undoRedo->renameLabel(l, QStringLiteral("Point Label"), CHANGE_SINGLE);
            l->setName(newName);
        }
        break;
    default:
        break;
    }
}

void Tools3D::deleteEntity(const QString& name, ModelTreeEntityType kind)
{
    // The object pointer is passed first to the undo stack and then to the scene, and is not used
    // after the removal.
    if (scene == nullptr) return;
    // Each deletion pushes its entry on the object undo stack first, which keeps
    // the object alive for an undo.
    switch (kind) {
    case ENTITY_SHELL:
        if (Object3D* o = scene->getObjectByName(name)) {
            if (undoRedo) undoRedo->removeObject(o, QStringLiteral("Delete Shell"), CHANGE_SINGLE);
            scene->removeObject(o, true);
        }
        break;
    case ENTITY_PLANE:
        if (Plane3D* p = scene->getPlaneByName(name)) {
            if (undoRedo) undoRedo->removePlane(p, QStringLiteral("Delete Plane"), CHANGE_SINGLE);
            scene->removePlane(p, true);
        }
        break;
    case ENTITY_CURVE:
        if (Curve3D* c = scene->getCurveByName(name)) {
            if (undoRedo) undoRedo->removeCurve(c, QStringLiteral("Delete Curve"), CHANGE_SINGLE);
            scene->removeCurve(c, true);
        }
        break;
    case ENTITY_AXIS:
        if (Axis3D* a = scene->getAxisByName(name)) {
            if (undoRedo) undoRedo->removeAxis(a, QStringLiteral("Delete Axis"), CHANGE_SINGLE);
            scene->removeAxis(a, true);
        }
        break;
    case ENTITY_MEASURE:
        if (Measure3D* m = scene->getMeasureByName(name)) {
            if (undoRedo) undoRedo->removeMeasure(m, QStringLiteral("Delete Measure"), CHANGE_SINGLE);
            scene->removeMeasure(m, true);
        }
        break;
    case ENTITY_POINT:
        if (Marker3D* m = scene->getMarkerByName(name)) {
            if (undoRedo) undoRedo->removeMarker(m, QStringLiteral("Delete Point"), CHANGE_SINGLE);
            scene->removeMarker(m, true);
        }
        break;
    case ENTITY_LABEL:
        if (Label3D* l = scene->getLabelByName(name)) {
            if (undoRedo) undoRedo->removeLabel(l, QStringLiteral("Delete Label"), CHANGE_SINGLE);
            scene->removeLabel(l, true);
        }
        break;
    default:
        break;
    }
}

void Tools3D::setEntityColor(const QString& name, const QColor& color, ModelTreeEntityType kind, bool withUndo)
{
    if (scene == nullptr) return;
    // With withUndo the old colour goes on the object undo stack first.
    UndoRedoObject3DStack* undo = withUndo ? undoRedo : nullptr;
    // A null undo here covers both cases, an unrecorded change and a missing stack. Where it is
    // set, its call must precede the colour setter, or the new colour would be stored as the old
    // one.
    switch (kind) {
    case ENTITY_SHELL:
        if (Object3D* o = scene->getObjectByName(name)) {
            if (undo) undo->changeObjectColor(o, QStringLiteral("Shell color change"), CHANGE_SINGLE);
            o->setUniformColor(color);
        }
        break;
    case ENTITY_PLANE:
        if (Plane3D* p = scene->getPlaneByName(name)) {
            if (undo) undo->changePlaneColor(p, QStringLiteral("Plane color change"), CHANGE_SINGLE);
            p->setUniformColor(color);
        }
        break;
    case ENTITY_CURVE:
        if (Curve3D* c = scene->getCurveByName(name)) {
            if (undo) undo->changeCurveColor(c, QStringLiteral("Curve color change"), CHANGE_SINGLE);
            c->setUniformColor(color);
        }
        break;
    case ENTITY_AXIS:
        if (Axis3D* a = scene->getAxisByName(name)) {
            if (undo) undo->changeAxisColor(a, QStringLiteral("Axis color change"), CHANGE_SINGLE);
            a->setUniformColor(color);
        }
        break;
    case ENTITY_MEASURE:
        if (Measure3D* m = scene->getMeasureByName(name)) {
            if (undo) undo->changeMeasureColor(m, QStringLiteral("Measure color change"), CHANGE_SINGLE);
            m->setUniformColor(color);
        }
        break;
    case ENTITY_POINT:
        if (Marker3D* m = scene->getMarkerByName(name)) {
            if (undo) undo->changeMarkerColor(m, QStringLiteral("Point color change"), CHANGE_SINGLE);
            m->setUniformColor(color);
        }
        break;
    case ENTITY_LABEL:
        if (Label3D* l = scene->getLabelByName(name)) {
            if (undo) undo->changeLabelColor(l, QStringLiteral("Label color change"), CHANGE_SINGLE);
            // For a label the colour is that of its background; getEntityColor reads it back
            // through getFillColor.
            l->setBackgroundColor(color);
        }
        break;
    default:
        return;
    }
    updateScene();
}

QColor Tools3D::getEntityColor(const QString& name, ModelTreeEntityType kind) const
{
    if (scene != nullptr) {
        switch (kind) {
        case ENTITY_SHELL:
            if (Object3D* o = scene->getObjectByName(name)) return o->getUniformColor();
            break;
        case ENTITY_PLANE:
            if (Plane3D* p = scene->getPlaneByName(name)) return p->getUniformColor();
            break;
        case ENTITY_CURVE:
            if (Curve3D* c = scene->getCurveByName(name)) return c->getUniformColor();
            break;
        case ENTITY_AXIS:
            if (Axis3D* a = scene->getAxisByName(name)) return a->getUniformColor();
            break;
        case ENTITY_MEASURE:
            if (Measure3D* m = scene->getMeasureByName(name)) return m->getUniformColor();
            break;
        case ENTITY_POINT:
            if (Marker3D* m = scene->getMarkerByName(name)) return m->getUniformColor();
            break;
        case ENTITY_LABEL:
            if (Label3D* l = scene->getLabelByName(name)) return l->getFillColor();
            break;
        default:
            break;
        }
    }
    // Also a possible colour of an existing object, so white does not prove that the name is
    // unknown.
    return QColor(Qt::white);
}

void Tools3D::highlightModels(const QStringList& names)
{
    if (scene == nullptr) return;
    // The list replaces the previous highlighting: objects not named in it are switched off, and
    // an empty list clears them all. The kind is not considered, so a plane and a curve sharing a
    // listed name both light up. Labels are left as they are.
    for (Object3D* o : scene->getAllObject(false)) o->showAsSelected(names.contains(o->getName()));
    for (Plane3D* p : scene->getAllPlanes()) p->showAsSelected(names.contains(p->getName()));
    for (Axis3D* a : scene->getAllAxis()) a->showAsSelected(names.contains(a->getName()));
    for (Curve3D* c : scene->getAllCurves()) c->showAsSelected(names.contains(c->getName()));
    for (Marker3D* m : scene->getAllMarkers()) m->showAsSelected(names.contains(m->getName()));
    for (Measure3D* m : scene->getAllMeasures()) m->setActive(names.contains(m->getName()));
    updateScene();
}

void Tools3D::setShellVisualizationMode(const QString& name, bool flat, bool crease, bool xray)
{
    if (scene == nullptr) return;
    Object3D* o = scene->getObjectByName(name);
    if (o == nullptr) return;
    // All three modes are set on each call, so a false argument switches its mode off instead of
    // leaving it alone.
    o->setCreaseShaded(crease, kCreaseAngle);
    o->setFlatShaded(flat);
    o->setXRayVisualization(xray);
    updateScene();
}

void Tools3D::setEntityOpacity(const QString& name, ModelTreeEntityType kind, float opacity)
{
    if (scene == nullptr) return;
    if (kind == ENTITY_SHELL) {
        if (Object3D* o = scene->getObjectByName(name)) o->setOpacity(opacity);
    } else if (kind == ENTITY_PLANE) {
        if (Plane3D* p = scene->getPlaneByName(name)) p->setOpacity(opacity);
    } else {
        // Other kinds have no opacity handling here and leave without a repaint.
        return;
    }
    updateScene();
}

// ---------------------------------------------------------------- accessors by name

namespace {

// Shared lookup of the shell getters: a null scene and an unknown name both end in the fallback,
// and get is called only with an object that exists. The return type is the common type of
// fallback and the result of get, so the two should have the same type, such as 0.0f for a float
// getter.
template <class T, class Getter>
auto withShell(CustomOpenGLScene* scene, const QString& name, T fallback, Getter get)
{
    Object3D* o = scene ? scene->getObjectByName(name) : nullptr;
    return o ? get(o) : fallback;
}

}  // namespace

bool Tools3D::isObjectMesh(const QString& name) const
{
    return withShell(scene, name, false, [](Object3D* o) { return o->isMesh(); });
}

bool Tools3D::isObjectCloud(const QString& name) const
{
    return withShell(scene, name, false, [](Object3D* o) { return o->isCloud(); });
}

bool Tools3D::isObjectViewMeshPainted(const QString& name) const
{
    return withShell(scene, name, false, [](Object3D* o) { return o->isPainted(); });
}

void Tools3D::setObjectMeshViewMode(const QString& name, bool on)
{
    // The shell setters below follow this pattern: the lookup tolerates a null scene, and a
    // repaint is requested only when a shell was found.
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setViewModeMesh(on);
        updateScene();
    }
}

void Tools3D::setObjectMeshViewPaintedMode(const QString& name, bool on)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setViewPaintedMode(on);
        updateScene();
    }
}

float Tools3D::getObjectOpacity(const QString& name) const
{
    return withShell(scene, name, 0.0f, [](Object3D* o) { return o->getOpacity(); });
}

bool Tools3D::isObjectMeshShaded(const QString& name) const
{
    return withShell(scene, name, false, [](Object3D* o) { return o->isMeshShaded(); });
}

bool Tools3D::isObjectPaintedShaded(const QString& name) const
{
    // True for either source of surface colour, per-vertex colours or a texture.
    return withShell(scene, name, false, [](Object3D* o) { return o->isShowingColors() || o->isShowingTexture(); });
}

int Tools3D::getObjectShadeType(const QString& name) const
{
    return withShell(scene, name, -1, [](Object3D* o) {
        // The order of the tests decides when several modes are on: x-ray wins over flat, and flat
        // over crease. A shell that is both flat and x-ray gives 3; one with none of them gives 1.
        if (o->isXRayVisualization()) return 3;
        if (o->isFlatShaded()) return 0;
        if (o->isCreaseShaded()) return 2;
        return 1;
    });
}

std::vector<float> Tools3D::getObjectXRayParams(const QString& name) const
{
    std::vector<float> params =
        withShell(scene, name, std::vector<float>(), [](Object3D* o) { return o->getXRayParameters(); });
    // Guarantees exactly three entries, filled up with zeros. The single-value getters below index
    // 0 to 2 without a check and depend on this, since an unknown name starts from an empty
    // vector.
    params.resize(3, 0.0f);
    return params;
}

float Tools3D::getObjectXRayEdgeFallOff(const QString& name) const { return getObjectXRayParams(name)[0]; }

float Tools3D::getObjectXRayIntensity(const QString& name) const { return getObjectXRayParams(name)[1]; }

float Tools3D::getObjectXRayAmbient(const QString& name) const { return getObjectXRayParams(name)[2]; }

void Tools3D::setObjectXRayParams(const QString& name, float edgeFallOff, float intensity, float ambient)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        // Sets the three values together with one repaint, where the single setters below would
        // need three.
        o->setXRayParameters(edgeFallOff, intensity, ambient, false);
        updateScene();
    }
}

void Tools3D::setObjectXRayEdgeFallOff(const QString& name, float v)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setXRayEdgeFallOff(v);
        updateScene();
    }
}

void Tools3D::setObjectXRayIntensity(const QString& name, float v)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setXRayIntensity(v);
        updateScene();
    }
}

void Tools3D::setObjectXRayAmbient(const QString& name, float v)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setXRayAmbient(v);
        updateScene();
    }
}

bool Tools3D::isObjectEdgeShaded(const QString& name) const
{
    return withShell(scene, name, false, [](Object3D* o) { return o->isEdgeWireShaded(); });
}

void Tools3D::setObjectEdgeShaded(const QString& name, bool on)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setEdgesShaded(on);
        updateScene();
    }
}

bool Tools3D::isObjectBoundShaded(const QString& name) const
{
    return withShell(scene, name, false, [](Object3D* o) { return o->isBoundWireShaded(); });
}

void Tools3D::setObjectBoundShaded(const QString& name, bool on)
{
    if (Object3D* o = scene ? scene->getObjectByName(name) : nullptr) {
        o->setBoundsShaded(on);
        updateScene();
    }
}

bool Tools3D::isAxisAlwaysVisible(const QString& name) const
{
    Axis3D* a = scene ? scene->getAxisByName(name) : nullptr;
    // A missing axis gives the same answer as one that is not always visible.
    return a != nullptr && a->isAlwaysVisible();
}

void Tools3D::setAxisAlwaysVisible(const QString& name, bool on)
{
    if (Axis3D* a = scene ? scene->getAxisByName(name) : nullptr) {
        a->setAlwaysVisible(on);
        updateScene();
    }
}

void Tools3D::resizeAxis(const QString& name, float delta)
{
    if (Axis3D* a = scene ? scene->getAxisByName(name) : nullptr) {
        a->setSizeIncrement(delta);
        updateScene();
    }
}

bool Tools3D::isPlaneGridVisible(const QString& name) const
{
    Plane3D* p = scene ? scene->getPlaneByName(name) : nullptr;
    return p != nullptr && p->isGridEnabled();
}

float Tools3D::getPlaneGridSize(const QString& name) const
{
    Plane3D* p = scene ? scene->getPlaneByName(name) : nullptr;
    // Zero stands for a missing plane.
    return p != nullptr ? p->getGridSize() : 0.0f;
}

float Tools3D::getPlaneOpacity(const QString& name) const
{
    Plane3D* p = scene ? scene->getPlaneByName(name) : nullptr;
    return p != nullptr ? p->getOpacity() : 0.0f;
}

void Tools3D::setPlaneGridVisible(const QString& name, float size)
{
    if (Plane3D* p = scene ? scene->getPlaneByName(name) : nullptr) {
        // The size serves both as switch and as spacing: 5 enables the grid with spacing 5, while
        // 0 or a negative size disables it. A NaN fails the comparison and therefore disables it
        // too.
        p->enableGrid(size > 0.0f, size);
        updateScene();
    }
}

void Tools3D::resizePlane(const QString& name, float delta)
{
    if (Plane3D* p = scene ? scene->getPlaneByName(name) : nullptr) {
        p->setSizeIncrement(delta);
        updateScene();
    }
}
