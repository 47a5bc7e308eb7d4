// Object3D: transforms of the mesh and of its GPU copy, copies between the vertex
// buffer and a mesh, partial buffer updates and the search-structure accessors.
//
// The vertex buffer is edited in its CPU copy; an edit marks only the bytes it
// changed, so the next draw uploads those and leaves the index buffers alone.
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "MeshTransforms.h"
#include "Object3D.h"
#include "Octree.h"
#include "SceneMath.h"
#include "biharmonicdeformer.h"
#include "meshDistance.h"

using meshkernel::Mesh;
using meshkernel::point;
using XF = meshkernel::xform;

namespace {

using scenemath::normalMatrix;

// A 4x4 column-major transform in float applied to (x, y, z, 1), divided by its
// fourth row when that is not 1.
struct FloatXform {
    // Column-major: elements 12, 13 and 14 hold the translation, and 3, 7, 11 and 15 form the
    // fourth row used for w.
    float m[16];
    explicit FloatXform(const XF& xf)
    {
        for (int i = 0; i < 16; ++i) m[i] = float(xf[i]);
    }
    // The input is read into locals before the output is written, so both pointers may name the
    // same array.
    inline void apply(const float* in, float* out) const
    {
        const float x = in[0], y = in[1], z = in[2];
        // With a fourth row of 0 0 0 1 this is exactly 1 and the three divisions below are
        // skipped.
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        float rx = m[0] * x + m[4] * y + m[8] * z + m[12];
        float ry = m[1] * x + m[5] * y + m[9] * z + m[13];
        float rz = m[2] * x + m[6] * y + m[10] * z + m[14];
        if (w != 1.0f) {
            rx /= w;
            ry /= w;
            rz /= w;
        }
        out[0] = rx;
        out[1] = ry;
        out[2] = rz;
    }
};

// The cross product of the two edges leaving corner 0, so the winding of the face decides which
// way the normal points. A face of zero area has no direction and gets (1, 0, 0) rather than a
// division by zero.
inline point unitFaceNormal(const Mesh* m, int f)
{
    const Mesh::Face& fc = m->faces[size_t(f)];
    const point& p0 = m->vertices[size_t(fc[0])];
    point n = cross(m->vertices[size_t(fc[1])] - p0, m->vertices[size_t(fc[2])] - p0);
    const float l = len(n);
    return l == 0.0f ? point(1.0f, 0.0f, 0.0f) : n / l;
}

}  // namespace

// ---------------------------------------------------------------- slot writing

void Object3D::writeSlotAndCopies(int v, const Vec3& position, const Vec3* normal)
{
    // Nothing is marked as written here. Callers run this from parallel loops and mark the whole
    // changed span once, after the loop.
    std::vector<uint8_t>& bytes = vertexBuffer.mutableData();
    const size_t vs = size_t(vertexSize(vertexFormat));
    uint8_t* base = bytes.data();
    // The smaller of the declared count and what the bytes can hold; a negative vertexCount counts
    // as 0. With 100 declared vertices and room for 90, slots 90 to 99 are skipped.
    const size_t nSlots = std::min(size_t(std::max(vertexCount, 0)), bytes.size() / vs);
    // The cast turns a negative v into a huge number, so it fails this test and the one for the
    // copies.
    if (size_t(v) < nSlots) {
        std::memcpy(base + size_t(v) * vs, &position[0], 12);
        // The normal sits at byte 12, right after the three position floats. A null normal leaves
        // the stored one in place.
        if (normal) std::memcpy(base + size_t(v) * vs + 12, &(*normal)[0], 12);
    }
    // Copies of the vertex follow its position only and keep the normal they already have.
    if (size_t(v) < vertexCopies.size())
        for (int32_t s : vertexCopies[size_t(v)])
            if (s >= 0 && size_t(s) < nSlots) std::memcpy(base + size_t(s) * vs, &position[0], 12);
}

// ---------------------------------------------------------------- transforms

