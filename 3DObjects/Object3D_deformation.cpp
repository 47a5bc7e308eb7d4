// Deformation of a mesh object through handle groups of a biharmonic deformer
// (with follower objects that drag their handle group along), the full refresh
// after the mesh changed in place or was replaced, and the registrations
// against another object (symmetry plane, ICP, trimmed ICP with a distance map).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "KDtree.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "Octree.h"
#include "Plane3D.h"
#include "biharmonicdeformer.h"
#include "meshDistance.h"
#include "specialtools.h"

using meshkernel::Mesh;
using meshkernel::point;

// The object keeps ownership and the caller borrows the pointer. A later call, makeUndeformable
// without keepDeformer, or a replaced mesh ends its life. Null comes back when there is no mesh.
meshkernel::BiharmonicDeformer* Object3D::makeDeformable()
{
    // A second call starts over from the current shape instead of leaking the
    // previous deformer.
    delete deformer;
    deformer = mesh ? new meshkernel::BiharmonicDeformer(mesh) : nullptr;
    return deformer;
}

bool Object3D::isDeformable() const { return deformer != nullptr; }

bool Object3D::addHandlersOnly(std::vector<int32_t> const& labels)
{
    if (!deformer) return false;
    return deformer->initHandlersMap(labels);
}

// Links both ways: the follower learns its parent and handle number, and this object lists the
// follower so that removeParents can cut the link later. Call makeDeformable first, because
// without a deformer nothing is linked.
void Object3D::addHandlers(std::vector<int32_t> const& labels,
                           std::vector<std::pair<int32_t, Object3D*>> const& followers)
{
    if (!deformer) return;
    deformer->initHandlersMap(labels);
    for (const auto& [handle, follower] : followers) {
        if (!follower) continue;
        deformerFollowers.push_back(follower);
        follower->deformerParent = this;
        follower->deformerParentHandle = handle;
    }
}

// Sets the follower's side only. The parent does not list this object in deformerFollowers, so its
// removeParents leaves these two fields alone.
void Object3D::addDeformerParent(Object3D* parent, int32_t handle)
{
    deformerParent = parent;
    deformerParentHandle = handle;
}

// Only passes the transform on; Run is left to evalDeformation, so several handles can be moved
// before one solve.
void Object3D::updateParentDeformer(int32_t handle, meshkernel::xform const& xf)
{
    if (deformer) deformer->updateHandlerPointsByXform(handle, xf);
}

void Object3D::updateParent()
{
    // With these arguments the parent keeps its mesh and frame, and rebuilds its KD-tree and
    // octree over the current vertices.
    if (deformerParent) deformerParent->forceMeshUpdate(false, nullptr, false);
}

// Solves and then refreshes the drawn geometry, but not the KD-tree, octree or distance map.
// updateAfterDeformer(true) brings those in line once the shape is settled.
void Object3D::evalDeformation(bool writeMesh, bool full, int32_t order)
{
    if (!deformer) return;
    deformer->Run(order, full, writeMesh);
    initGeometry(true);
}

std::vector<Object3D::Vec3> Object3D::getDeformedVertices() const
{
    if (!deformer) return {};
    return deformer->getDeformedVertices();
}

void Object3D::updateAfterDeformer(bool refresh)
{
    if (refresh && mesh) {
        // The sphere comes first because the octree is built inside it. The distance map is
        // dropped since it was made for the old shape.
        mesh->need_bsphere(true);
        initOctree();
        initKDTree();
        deleteMeshDistance();
    }
    initGeometry(true);
}

void Object3D::removeParents()
{
    // The followers are borrowed pointers that are written through here, so each must still exist.
    // A handle of -1 marks a follower without a parent.
    for (Object3D* follower : deformerFollowers) {
        if (!follower) continue;
        follower->deformerParent = nullptr;
        follower->deformerParentHandle = -1;
    }
    deformerFollowers.clear();
}

