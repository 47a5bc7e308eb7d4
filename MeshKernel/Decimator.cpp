// Threshold-sweep quadric decimation and the collapse machinery it shares with
// the undercuts cleaner.
#include "Decimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "KDtree.h"

namespace meshkernel {

namespace {

// Simplifies a triangle mesh by collapsing edges, with quadrics at the vertices that sum the
// planes of the triangles merged there. update_mesh builds normals, quadrics, edge costs, border
// flags and the vertex-to-triangle references; the sweeps then call collapseEdge, which checks the
// surroundings before it moves a vertex and relinks its triangles. Collapsed triangles stay in the
// array, marked removed, until the next update_mesh or compact_mesh, so loops over references must
// skip them. decimate sweeps under a rising cost threshold, the zero-error passes under a fixed
// tiny one; both end in compact_mesh, after which buildMesh can write the result.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();  // 2^-52

inline vec3f operator-(const vec3f& a, const vec3f& b) { return vec3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline vec3f operator+(const vec3f& a, const vec3f& b) { return vec3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline double dot(const vec3f& a, const vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3f cross(const vec3f& a, const vec3f& b)
{
    return vec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Unit vector; not a number for a zero vector (such directions pass no test).
inline vec3f unit(const vec3f& a)
{
    const double l = std::sqrt(dot(a, a));
    return vec3f(a.x / l, a.y / l, a.z / l);
}

// Determinant of the 3x3 matrix picked from the quadric's 10 values.
inline double det3(const DecimatorQuadric& q, int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32,
                   int a33)
{
    const double* m = q.m;
    return m[a11] * m[a22] * m[a33] + m[a13] * m[a21] * m[a32] + m[a12] * m[a23] * m[a31] -
           m[a13] * m[a22] * m[a31] - m[a11] * m[a23] * m[a32] - m[a12] * m[a21] * m[a33];
}

}  // namespace

double quadric_error(const DecimatorQuadric& q, double x, double y, double z)
{
    // m is the upper triangle of a symmetric 4x4 matrix, row by row, so the off-diagonal values
    // count twice. With m[7] = 1 and the rest 0 (the plane z = 0) a point at z = 2 costs 4, its
    // squared distance.
    const double* m = q.m;
    return m[0] * x * x + 2 * m[1] * x * y + 2 * m[2] * x * z + 2 * m[3] * x + m[4] * y * y + 2 * m[5] * y * z +
           2 * m[6] * y + m[7] * z * z + 2 * m[8] * z + m[9];
}

// ---------------------------------------------------------------------------- core

DecimatorCore::DecimatorCore(const Mesh* mesh)
{
    vertices.resize(mesh->vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const point& p = mesh->vertices[i];
        vertices[i].position = vec3f(p[0], p[1], p[2]);
    }
    triangles.resize(mesh->faces.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        for (int j = 0; j < 3; ++j) triangles[i].corners[j] = mesh->faces[i][j];
}

// Tells whether moving v0 to p would spoil one of its remaining triangles, and on the way notes in
// vanish, one entry per reference of v0, which triangles disappear with the edge. update_triangles
// reads vanish by the same position r, so v0's reference range must not change in between.
bool DecimatorCore::flipped(const vec3f& p, int i0, int i1, const DecimatorVertex& v0, const DecimatorVertex& v1,
                            std::vector<int>& vanish)
{
    for (int r = 0; r < v0.refCount; ++r) {
        const DecimatorRef ref = references[size_t(v0.refStart + r)];
        const DecimatorTriangle& t = triangles[size_t(ref.triangle)];
        if (t.removed) continue;
        const int a = t.corners[(ref.corner + 1) % 3];
        const int b = t.corners[(ref.corner + 2) % 3];
        if (a == i1 || b == i1) {
            vanish[size_t(r)] = 1;
            continue;
        }
        const vec3f e1 = vertices[size_t(a)].position - p, e2 = vertices[size_t(b)].position - p;
        const vec3f d1 = unit(e1);
        const vec3f d2 = unit(e2);
        // 0.999 is the cosine of about 2.6 degrees: the corner at p may not be narrower than that,
        // nor within it of a straight angle.
        if (std::fabs(dot(d1, d2)) > 0.999) return true;  // would become a sliver
        // or a cap too flat for its corners rounded to floats
        const vec3f e3 = e2 - e1, c = cross(e1, e2);
        const double longest = std::max({dot(e1, e1), dot(e2, e2), dot(e3, e3)});
        // The length of c is the longest edge times the height over it, so a longest edge of 1
        // needs a height above 0.0001. The negated test also refuses not a number.
        if (!(std::sqrt(dot(c, c)) > 1e-4 * longest)) return true;
        const vec3f n = unit(cross(d1, d2));
        vanish[size_t(r)] = 0;
        // 0.2 allows a tilt of about 78 degrees. t.normal was set by update_mesh(0) and is not
        // refreshed by collapses, so small tilts cannot add up unnoticed over many of them.
        if (dot(n, t.normal) < 0.2) return true;  // would turn over or tilt too far
    }
    return false;
}

// Hangs the surviving triangles of v on vertex i0 and appends their references at the end of the
// list; collapseEdge calls it for both ends in turn, which leaves the merged list in one run.
// Position and quadric of i0 must be final by then, because the edge costs are recomputed from
// them.
void DecimatorCore::update_triangles(int i0, const DecimatorVertex& v, const std::vector<int>& vanish,
                                     int& removedCount)
{
    vec3f p;
    for (int r = 0; r < v.refCount; ++r) {
        const DecimatorRef ref = references[size_t(v.refStart + r)];
        DecimatorTriangle& t = triangles[size_t(ref.triangle)];
        if (t.removed) continue;
        if (vanish[size_t(r)]) {
            t.removed = 1;
            ++removedCount;
            continue;
        }
        t.corners[ref.corner] = i0;
        t.touched = 1;
        const int* c = t.corners;
        t.edgeError[0] = edgeError(c[0], c[1], c[2], p);
        t.edgeError[1] = edgeError(c[1], c[2], c[0], p);
        t.edgeError[2] = edgeError(c[2], c[0], c[1], p);
        t.edgeError[3] = std::fmin(t.edgeError[0], std::fmin(t.edgeError[1], t.edgeError[2]));
        references.push_back(ref);
    }
}

void DecimatorCore::addFoldPlanes()
{
    // A fold: two faces bent back by more than 120 degrees on their edge (a fin
    // of zero thickness). Their own planes coincide there, so they would let the
    // edge's ends slide off the fold at no cost; the planes through the edge
    // across each face hold them on it, as a border holds its vertices.
    struct EdgeOf {
        uint64_t key;
        int triangle;
    };
    std::vector<EdgeOf> edges;
    edges.reserve(triangles.size() * 3);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const int* c = triangles[i].corners;
        for (int j = 0; j < 3; ++j) {
            const uint32_t a = uint32_t(c[j]), b = uint32_t(c[(j + 1) % 3]);
            // The smaller index goes in the upper half, so both directions of an edge get one key:
            // 2-5 and 5-2 both become 2 << 32 | 5.
            edges.push_back({uint64_t(std::min(a, b)) << 32 | std::max(a, b), int(i)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const EdgeOf& x, const EdgeOf& y) {
        return x.key != y.key ? x.key < y.key : x.triangle < y.triangle;
    });
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j].key == edges[i].key) ++j;
        if (j - i == 2) {
            const DecimatorTriangle &t0 = triangles[size_t(edges[i].triangle)],
                                    &t1 = triangles[size_t(edges[i + 1].triangle)];
            if (dot(t0.normal, t1.normal) < -0.5) {
                const int a = int(edges[i].key >> 32), b = int(edges[i].key & 0xffffffffu);
                const vec3f& pa = vertices[size_t(a)].position;
                const vec3f e = vertices[size_t(b)].position - pa;
                for (const DecimatorTriangle* t : {&t0, &t1}) {
                    // m lies across the edge within the face's plane, so the plane through pa with
                    // normal m contains the edge: sliding along the fold costs nothing, leaving it
                    // sideways does.
                    const vec3f m = unit(cross(e, t->normal));
                    if (!(dot(m, m) > 0.5)) continue;  // not a number for a degenerate edge
                    const DecimatorQuadric plane(m.x, m.y, m.z, -dot(m, pa));
                    vertices[size_t(a)].quadric = vertices[size_t(a)].quadric + plane;
                    vertices[size_t(b)].quadric = vertices[size_t(b)].quadric + plane;
                }
            }
        }
        i = j;
    }
}

// Iteration 0 sets up everything; later calls just drop removed triangles and rebuild the
// reference ranges. Normals, quadrics and border flags live on from the first call, so a run of
// sweeps has to begin with 0.
void DecimatorCore::update_mesh(int iteration)
{
    if (iteration > 0) {
        size_t dst = 0;
        for (size_t i = 0; i < triangles.size(); ++i)
            if (!triangles[i].removed) triangles[dst++] = triangles[i];
        triangles.resize(dst);
    }
    if (iteration == 0) {
        for (DecimatorVertex& v : vertices) v.quadric = DecimatorQuadric();
        for (DecimatorTriangle& t : triangles) {
            const vec3f& p0 = vertices[size_t(t.corners[0])].position;
            const vec3f& p1 = vertices[size_t(t.corners[1])].position;
            const vec3f& p2 = vertices[size_t(t.corners[2])].position;
            const vec3f n = unit(cross(p1 - p0, p2 - p0));
            t.normal = n;
            const DecimatorQuadric plane(n.x, n.y, n.z, -dot(n, p0));
            for (int j = 0; j < 3; ++j) {
                DecimatorVertex& v = vertices[size_t(t.corners[j])];
                v.quadric = v.quadric + plane;
            }
        }
        // Must come before the edge costs, which read the vertex quadrics.
        addFoldPlanes();
        vec3f p;
        for (DecimatorTriangle& t : triangles) {
            const int* c = t.corners;
            t.edgeError[0] = edgeError(c[0], c[1], c[2], p);
            t.edgeError[1] = edgeError(c[1], c[2], c[0], p);
            t.edgeError[2] = edgeError(c[2], c[0], c[1], p);
            t.edgeError[3] = std::fmin(t.edgeError[0], std::fmin(t.edgeError[1], t.edgeError[2]));
        }
    }

    // Reference ranges: each vertex's triangles, in triangle order.
    for (DecimatorVertex& v : vertices) {
        v.refStart = 0;
        v.refCount = 0;
    }
    for (const DecimatorTriangle& t : triangles)
        for (int j = 0; j < 3; ++j) ++vertices[size_t(t.corners[j])].refCount;
    int start = 0;
    for (DecimatorVertex& v : vertices) {
        // Counts become offsets: 3, 2 and 4 triangles give starts 0, 3 and 5. refCount goes back
        // to 0 because the fill below uses it as the write position.
        v.refStart = start;
        start += v.refCount;
        v.refCount = 0;
    }
    references.resize(triangles.size() * 3);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const DecimatorTriangle& t = triangles[i];
        for (int j = 0; j < 3; ++j) {
            DecimatorVertex& v = vertices[size_t(t.corners[j])];
            references[size_t(v.refStart + v.refCount)] = DecimatorRef{int(i), j};
            ++v.refCount;
        }
    }

    if (iteration == 0) {
        // Per neighbour of a vertex, the edges to it in each direction: one edge
        // in all is a border, one each way an inner edge; anything else (an edge
        // of three faces, a face turned against its neighbour) a defect of the
        // input, whose vertices never move (onBorder 2).
        for (DecimatorVertex& v : vertices) v.onBorder = 0;
        std::vector<int> ids, out, in;
        for (size_t vi = 0; vi < vertices.size(); ++vi) {
            const DecimatorVertex& v = vertices[vi];
            ids.clear();
            out.clear();
            in.clear();
            for (int r = 0; r < v.refCount; ++r) {
                const DecimatorRef ref = references[size_t(v.refStart + r)];
                const DecimatorTriangle& t = triangles[size_t(ref.triangle)];
                for (int k = 1; k < 3; ++k) {
                    const int id = t.corners[(ref.corner + k) % 3];
                    size_t ofs = 0;
                    while (ofs < ids.size() && ids[ofs] != id) ++ofs;
                    if (ofs == ids.size()) {
                        ids.push_back(id);
                        out.push_back(0);
                        in.push_back(0);
                    }
                    // With k = 1 the neighbour follows the vertex in the triangle, so the edge
                    // leaves the vertex; with k = 2 it precedes the vertex and the edge arrives.
                    ++(k == 1 ? out : in)[ofs];
                }
            }
            for (size_t j = 0; j < ids.size(); ++j) {
                DecimatorVertex& w = vertices[size_t(ids[j])];
                if (out[j] > 1 || in[j] > 1 || ids[j] == int(vi)) {
                    vertices[vi].onBorder = 2;
                    w.onBorder = 2;
                } else if (out[j] + in[j] == 1) {
                    if (vertices[vi].onBorder == 0) vertices[vi].onBorder = 1;
                    if (w.onBorder == 0) w.onBorder = 1;
                }
            }
        }
    }
}

void DecimatorCore::compact_mesh()
{
    // refCount and refStart are reused as the in-use flag and the new index, so the reference
    // ranges are gone until update_mesh runs again.
    for (DecimatorVertex& v : vertices) v.refCount = 0;
    size_t dst = 0;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i].removed) continue;
        triangles[dst] = triangles[i];
        for (int j = 0; j < 3; ++j) vertices[size_t(triangles[dst].corners[j])].refCount = 1;
        ++dst;
    }
    triangles.resize(dst);
    dst = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!vertices[i].refCount) continue;
        vertices[i].refStart = int(dst);
        // Of the vertex data just the position moves down; refStart stays in the old slot, where
        // the renumbering below looks it up. With vertices 0, 2 and 3 in use, corner 3 becomes 2.
        vertices[dst].position = vertices[i].position;
        ++dst;
    }
    for (DecimatorTriangle& t : triangles)
        for (int j = 0; j < 3; ++j) t.corners[j] = vertices[size_t(t.corners[j])].refStart;
    vertices.resize(dst);
}