void Object3D::applyTransform(XF const& xf, bool frameOnly, bool gpuOnly)
{
    // Done ahead of the branch, so the boxes follow the transform on both paths.
    for (SubBox& box : subBoxes) box.centre = xf * box.centre;
    if (gpuOnly) {
        // This path moves the buffer and the frame but not the mesh's vertices. Afterwards
        // restoreMeshFormGeometry can carry the moved buffer into the mesh, or resetFastTransform
        // can refill the buffer from the unmoved mesh.
        updateGeomMeshByXform(xf, frameOnly);
        return;
    }
    // The frame always, the vertices and normals unless frameOnly.
    applyTransform2(xf, true, !frameOnly);
}

void Object3D::applyTransform2(XF const& xf, bool frame, bool geometry)
{
    if (!mesh) return;
    meshkernel::apply_xform(mesh, xf, frame, geometry);
    // A change of frame alone leaves the vertices in place, so the trees, the distance object and
    // the buffers still fit them.
    if (!geometry) return;
    // The mesh moved: everything built over it follows. apply_xform rebuilt a
    // valid sphere; a missing one is made here.
    mesh->need_bsphere(false);
    initOctree();
    initKDTree();
    // The distance object was built over the old positions. Nulling the pointer makes
    // getMeshDistance build a new one on its next call, so no cost is paid here if nobody asks.
    delete meshDist;
    meshDist = nullptr;
    // Only handle numbers above 0 are passed on, and only while the parent still has a deformer.
    // The handle's points then move by the same transform as this mesh.
    if (deformerParent && deformerParentHandle > 0 && deformerParent->deformer)
        deformerParent->deformer->updateHandlerPointsByXform(deformerParentHandle, xf);
    initGeometry(true);
}

void Object3D::updateGeomMeshByXform(XF xf, bool frameOnly)
{
    if (!mesh || vertexBuffer.empty()) return;
    // Points such as the origin take xf, while directions such as the axes and the vertex normals
    // take N.
    const XF N = normalMatrix(xf);

    mesh->xrefO = xf * mesh->xrefO;
    mesh->xrefCenterOfRotation = xf * mesh->xrefCenterOfRotation;
    mesh->xrefX = N * mesh->xrefX;
    mesh->xrefY = N * mesh->xrefY;
    mesh->xrefZ = N * mesh->xrefZ;

    for (int s = 0; s < 3; ++s) {
        // A slot whose axis number lies outside 0 to 2 keeps its old origin and plane.
        if (crossAxes[s] < 0 || crossAxes[s] > 2) continue;
        const point axis = crossAxes[s] == 0 ? mesh->xrefX : (crossAxes[s] == 1 ? mesh->xrefY : mesh->xrefZ);
        const point o = mesh->xrefO;
        crossOrigins[s] = o;
        // The plane is stored as (axis, d) with d = -axis·o, so points on it give 0. Axis (0, 0,
        // 1) through origin (1, 2, 3) gives (0, 0, 1, -3). It must be computed after the frame has
        // moved above.
        crossPlanes[s] = Vec4(axis[0], axis[1], axis[2], -(axis[0] * o[0] + axis[1] * o[1] + axis[2] * o[2]));
    }
    if (frameOnly) return;

    if (mesh->bsphere.valid) mesh->bsphere.center = xf * mesh->bsphere.center;
    collisionFlag = checkFastMultipleCollisions();

    // Move the GPU copy: positions by P, normals by N (not renormalised).
    const FloatXform P(xf), NF(N);
    const size_t vs = size_t(vertexSize(vertexFormat));
    std::vector<uint8_t>& bytes = vertexBuffer.mutableData();
    // The count is signed because older OpenMP implementations accept only signed loop variables.
    const ptrdiff_t n = ptrdiff_t(std::min(size_t(std::max(vertexCount, 0)), bytes.size() / vs));
    uint8_t* base = bytes.data();
#pragma omp parallel for schedule(static)
    // The loop runs over slots, not mesh vertices, so the copies within the range move too and
    // vertexCopies is not needed. Each thread touches its own slots, hence no lock.
    for (ptrdiff_t i = 0; i < n; ++i) {
        // Floats 0 to 2 are the position and 3 to 5 the normal. Further data in a slot is left as
        // it is, which is why the stride is vs.
        float* slot = reinterpret_cast<float*>(base + size_t(i) * vs);
        float tmp[3];
        P.apply(slot, tmp);
        slot[0] = tmp[0];
        slot[1] = tmp[1];
        slot[2] = tmp[2];
        NF.apply(slot + 3, tmp);
        slot[3] = tmp[0];
        slot[4] = tmp[1];
        slot[5] = tmp[2];
    }
    vertexBuffer.markWritten(0, size_t(n) * vs);
}

