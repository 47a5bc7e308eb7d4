// Slots cut over the expander handles and the oriented boxes cut around the
// connector objects.
#include <Eigen/Core>
#include <algorithm>
#include <cmath>

#include "EntityConstructor.h"
#include "Frames.h"
#include "LibMVOBB.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "buildcomponents.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// Turns handle quads into slot solids combined with a framework's distance field, and connector
// objects into a mesh of oriented boxes. The three field functions share one pattern: gather
// solids in a union, return the input field itself if that union is not valid, otherwise wrap both
// in a new node. Every node made here is registered with the caller's collector, so the result is
// usable only while that collector keeps its nodes. The connector path is separate and works on
// plain meshes.
template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

// The fallback keeps coincident corners from producing a division by zero length.
point unitOr(const point& v, const point& fallback)
{
    return meshkernel::len2(v) > 0.0f ? meshkernel::normalized(v) : fallback;
}

// The scheme list and the handle list may differ in length, so the index is checked here, along
// with null entries and meshes too small to supply four corners.
bool hasQuad(const std::vector<Mesh*>& handles, size_t i)
{
    return i < handles.size() && handles[i] && handles[i]->vertices.size() >= 4;
}

// The three solids removed over one handle quad.
void addHandleCut(SDF_union& U, SDFGarbageCollector& gc, const Mesh* quad)
{
    const point q0 = quad->vertices[0], q1 = quad->vertices[1], q2 = quad->vertices[2], q3 = quad->vertices[3];
    const point m01 = 0.5f * (q0 + q1), m23 = 0.5f * (q2 + q3);
    // Corners run q0, q1 along one edge and q2, q3 along the opposite one, with q2 across from q0.
    // Another order would twist the solids and can reverse N, the side they are raised to.
    const point N = unitOr(meshkernel::cross(q2 - q0, q1 - q0), point(1, 0, 0));
    const point A = 2.1f * unitOr(q0 - m01, point(1, 0, 0));
    const point Bv = 2.1f * unitOr(q1 - m01, point(1, 0, 0));
    const point C = 2.1f * unitOr(q2 - m23, point(1, 0, 0));
    const point D = 2.1f * unitOr(q3 - m23, point(1, 0, 0));
    const point E = 1.2f * unitOr(m01 - m23, point(1, 0, 0));
    const point W = 0.3f * N;
    // Each axis runs 2.1 past both corners, sits 1.2 inside its edge and is raised 0.3 along N. A
    // 10 by 6 quad gives axes 14.2 long and 3.6 apart.
    const point a1 = q0 + A - E + W, b1 = q1 + Bv - E + W;
    const point a2 = q2 + C + E + W, b2 = q3 + D + E + W;
    auto* c1 = reg(gc, new SDF_Cylinder(a1, b1, 1.1f));
    auto* c2 = reg(gc, new SDF_Cylinder(a2, b2, 1.1f));
    // The offset 1.375 is half the box's 2.75 thickness. Local x follows the q0-q1 edge and local
    // y follows N, which fixes the order of the sizes below.
    const xform frame = meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0),
                                             0.25f * (q0 + q1 + q2 + q3) + 1.375f * N,
                                             unitOr(q1 - q0, point(1, 0, 0)), N);
    // Adding 2.2, twice the cylinder radius, brings the box level with the cylinders' outer sides:
    // axes 3.6 apart give 5.8.
    auto* box = reg(gc, new SDF_Box_Oriented(point(0, 0, 0),
                                             point(meshkernel::dist(a1, b1), 2.75f, meshkernel::dist(a1, a2) + 2.2f),
                                             frame));
    U.addSDF(*c1);
    U.addSDF(*c2);
    U.addSDF(*box);
}

// Accepts everything below 10 except 1, negative values included, plus 19, 62 and 63.
bool takesExpanderCut(int v) { return (v < 10 && v != 1) || v == 19 || v == 62 || v == 63; }

}  // namespace

SDF_Base* expanderCut(const WorkerMakeFramework* w, SDF_Base& F, SDFGarbageCollector& gc)
{
    auto* U = reg(gc, new SDF_union());
    for (size_t i = 0; i < w->expanderSchemes.size(); ++i)
        if (takesExpanderCut(w->expanderSchemes[i]) && hasQuad(w->handleMeshes, i))
            addHandleCut(*U, gc, w->handleMeshes[i]);
    if (!U->isValid()) return &F;
    return reg(gc, new SDF_difference_rounded(F, *U, 0.1f));
}

