// Centre of mass, second moments, principal-axis normalisations and orientation.
#include "MeshPCA.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "MeshTransforms.h"

namespace meshkernel {

namespace {

// Area of face f and its centroid (the mean of its corners).
inline double area_and_centroid(const std::vector<point>& v, const Mesh::Face& f, point& m)
{
    const point& a = v[size_t(f[0])];
    const point& b = v[size_t(f[1])];
    const point& c = v[size_t(f[2])];
    m = (a + b + c) / 3.0f;
    return 0.5 * double(len(cross(b - a, c - a)));
}

// Centre of mass; false when it is undefined (nothing to average).
bool center_of_mass(Mesh* mesh, point& com)
{
    const std::vector<point>& v = mesh->vertices;
    // A mesh with strips but no faces takes the surface branch below, where the area stays 0 and
    // the result is false.
    if (mesh->faces.empty() && mesh->tstrips.empty()) {
        if (v.empty()) return false;
        double s[3] = {0, 0, 0};
        for (const point& p : v)
            for (int c = 0; c < 3; ++c) s[c] += p[c];
        const double n = double(v.size());
        com = point(float(s[0] / n), float(s[1] / n), float(s[2] / n));
        return true;
    }
    double s[3] = {0, 0, 0};
    double area = 0;
    for (const Mesh::Face& f : mesh->faces) {
        point m;
        const double S = area_and_centroid(v, f, m);
        // Weights each centroid by its area: areas 1 and 3 with centroids at x = 0 and x = 4 give
        // (0 + 12) / 4 = 3.
        for (int k = 0; k < 3; ++k) s[k] += S * m[k];
        area += S;
    }
    // The negated comparison catches NaN as well as zero area, and isfinite catches overflow. On
    // failure com is not written.
    if (!(area > 0) || !std::isfinite(area)) return false;
    com = point(float(s[0] / area), float(s[1] / area), float(s[2] / area));
    return true;
}

void zero(float C[3][3])
{
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) C[j][k] = 0.0f;
}

// Accumulates the six distinct entries of p p^T scaled by w.
inline void add_outer(double acc[6], const point& p, double w)
{
    acc[0] += w * p[0] * p[0];
    acc[1] += w * p[0] * p[1];
    acc[2] += w * p[0] * p[2];
    acc[3] += w * p[1] * p[1];
    acc[4] += w * p[1] * p[2];
    acc[5] += w * p[2] * p[2];
}

// Expands the order xx, xy, xz, yy, yz, zz used by add_outer into a full symmetric matrix.
void store(const double acc[6], double scale, float C[3][3])
{
    C[0][0] = float(acc[0] * scale);
    C[0][1] = C[1][0] = float(acc[1] * scale);
    C[0][2] = C[2][0] = float(acc[2] * scale);
    C[1][1] = float(acc[3] * scale);
    C[1][2] = C[2][1] = float(acc[4] * scale);
    C[2][2] = float(acc[5] * scale);
}

bool points_covariance(const std::vector<point>& pts, float C[3][3])
{
    // Cleared before any early return, so callers that ignore the result, such as
    // point_covariance, still get zeros.
    zero(C);
    if (pts.empty()) return false;
    double acc[6] = {0, 0, 0, 0, 0, 0};
    for (const point& p : pts) add_outer(acc, p, 1.0);
    store(acc, 1.0 / double(pts.size()), C);
    return true;
}

// Second moment about the origin; false when it is undefined.
bool covariance(Mesh* mesh, float C[3][3])
{
    if (mesh->faces.empty() && mesh->tstrips.empty()) return points_covariance(mesh->vertices, C);
    zero(C);
    const std::vector<point>& v = mesh->vertices;
    double acc[6] = {0, 0, 0, 0, 0, 0};
    double area = 0;
    for (const Mesh::Face& f : mesh->faces) {
        const point& a = v[size_t(f[0])];
        const point& b = v[size_t(f[1])];
        const point& c = v[size_t(f[2])];
        point m;
        const double S = area_and_centroid(v, f, m);
        add_outer(acc, m, S);
        // The centroid term alone would treat the face as a point mass. The spread of a uniform
        // triangle about its centroid is 1/12 of the sum over its corners. For corners (0,0),
        // (1,0), (0,1) the x part is (1/9 + 4/9 + 1/9) / 12 = 1/18, and the centroid's 1/9 brings
        // it to 1/6.
        add_outer(acc, a - m, S / 12.0);
        add_outer(acc, b - m, S / 12.0);
        add_outer(acc, c - m, S / 12.0);
        area += S;
    }
    if (!(area > 0) || !std::isfinite(area)) return false;
    // Dividing by the area makes the trace of C the mean squared distance of the surface from the
    // origin.
    store(acc, 1.0 / area, C);
    return true;
}

bool finite(const point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Principal frame of the mesh translated to its centre of mass: first and second
// are the directions of largest and middle spread, each turned towards the side
// that holds at least half of the vertices. False when undefined.
bool principal_axes(Mesh* mesh, float C[3][3], point& first, point& second)
{
    // The moment is taken about the origin, so the caller must have moved the centre of mass there
    // first. C is then overwritten with the eigenvectors, one per column.
    if (!covariance(mesh, C)) return false;
    float d[3];
    eigen_decompose(C, d);
    const std::vector<point>& v = mesh->vertices;
    const size_t half = v.size() / 2;
    auto vote = [&](point dir) {
        size_t count = 0;
        for (const point& p : v)
            if (dot(p, dir) > 0.0f) ++count;
        // An eigenvector's sign is arbitrary, so the vertices decide it. With 5 vertices half is
        // 2: two on the positive side keep dir, one turns it round. Vertices exactly on the
        // dividing plane are not counted.
        return count < half ? -dir : dir;
    };
    // Column 2 belongs to the largest eigenvalue and column 1 to the middle one.
    first = vote(point(C[0][2], C[1][2], C[2][2]));
    second = vote(point(C[0][1], C[1][1], C[2][1]));
    return finite(first) && finite(second);
}

// Fills the three axis columns of the column-major matrix and leaves the translation as xform()
// set it.
xform columns(const point& a, const point& b, const point& c)
{
    xform r;
    for (int k = 0; k < 3; ++k) {
        r[k] = a[k];
        r[4 + k] = b[k];
        r[8 + k] = c[k];
    }
    return r;
}

point snap(const point& p)
{
    // Keeps the sign of the dominant component, so (-0.9, 0.3, 0.3) becomes (-1, 0, 0). Ties go to
    // the later axis: (0.5, 0.5, 0) becomes (0, 1, 0).
    const float ax = std::fabs(p[0]), ay = std::fabs(p[1]), az = std::fabs(p[2]);
    if (ax > ay && ax > az) return point(std::copysign(1.0f, p[0]), 0, 0);
    if (ay >= ax && ay > az) return point(0, std::copysign(1.0f, p[1]), 0);
    return point(0, 0, std::copysign(1.0f, p[2]));
}

}  // namespace

point point_center_of_mass(const std::vector<point>& pts)
{
    if (pts.empty()) return point();
    double s[3] = {0, 0, 0};
    for (const point& p : pts)
        for (int c = 0; c < 3; ++c) s[c] += p[c];
    const double n = double(pts.size());
    return point(float(s[0] / n), float(s[1] / n), float(s[2] / n));
}

point mesh_center_of_mass(Mesh* mesh)
{
    point com;
    // An undefined centre is indistinguishable here from one at the origin. Code that has to tell
    // them apart calls center_of_mass directly.
    if (!center_of_mass(mesh, com)) return point();
    return com;
}

void point_covariance(const std::vector<point>& pts, float C[3][3])
{
    points_covariance(pts, C);
}

void mesh_covariance(Mesh* mesh, float C[3][3])
{
    covariance(mesh, C);
}

void normalize_variance(Mesh* mesh)
{
    point com;
    if (!center_of_mass(mesh, com) || !finite(com)) return;
    // The second moment is about the origin, so the mesh is centred first. The move back at the
    // end runs even when no scaling took place.
    trans(mesh, -com);
    float C[3][3];
    const bool ok = covariance(mesh, C);
    // A trace of 4 gives s = 0.5, which brings the mean squared distance to 1. A trace of 0 gives
    // infinity, which the next test refuses.
    const float s = ok ? 1.0f / std::sqrt(C[0][0] + C[1][1] + C[2][2]) : 0.0f;
    if (ok && std::isfinite(s) && s > 0.0f) scale(mesh, s);
    trans(mesh, com);
}

namespace {

// Turns the mesh about its centre of mass so that its principal axes lie on x, y, z;
// with snapAxes each axis is first snapped to the nearest coordinate axis, which
// makes the turn a permutation and negation of the axes.
void rotate_onto_principal_axes(Mesh* mesh, bool snapAxes)
{
    point com;
    // Leaves before the first translation, so a mesh without a usable centre is not moved at all.
    if (!center_of_mass(mesh, com) || !finite(com)) return;
    trans(mesh, -com);
    float C[3][3];
    point first, second;
    if (principal_axes(mesh, C, first, second)) {
        if (snapAxes) {
            first = snap(first);
            // Removes the part of second along the snapped first, so both cannot land on the same
            // axis. Directions along (3, 2, 2) and (8, -7, -5) are perpendicular yet both snap to
            // x; with x removed the second is (0, -7, -5) and snaps to -y.
            second = second - first * dot(first, second);
            second = snap(second);
        }
        // Taking the cross product instead of the third eigenvector makes the frame right-handed,
        // so the mesh is rotated and not mirrored.
        const point third = cross(first, second);
        // The matrix of columns takes x, y, z to the principal axes, so its inverse brings those
        // axes onto x, y, z.
        apply_xform(mesh, invert_xform(columns(first, second, third)), true, true);
    }
    trans(mesh, com);
}

}  // namespace

void pca_rotate(Mesh* mesh)
{
    rotate_onto_principal_axes(mesh, false);
}

void pca_snap(Mesh* mesh)
{
    rotate_onto_principal_axes(mesh, true);
}

void orient(Mesh* mesh)
{
    // Strips carry an orientation of their own, which the face swaps below would not change.
    mesh->tstrips.clear();
    mesh->invalidate(Mesh::LT_TSTRIPS);
    mesh->need_adjacentfaces();
    const size_t nf = mesh->faces.size();
    constexpr unsigned int kUnlabelled = ~0u;
    // The label doubles as the visited mark of the flood fill.
    mesh->flags.assign(nf, kUnlabelled);

    Mesh::dprintf("Auto-orienting mesh... ");
    std::vector<Mesh::Face>& faces = mesh->faces;
    const std::vector<point>& v = mesh->vertices;
    const size_t nv = v.size();
    // Without matching adjacency no component is formed, so the faces stay as they are and flags
    // keeps the unlabelled value.
    const bool haveAdjacency = mesh->adjacentfaces.size() == nv;
    auto maxx = [&](const Mesh::Face& f) {
        return std::max(v[size_t(f[0])][0], std::max(v[size_t(f[1])][0], v[size_t(f[2])][0]));
    };

    bool turned = false;
    std::vector<int> extremeFace;
    std::vector<float> extremeX;
    std::vector<int> stack;
    // Each face still unlabelled here seeds a new component, and its orientation becomes the one
    // its neighbours are matched to.
    for (size_t i = 0; i < nf && haveAdjacency; ++i) {
        if (mesh->flags[i] != kUnlabelled) continue;
        const unsigned int cc = unsigned(extremeFace.size());
        mesh->flags[i] = cc;
        extremeFace.push_back(int(i));
        extremeX.push_back(maxx(faces[i]));
        stack.push_back(int(i));
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            for (int j = 0; j < 3; ++j) {
                const int s = faces[size_t(f)][j];
                const int t = faces[size_t(f)][(j + 1) % 3];
                // The faces around s include f itself, which is skipped as already labelled. Those
                // lacking t do not share the edge and are left for another edge to reach.
                for (int g : mesh->adjacentfaces[size_t(s)]) {
                    if (mesh->flags[size_t(g)] != kUnlabelled) continue;
                    Mesh::Face& fg = faces[size_t(g)];
                    int is = -1, kt = -1;
                    for (int c = 0; c < 3; ++c) {
                        if (is < 0 && fg[c] == s) is = c;
                        if (kt < 0 && fg[c] == t) kt = c;
                    }
                    if (is < 0 || kt < 0) continue;
                    // Two consistently oriented faces run along their shared edge in opposite
                    // directions. If f is (0, 1, 2) and g is (0, 1, 3), both run 0 to 1, so g
                    // becomes (0, 3, 1), which runs 1 to 0.
                    if (kt == (is + 1) % 3) {
                        std::swap(fg[1], fg[2]);
                        turned = true;
                    }
                    // Labelled before being pushed, so a face enters the stack once and is not
                    // turned again during the fill.
                    mesh->flags[size_t(g)] = cc;
                    const float x = maxx(fg);
                    if (x > extremeX[cc]) {
                        extremeX[cc] = x;
                        extremeFace[cc] = g;
                    }
                    stack.push_back(g);
                }
            }
        }
    }

