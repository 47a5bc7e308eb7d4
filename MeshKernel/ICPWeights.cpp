// Overlap weights, scale fit and the small symmetric eigen solves of the ICP
// registration.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "Grid.h"
#include "ICP.h"
#include "ICPCache.h"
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

// Search start of a vertex that had no vertex of the other mesh within maxdist.
constexpr int kNothingNear = -2;

// Rounding allowances: every distance below is a float computed from float
// positions, within a few units in the last place (2^-24 relative) of the exact
// distance between those positions; these factors are far larger.
constexpr float kUp = 1.0f + 0x1p-20f;    // raises a computed distance above the exact one
constexpr float kDown = 1.0f - 0x1p-20f;  // lowers it below

bool isAffine(const xform& x)
{
    return x[3] == 0.0 && x[7] == 0.0 && x[11] == 0.0 && x[15] == 1.0;
}

// Largest distance by which a point of the box can move from where map_point puts
// it under `from` to where it puts it under `to` (the rounding of both included);
// infinite when either placement is not affine. The motion of an affine map is an
// affine function of the point, so its length is largest at a corner of the box.
float motionBound(const Grid& box, const xform& from, const xform& to)
{
    if (!isAffine(from) || !isAffine(to)) return std::numeric_limits<float>::infinity();
    double move = 0.0, reach = 0.0, size = 0.0;
    for (int k = 0; k < 8; ++k) {
        const double v[4] = {(k & 1) ? box.maxx : box.minx, (k & 2) ? box.maxy : box.miny,
                             (k & 4) ? box.maxz : box.minz, 1.0};
        double d2 = 0.0, a2 = 0.0, b2 = 0.0, m2 = 0.0;
        for (int r = 0; r < 3; ++r) {
            double d = 0.0, a = 0.0, b = 0.0, m = 0.0;
            for (int c = 0; c < 4; ++c) {
                d += (to(r, c) - from(r, c)) * v[c];
                a += to(r, c) * v[c];
                b += from(r, c) * v[c];
                m += (std::fabs(to(r, c)) + std::fabs(from(r, c))) * std::fabs(v[c]);
            }
            d2 += d * d, a2 += a * a, b2 += b * b, m2 += m * m;
        }
        move = std::max(move, std::sqrt(d2));
        reach = std::max(reach, std::sqrt(std::max(a2, b2)));
        size = std::max(size, std::sqrt(m2));
    }
    // The float rounding of both positions (2^-24 of their length each) and the
    // rounding of the double products and sums.
    const double bound = (move + reach * 0x1p-23 + size * 0x1p-44) * (1.0 + 0x1p-20);
    if (!std::isfinite(bound)) return std::numeric_limits<float>::infinity();
    return std::nextafter(float(bound), std::numeric_limits<float>::infinity());
}

// The grid test: p lies inside the grid's box, in an occupied cell.
inline bool inGrid(const Grid& g, const point& p)
{
    if (!(p[0] >= g.minx && p[0] <= g.maxx && p[1] >= g.miny && p[1] <= g.maxy && p[2] >= g.minz && p[2] <= g.maxz))
        return false;
    return g.cells[size_t(g.cellIndex(p))] != 0;
}