void Object3D::makeUndeformable(bool apply, bool keepDeformer)
{
    removeParents();
    const bool hadDeformer = deformer != nullptr;
    // The deformer has to write its vertices into the mesh before it is deleted. With keepDeformer
    // it survives and isDeformable stays true, although the followers are already unlinked.
    if (deformer) deformer->updateVertices(mesh, apply);
    if (!keepDeformer) {
        delete deformer;
        deformer = nullptr;
    }
    // The vertices changed: the bounding sphere (and the octree built in it)
    // must follow, and the drawn vertices may hold another shape than the one
    // just written into the mesh (rest shape restored, or a deformation never
    // written), so they are rewritten as well.
    if (hadDeformer && mesh) mesh->need_bsphere(true);
    refreshDerivedData(false, false, hadDeformer);
}

// Takes ownership of newMesh and deletes the mesh it replaces. Passing the current mesh replaces
// nothing but still forces the recompute, and passing null refreshes from the mesh in place.
void Object3D::forceMeshUpdate(bool recompute, meshkernel::Mesh* newMesh, bool resetFrame)
{
    if (newMesh && newMesh != mesh) {
        // The deformer borrows the mesh it was built over; it cannot outlive it.
        delete deformer;
        deformer = nullptr;
        delete mesh;
        mesh = newMesh;
    }
    if (newMesh) recompute = true;
    refreshDerivedData(recompute, resetFrame, recompute);
}

void Object3D::refreshDerivedData(bool recompute, bool resetFrame, bool rebuildGeometry)
{
    if (!mesh) return;
    mesh->need_normals(recompute);
    mesh->need_bsphere(recompute);
    initKDTree();
    initOctree();
    deleteMeshDistance();
    hasFaces = !mesh->faces.empty();
    hasColors = !mesh->colors.empty();
    checkMeshHaveTexture();
    // Runs after need_bsphere because the origin is taken from the sphere's centre, and the centre
    // of rotation then reads the origin just set.
    if (resetFrame) {
        mesh->setOriginToBSphereCenter();
        mesh->setCenterOfRotation(mesh->getXrefO());
    }
    initGeometry(rebuildGeometry);
}

// The point and normal are the starting guess that the refinement improves. The caller owns the
// returned plane; null means no mesh or a failed refinement.
Plane3D* Object3D::symmetryPlane(Vec3 normal, Vec3 point, QString const& name)
{
    if (!mesh) return nullptr;
    Vec3 origin, n, xAxis, yAxis;
    float radius = 0.0f;
    double residual = 0.0;
    if (!meshkernel::refineSymmetryPlane(mesh, &origin, &n, &xAxis, &yAxis, &radius, point, normal, &residual))
        return nullptr;
    return new Plane3D(origin, n, xAxis, yAxis, radius, 0.2f, name, Vec3(1.0f, 1.0f, 1.0f));
}

meshkernel::xform Object3D::registerWithMesh(Object3D* target, bool apply, bool flagA, bool flagB)
{
    meshkernel::xform best;
    if (!target || !target->mesh || !mesh) return best;
    meshkernel::xform fixedXf;
    meshkernel::xform xf;
    // The starting value is also a ceiling: a pass ending at 100 or more is not taken. With
    // distances 3.0, 1.2 and 1.5 the transform of the second pass is kept.
    float bestDistance = 100.0f;
    bool lastOk = false;
    // Both transforms live outside the loop, so each pass is handed what the previous one left in
    // them.
    for (int pass = 0; pass < 10; ++pass) {
        float d = 0.0f;
        lastOk = meshkernel::icpAlignMeshes(target->mesh, mesh, &fixedXf, &xf, &d, flagA, flagB, 0, false);
        if (lastOk && d < bestDistance) {
            best = xf;
            bestDistance = d;
        }
    }
    if (lastOk && apply) applyTransform(best, false, false);
    return best;
}