void Object3D::resetFastTransform()
{
    // Discards a move made by updateGeomMeshByXform by copying the mesh's own vertices over the
    // buffer. Only the vertex buffer is written: the frame and cross planes keep the values that
    // move gave them.
    updateGeomMeshByMesh(mesh);
}

// ---------------------------------------------------------------- buffer <-> mesh

void Object3D::updateGeomMeshByMesh(Mesh* m)
{
    if (!m || !mesh || vertexBuffer.empty()) return;
    const size_t vs = size_t(vertexSize(vertexFormat));
    std::vector<uint8_t>& bytes = vertexBuffer.mutableData();
    const size_t nSlots = std::min(size_t(std::max(vertexCount, 0)), bytes.size() / vs);
    // m may be a mesh other than the object's own; only vertices present in both are copied.
    const ptrdiff_t nv = ptrdiff_t(std::min(mesh->vertices.size(), m->vertices.size()));
    // Checked once here so that the indexing of m->normals by vertex stays in range inside the
    // loop.
    const bool withNormals = m->normals.size() == m->vertices.size();
    const bool perCorner = !sharedVertices && !gpuVertices.empty();
    const bool faceNormals = !slotFace.empty();
    // slotFace holds face numbers of the object's own mesh. They can be looked up in m only if it
    // has as many faces.
    const bool facesOk = faceNormals && m->faces.size() == mesh->faces.size();
    uint8_t* base = bytes.data();

    // Normal of a slot: its face's normal where it carries one, else the vertex's.
    auto slotNormal = [&](size_t s, size_t v, point& out) {
        if (faceNormals && s < slotFace.size() && slotFace[s] >= 0) {
            // Returning false means the caller keeps the normal already in the slot.
            if (!facesOk) return false;
            out = perCorner ? m->trinorm(slotFace[s]) : unitFaceNormal(m, slotFace[s]);
            return true;
        }
        // A per-corner slot without a face has no vertex normal to fall back on, so its stored
        // normal stays.
        if (perCorner || !withNormals) return false;
        out = m->normals[v];
        return true;
    };
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < nv; ++i) {
        const point& p = m->vertices[size_t(i)];
        point nrm;
        // Slot i belongs to vertex i itself; further slots of the same vertex are found through
        // vertexCopies.
        if (size_t(i) < nSlots) {
            std::memcpy(base + size_t(i) * vs, &p[0], 12);
            if (slotNormal(size_t(i), size_t(i), nrm)) std::memcpy(base + size_t(i) * vs + 12, &nrm[0], 12);
        }
        // Threads write the copies without a lock, so a slot must be listed under one vertex only.
        if (size_t(i) < vertexCopies.size())
            for (int32_t s : vertexCopies[size_t(i)]) {
                if (s < 0 || size_t(s) >= nSlots) continue;
                std::memcpy(base + size_t(s) * vs, &p[0], 12);
                // Without face normals only the positions of the copies are refreshed.
                if (faceNormals && slotNormal(size_t(s), size_t(i), nrm))
                    std::memcpy(base + size_t(s) * vs + 12, &nrm[0], 12);
            }
    }
    vertexBuffer.markWritten(0, nSlots * vs);
}