// Tests whether the edge can shrink to a point with the surface staying a manifold. It changes
// nothing but the scratch marks.
bool DecimatorCore::linkHolds(int i0, int i1, const DecimatorVertex& v0, const DecimatorVertex& v1)
{
    if (mark.size() != vertices.size()) {
        mark.assign(vertices.size(), 0);
        stamp = 0;
    }
    // Two fresh values per call spare clearing mark: stamp tags a neighbour of i0, stamp + 1 a
    // third corner of the edge. Marks from earlier calls are smaller and match neither.
    stamp += 2;
    // i0's neighbours; the third corners of the triangles on the edge.
    int onEdge = 0, thirds = 0;
    for (int r = 0; r < v0.refCount; ++r) {
        const DecimatorRef ref = references[size_t(v0.refStart + r)];
        const DecimatorTriangle& t = triangles[size_t(ref.triangle)];
        if (t.removed) continue;
        const int a = t.corners[(ref.corner + 1) % 3], b = t.corners[(ref.corner + 2) % 3];
        if (a == i1 || b == i1) {
            ++onEdge;
            const int x = a == i1 ? b : a;
            if (mark[size_t(x)] != stamp + 1) {
                mark[size_t(x)] = stamp + 1;
                ++thirds;
            }
            continue;
        }
        for (const int x : {a, b})
            if (mark[size_t(x)] != stamp + 1) mark[size_t(x)] = stamp;
    }
    // One or two triangles on the edge, each with its own third corner: an
    // edge of a manifold surface.
    if (onEdge < 1 || onEdge > 2 || thirds != onEdge) return false;
    // A third corner inside the surface with three triangles would be left with
    // two, back to back.
    for (int r = 0; r < v0.refCount; ++r) {
        const DecimatorRef ref = references[size_t(v0.refStart + r)];
        const DecimatorTriangle& t = triangles[size_t(ref.triangle)];
        if (t.removed) continue;
        const int a = t.corners[(ref.corner + 1) % 3], b = t.corners[(ref.corner + 2) % 3];
        if (a != i1 && b != i1) continue;
        const DecimatorVertex& x = vertices[size_t(a == i1 ? b : a)];
        if (x.onBorder) continue;
        int live = 0;
        for (int q = 0; q < x.refCount && live <= 3; ++q)
            live += !triangles[size_t(references[size_t(x.refStart + q)].triangle)].removed;
        if (live <= 3) return false;
    }
    // Two border vertices joined across the inside would pinch the surface.
    if (v0.onBorder && v1.onBorder && onEdge == 2) return false;
    // Every neighbour the ends share is a third corner of the edge.
    for (int r = 0; r < v1.refCount; ++r) {
        const DecimatorRef ref = references[size_t(v1.refStart + r)];
        const DecimatorTriangle& t = triangles[size_t(ref.triangle)];
        if (t.removed) continue;
        for (int k = 1; k < 3; ++k) {
            const int x = t.corners[(ref.corner + k) % 3];
            // x neighbours both ends without a triangle joining the three, as around a tube three
            // edges in girth; the collapse would press its walls together along one edge.
            if (x != i0 && mark[size_t(x)] == stamp) return false;
        }
    }
    return true;
}