    // Outward test per component at the vertex of largest x of its extreme face.
    const size_t ncomp = extremeFace.size();
    // At a vertex of largest x the outward side of a closed surface faces +x, so a negative x in
    // the summed face normals means the component points inward. The sum is meaningful only once
    // the fill has made the faces agree.
    std::vector<char> flipComp(ncomp, 0);
    for (size_t c = 0; c < ncomp; ++c) {
        const Mesh::Face& f = faces[size_t(extremeFace[c])];
        int vert = f[0];
        for (int k = 1; k < 3; ++k)
            if (v[size_t(f[k])][0] > v[size_t(vert)][0]) vert = f[k];
        point sum;
        for (int g : mesh->adjacentfaces[size_t(vert)]) {
            const Mesh::Face& fg = faces[size_t(g)];
            const point& a = v[size_t(fg[0])];
            const point& b = v[size_t(fg[1])];
            const point& cc = v[size_t(fg[2])];
            sum = sum + cross(b - a, cc - a) * 0.5f;
        }
        flipComp[c] = sum[0] < 0.0f ? 1 : 0;
    }
    if (ncomp > 0) {
        // Components are matched to that of face 0, not forced outward. With flipComp {1, 0, 1}
        // only component 1 is turned, and all three then point inward.
        const char ref = flipComp[mesh->flags[0]];
        for (size_t i = 0; i < nf; ++i)
            if (flipComp[mesh->flags[i]] != ref) {
                std::swap(faces[i][1], faces[i][2]);
                turned = true;
            }
    }
    // adjacentfaces can stay, since swapping two corners does not change which vertices a face
    // touches.
    if (turned && !mesh->across_edge.empty()) {
        mesh->across_edge.clear();
        mesh->invalidate(Mesh::LT_ACROSS_EDGE);
    }
    Mesh::dprintf("Done.\n");
}

}  // namespace meshkernel
