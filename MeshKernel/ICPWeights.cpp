// Overlap weights, scale fit and the small symmetric eigen solves of the ICP
// registration.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "Grid.h"
#include "ICP.h"
#include "SymEigen.h"

namespace meshkernel {

namespace {

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool isPointCloudWithGrid(const Mesh* m)
{
    return m->faces.empty() && m->tstrips.empty() && m->grid.empty();
}

// Vertex of B reached from `from` by stepping to the neighbour nearest to p while
// that brings it closer (a few steps at most); its squared distance in d2.
int walkTowards(const Mesh* B, int from, const point& p, float& d2)
{
    const std::vector<std::vector<int>>& nbrs = B->neighbors;
    const int nB = int(B->vertices.size());
    d2 = dist2(B->vertices[size_t(from)], p);
    for (int step = 0; step < 16; ++step) {
        int next = -1;
        for (int j : nbrs[size_t(from)]) {
            if (unsigned(j) >= unsigned(nB)) continue;
            const float d = dist2(B->vertices[size_t(j)], p);
            if (d < d2) {
                d2 = d;
                next = j;
            }
        }
        if (next < 0) break;
        from = next;
    }
    return from;
}

// The open-border vertices of a mesh (is_bdy) and a KD-tree over their positions.
struct Border {
    std::vector<char> flag;
    std::vector<point> points;
    std::unique_ptr<KDtree> tree;
    explicit Border(const Mesh* m)
    {
        const size_t n = m->vertices.size();
        flag.assign(n, 0);
        for (size_t v = 0; v < n; ++v) {
            flag[v] = m->neighbors[v].size() != m->adjacentfaces[v].size();
            if (flag[v]) points.push_back(m->vertices[v]);
        }
        if (!points.empty()) tree = std::make_unique<KDtree>(points);
    }
    // True when some border vertex may lie within squared distance bound of p.
    bool near(const point& p, float bound) const { return tree && tree->closest_to_pt(p, bound) != nullptr; }
};

// Squared distance d2 raised by far more than the rounding of any distance
// computation, so that comparisons against it hold whatever order the terms were
// summed in.
inline float withMargin(float d2)
{
    return d2 + d2 * 0x1p-18f + std::numeric_limits<float>::min();
}

// Weights of the vertices of A placed into B's local frame by xfAB: 1 when the
// nearest vertex of B within maxdist exists and is not on an open border.
//
// Neighbouring vertices of A usually lie over neighbouring vertices of B. So each
// vertex starts from the answer of the vertex before, walked closer over B's
// neighbours to a vertex c. When c is within maxdist, not on the border, and no
// border vertex of B is as near as c, the nearest vertex (whichever it is) is
// within maxdist and not on the border either: the weight is 1 without the full
// search. Otherwise the KD-tree search decides, started from c. The weights are
// those of a full search for every vertex.
void overlapWeights(Mesh* A, Mesh* B, const xform& xfAB, const Grid& gB, const KDtree* kdB, float maxdist2,
                    std::vector<float>& w)
{
    const int n = int(A->vertices.size());
    w.assign(size_t(n), 0.0f);
    if (!kdB || B->vertices.empty()) return;
    const bool cloud = isPointCloudWithGrid(B);
    if (!cloud) {
        B->need_neighbors(false);
        B->need_adjacentfaces(false);
    }
    const int nB = int(B->vertices.size());
    const bool walk = !cloud && B->neighbors.size() == size_t(nB) && B->adjacentfaces.size() == size_t(nB) &&
                      !B->faces.empty();
    std::unique_ptr<Border> border;
    if (walk) border = std::make_unique<Border>(B);
#pragma omp parallel if (n > 8192)
    {
        int hint = -1;
        // Blocks of neighbouring vertices handed out as threads come free: on a
        // busy machine a thread that is kept waiting holds up little work.
#pragma omp for schedule(dynamic, 2048)
        for (int i = 0; i < n; ++i) {
            const point p = xfAB * A->vertices[size_t(i)];
            if (!(p[0] >= gB.minx && p[0] <= gB.maxx && p[1] >= gB.miny && p[1] <= gB.maxy && p[2] >= gB.minz &&
                  p[2] <= gB.maxz))
                continue;
            if (gB.cells.empty() || !gB.cells[size_t(gB.cellIndex(p))]) continue;
            if (walk && hint >= 0) {
                float d2 = 0.0f;
                hint = walkTowards(B, hint, p, d2);
                const float bound = withMargin(d2);
                if (bound < maxdist2 && !border->flag[size_t(hint)] && !border->near(p, bound)) {
                    w[size_t(i)] = 1.0f;
                    continue;
                }
            }
            const int j = kdB->closest_to_pt_idx(p, maxdist2, hint, nullptr);
            if (j < 0 || j >= nB) continue;
            hint = j;
            if (walk ? border->flag[size_t(j)] != 0 : (!cloud && B->is_bdy(j))) continue;
            w[size_t(i)] = 1.0f;
        }
    }
}

}  // namespace

xform normal_xform(const xform& xf)
{
    const xform inv = invert_xform(xf);
    xform n;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n(r, c) = inv(c, r);
    return n;
}

bool icp_eigen_solve(double A[3][3], double eval[3])
{
    double V[3][3], d[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) V[i][j] = A[i][j];
    if (!sym_eigen<double, 3>(V, d, std::ldexp(1.0, -52))) return false;
    for (int i = 0; i < 3; ++i) {
        eval[i] = d[i];
        for (int j = 0; j < 3; ++j) A[i][j] = V[i][j];
    }
    return true;
}

bool icp_eigen_solve6(float A[6][6], float eval[6])
{
    float V[6][6], d[6];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) V[i][j] = A[i][j];
    if (!sym_eigen<float, 6>(V, d, std::ldexp(1.0f, -23))) return false;
    for (int i = 0; i < 6; ++i) {
        eval[i] = d[i];
        for (int j = 0; j < 6; ++j) A[i][j] = V[i][j];
    }
    return true;
}