// Tries to merge corner j + 1 of triangle ti into corner j. The tests come first, so a false
// return leaves vertices, triangles and references as they were; after a true one i0 stands for
// both ends.
bool DecimatorCore::collapseEdge(int ti, int j, bool borderMustBeInner, bool checkFlips, int& removedCount)
{
    const DecimatorTriangle& t = triangles[size_t(ti)];
    const int i0 = t.corners[j], i1 = t.corners[(j + 1) % 3], third = t.corners[(j + 2) % 3];
    DecimatorVertex& v0 = vertices[size_t(i0)];
    DecimatorVertex& v1 = vertices[size_t(i1)];
    if (v0.onBorder != v1.onBorder || v0.onBorder == 2) return false;
    if (borderMustBeInner && (v0.onBorder || v1.onBorder)) return false;
    if (!linkHolds(i0, i1, v0, v1)) return false;
    vec3f p;
    edgeError(i0, i1, third, p);
    vanish0.resize(size_t(v0.refCount));
    vanish1.resize(size_t(v1.refCount));
    if (checkFlips && (flipped(p, i0, i1, v0, v1, vanish0) || flipped(p, i1, i0, v1, v0, vanish1))) return false;
    // From here on the mesh changes. The new position and the summed quadric have to be in place
    // before update_triangles computes the costs of the edges around them.
    v0.position = p;
    v0.quadric = v1.quadric + v0.quadric;
    const size_t start = references.size();
    update_triangles(i0, v0, vanish0, removedCount);
    update_triangles(i0, v1, vanish1, removedCount);
    const size_t count = references.size() - start;
    // The merged list goes back into v0's old range when it fits, otherwise v0 points at the
    // appended run. Two ends with 6 triangles each, 2 of them on the edge, leave 4 + 4 = 8
    // entries, more than 6; with 3 triangles at v1 it is 4 + 1 = 5, which fits.
    if (count <= size_t(v0.refCount)) {
        if (count) std::memcpy(&references[size_t(v0.refStart)], &references[start], count * sizeof(DecimatorRef));
    } else {
        v0.refStart = int(start);
    }
    v0.refCount = int(count);
    return true;
}

