// Geometry of the anchorage screws (TADs): the scanned region around a picked
// screw, the fit of a screw template to it, the pose that seats a template on a
// picked point, the custom ring and the screw pin of a hand-placed TAD, the
// point-to-plane RMS distance between two models of one arch, and the union of
// a list of closed meshes. Stateless; any thread may call while nothing else
// changes the meshes passed in.
#pragma once

#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

// The part of `source` within 10 mm of `centre` that is reached from
// seedVertex over edges without leaving that sphere (the seed itself always
// counts): every face with at least one such vertex, kept whole, in a new mesh
// (owned by the caller) with the unused vertices removed and the singular ones
// cleaned, then twice Loop-subdivided. The source gains its neighbour table
// (built under its lazy-table lock) and is otherwise only read: the marks live
// in the call's own memory. Null for a seed outside the mesh.
Mesh* subMesh(Mesh* source, int seedVertex, point centre);

// Pose of a template whose reference vertex p_ref (normal n_ref) is put on the
// picked point p with its normal turned onto the surface normal n:
// x -> p + R (x - p_ref), R turning n_ref onto n.
xform seatTemplate(const point& pRef, const point& nRef, const point& p, const point& n);

// One template to fit and the pose it starts from.
struct TemplateStart {
    Mesh* templ = nullptr;
    xform start;
};

// What a template fit found: the best pose and its residual (100 and the
// identity when no run succeeded).
struct TemplateFit {
    xform pose;
    float residual = 100.0f;
};

// The best poses of the templates on `region` (which stays at the identity).
// Each template is fitted from its start and, with halfTurn, also from that
// start turned half round about the template's own Y axis; every start is a
// batch of up to 30 ICP runs, each from the pose the previous one left, the
// best pose and residual kept, ending once the best residual is below 1e-7 or
// below `enough` (0: only the former). Per template the better of its two
// starts is returned, the plain one on a tie, in the order of the list. The
// batches run in parallel (OpenMP), each on its own: the results do not depend
// on the thread count. The meshes gain their normals and adjacency first.
std::vector<TemplateFit> fitTemplates(Mesh* region, const std::vector<TemplateStart>& templates, bool halfTurn,
                                      float enough = 0.0f);

// fitTemplates for one template: its best pose, *residual its residual.
xform fitTemplate(Mesh* region, Mesh* templ, float* residual, bool halfTurn, xform initial);
// The same with a single batch and no half turn (the TAD-head template).
xform fitTemplateOnce(Mesh* region, Mesh* templ, float* residual, xform initial);

// A flat ring about the z axis, centred on the origin: the rectangle profile
// (outer, h/2), (inner, h/2), (inner, -h/2), (outer, -h/2) turned in 60 steps,
// with normals; a height of 0 gives a flat annulus.
Mesh* makeRing(float outerRadius, float innerRadius, float height);

// A pin along +z from the origin: a base disc of radius baseRadius and height
// baseHeight, a shaft of shaftRadius up to baseHeight + 2.25 and a point at
// baseHeight + 2.5, turned in 30 steps, with normals, its axis points welded.
Mesh* makeScrewPin(float baseRadius, float shaftRadius, float baseHeight);

// Root mean square of the signed distances, measured along the normal of the
// nearest fixed vertex, from every vertex of `moving` (placed by xf) to the
// closest point of `fixed` (searched through `fixedTree`, built over fixed's
// vertices); a vertex without a closest point counts 0. The fixed mesh gains its
// normals and vertex-to-face lists when missing. 0 for an empty moving mesh.
float distanceRMS(Mesh* moving, const xform& xf, Mesh* fixed, const KDtree* fixedTree);

// The union of the meshes, folded from the first (the pieces of each union
// joined into one mesh); the first mesh itself for a list of one, null for an
// empty list. Every mesh of the list is consumed (deleted or returned). A
// failed union keeps what was joined so far and reports it in *failed.
Mesh* uniteMeshes(std::vector<Mesh*> meshes, bool* failed = nullptr);

}  // namespace meshkernel