// Uses the same solids as expanderCut but adds them to F with a plain union instead of subtracting
// them.
SDF_Base* makeCutForK3282(const WorkerMakeFramework* w, SDF_Base& F, SDFGarbageCollector& gc)
{
    auto* U = reg(gc, new SDF_union());
    for (size_t i = 0; i < w->expanderSchemes.size(); ++i)
        if (takesExpanderCut(w->expanderSchemes[i]) && hasQuad(w->handleMeshes, i))
            addHandleCut(*U, gc, w->handleMeshes[i]);
    if (!U->isValid()) return &F;
    return reg(gc, new SDF_union(F, *U));
}

SDF_Base* expanderCutK3349(const WorkerMakeFramework* w, SDF_Base& F, SDFGarbageCollector& gc)
{
    auto* U = reg(gc, new SDF_union());
    // The framework's own scheme decides here; the expander schemes only set how many handles are
    // visited.
    if (isK3349Scheme(w->scheme))
        for (size_t i = 0; i < w->expanderSchemes.size(); ++i) {
            if (!hasQuad(w->handleMeshes, i)) continue;
            const Mesh* quad = w->handleMeshes[i];
            const point q0 = quad->vertices[0], q1 = quad->vertices[1], q2 = quad->vertices[2],
                        q3 = quad->vertices[3];
            const point N = unitOr(meshkernel::cross(q2 - q0, q1 - q0), point(1, 0, 0));
            const point mid02 = 0.5f * (q0 + q2), mid13 = 0.5f * (q1 + q3);
            const point u = unitOr(mid13 - mid02, point(1, 0, 0));
            // One cylinder of radius 4 joins the midpoints of sides q0-q2 and q1-q3, running 1.5
            // past each: midpoints 10 apart give a length of 13.
            U->addSDF(*reg(gc, new SDF_Cylinder(mid02 + 0.7f * N - 1.5f * u, mid13 + 0.7f * N + 1.5f * u, 4.0f)));
        }
    if (!U->isValid()) return &F;
    return reg(gc, new SDF_difference(F, *U));
}

// Returns the inset per side for each axis; the caller adds it to the low corner and subtracts it
// from the high one, so a negative value grows the box. With f = -1.35 the x extent gains 2.7.
point connectorBoxDeltas(const point& e, int scheme, bool flag, float V, float G)
{
    const float f = (scheme == 0 || scheme == 62) ? -1.35f : -0.65f;
    int axis = -1;
    if (flag) {
        axis = 2;  // ties go to z over y over x
        if (e[1] > e[axis]) axis = 1;
        if (e[0] > e[axis]) axis = 0;
    } else {
        // Picks the axis strictly between the extremes. Extents 10, 10, 4 have none, so axis stays
        // -1 and the box keeps its size.
        const float lo = std::min({e[0], e[1], e[2]}), hi = std::max({e[0], e[1], e[2]});
        for (int a = 0; a < 3; ++a)
            if (e[a] > lo && e[a] < hi) axis = a;
    }
    switch (axis) {
    case 0: return point(V, G, G);
    case 1: return point(f, V, G);
    case 2: return point(f, G, V);
    default: return point(0, 0, 0);
    }
}

Mesh* makeConnectorBoxes(const std::vector<Object3D*>& objects, const std::vector<int>& schemes,
                         const std::vector<bool>& flags, float V, float G)
{
    auto* all = new Mesh;
    EntityConstructor ec;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object3D* o = objects[i];
        // A connector without vertices has no box to cut.
        if (!o || !o->mesh || o->mesh->vertices.empty()) continue;
        const Mesh* m = o->mesh;
        LibMVOBB obb;
        obb.setPointCloudNumber(int(m->vertices.size()));
        for (int k = 0; k < int(m->vertices.size()); ++k) {
            const point& p = m->vertices[size_t(k)];
            obb.setPointCloudData(k, p[0], p[1], p[2]);
        }
        obb.eval(0.1, 0.001, 500, 5, 0, 5);
        // Only the rotation is taken from the fit; the extents are measured again from the
        // vertices in that frame.
        const Eigen::Matrix3d R = obb.getTransformationMatrix();
        xform B;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) B(r, c) = R(r, c);
        point lo, hi;
        const_cast<Mesh*>(m)->bboxTransformed(meshkernel::invert_xform(B), lo, hi);
        const point ext = hi - lo;
        // Short lists are allowed: a missing scheme counts as 0 and a missing flag as false.
        const int scheme = i < schemes.size() ? schemes[i] : 0;
        const bool flag = i < flags.size() ? bool(flags[i]) : false;
        const point d = connectorBoxDeltas(ext, scheme, flag, V, G);
        meshkernel::box b(lo + d, hi - d);
        Mesh* boxMesh = ec.make_bbox(b);
        if (!boxMesh) continue;
        // The box was built in the rotated frame, so B carries it back to the object's position.
        meshkernel::apply_xform(boxMesh, B, true, true);
        meshkernel::catMeshes(all, boxMesh, true);
    }
    return all;
}