// Collapses edges whose cost is below kEpsilon, in repeated passes, since a collapse can give its
// neighbours new zero-cost edges and the triangles it touched were skipped.
void DecimatorCore::zeroErrorPasses(bool preserveBorder, bool secondSeries, bool verbose, const char* logFormat)
{
    for (DecimatorTriangle& t : triangles) t.removed = 0;
    int removedCount = 0;
    bool checkFlips = true;
    int pass = 0;
    while (true) {
        update_mesh(pass);
        for (DecimatorTriangle& t : triangles) t.touched = 0;
        if (verbose) Mesh::dprintf(logFormat, pass);
        for (size_t ti = 0; ti < triangles.size(); ++ti) {
            const DecimatorTriangle& t = triangles[ti];
            if (t.edgeError[3] > kEpsilon || t.removed || t.touched) continue;
            for (int j = 0; j < 3; ++j)
                if (triangles[ti].edgeError[j] < kEpsilon &&
                    collapseEdge(int(ti), j, preserveBorder, checkFlips, removedCount))
                    break;
        }
        if (removedCount > 0) {
            removedCount = 0;
            ++pass;
        } else if (secondSeries && checkFlips) {
            checkFlips = false;
            ++pass;
        } else {
            break;
        }
        if (pass >= 9999) break;
    }
    compact_mesh();
}