// Weights of the vertices of A placed into B's local frame by xfAB: 1 when the
// vertex passes B's grid test and the nearest vertex of B within maxdist exists and
// is not on an open border.
//
// A vertex c of B at a distance of at most D from p decides without the full search
// where that is certain: when D is below maxdist, the nearest vertex lies within
// maxdist too; and when c's distance to the open border exceeds 2 D (with a margin
// far above the rounding of the distances), every border vertex is farther from p
// than c is, so the nearest vertex is not on the border.
//
// Each vertex keeps what its last evaluation found: the vertex c with a bound D on
// its distance; or, when no vertex of B lay within maxdist, a lower bound on the
// distance to all of them. The distance bounds move by at most the motion of the
// placement since: where they still decide, the vertex is settled without a search
// (the grid test, which is cheap, is made afresh). Otherwise it is placed and
// tried with candidates: its c, then the answer of the vertex before
// (neighbours in A usually lie over neighbours in B), walked closer over B's
// neighbours; and where they do not decide, the KD-tree search does, started from
// the best candidate. The weights are those of a full search for every vertex.
void overlapWeights(Mesh* A, IcpMeshSearch& sideA, IcpMeshSearch& sideB, const xform& xfAB, const KDtree* kdB,
                    float maxdist2, std::vector<float>& w)
{
    const int n = int(A->vertices.size());
    w.assign(size_t(n), 0.0f);
    if (!kdB || sideB.mesh->vertices.empty()) return;
    const Mesh* B = sideB.mesh;
    const int nB = int(B->vertices.size());
    const Grid& gB = sideB.grid();
    if (gB.cells.empty()) return;
    const std::vector<char>& flags = sideB.border();
    const bool borderless = !sideB.hasBorder();
    const bool walk = !flags.empty() && B->neighbors.size() == size_t(nB);

    // What the vertices kept (see above), usable when the motion since is known.
    std::vector<int>& nearest = sideA.nearest;
    std::vector<float>& bound = sideA.bound;
    if (nearest.size() != size_t(n)) nearest.assign(size_t(n), -1);
    float move = std::numeric_limits<float>::infinity();
    if (bound.size() == size_t(n) && sideA.placed)
        move = motionBound(sideA.grid(), sideA.lastPlacement, xfAB);
    else {
        bound.assign(size_t(n), std::numeric_limits<float>::quiet_NaN());
    }
    const bool settle = move < std::numeric_limits<float>::infinity();
    sideA.lastPlacement = xfAB;
    sideA.placed = true;

    // Certain acceptance of candidate c with distance bound D (see above). The
    // border is looked for no farther than twice the largest bound that can pass,
    // with room to spare for later calls with a larger maxdist.
    const float cap = 4.0f * std::sqrt(maxdist2);
    auto certain = [&](int c, float D, int& borderHint) {
        if (!(double(D) * double(D) * (1.0 + 0x1p-18) + double(std::numeric_limits<float>::min()) < maxdist2))
            return false;
        if (borderless) return true;
        return sideB.borderFartherThan(c, 2.0f * D * (1.0f + 0x1p-16f) + 1e-15f, cap, borderHint);
    };
    // No vertex of B can be nearer than L: the search would find none.
    auto noneWithin = [&](float L) { return L > 0.0f && double(L) * double(L) * (1.0 - 0x1p-18) >= maxdist2; };
    const float noneFound = std::sqrt(maxdist2) * kDown;

#pragma omp parallel if (n > 8192)
    {
        int hint = -1, borderHint = -1;
        // Blocks of neighbouring vertices handed out as threads come free: on a
        // busy machine a thread that is kept waiting holds up little work.
#pragma omp for schedule(dynamic, 2048)
        for (int i = 0; i < n; ++i) {
            const size_t ui = size_t(i);
            if (settle) {
                const float b = bound[ui];
                if (b >= 0.0f) {
                    const float D = (b + move) * kUp;
                    const int c = nearest[ui];
                    if (certain(c, D, borderHint)) {
                        if (inGrid(gB, map_point(xfAB, A->vertices[ui]))) {
                            w[ui] = 1.0f;
                            bound[ui] = D;
                        } else {
                            bound[ui] = std::numeric_limits<float>::quiet_NaN();
                        }
                        hint = c;
                        continue;
                    }
                } else if (b < 0.0f) {
                    const float L = (-b - move) * kDown;
                    if (noneWithin(L)) {
                        bound[ui] = -L;
                        continue;
                    }
                }
            }
            bound[ui] = std::numeric_limits<float>::quiet_NaN();
            const point p = map_point(xfAB, A->vertices[ui]);
            if (!inGrid(gB, p)) continue;
            // Candidates: this vertex's answer of last time, then the answer of the
            // vertex before; the walk starts from the nearer of the two.
            int c = nearest[ui];
            if (c != kNothingNear) {  // else most likely nothing again: straight to the search
                float d2 = std::numeric_limits<float>::infinity();
                bool sure = false;
                if (unsigned(c) < unsigned(nB)) {
                    d2 = dist2(B->vertices[size_t(c)], p);
                    sure = certain(c, std::sqrt(d2) * kUp, borderHint);
                } else {
                    c = -1;
                }
                if (!sure && hint >= 0 && hint != c) {
                    const float h2 = dist2(B->vertices[size_t(hint)], p);
                    if (!(h2 >= d2)) {
                        c = hint;
                        d2 = h2;
                        sure = certain(c, std::sqrt(d2) * kUp, borderHint);
                    }
                }
                // A walk from far away is long and would end on the border anyway.
                if (!sure && c >= 0 && walk && d2 < 64.0f * maxdist2) {
                    c = walkTowards(B, c, p, d2);
                    sure = certain(c, std::sqrt(d2) * kUp, borderHint);
                }
                if (sure) {
                    w[ui] = 1.0f;
                    nearest[ui] = hint = c;
                    bound[ui] = std::sqrt(d2) * kUp;
                    continue;
                }
            } else {
                c = -1;
            }
            const int j = kdB->closest_to_pt_idx(p, maxdist2, c, nullptr);
            if (j < 0 || j >= nB) {
                nearest[ui] = kNothingNear;
                bound[ui] = -noneFound;
                continue;
            }
            nearest[ui] = hint = j;
            if (!flags.empty() && flags[size_t(j)]) continue;
            w[ui] = 1.0f;
            bound[ui] = std::sqrt(dist2(B->vertices[size_t(j)], p)) * kUp;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- search cache

void IcpMeshSearch::reset(const Mesh* m)
{
    mesh = m;
    nv_ = m ? m->vertices.size() : 0;
    nf_ = m ? m->faces.size() : 0;
    nearest.clear();
    bound.clear();
    placed = false;
    grid_.reset();
    borderBuilt_ = false;
    border_.clear();
    borderPoints.clear();
    borderTree_.reset();
    borderDist_.clear();
    filterTree_ = nullptr;
    filter_.reset();
}

const KDtree::NormalFilter* IcpMeshSearch::normalFilter(const KDtree* tree, bool cloud)
{
    if (filter_ && filterTree_ == tree) return filter_->ready() ? filter_.get() : nullptr;
    filterTree_ = tree;
    filter_ = std::make_unique<KDtree::NormalFilter>();
    const size_t n = mesh->vertices.size();
    if (!tree || n == 0 || tree->base != mesh->vertices[0].v || tree->size() != n || mesh->normals.size() != n)
        return nullptr;
    const char* always = !cloud && border_.size() == n ? border_.data() : nullptr;
    return filter_->build(*tree, mesh->normals.data(), always) ? filter_.get() : nullptr;
}

const Grid& IcpMeshSearch::grid()
{
    if (!grid_) grid_ = std::make_unique<Grid>(mesh->vertices);
    return *grid_;
}

const std::vector<char>& IcpMeshSearch::border()
{
    if (borderBuilt_) return border_;
    borderBuilt_ = true;
    if (mesh->faces.empty()) return border_;  // no faces: no vertex is on a border
    const size_t n = mesh->vertices.size();
    border_.assign(n, 0);
    const auto& nb = mesh->neighbors;
    const auto& af = mesh->adjacentfaces;
    for (size_t v = 0; v < n; ++v) {
        const size_t nn = v < nb.size() ? nb[v].size() : 0;
        const size_t na = v < af.size() ? af[v].size() : 0;
        if (nn != na) {
            border_[v] = 1;
            borderPoints.push_back(mesh->vertices[v]);
        }
    }
    if (!borderPoints.empty()) {
        borderTree_ = std::make_unique<KDtree>(borderPoints);
        borderDist_.assign(n, std::numeric_limits<float>::quiet_NaN());
    }
    return border_;
}

bool IcpMeshSearch::borderFartherThan(int v, float t, float cap, int& hint)
{
    if (!borderTree_) return true;
    if (border_[size_t(v)]) return false;
    // Several threads may compute the same entry; they store the same value.
    std::atomic_ref<float> slot(borderDist_[size_t(v)]);
    float d = slot.load(std::memory_order_relaxed);
    if (d >= 0.0f) return d > t;
    if (-d > t) return true;  // a lower bound that suffices (false for not a number)
    if (std::isnan(d) || -d < cap) {
        const point& p = mesh->vertices[size_t(v)];
        const int b = borderTree_->closest_to_pt_idx(p, cap * cap, hint, nullptr);
        if (b >= 0) {
            hint = b;
            d = std::sqrt(dist2(p, borderPoints[size_t(b)]));
        } else {
            // No border vertex within float squared distance cap^2: the exact
            // distance exceeds cap (1 - 2^-20).
            d = -(cap * (1.0f - 0x1p-20f));
        }
        slot.store(d, std::memory_order_relaxed);
    }
    return d >= 0.0f ? d > t : -d > t;
}

void IcpSearchCache::bind(const Mesh* mesh1, const Mesh* mesh2)
{
    const Mesh* ms[2] = {mesh1, mesh2};
    for (int k = 0; k < 2; ++k) {
        IcpMeshSearch& s = side[k];
        if (s.mesh != ms[k] || !ms[k] || s.nv_ != ms[k]->vertices.size() || s.nf_ != ms[k]->faces.size())
            s.reset(ms[k]);
    }
}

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
    IcpSearchCache cache;
    compute_overlaps(mesh1, mesh2, xf1, xf2, kd1, kd2, weights1, weights2, maxdist, verbose, cache);
}

void compute_overlaps(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1,
                      const KDtree* kd2, std::vector<float>& weights1, std::vector<float>& weights2, float& maxdist,
                      int verbose, IcpSearchCache& cache)
{
    if (!mesh1 || !mesh2) return;
    const double t0 = nowMs();
    for (Mesh* m : {mesh1, mesh2})
        if (!isPointCloudWithGrid(m)) {
            m->need_neighbors(false);
            m->need_adjacentfaces(false);
        }
    cache.bind(mesh1, mesh2);
    const Grid& g1 = cache.side[0].grid();
    const Grid& g2 = cache.side[1].grid();
    const xform xf12 = invert_xform(xf2) * xf1;
    const xform xf21 = invert_xform(xf1) * xf2;
    if (maxdist <= 0.0f) maxdist = std::min(1.0f / g2.scale, 1.0f / g1.scale);
    const float maxdist2 = maxdist * maxdist;
    overlapWeights(mesh1, cache.side[0], cache.side[1], xf12, kd2, maxdist2, weights1);
    overlapWeights(mesh2, cache.side[1], cache.side[0], xf21, kd1, maxdist2, weights2);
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