// Works in up to five rounds of align, move, measure and trim. The object's own mesh is moved in
// every successful round, while the alignment runs on a copy cut down to the faces that already
// fit.
bool Object3D::registerSpecialWithMesh(Object3D* target, float threshold, float maxValue, float minValue,
                                       float& min, float& max, float& mean)
{
    if (!target || !target->mesh || !mesh) return false;
    Mesh* tmesh = target->mesh;
    // Prepared before the parallel loop, whose threads read the target's normals at the same time.
    tmesh->need_adjacentfaces(false);
    tmesh->need_normals(false);
    const size_t n = mesh->vertices.size();
    mesh->values.resize(n, threshold);
    auto work = std::make_unique<Mesh>(mesh, false, false);

    float lo = 0.0f, hi = 0.0f;
    mirroredRange(minValue, maxValue, lo, hi);
    const float range = hi - lo;

    bool moved = false;
    for (int pass = 1; pass <= 5; ++pass) {
        const meshkernel::xform fixedXf;
        meshkernel::xform xf;
        float d = 0.0f;
        if (!meshkernel::icpAlignMeshes(tmesh, work.get(), &fixedXf, &xf, &d, false, false, 0, false)) continue;
        float rms = d;
        // Written as a negated test so that a NaN distance is caught too; d >= 100.0f would let it
        // through.
        if (!(d < 100.0f)) {
            xf = meshkernel::xform();
            rms = 100.0f;
        }
        meshkernel::apply_xform(mesh, xf, true, true);
        moved = true;

        const meshkernel::KDtree tree(tmesh->vertices);
        mesh->colors.resize(n, meshkernel::Color(1.0f, 1.0f, 1.0f));
        hasColors = true;

        double sum = 0.0;
        const long nl = long(n);
#pragma omp parallel for schedule(static) reduction(+ : sum)
        for (long i = 0; i < nl; ++i) {
            point c;
            const point& v = mesh->vertices[size_t(i)];
            // The limit is a squared distance, so target points farther than 50 units are not
            // found.
            const point* t = meshkernel::closestPointOnMesh(tmesh, &tree, v, c, 2500.0f);
            if (!t) continue;
            const point off = v - c;
            float w = meshkernel::len(off);
            // Points on the side the target's normal faces get a negative value, the reverse of
            // the sign getPointDistanceFromObject returns.
            if (meshkernel::dot(off, tmesh->normals[size_t(t - tmesh->vertices.data())]) > 0.0f) w = -w;
            mesh->values[size_t(i)] = w;
            sum += w;
        }
        float vmax = -FLT_MAX, vmin = FLT_MAX;
#pragma omp parallel for schedule(static) reduction(max : vmax) reduction(min : vmin)
        for (long i = 0; i < nl; ++i) {
            vmax = std::max(vmax, mesh->values[size_t(i)]);
            vmin = std::min(vmin, mesh->values[size_t(i)]);
        }
        max = vmax;
        min = vmin;
        mean = n ? float(sum / double(n)) : 0.0f;
        Mesh::dprintf("Range distances %f - %f : %f\n", double(min), double(max), double(max - min));
        Mesh::dprintf("Mirrored Range distances %f - %f : %f\n", double(lo), double(hi), double(range));

        if (pass == 5) {
#pragma omp parallel for schedule(static)
            for (long i = 0; i < nl; ++i)
                mesh->colors[size_t(i)] = rampColor(rampPosition(mesh->values[size_t(i)], lo, range), true);
            Mesh::dprintf("Final RMS %f\n", double(rms));
        } else {
            // Register next only the part that already lies within the threshold.
            work = std::make_unique<Mesh>(mesh, false, false);
            work->need_adjacentfaces(false);
            // One vertex out of range drops every face around it: with a threshold of 0.5, a value
            // of -0.7 counts as 0.7 and removes them all. The loose vertices go afterwards, so
            // that they do not enter the next alignment.
            std::vector<bool> drop(work->faces.size(), false);
            for (size_t i = 0; i < n && i < work->adjacentfaces.size(); ++i)
                if (std::fabs(mesh->values[i]) > threshold)
                    for (int f : work->adjacentfaces[i]) drop[size_t(f)] = true;
            meshkernel::remove_faces(work.get(), drop);
            meshkernel::remove_unused_vertices(work.get());
        }
    }
    work.reset();
    // The mesh moved: its search structures must follow it, or picking and the
    // nearest-point queries would answer for the old position.
    if (moved) refreshDerivedData(false, false, true);
    else initGeometry(true);
    return false;
}