// To be called after compact_mesh: triangles are written without a look at removed. The caller
// owns the returned mesh.
Mesh* DecimatorCore::buildMesh(bool recomputeNormals) const
{
    Mesh* out = new Mesh();
    out->vertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const vec3f& p = vertices[i].position;
        out->vertices[i] = point(float(p.x), float(p.y), float(p.z));
    }
    out->faces.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const int* c = triangles[i].corners;
        out->faces[i] = Mesh::Face(c[0], c[1], c[2]);
    }
    out->need_normals(recomputeNormals);
    return out;
}

// ---------------------------------------------------------------------------- decimator

Decimator::Decimator(Mesh* source) : DecimatorCore(source), mesh(source) {}

double Decimator::edgeError(int i, int k, int, vec3f& placement) { return calculate_error(i, k, placement); }

// Returns the cost of merging vertices i and k and puts the best position found in p. It tries the
// point of least error, then the two ends and the midpoint; in selection mode the tree decides
// instead.
double Decimator::calculate_error(int i, int k, vec3f& p)
{
    if (selectionTree) return calculate_SelectionError(i, k, p);
    const DecimatorVertex& vi = vertices[size_t(i)];
    const DecimatorVertex& vk = vertices[size_t(k)];
    const DecimatorQuadric q = vi.quadric + vk.quadric;
    const bool border = vi.onBorder && vk.onBorder;
    const double det = det3(q, 0, 1, 2, 1, 4, 5, 2, 5, 7);
    const vec3f& p1 = vi.position;
    const vec3f& p2 = vk.position;
    const vec3f p3((p1.x + p2.x) / 2, (p1.y + p2.y) / 2, (p1.z + p2.z) / 2);
    if (det != 0 && !border) {
        // Minimiser of the quadric: block * x = -(m03, m13, m23).
        p.x = -1 / det * det3(q, 1, 2, 3, 4, 5, 6, 5, 7, 8);
        // Cramer's rule, with the right-hand column moved to the end of each determinant; that
        // swap is why the sign here differs from x and z.
        p.y = 1 / det * det3(q, 0, 2, 3, 1, 5, 6, 2, 7, 8);
        p.z = -1 / det * det3(q, 0, 1, 3, 1, 4, 6, 2, 5, 8);
        // A nearly singular quadric (its planes almost parallel, as on a flat
        // or gently curved part) puts its minimiser anywhere along them, far
        // from the edge: it is trusted within twice the edge's length only.
        const vec3f off = p - p3, edge = p1 - p2;
        // Compares squares: for an edge of length 1 the minimiser may lie up to 2 from the
        // midpoint.
        if (dot(off, off) <= 4 * dot(edge, edge)) {
            double best = quadric_error(q, p.x, p.y, p.z);
            // The ends or the midpoint when they cost less (the minimiser of a
            // badly conditioned quadric can miss the surface by rounding).
            for (const vec3f& c : {p1, p2, p3}) {
                const double e = quadric_error(q, c.x, c.y, c.z);
                if (e < best) {
                    best = e;
                    p = c;
                }
            }
            return best;
        }
    }
    const double e1 = quadric_error(q, p1.x, p1.y, p1.z);
    const double e2 = quadric_error(q, p2.x, p2.y, p2.z);
    const double e3 = quadric_error(q, p3.x, p3.y, p3.z);
    const double error = std::fmin(e1, std::fmin(e2, e3));
    // The last match wins, so on a flat area, where all three cost 0, the vertices meet at the
    // midpoint.
    if (e1 == error) p = p1;
    if (e2 == error) p = p2;
    if (e3 == error) p = p3;
    return error;
}