void Object3D::updateMeshByGeom(Mesh* m)
{
    if (!m || !mesh || vertexBuffer.empty()) return;
    const size_t vs = size_t(vertexSize(vertexFormat));
    const std::vector<uint8_t>& bytes = vertexBuffer.data();
    const size_t nSlots = std::min(size_t(std::max(vertexCount, 0)), bytes.size() / vs);
    // Vertex i is read from slot i, so the slot count limits the copy as well. The copies need no
    // reading, as they repeat positions.
    const ptrdiff_t nv = ptrdiff_t(std::min({mesh->vertices.size(), m->vertices.size(), nSlots}));
    // Slots that carry face normals say nothing about the vertex normal: take
    // the positions only and recompute the normals.
    const bool positionsOnly = !sharedVertices || !slotFace.empty();
    // Sized before the parallel loop, because growing a vector while threads write into it would
    // move its storage.
    if (!positionsOnly && m->normals.size() != m->vertices.size()) m->normals.resize(m->vertices.size());
    const uint8_t* base = bytes.data();
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < nv; ++i) {
        std::memcpy(&m->vertices[size_t(i)][0], base + size_t(i) * vs, 12);
        if (!positionsOnly) std::memcpy(&m->normals[size_t(i)][0], base + size_t(i) * vs + 12, 12);
    }
    // Must follow the loop, since the normals are recomputed from the positions just read.
    if (positionsOnly) m->need_normals(true);
}

void Object3D::restoreMeshFormGeometry(bool resetFrame)
{
    if (!mesh || vertexBuffer.empty()) return;
    updateMeshByGeom(mesh);
    // The sphere first, so that the refresh builds the trees once, over the
    // mesh's new place.
    mesh->need_bsphere(true);
    forceMeshUpdate(false, nullptr, false);
    if (resetFrame) {
        mesh->setOriginToBSphereCenter();
        // Reads the origin back after the line above has moved it; in the other order the centre
        // of rotation would get the old origin.
        mesh->setCenterOfRotation(mesh->getXrefO());
    }
}

void Object3D::updatePartialGeomMeshBySelection(std::vector<int> const& indices, std::vector<Vec3> const& positions,
                                                std::vector<Vec3> const& normals)
{
    if (!mesh || vertexBuffer.empty()) return;
    const ptrdiff_t n = ptrdiff_t(indices.size());
    // Positions and normals are indexed by vertex number, not by place in the index list, so all
    // three sizes bound v.
    const ptrdiff_t limit = ptrdiff_t(std::min({mesh->vertices.size(), positions.size(), normals.size()}));
    const size_t vs = size_t(vertexSize(vertexFormat));
    // Start values that lose to the first valid index. If every index is rejected, hi stays -1 and
    // nothing is marked.
    ptrdiff_t lo = PTRDIFF_MAX, hi = -1;
#pragma omp parallel for schedule(static) reduction(min : lo) reduction(max : hi)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const int v = indices[size_t(k)];
        if (v < 0 || v >= limit) continue;
        // The indices should be distinct, as two threads could otherwise write the same slot at
        // once.
        writeSlotAndCopies(v, positions[size_t(v)], &normals[size_t(v)]);
        lo = std::min<ptrdiff_t>(lo, v);
        hi = std::max<ptrdiff_t>(hi, v);
    }
    if (hi < 0) return;
    if (!vertexCopies.empty()) {
        // Copies lie past the mesh vertices: the changed span reaches the end.
        vertexBuffer.markWritten(size_t(lo) * vs, vertexBuffer.size() - size_t(lo) * vs);
    } else {
        // One span covers everything between the extremes. Indices 5, 9 and 7 mark five slots
        // starting at slot 5, including the unchanged 6 and 8.
        vertexBuffer.markWritten(size_t(lo) * vs, size_t(hi - lo + 1) * vs);
    }
}