void compute_overlaps(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1,
                      const KDtree* kd2, std::vector<float>& weights1, std::vector<float>& weights2, float& maxdist,
                      int verbose)
{
    if (!mesh1 || !mesh2) return;
    const double t0 = nowMs();
    const Grid g1(mesh1->vertices), g2(mesh2->vertices);
    const xform xf12 = invert_xform(xf2) * xf1;
    const xform xf21 = invert_xform(xf1) * xf2;
    if (maxdist <= 0.0f) maxdist = std::min(1.0f / g2.scale, 1.0f / g1.scale);
    const float maxdist2 = maxdist * maxdist;
    overlapWeights(mesh1, mesh2, xf12, g2, kd2, maxdist2, weights1);
    overlapWeights(mesh2, mesh1, xf21, g1, kd1, maxdist2, weights2);
    if (verbose > 1) Mesh::dprintf("Computed overlaps in %.2f msec.\n", nowMs() - t0);
}

void compute_scale(const std::vector<PtPair>& pairs, xform& xf, int verbose, bool do_affine)
{
    xf = xform();
    const size_t n = pairs.size();
    if (n == 0) return;
    point sum(0, 0, 0);
    for (const PtPair& p : pairs) sum += p.p1 + p.p2;
    const point g = sum / float(2 * n);

    double C1[3][3] = {}, C2[3][3] = {};
    for (const PtPair& p : pairs) {
        const point a = p.p1 - g, b = p.p2 - g;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                C1[i][j] += double(a[i] * a[j]);
                C2[i][j] += double(b[i] * b[j]);
            }
    }
    double e1[3], e2[3];
    if (!icp_eigen_solve(C1, e1) || !icp_eigen_solve(C2, e2)) return;

    const xform toG = xform::translation(double(g[0]), double(g[1]), double(g[2]));
    const xform fromG = xform::translation(-double(g[0]), -double(g[1]), -double(g[2]));
    if (do_affine) {
        xform S1, S2;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double s1 = 0, s2 = 0;
                for (int k = 0; k < 3; ++k) {
                    s1 += C1[r][k] * std::sqrt(std::max(0.0, e1[k] / double(n))) * C1[c][k];
                    s2 += C2[r][k] * std::sqrt(std::max(0.0, e2[k] / double(n))) * C2[c][k];
                }
                S1(r, c) = s1;
                S2(r, c) = s2;
            }
        if (verbose > 1) {
            Mesh::dprintf("sqrt covariance 1 =");
            for (int r = 0; r < 3; ++r) Mesh::dprintf("\n\t%10.3f %10.3f %10.3f ", S1(r, 0), S1(r, 1), S1(r, 2));
            Mesh::dprintf("\nsqrt covariance 2 =");
            for (int r = 0; r < 3; ++r) Mesh::dprintf("\n\t%10.3f %10.3f %10.3f ", S2(r, 0), S2(r, 1), S2(r, 2));
            Mesh::dprintf("\n");
        }
        xf = toG * S1 * invert_xform(S2) * fromG;
    } else {
        const float s1 = float(std::sqrt(std::max(0.0, e1[0] + e1[1] + e1[2])));
        const float s2 = float(std::sqrt(std::max(0.0, e2[0] + e2[1] + e2[2])));
        xf = toG * xform::scaling(double(s1)) * invert_xform(xform::scaling(double(s2))) * fromG;
    }
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(xf[i])) {
            xf = xform();
            return;
        }
}

}  // namespace meshkernel