double Decimator::calculate_SelectionError(int i, int k, vec3f& p)
{
    // 1 stands for no point found within the radius; an end with a point gets its squared distance
    // less the squared radius, so a distance of 1 under a radius of 2 gives 1 - 4 = -3.
    double s[2] = {1, 1};
    bool found = false;
    const int ends[2] = {i, k};
    for (int e = 0; e < 2; ++e) {
        const vec3f& v = vertices[size_t(ends[e])].position;
        const float q[3] = {float(v.x), float(v.y), float(v.z)};
        const float* c = selectionTree->closest_to_pt(q, selectionMaxDist2, nullptr);
        if (c) {
            const float dx = c[0] - q[0], dy = c[1] - q[1], dz = c[2] - q[2];
            s[e] = double(dx * dx + dy * dy + dz * dz) - double(selectionMaxDist2);
            found = true;
        }
    }
    // The end with the larger value keeps its place, so a vertex near the selection moves onto one
    // that is not; equal values pick k.
    p = s[0] > s[1] ? vertices[size_t(i)].position : vertices[size_t(k)].position;
    return found ? 0.0 : 1.0;
}

void Decimator::decimate_impl(int target, double aggressiveness, bool preserveBorder, bool verbose)
{
    for (DecimatorTriangle& t : triangles) t.removed = 0;
    int removedCount = 0;
    const int triangleCount = int(triangles.size());
    // The threshold rises only when a sweep removed little of what is left to
    // remove (under kSlow of it): while sweeps still find edges under it, the
    // cheap collapses are not overtaken by dearer ones (on a refined scan the
    // largest deviation drops from 0.02 to under 0.001 mm).
    constexpr double kSlow = 0.05;
    int level = 0, before = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
        if (triangleCount - removedCount <= target) break;
        if (iteration % 5 == 0) update_mesh(iteration);
        for (DecimatorTriangle& t : triangles) t.touched = 0;
        // removedCount - before is the yield of the last sweep. With 10000 triangles, a target of
        // 5000 and 1000 gone before that sweep, 4000 were left to remove, so 200 or fewer removed
        // raises the level.
        if (iteration > 0 && !(removedCount - before > kSlow * double(triangleCount - before - target))) ++level;
        before = removedCount;
        const double threshold = 1e-11 * std::pow(double(level + 3), aggressiveness);
        if (verbose && iteration % 5 == 0)
            Mesh::dprintf("iteration %d triangles %d threshold\n", iteration, triangleCount - removedCount);
        for (size_t ti = 0; ti < triangles.size(); ++ti) {
            const DecimatorTriangle& t = triangles[ti];
            if (t.edgeError[3] > threshold || t.removed || t.touched) continue;
            for (int j = 0; j < 3; ++j)
                if (triangles[ti].edgeError[j] < threshold &&
                    collapseEdge(int(ti), j, preserveBorder, true, removedCount))
                    break;
            // A collapse takes away one or two triangles, so the sweep can end one below the
            // target. The result can also stay above it when too few edges pass the tests within
            // the 100 sweeps.
            if (triangleCount - removedCount <= target) break;
        }
    }
    compact_mesh();
}