void Object3D::updatePartialGeomMeshByData(std::vector<int> const& indices, std::vector<Vec3> const& positions,
                                           std::vector<Vec3> const& normals, bool sequential)
{
    if (!mesh || vertexBuffer.empty()) return;
    const ptrdiff_t n = ptrdiff_t(indices.size());
    const ptrdiff_t nv = ptrdiff_t(mesh->vertices.size());
    const ptrdiff_t data = ptrdiff_t(std::min(positions.size(), normals.size()));
    const size_t vs = size_t(vertexSize(vertexFormat));
    ptrdiff_t lo = PTRDIFF_MAX, hi = -1;
#pragma omp parallel for schedule(static) reduction(min : lo) reduction(max : hi)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const int v = indices[size_t(k)];
        // Selects how the data is laid out. With indices {7, 3}, sequential data is read at 0 and
        // 1, otherwise at 7 and 3.
        const ptrdiff_t j = sequential ? k : ptrdiff_t(v);
        // Testing v first also rules out a negative j, which equals v when the data is not
        // sequential.
        if (v < 0 || v >= nv || j >= data) continue;
        writeSlotAndCopies(v, positions[size_t(j)], &normals[size_t(j)]);
        // The span follows the vertex written, not the place its data came from.
        lo = std::min<ptrdiff_t>(lo, v);
        hi = std::max<ptrdiff_t>(hi, v);
    }
    if (hi < 0) return;
    if (!vertexCopies.empty())
        vertexBuffer.markWritten(size_t(lo) * vs, vertexBuffer.size() - size_t(lo) * vs);
    else
        vertexBuffer.markWritten(size_t(lo) * vs, size_t(hi - lo + 1) * vs);
}

void Object3D::updateGeomMeshByDeformer(meshkernel::BiharmonicDeformer* def)
{
    if (!def || !mesh || vertexBuffer.empty()) return;
    const ptrdiff_t nv = ptrdiff_t(mesh->vertices.size());
#pragma omp parallel for schedule(static)
    // The count comes from the mesh, so the deformer must answer for every index below it, and its
    // getters are called from several threads at once.
    for (ptrdiff_t i = 0; i < nv; ++i) {
        const point p = def->getPoint(int(i));
        const point nrm = def->getNormal(int(i));
        writeSlotAndCopies(int(i), p, &nrm);
    }
    // The whole buffer is marked because the copies have changed along with the vertices' own
    // slots.
    vertexBuffer.markWritten(0, vertexBuffer.size());
}

// ---------------------------------------------------------------- frame and accessors

void Object3D::resetWCSAxis(Vec3 x, Vec3 y, Vec3 z)
{
    if (!mesh) return;
    mesh->xrefX = x;
    mesh->xrefY = y;
    mesh->xrefZ = z;
    // Unit axes (a zero axis becomes its unit axis); when they are not
    // orthogonal, X := Y x Z and then Y := Z x X.
    const point units[3] = {point(1, 0, 0), point(0, 1, 0), point(0, 0, 1)};
    point* axes[3] = {&mesh->xrefX, &mesh->xrefY, &mesh->xrefZ};
    for (int k = 0; k < 3; ++k) {
        point& a = *axes[k];
        const float l = len(a);
        // A zero axis cannot be divided by its length, so the unit axis of the same position
        // stands in.
        a = l == 0.0f ? units[k] : a / l;
    }
    point& X = mesh->xrefX;
    point& Y = mesh->xrefY;
    // Z is the reference axis: it is normalised above but not changed by the correction below.
    const point& Z = mesh->xrefZ;
    if (dot(X, Y) > 1e-7f || dot(Y, Z) > 1e-7f || dot(X, Z) > 1e-7f) {
        X = cross(Y, Z);
        Y = cross(Z, X);
    }
}

meshkernel::meshDistance* Object3D::getMeshDistance()
{
    // Built on first use and kept until applyTransform2 deletes it. Without a mesh the result is
    // whatever pointer is held, which may be null.
    if (!meshDist && mesh) {
        qDebug() << "=> Created MeshDistance on" << name;
        meshDist = new meshkernel::meshDistance(mesh);
    }
    return meshDist;
}

XF Object3D::getXform() const
{
    return xform;
}

meshkernel::Octree* Object3D::getOctree() const
{
    // Hands out the current tree without building one, so the result can be null; the overload
    // with a divisor builds it on demand.
    return octree;
}

meshkernel::Octree* Object3D::getOctree(float divisor)
{
    if (!mesh) return octree;
    // The limit shrinks as the divisor grows. With radius 100 and divisor 50 it is 2, so a tree
    // whose minSize is 4 is built again, while one of 1.5 is kept.
    if (!octree || octree->minSize > mesh->bsphere.r / divisor) initOctree();
    return octree;
}
