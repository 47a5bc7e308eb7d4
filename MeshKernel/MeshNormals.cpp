// Per-vertex normals (from faces, triangle strips or, for point clouds, a local
// principal-component fit) and the per-corner / per-vertex mixed Voronoi areas.
#include <algorithm>
#include <cmath>
#include <vector>

#include "FaceLoops.h"
#include "KDtree.h"
#include "Mesh.h"
#include "SymEigen.h"

namespace meshkernel {

namespace {

// Angle- and area-weighted normal of triangle (i0, i1, i2) at its three corners:
// the face normal a x b (twice the area long), each corner weighted by 1 / (product
// of the squared lengths of its two edges). False for a degenerate triangle (an
// edge of length 0), which contributes nothing. flip negates the face normal.
[[gnu::always_inline]] inline bool corner_normals(const std::vector<point>& v, int i0, int i1, int i2, bool flip,
                                                  point out[3])
{
    const point& p0 = v[i0];
    const point& p1 = v[i1];
    const point& p2 = v[i2];
    const point a = p0 - p1, b = p1 - p2, c = p2 - p0;
    const float l2a = len2(a), l2b = len2(b), l2c = len2(c);
    if (l2a == 0.0f || l2b == 0.0f || l2c == 0.0f) return false;
    point n = cross(a, b);
    if (flip) n = -n;
    // Weights in double: next to an almost zero-length edge 1 / (l2 * l2) overflows
    // float and would turn the vertex normal into NaN. One division serves the three
    // corners: 1 / (l2a l2c) = l2b / (l2a l2b l2c), and so on. A face whose
    // weighted normal at some corner does not fit a float is left out.
    const double inv = 1.0 / (double(l2a) * double(l2b) * double(l2c));
    const double w[3] = {l2b * inv, l2c * inv, l2a * inv};
    const double nx = n[0], ny = n[1], nz = n[2];
    constexpr double kMax = 1e30;
    const double largest = std::max(std::fabs(nx), std::max(std::fabs(ny), std::fabs(nz)));
    if (!(largest * std::max(w[0], std::max(w[1], w[2])) < kMax)) return false;
    for (int k = 0; k < 3; ++k) out[k] = point(float(nx * w[k]), float(ny * w[k]), float(nz * w[k]));
    return true;
}

// Face path: every face adds its corner normals to its vertices, and each vertex
// range is normalised by the thread that summed it. The sums are gathered per
// vertex range (FaceLoops.h), so they come out in face order without atomic
// additions.
void face_normals(Mesh& m)
{
    const std::vector<point>& v = m.vertices;
    const std::vector<Mesh::Face>& faces = m.faces;
    std::vector<point>& normals = m.normals;
    for_faces_by_vertex_range(
        faces, int(v.size()),
        [&](long f, int lo, int hi) {
            const Mesh::Face& F = faces[size_t(f)];
            point c[3];
            if (!corner_normals(v, F[0], F[1], F[2], false, c)) return;
            for (int j = 0; j < 3; ++j)
                if (owns(F[j], lo, hi)) normals[F[j]] = normals[F[j]] + c[j];
        },
        [&](int lo, int hi) {
            for (int i = lo; i < hi; ++i) normalize(normals[size_t(i)]);
        });
}

// Length-prefixed strips: a count n, then n vertex indices, strip after strip.
void strip_normals(Mesh& m)
{
    const std::vector<int>& s = m.tstrips;
    const size_t total = s.size();
    const int nv = int(m.vertices.size());
    size_t pos = 0;
    while (pos < total) {
        const int n = s[pos++];
        // A count that is negative or runs past the end of the list ends the walk
        // within the list instead of reading outside it.
        const size_t len = n > 0 ? std::min(size_t(n), total - pos) : 0;
        if (len >= 3) {
            for (size_t k = 0; k + 2 < len; ++k) {
                const int a = s[pos + k], b = s[pos + k + 1], c = s[pos + k + 2];
                if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
                point cn[3];
                if (!corner_normals(m.vertices, a, b, c, (k & 1) != 0, cn)) continue;
                m.normals[a] = m.normals[a] + cn[0];
                m.normals[b] = m.normals[b] + cn[1];
                m.normals[c] = m.normals[c] + cn[2];
            }
        }
        pos += len;
    }
}

void pointcloud_normals(Mesh& m)
{
    const std::vector<point>& v = m.vertices;
    const long nv = long(v.size());
    KDtree* tree = new KDtree(v[0].v, v.size());
    const point ref(0.0f, 0.0f, 1.0f);
    std::vector<char> tooFew(size_t(nv), 0);

#pragma omp parallel
    {
        std::vector<const float*> knn;
        knn.reserve(7);
#pragma omp for schedule(static)
        for (long i = 0; i < nv; ++i) {
            const point& p = v[i];
            tree->find_k_closest_to_pt(knn, 6, p.v, 0.0f, nullptr);
            if (knn.size() < 3) {
                tooFew[i] = 1;
                m.normals[i] = ref;
                continue;
            }
            float C[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
            for (size_t j = 1; j < knn.size(); ++j) {
                const point d = point(knn[j]) - p;
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) C[r][c] += d[r] * d[c];
            }
            float ev[3];
            eigen_decompose(C, ev);
            point n(C[0][0], C[1][0], C[2][0]);
            if (dot(n, ref) < 0.0f) n = -n;
            m.normals[i] = n;
        }
    }
    delete tree;

    // Warnings are printed after the loop, in vertex order.
    for (long i = 0; i < nv; ++i)
        if (tooFew[i]) Mesh::dprintf("Warning: not enough points for vertex %d\n", int(i));
}

// Mixed Voronoi areas of the three corners of a face: the Voronoi split for an
// acute triangle, otherwise a split around the obtuse (or right) corner. The
// three sum to the face's area; a degenerate face gives non-finite values.
point corner_areas(const std::vector<point>& vertices, const Mesh::Face& f)
{
    const point e0 = vertices[f[2]] - vertices[f[1]];
    const point e1 = vertices[f[0]] - vertices[f[2]];
    const point e2 = vertices[f[1]] - vertices[f[0]];
    const float area = 0.5f * len(cross(e0, e1));
    const float l0 = len2(e0), l1 = len2(e1), l2 = len2(e2);
    const float w0 = l0 * (l1 + l2 - l0);
    const float w1 = l1 * (l2 + l0 - l1);
    const float w2 = l2 * (l0 + l1 - l2);
    point ca;
    if (w0 <= 0.0f) {
        ca[1] = -0.25f * l2 * area / dot(e0, e2);
        ca[2] = -0.25f * l1 * area / dot(e0, e1);
        ca[0] = area - ca[1] - ca[2];
    } else if (w1 <= 0.0f) {
        ca[2] = -0.25f * l0 * area / dot(e1, e0);
        ca[0] = -0.25f * l2 * area / dot(e1, e2);
        ca[1] = area - ca[2] - ca[0];
    } else if (w2 <= 0.0f) {
        ca[0] = -0.25f * l1 * area / dot(e2, e1);
        ca[1] = -0.25f * l0 * area / dot(e2, e0);
        ca[2] = area - ca[0] - ca[1];
    } else {
        const float s = 0.5f * area / (w0 + w1 + w2);
        ca[0] = s * (w1 + w2);
        ca[1] = s * (w2 + w0);
        ca[2] = s * (w0 + w1);
    }
    return ca;
}

}  // namespace

void Mesh::need_normals(bool recompute)
{
    if (vertices.empty()) {
        dprintf("ERROR: No vertices.. No normals!");
        return;
    }
    lazy_build(
        LT_NORMALS, recompute, [this] { return normals.size() == vertices.size(); },
        [this, recompute] {
            const size_t nv = vertices.size();
            if (!recompute && normals.size() == nv) return;
            normals.clear();
            normals.resize(nv, point(0.0f, 0.0f, 0.0f));
            dprintf("Computing normals... ");
            if (!faces.empty() && tstrips.empty()) {
                face_normals(*this);  // normalises as it goes
            } else {
                if (!tstrips.empty())
                    strip_normals(*this);
                else
                    pointcloud_normals(*this);
                const long n = long(nv);
#pragma omp parallel for schedule(static)
                for (long i = 0; i < n; ++i) normalize(normals[i]);
            }
            dprintf("Done. \n");
        });
}

void Mesh::need_pointareas()
{
    lazy_build(
        LT_POINTAREAS, false, [this] { return pointareas.size() == vertices.size(); },
        [this] {
            if (pointareas.size() == vertices.size()) return;
            dprintf("Computing point areas... ");
            pointareas.clear();
            cornerareas.clear();
            if (faces.empty()) return;
            pointareas.resize(vertices.size(), 0.0f);
            cornerareas.resize(faces.size(), point(0.0f, 0.0f, 0.0f));

            // Corner areas of every face (each face writes only its own entry), then
            // the per-vertex sums gathered in face order per vertex range.
            const long nf = long(faces.size());
#pragma omp parallel for schedule(static) if (nf >= 20000 && !omp_in_parallel())
            for (long i = 0; i < nf; ++i) cornerareas[i] = corner_areas(vertices, faces[i]);
            for_faces_by_vertex_range(faces, int(vertices.size()), [&](long f, int lo, int hi) {
                const Face& F = faces[size_t(f)];
                for (int j = 0; j < 3; ++j)
                    if (owns(F[j], lo, hi)) pointareas[F[j]] += cornerareas[f][j];
            });
            dprintf("Done.\n");
        });
}

}  // namespace meshkernel