Mesh* Decimator::decimate(float ratio, float aggressiveness, bool preserveBorder)
{
    if (triangles.size() < 3 || !(ratio > 0.0f) || vertices.size() < 3) return nullptr;
    const int target = int(std::lround(std::min(ratio, 1.0f) * float(triangles.size())));
    return decimate(target, aggressiveness, preserveBorder, false);
}

Mesh* Decimator::decimate(int target, float aggressiveness, bool preserveBorder, bool verbose)
{
    // Four triangles is the least a closed surface can have. The ratio form ends here too, so
    // 0.001 of 1000 triangles gives null.
    if (triangles.size() < 3 || target < 4 || vertices.size() < 3) return nullptr;
    decimate_impl(target, double(aggressiveness), preserveBorder, verbose);
    return buildMesh(true);
}

Mesh* Decimator::decimateSelection(KDtree* tree, float radius, bool preserveBorder)
{
    // The tree is kept by pointer and stays set, so later cost computations on this object follow
    // the selection too; it must live as long as they do.
    selectionTree = tree;
    selectionMaxDist2 = radius * radius;
    zeroErrorPasses(preserveBorder, true, false, "Selection iteration %d\n");
    Mesh* out = new Mesh();
    out->vertices.resize(vertices.size());
    int near = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const vec3f& p = vertices[i].position;
        out->vertices[i] = point(float(p.x), float(p.y), float(p.z));
        if (selectionTree->closest_to_pt(out->vertices[i].data(), selectionMaxDist2, nullptr)) ++near;
    }
    Mesh::dprintf("OutValue %d", near);
    out->faces.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const int* c = triangles[i].corners;
        out->faces[i] = Mesh::Face(c[0], c[1], c[2]);
    }
    out->need_normals(false);
    return out;
}

// Leaves the result in the object's own arrays; buildMesh turns it into a mesh.
void Decimator::decimate_looseless(bool preserveBorder, bool verbose)
{
    zeroErrorPasses(preserveBorder, false, verbose, "lossless iteration %d\n");
}

}  // namespace meshkernel
