// Iterative closest point registration.
#include "ICP.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "ICPCache.h"

namespace meshkernel {

namespace {

// Rejection thresholds as multiples of the median squared pair distance.
constexpr float kRejectRigid = 19.782984f;  // 4.4478 x the median distance
// These factors apply to squared distances, so no root is needed per pair. With a median distance
// of 2 the squared median is 4, the threshold 4 x 13.738 = 54.95, and pairs up to about 7.41 apart
// survive.
constexpr float kRejectPlane = 13.738180f;  // 3.7065 x the median distance
// Below this count a step with rotation gives up and returns -1. The translation-only rigid step
// accepts a single pair.
constexpr int kMinPairs = 25;
// Caps the main loop of ICP alone; the seven rigid steps, the first point-to-plane step and the
// final dense one come on top.
constexpr int kMaxIterations = 100;
// Number of recent iterations remembered by the stopping test, which counts how many of them
// failed to lower the error.
constexpr int kWindow = 7;
// The last iteration draws this many times the samples of the iterations before it
// (some 15000 pairs where those draw 500): its solve sets the result, and on noisy
// scans its error falls with the square root of the pair count.
constexpr float kFinalDensity = 32.0f;

// Uses the steady clock, so a change of the system time cannot distort a duration. The absolute
// value means nothing; subtract two readings.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Decides two things during matching: a cloud has no open border to test, and its normals are
// compared without regard to sign.
bool isPointCloud(const Mesh* m)
{
    return m->faces.empty() && m->tstrips.empty();
}

// Both kinds of step run their result through this before storing it, so a NaN or infinity from a
// degenerate solve ends in a failure return instead of reaching the caller's transform.
bool finiteXform(const xform& xf)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(xf[i])) return false;
    return true;
}

// Removes pairs farther apart than sqrt(k * median); returns the squared threshold.
float rejectPairs(std::vector<PtPair>& pairs, float k, int verbose)
{
    const double t0 = nowMs();
    // Without pairs the median is 0 and so is the threshold; the caller then fails on its pair
    // count.
    const float thresh2 = k * icp_median_pair_dist2(pairs);
    if (verbose > 1) Mesh::dprintf("Rejecting pairs > %f\n", std::sqrt(thresh2));
    const size_t before = pairs.size();
    // Compacts in place and keeps the order. The write position never passes the read position, so
    // no unread pair is overwritten. A pair with a NaN distance fails the comparison and is
    // dropped.
    size_t keep = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (dist2(pairs[i].p1, pairs[i].p2) <= thresh2) pairs[keep++] = pairs[i];
    pairs.resize(keep);
    if (verbose > 1) Mesh::dprintf("Rejected %lu pairs in %.2f msec.\n", (unsigned long)(before - keep), nowMs() - t0);
    return thresh2;
}

// What one registration keeps between its steps: the search data of both meshes,
// whether each sampling CDF is non-decreasing (then a sample's vertex is found by
// bisection instead of a walk along the array) and buffers reused by every step.
struct RunState {
    // side[0] belongs to mesh1 and side[1] to mesh2; collectPairs swaps them when it swaps the
    // meshes.
    IcpSearchCache cache;
    // These describe the current CDFs, so they must be recomputed whenever a CDF is replaced, as
    // iterationPlane does after its swap.
    bool sorted1 = false, sorted2 = false;
    std::vector<PtPair> pairs;
    std::vector<int> samples;
    std::vector<PtPair> found;
    // One char per sample rather than vector<bool>: threads set neighbouring entries at the same
    // time, and packed bits would share a byte and race.
    std::vector<char> ok;
};

// The negated comparison makes a NaN count as unsorted, which sends the sampler to the linear
// walk. Empty and one-element arrays count as sorted.
bool nonDecreasing(const std::vector<float>& v)
{
    for (size_t i = 1; i < v.size(); ++i)
        if (!(v[i] >= v[i - 1])) return false;
    return true;
}

// The normal-agreement test of NormCompat on a mesh whose open-border flags are
// known (border null or empty: no vertex is on a border).
class FlagNormCompat final : public KDtree::CompatFunc {
public:
    // Reads vertices[0], so the mesh must have a vertex; selectPairs returns early for an empty
    // one. The mesh and the flags are borrowed and must outlive this object.
    FlagNormCompat(const point& n, const Mesh* m, const std::vector<char>* border, bool cloud)
        : normal_(n), base_(m->vertices[0].v), normals_(m->normals.data()), count_(m->vertices.size()),
          border_(border && !border->empty() ? border->data() : nullptr), cloud_(cloud)
    {
    }
    bool operator()(const float* p) const override
    {
        // Recovers the vertex index from the address: 12 floats past the base is vertex 4. This
        // holds only if p points into this mesh's own vertex array; an index outside the mesh is
        // rejected.
        const ptrdiff_t i = (p - base_) / 3;
        if (i < 0 || size_t(i) >= count_) return false;
        // For unit normals 0.7 allows about 45.6 degrees between them. On a cloud the absolute
        // value lets opposite normals match too.
        if (cloud_) return std::fabs(dot(normal_, normals_[i])) > 0.7f;
        // A border vertex is accepted whatever its normal, so that it can win the search.
        // selectPairs then discards the pair, instead of matching the sample to a farther interior
        // vertex.
        if (border_ && border_[i]) return true;
        return dot(normal_, normals_[i]) > 0.7f;
    }

private:
    point normal_;
    const float* base_;
    const point* normals_;
    size_t count_;
    const char* border_;
    bool cloud_;
};

// Pair selection (see icp_select_pairs). With a run: sampleSide holds the sampled
// mesh's search starts (its vertices' nearest vertices of B at the last overlap
// evaluation), matchSide the open-border flags of B, and sorted tells that cdfA is
// non-decreasing.
void selectPairs(Mesh* meshA, Mesh* meshB, const xform& xfA, const xform& xfB, const KDtree* kdB,
                 const std::vector<float>& cdfA, float incr, float maxdist, std::vector<PtPair>& pairs, bool swapped,
                 IcpRandom& rng, RunState* run, IcpMeshSearch* sampleSide, IcpMeshSearch* matchSide, bool sorted)
{
    if (!meshA || !meshB || !kdB) return;
    const size_t nA = meshA->vertices.size(), nB = meshB->vertices.size();
    if (nA == 0 || nB == 0 || cdfA.size() != nA || meshA->normals.size() != nA || meshB->normals.size() != nB)
        return;
    // Normals need their own transform, because under scaling or shear they do not turn with the
    // points.
    const xform NA = normal_xform(xfA);
    const xform NB = normal_xform(xfB);
    // Takes A's coordinates straight into B's, so B's tree can be queried as built while the
    // meshes move. The distance limit is therefore measured in B's own frame.
    const xform xfAB = invert_xform(xfB) * xfA;
    const xform NAB = normal_xform(xfAB);
    const bool cloudB = isPointCloud(meshB);
    // The border test needs this connectivity. It is requested before the parallel loop, so that
    // building it is not left to the threads.
    if (!cloudB) {
        meshB->need_neighbors(false);
        meshB->need_adjacentfaces(false);
    }
    const std::vector<char>* border = matchSide ? &matchSide->border() : nullptr;
    const KDtree::NormalFilter* filter = matchSide ? matchSide->normalFilter(kdB, cloudB) : nullptr;
    // Search starts: where the last overlap evaluation found each vertex's nearest.
    const int* starts = sampleSide && sampleSide->nearest.size() == nA ? sampleSide->nearest.data() : nullptr;

    // The sample positions depend only on the CDF and the random draws: walk them
    // first, then match the samples (in parallel when there are enough of them to
    // pay for the threads; a few hundred queries are faster on one). The vertex of
    // a draw J is the first one from the current position on whose entry exceeds
    // J (the last one if none does); on a non-decreasing CDF bisection finds it.
    std::vector<int> ownSamples;
    std::vector<int>& samples = run ? run->samples : ownSamples;
    samples.clear();
    // With draws averaging one half, a step averages incr / 2, hence about 2 / incr samples: 25
    // for an incr of 0.08. The lower bound on incr keeps the division finite and nA caps the
    // estimate.
    samples.reserve(size_t(std::min(double(nA), 2.0 / std::max(double(incr), 1e-6)) + 16));
    const float* cdf = cdfA.data();
    // With cdf = {0.25, 0.5, 0.75, 1}, incr = 0.4 and draws 0.5, 0.75, 0.5: J = 0.2 picks vertex
    // 0, J = 0.25 + 0.3 = 0.55 picks vertex 2, J = 0.75 + 0.2 = 0.95 picks vertex 3, and the walk
    // ends.
    float J = rng() * incr;
    size_t i = 0;
    while (J < 1.0f) {
        // The searched range excludes the last entry, so a search that finds nothing yields nA -
        // 1, just as the walk stops there. Both start at i and never go back.
        if (sorted)
            i = size_t(std::upper_bound(cdf + i, cdf + (nA - 1), J) - cdf);
        else
            while (i + 1 < nA && cdf[i] <= J) ++i;
        samples.push_back(int(i));
        // Steps on from the end of the chosen vertex's interval, not from J. With non-negative
        // draws the next J is at least cdf[i], so a vertex is not sampled twice, however heavy it
        // is.
        const float next = cdf[i] + rng() * incr;
        if (!(next > J)) break;  // cannot advance (non-finite step): stop rather than spin
        J = next;
        if (i + 1 >= nA) break;
    }

    const float maxdist2 = maxdist * maxdist;
    const int ns = int(samples.size());
    std::vector<PtPair> ownFound;
    std::vector<char> ownOk;
    std::vector<PtPair>& found = run ? run->found : ownFound;
    std::vector<char>& ok = run ? run->ok : ownOk;
    // Entries left from an earlier step may still be in this reused buffer; only those with their
    // ok flag set are valid.
    found.resize(size_t(ns));
    ok.assign(size_t(ns), 0);
    // The samples come in vertex order, and neighbouring vertices mostly match
    // neighbouring ones: a thread's last match is a second search start.
#pragma omp parallel if (ns > 2048)
    {
        // Declared inside the parallel region, so each thread has its own and needs no locking. -1
        // means there is no match to start from yet.
        int last = -1;
#pragma omp for schedule(dynamic, 64)
        for (int k = 0; k < ns; ++k) {
            const size_t a = size_t(samples[size_t(k)]);
            const point p = map_point(xfAB, meshA->vertices[a]);
            const point n = map_point(NAB, meshA->normals[a]);
            int j;
            // Three routes to the same kind of match: the prepared normal filter if there is one,
            // the tree with known border flags, or the tree with NormCompat when no search data
            // was passed.
            if (filter) {
                j = filter->closest(p, maxdist2, starts ? starts[a] : -1, n, 0.7f, cloudB, last);
                if (j >= 0) last = j;
            } else if (border) {
                const FlagNormCompat compat(n, meshB, border, cloudB);
                j = kdB->closest_to_pt_idx(p, maxdist2, starts ? starts[a] : -1, &compat);
            } else {
                const NormCompat compat(n, meshB, cloudB);
                j = kdB->closest_to_pt_idx(p, maxdist2, &compat);
            }
            if (j < 0 || size_t(j) >= nB) continue;
            // A sample beyond the overlap tends to find the rim of the other mesh as its nearest
            // point. Such pairs would drag the meshes towards each other, so border matches are
            // dropped.
            if (!cloudB && (border ? (!border->empty() && (*border)[size_t(j)]) : meshB->is_bdy(j))) continue;
            // Whichever mesh was sampled, p1 comes from mesh1, p2 from mesh2 and the normal from
            // mesh1, in the common frame after xfA and xfB. Both solvers rely on this, since they
            // move mesh2 onto mesh1.
            if (!swapped)
                found[size_t(k)] = PtPair(map_point(xfA, meshA->vertices[a]),
                                          map_point(xfB, meshB->vertices[size_t(j)]), map_point(NA, meshA->normals[a]));
            else
                found[size_t(k)] = PtPair(map_point(xfB, meshB->vertices[size_t(j)]),
                                          map_point(xfA, meshA->vertices[a]), map_point(NB, meshB->normals[size_t(j)]));
            ok[size_t(k)] = 1;
        }
    }
    // Gathered serially in sample order, so the order of the pairs, and with it the rounding of
    // later sums, does not depend on thread timing.
    for (int k = 0; k < ns; ++k)
        if (ok[size_t(k)]) pairs.push_back(found[size_t(k)]);
}

// Samples both meshes, each against the other's tree, and appends both sets to one list. The two
// calls share one random stream, so swapping them would change the samples.
void collectPairs(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1,
                  const KDtree* kd2, const std::vector<float>& cdf1, const std::vector<float>& cdf2, float incr,
                  float maxdist, int verbose, std::vector<PtPair>& pairs, IcpRandom& rng, RunState* run)
{
    const double t0 = nowMs();
    if (verbose > 1) Mesh::dprintf("maxdist = %f\n", maxdist);
    pairs.clear();
    IcpMeshSearch* s1 = run ? &run->cache.side[0] : nullptr;
    IcpMeshSearch* s2 = run ? &run->cache.side[1] : nullptr;
    selectPairs(mesh1, mesh2, xf1, xf2, kd2, cdf1, incr, maxdist, pairs, false, rng, run, s1, s2,
                run && run->sorted1);
    selectPairs(mesh2, mesh1, xf2, xf1, kd1, cdf2, incr, maxdist, pairs, true, rng, run, s2, s1,
                run && run->sorted2);
    if (verbose > 1) Mesh::dprintf("Generated %lu pairs in %.2f msec.\n", (unsigned long)pairs.size(), nowMs() - t0);
}

// Four lanes of floats and of doubles. Every lane goes through exactly the
// operations of the one-vertex code, in the same order, so the values are the same.
typedef float f4 __attribute__((vector_size(16)));
typedef double d4 __attribute__((vector_size(32)));

// Lanes of xf * (x, y, z) as map_point computes them (the divide only where a lane's
// w is not 1; dividing the others by their w of 1 changes nothing).
inline void mapLanes(const xform& xf, const d4& x, const d4& y, const d4& z, f4& ox, f4& oy, f4& oz)
{
    // The matrix is stored by columns: elements 12 to 14 are the translation, and 3, 7, 11 and 15
    // form the row that gives w.
    const double* m = xf.m;
    const d4 w = m[3] * x + m[7] * y + m[11] * z + m[15];
    d4 rx = m[0] * x + m[4] * y + m[8] * z + m[12];
    d4 ry = m[1] * x + m[5] * y + m[9] * z + m[13];
    d4 rz = m[2] * x + m[6] * y + m[10] * z + m[14];
    if (w[0] != 1.0 || w[1] != 1.0 || w[2] != 1.0 || w[3] != 1.0) {
        rx /= w;
        ry /= w;
        rz /= w;
    }
    // Narrowed to float only after the double arithmetic and the divide; narrowing earlier would
    // change the rounding.
    ox = __builtin_convertvector(rx, f4);
    oy = __builtin_convertvector(ry, f4);
    oz = __builtin_convertvector(rz, f4);
}

// Sampling weight of every vertex: weight x (its point-to-plane constraint under
// the inverse covariance C), as running sums normalised to end at exactly 1.
// False when the total is 0 or not finite.
bool buildCdf(const Mesh* m, const xform& xf, const std::vector<float>& weights, const float C[6][6], const point& c,
              float s, std::vector<float>& cdf)
{
    const int n = int(m->vertices.size());
    // The caller treats false as "no overlap" and abandons its step.
    if (n == 0 || weights.size() != size_t(n) || m->normals.size() != size_t(n)) return false;
    cdf.resize(size_t(n));
    const xform nxf = normal_xform(xf);
    const point* V = m->vertices.data();
    const point* N = m->normals.data();
    const float* W = weights.data();
    float* out = cdf.data();
    f4 Cl[6][6];  // C in all four lanes
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) Cl[a][b] = f4{C[a][b], C[a][b], C[a][b], C[a][b]};
    // The loop runs to blocks inclusive to catch a remainder. For n = 10, blocks 0 and 1 hold four
    // vertices and block 2 holds two; for n = 8, block 2 has a count of 0 and is skipped.
    const int blocks = n / 4;
#pragma omp parallel for schedule(dynamic, 1024) if (n > 8192)
    for (int blk = 0; blk <= blocks; ++blk) {
        const int i0 = 4 * blk;
        const int cnt = std::min(4, n - i0);
        if (cnt <= 0) continue;
        // Vertices outside the overlap have weight 0, so a block without any weight skips the
        // transforms.
        bool any = false;
        for (int l = 0; l < cnt; ++l) any |= W[i0 + l] != 0.0f;
        if (!any) {
            for (int l = 0; l < cnt; ++l) out[i0 + l] = 0.0f;
            continue;
        }
        // Lanes past the end repeat the last vertex and are not stored.
        d4 vx, vy, vz, nx, ny, nz;
        for (int l = 0; l < 4; ++l) {
            const int k = i0 + std::min(l, cnt - 1);
            vx[l] = V[k][0], vy[l] = V[k][1], vz[l] = V[k][2];
            nx[l] = N[k][0], ny[l] = N[k][1], nz[l] = N[k][2];
        }
        f4 px, py, pz, mx, my, mz;
        mapLanes(xf, vx, vy, vz, px, py, pz);
        mapLanes(nxf, nx, ny, nz, mx, my, mz);
        // Must be the same centre and scale as in the solve, because C is expressed in those
        // units.
        px = (px - c[0]) * s;
        py = (py - c[1]) * s;
        pz = (pz - c[2]) * s;
        // The six numbers (p x n, n) are the row a pair at this vertex would add to the
        // point-to-plane system. q becomes y^T C y, which is large where the vertex constrains a
        // weakly determined motion.
        const f4 y[6] = {py * mz - pz * my, pz * mx - px * mz, px * my - py * mx, mx, my, mz};
        f4 q = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int a = 0; a < 6; ++a) {
            f4 row = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int b = 0; b < 6; ++b) row += Cl[a][b] * y[b];
            q += y[a] * row;
        }
        for (int l = 0; l < cnt; ++l) {
            const float w = W[i0 + l];
            // A zero weight is stored as 0 without multiplying, because 0 times a non-finite q
            // would give NaN and spoil the sums after it.
            out[i0 + l] = (w == 0.0f) ? 0.0f : w * q[l];
        }
    }
    // Weights 1, 0, 3 become sums 1, 1, 4 and then 0.25, 0.25, 1. The middle vertex has an empty
    // interval, so no draw picks it.
    for (int i = 1; i < n; ++i) cdf[size_t(i)] += cdf[size_t(i - 1)];
    const float total = cdf[size_t(n - 1)];
    if (!(total > 0.0f) || !std::isfinite(total)) return false;
    const float inv = 1.0f / total;
    for (int i = 0; i < n; ++i) cdf[size_t(i)] *= inv;
    // Set outright because multiplying by the rounded inverse may miss 1 slightly.
    cdf[size_t(n - 1)] = 1.0f;
    return true;
}

}  // namespace

// For an even count this is the upper of the two middle values: squared distances 1, 4, 9, 16 give
// 9. Works on a copy, so the pairs keep their order; no pairs give 0.
float icp_median_pair_dist2(const std::vector<PtPair>& pairs)
{
    const size_t n = pairs.size();
    if (n == 0) return 0.0f;
    std::vector<float> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = dist2(pairs[i].p1, pairs[i].p2);
    std::nth_element(d.begin(), d.begin() + ptrdiff_t(n / 2), d.end());
    return d[n / 2];
}

// Appends to pairs without clearing them. Without search data it uses NormCompat and the linear
// CDF walk, so the CDF need not be checked for order first.
void icp_select_pairs(Mesh* meshA, Mesh* meshB, const xform& xfA, const xform& xfB, const KDtree* kdB,
                      const std::vector<float>& cdfA, float incr, float maxdist, std::vector<PtPair>& pairs,
                      bool swapped, IcpRandom& rng)
{
    selectPairs(meshA, meshB, xfA, xfB, kdB, cdfA, incr, maxdist, pairs, swapped, rng, nullptr, nullptr, nullptr,
                false);
}

namespace {

// Pairs the meshes, drops outliers, then moves mesh2 by the centroid difference and, unless
// trans_only, a small-angle least-squares rotation. Returns the RMS pair distance before the move,
// or -1 with xf2, incr and maxdist unchanged.
float iterationRigid(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2,
                     float& maxdist, int verbose, const std::vector<float>& cdf1, const std::vector<float>& cdf2,
                     float& incr, bool trans_only, IcpRandom& rng, RunState* run)
{
    std::vector<PtPair> ownPairs;
    std::vector<PtPair>& pairs = run ? run->pairs : ownPairs;
    collectPairs(mesh1, mesh2, xf1, xf2, kd1, kd2, cdf1, cdf2, incr, maxdist, verbose, pairs, rng, run);
    const float thresh2 = rejectPairs(pairs, kRejectRigid, verbose);
    const size_t n = pairs.size();
    if (n < size_t(trans_only ? 1 : kMinPairs)) {
        if (verbose) Mesh::dprintf("Too few point pairs.\n");
        return -1.0f;
    }
    const double t0 = nowMs();

    point c1(0, 0, 0), c2(0, 0, 0);
    double sum2 = 0.0;
    for (const PtPair& p : pairs) {
        c1 += p.p1;
        c2 += p.p2;
        sum2 += double(dist2(p.p1, p.p2));
    }
    c1 /= float(n);
    c2 /= float(n);
    const float err = float(std::sqrt(sum2 / double(n)));
    if (verbose > 1) Mesh::dprintf("RMS point-to-point error = %f\n", err);

    xform M = xform::translation(double(c1[0] - c2[0]), double(c1[1] - c2[1]), double(c1[2] - c2[2]));
    if (!trans_only) {
        // Normal equations for the small rotation r that minimises the sum of |d - r x q|^2: A
        // sums |q|^2 I - q q^T and b sums q x d. Since q is measured from its centroid, the
        // constant offset inside d cancels out of b.
        double A[3][3] = {}, b[3] = {};
        for (const PtPair& p : pairs) {
            const point q = p.p2 - c2, d = p.p1 - p.p2;
            const float qq = len2(q);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) A[r][c] += double((r == c ? qq : 0.0f) - q[r] * q[c]);
            const point qd = cross(q, d);
            for (int r = 0; r < 3; ++r) b[r] += double(qd[r]);
        }
        // LDL^T without pivoting. A pivot that is not positive (pairs collinear
        // through their centroid) leaves the rotation undetermined: the step then
        // moves by the centroid translation only.
        double rv[3] = {0, 0, 0};
        const double d0 = A[0][0];
        if (d0 > 0.0) {
            // A is symmetric, so its upper triangle is enough here.
            const double l10 = A[0][1] / d0, l20 = A[0][2] / d0;
            const double d1 = A[1][1] - A[0][1] * l10;
            if (d1 > 0.0) {
                const double l21 = (A[1][2] - A[0][1] * l20) / d1;
                const double d2 = A[2][2] - A[0][2] * l20 - d1 * l21 * l21;
                if (d2 > 0.0) {
                    // Forward substitution, division by the pivots, then back substitution from
                    // the last angle to the first.
                    const double y0 = b[0];
                    const double y1 = b[1] - l10 * y0;
                    const double y2 = b[2] - l20 * y0 - l21 * y1;
                    const double z0 = y0 / d0, z1 = y1 / d1, z2 = y2 / d2;
                    rv[2] = z2;
                    rv[1] = z1 - l21 * rv[2];
                    rv[0] = z0 - l10 * rv[1] - l20 * rv[2];
                    if (!std::isfinite(rv[0]) || !std::isfinite(rv[1]) || !std::isfinite(rv[2]))
                        rv[0] = rv[1] = rv[2] = 0.0;
                }
            }
        }
        // Only the four entries of each rotation are written, so the rest must already be those of
        // an identity.
        xform Rx, Ry, Rz;
        const double cx = std::cos(rv[0]), sx = std::sin(rv[0]);
        const double cy = std::cos(rv[1]), sy = std::sin(rv[1]);
        const double cz = std::cos(rv[2]), sz = std::sin(rv[2]);
        Rx(1, 1) = cx, Rx(1, 2) = -sx, Rx(2, 1) = sx, Rx(2, 2) = cx;
        Ry(0, 0) = cy, Ry(0, 2) = sy, Ry(2, 0) = -sy, Ry(2, 2) = cy;
        Rz(0, 0) = cz, Rz(0, 1) = -sz, Rz(1, 0) = sz, Rz(1, 1) = cz;
        // Takes p2's centroid to the origin, rotates and puts it on p1's centroid. With zero
        // angles this reduces to the centroid translation.
        M = xform::translation(double(c1[0]), double(c1[1]), double(c1[2])) * Rx * Ry * Rz *
            xform::translation(-double(c2[0]), -double(c2[1]), -double(c2[2]));
    }
    // M goes on the left because the pairs were already in the common frame, after xf2.
    const xform moved = M * xf2;
    if (!finiteXform(moved) || !std::isfinite(err)) return -1.0f;

    // Steers the next step towards 50 pairs: the sample count falls as incr grows, so 100 pairs
    // double incr and about halve the samples.
    incr *= float(n) / 50.0f;
    // The search radius shrinks by at most 30 percent per step and may grow again. From 10, a
    // squared threshold of 4 gives max(7, 3) = 7, one of 36 gives max(7, 9) = 9.
    maxdist = std::max(0.7f * maxdist, 1.5f * std::sqrt(thresh2));
    xf2 = moved;
    if (verbose > 1) Mesh::dprintf("Computed xform in %.2f msec.\n", nowMs() - t0);
    return err;
}

// Solves for the small motion of mesh2 that best closes the distances along mesh1's normals. It
// can also estimate scale and rebuild both CDFs from the solve's covariance. Returns the RMS error
// before the move, or -1.
float iterationPlane(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2,
                     const std::vector<float>& weights1, const std::vector<float>& weights2, float& maxdist,
                     int verbose, std::vector<float>& cdf1, std::vector<float>& cdf2, float& incr, bool update_cdfs,
                     bool do_scale, bool do_affine, IcpRandom& rng, RunState* run)
{
    std::vector<PtPair> ownPairs;
    std::vector<PtPair>& pairs = run ? run->pairs : ownPairs;
    collectPairs(mesh1, mesh2, xf1, xf2, kd1, kd2, cdf1, cdf2, incr, maxdist, verbose, pairs, rng, run);
    const float thresh2 = rejectPairs(pairs, kRejectPlane, verbose);
    const size_t n = pairs.size();
    if (n < size_t(kMinPairs)) {
        if (verbose) Mesh::dprintf("Too few point pairs.\n");
        return -1.0f;
    }
    double t0 = nowMs();

    // Centre and scale the positions to unit RMS radius for a well-conditioned solve.
    point c(0, 0, 0);
    for (const PtPair& p : pairs) c += p.p2;
    c /= float(n);
    float spread = 0.0f;
    for (const PtPair& p : pairs) spread += len2(p.p2 - c);
    const float s = 1.0f / std::sqrt(spread / float(n));
    if (!std::isfinite(s)) return -1.0f;  // all p2 coincide

    float A[6][6] = {}, b[6] = {}, E = 0.0f;
    for (const PtPair& p : pairs) {
        const point q = s * (p.p2 - c);
        const point u = cross(q, p.norm);
        // Rotation comes first, translation second; x, b and the eigenvectors below keep this
        // order.
        const float x[6] = {u[0], u[1], u[2], p.norm[0], p.norm[1], p.norm[2]};
        const float d = s * dot(p.p1 - p.p2, p.norm);
        for (int r = 0; r < 6; ++r) {
            for (int k = 0; k < 6; ++k) A[r][k] += x[r] * x[k];
            b[r] += d * x[r];
        }
        E += d * d;
    }
    // Dividing by s turns the error back into the meshes' own units, so errors of different
    // iterations can be compared.
    const float err = std::sqrt(E / float(n)) / s;
    if (verbose > 1) Mesh::dprintf("RMS point-to-plane error = %f\n", err);

    // The solver works in place: V goes in as the matrix and comes out with the eigenvectors in
    // its columns, eigenvalues ascending, so eval[5] is the largest.
    float V[6][6], eval[6];
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 6; ++k) V[r][k] = A[r][k];
    if (!icp_eigen_solve6(V, eval)) return -1.0f;
    const float lmax = eval[5];
    for (int k = 0; k < 5; ++k)
        if (eval[k] < 0.01f * lmax && verbose > 1) Mesh::dprintf("Small eigenvalue %f (largest is %f)\n", eval[k], lmax);
    float x[6] = {};
    for (int k = 0; k < 6; ++k) {
        // Directions below 1 percent of the largest eigenvalue get no motion. Pairs on a flat
        // area, for instance, say nothing about sliding within it, and dividing by a tiny value
        // would turn noise into a large jump. The second test covers lmax = 0.
        if (eval[k] < 0.01f * lmax || !(eval[k] > 0.0f)) continue;
        float vb = 0.0f;
        for (int r = 0; r < 6; ++r) vb += V[r][k] * b[r];
        const float w = vb / eval[k];
        for (int r = 0; r < 6; ++r) x[r] += V[r][k] * w;
    }

    // The solved rotation parts are taken as sines of the angles, so 0.1 means about 5.7 degrees.
    // The clamp keeps the square roots below real.
    const float sx = std::clamp(x[0], -1.0f, 1.0f), sy = std::clamp(x[1], -1.0f, 1.0f),
                sz = std::clamp(x[2], -1.0f, 1.0f);
    const float cx = std::sqrt(1.0f - sx * sx), cy = std::sqrt(1.0f - sy * sy), cz = std::sqrt(1.0f - sz * sz);
    // The product Rx * Ry * Rz written out, the same order as in the rigid step.
    const float R[3][3] = {{cy * cz, -cy * sz, sy},
                           {sx * sy * cz + cx * sz, -sx * sy * sz + cx * cz, -sx * cy},
                           {-cx * sy * cz + sx * sz, cx * sy * sz + sx * cz, cx * cy}};
    const point t(x[3] / s, x[4] / s, x[5] / s);
    xform step;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) step(r, k) = double(R[r][k]);
        // Rotates about c rather than the origin: x goes to R(x - c) + c + t.
        step(r, 3) = double(c[r] + t[r] - (R[r][0] * c[0] + R[r][1] * c[1] + R[r][2] * c[2]));
    }
    xform moved = step * xf2;

    if (do_scale || do_affine) {
        // Moves the p2 side by the rigid step first, so that the scale is fitted to what that step
        // leaves over.
        for (PtPair& p : pairs) p.p2 = step * p.p2;
        xform sxf;
        compute_scale(pairs, sxf, verbose, do_affine);
        moved = sxf * moved;
    }
    if (!finiteXform(moved) || !std::isfinite(err)) return -1.0f;
    if (verbose > 1) Mesh::dprintf("Computed xform in %.2f msec.\n", nowMs() - t0);

    std::vector<float> newCdf1, newCdf2;
    if (update_cdfs) {
        t0 = nowMs();
        // Inverse of the pair covariance, built from its eigenvectors. Eigenvalues are floored at
        // 1 percent of the largest, so with lmax = 200 no direction weighs more than 1 / 2. Weak
        // directions weigh most, which steers the next samples to vertices that pin them down.
        float C[6][6] = {};
        for (int k = 0; k < 6; ++k) {
            const float u = 1.0f / std::max(eval[k], 0.01f * lmax);
            if (!std::isfinite(u)) continue;
            for (int r = 0; r < 6; ++r)
                for (int q = 0; q < 6; ++q) C[r][q] += u * V[r][k] * V[q][k];
        }
        // mesh2 is weighted at its new position, not at xf2, which is still the old one here. The
        // results go into temporaries because either call may fail.
        if (!buildCdf(mesh1, xf1, weights1, C, c, s, newCdf1) || !buildCdf(mesh2, moved, weights2, C, c, s, newCdf2)) {
            if (verbose) Mesh::dprintf("No overlap.\n");
            return -1.0f;
        }
        if (verbose > 1) Mesh::dprintf("Updated CDFs in %.2f msec.\n", nowMs() - t0);
    }

    // Commit only now: a failed step leaves every in/out argument as it was.
    xf2 = moved;
    // As in the rigid step, but aiming at 500 pairs.
    incr *= float(n) / 500.0f;
    maxdist = std::max(0.7f * maxdist, 2.0f * std::sqrt(thresh2));
    if (update_cdfs) {
        cdf1.swap(newCdf1);
        cdf2.swap(newCdf2);
        // Rounding can make a weight slightly negative and the sums dip, so the order is checked
        // rather than assumed.
        if (run) {
            run->sorted1 = nonDecreasing(cdf1);
            run->sorted2 = nonDecreasing(cdf2);
        }
    }
    return err;
}

}  // namespace

// One step without shared search data: buffers are local and borders are tested through the mesh
// itself.
float icp_iteration_rigid(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1,
                          const KDtree* kd2, float& maxdist, int verbose, const std::vector<float>& cdf1,
                          const std::vector<float>& cdf2, float& incr, bool trans_only, IcpRandom& rng)
{
    return iterationRigid(mesh1, mesh2, xf1, xf2, kd1, kd2, maxdist, verbose, cdf1, cdf2, incr, trans_only, rng,
                          nullptr);
}

float icp_iteration(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2,
                    const std::vector<float>& weights1, const std::vector<float>& weights2, float& maxdist,
                    int verbose, std::vector<float>& cdf1, std::vector<float>& cdf2, float& incr, bool update_cdfs,
                    bool do_scale, bool do_affine, IcpRandom& rng)
{
    return iterationPlane(mesh1, mesh2, xf1, xf2, kd1, kd2, weights1, weights2, maxdist, verbose, cdf1, cdf2, incr,
                          update_cdfs, do_scale, do_affine, rng, nullptr);
}

// Coarse to fine: seven rigid steps on few pairs, overlap weights, point-to-plane steps until the
// error stops falling, then one dense step. Returns that step's error, or a negative value with
// xf2 untouched; the weights may have been overwritten even then.
float ICP(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2,
          std::vector<float>& weights1, std::vector<float>& weights2, float maxdist, int verbose, bool do_scale,
          bool do_affine, IcpRandom* rngIn)
{
    if (!mesh1 || !mesh2 || !kd1 || !kd2) return -1.0f;
    if (mesh1->vertices.empty() || mesh2->vertices.empty()) return -1.0f;
    // A caller's generator is advanced by the run, so a second call with it draws different
    // samples.
    IcpRandom ownRng;
    IcpRandom& rng = rngIn ? *rngIn : ownRng;

    mesh1->need_normals(false);
    mesh2->need_normals(false);
    const size_t n1 = mesh1->vertices.size(), n2 = mesh2->vertices.size();
    if (mesh1->normals.size() != n1 || mesh2->normals.size() != n2) return -1.0f;
    for (Mesh* m : {mesh1, mesh2})
        if (!isPointCloud(m)) {
            m->need_neighbors(false);
            m->need_adjacentfaces(false);
        }
    double t0 = nowMs();

    // Without a given limit the search starts at half the smaller bounding-box diagonal, and the
    // steps tighten it from there.
    if (maxdist <= 0.0f) {
        mesh1->need_bbox(false);
        mesh2->need_bbox(false);
        const float d1 = mesh1->bbox.valid ? len(mesh1->bbox.size()) : 0.0f;
        const float d2 = mesh2->bbox.valid ? len(mesh2->bbox.size()) : 0.0f;
        maxdist = 0.5f * std::min(d1, d2);
    }

    // Work on a copy: the caller's transform changes only when the run succeeds.
    xform xf = xf2;

    // Uniform sampling to begin with: four vertices give 0.25, 0.5, 0.75, 1. The last entry is
    // assigned directly so that it is exactly 1.
    std::vector<float> cdf1(n1), cdf2(n2);
    for (size_t i = 0; i + 1 < n1; ++i) cdf1[i] = float(i + 1) / float(n1);
    cdf1[n1 - 1] = 1.0f;
    for (size_t i = 0; i + 1 < n2; ++i) cdf2[i] = float(i + 1) / float(n2);
    cdf2[n2 - 1] = 1.0f;
    // About 25 samples per mesh, so some 50 pairs, which is the number the rigid steps steer
    // towards.
    float incr = 0.08f;

    RunState run;
    // Must come before the first step, since pair selection and the overlap evaluation both use
    // this cache.
    run.cache.bind(mesh1, mesh2);
    run.sorted1 = nonDecreasing(cdf1);
    run.sorted2 = nonDecreasing(cdf2);

    // The first two steps only translate, so that rotation is solved once the meshes are roughly
    // on top of each other.
    for (int k = 0; k < 7; ++k)
        if (iterationRigid(mesh1, mesh2, xf1, xf, kd1, kd2, maxdist, verbose, cdf1, cdf2, incr, k < 2, rng, &run) <
            0.0f)
            return -1.0f;

    // Weights of the right size from the caller are used as they are at first. The refresh in
    // every tenth iteration of the loop below overwrites them.
    if (weights1.size() != n1 || weights2.size() != n2)
        compute_overlaps(mesh1, mesh2, xf1, xf, kd1, kd2, weights1, weights2, maxdist, verbose, run.cache);

    // Updating the CDFs here replaces uniform sampling with the overlap-weighted one before the
    // main loop starts.
    float err = iterationPlane(mesh1, mesh2, xf1, xf, kd1, kd2, weights1, weights2, maxdist, verbose, cdf1, cdf2, incr,
                               true, false, false, rng, &run);
    if (verbose > 1) Mesh::dprintf("Time for initial iterations: %.2f msec.\n\n", nowMs() - t0);
    if (err < 0.0f) return err;

    int window[kWindow] = {};
    bool rigid = true;
    int iter = 0;
    for (iter = 0; iter < kMaxIterations; ++iter) {
        t0 = nowMs();
        if (verbose > 1) Mesh::dprintf("Using incr = %f\n", incr);
        // Iterations 9, 19, 29 and so on re-evaluate the overlap and the CDFs; those between reuse
        // them, as the alignment changes little.
        const bool refresh = (iter % 10 == 9);
        if (refresh)
            compute_overlaps(mesh1, mesh2, xf1, xf, kd1, kd2, weights1, weights2, maxdist, verbose, run.cache);
        const float e2 = iterationPlane(mesh1, mesh2, xf1, xf, kd1, kd2, weights1, weights2, maxdist, verbose, cdf1,
                                        cdf2, incr, refresh, do_scale && !rigid, do_affine && !rigid, rng, &run);
        if (verbose > 1) Mesh::dprintf("Time for this iteration: %.2f msec.\n\n", nowMs() - t0);
        if (e2 < 0.0f) return e2;
        for (int k = 0; k + 1 < kWindow; ++k) window[k] = window[k + 1];
        // Samples are random, so the error jitters near convergence. One rise proves nothing; more
        // than four in the last seven do.
        window[kWindow - 1] = (e2 >= err) ? 1 : 0;
        int ones = 0;
        for (int k = 0; k < kWindow; ++k) ones += window[k];
        if (ones > 4) {
            if (rigid && (do_scale || do_affine)) {
                // The rigid phase has converged: scale or affine fitting starts now. Clearing the
                // window gives the new phase at least five iterations before it can stop.
                rigid = false;
                for (int k = 0; k < kWindow; ++k) window[k] = 0;
            } else {
                break;
            }
        }
        err = e2;
    }

    t0 = nowMs();
    // A vertex is sampled at most once per pass, so on a small mesh the vertex count limits the
    // gain.
    incr /= kFinalDensity;
    if (verbose > 1) {
        Mesh::dprintf("Did %d iterations\n\n", iter);
        Mesh::dprintf("Last iteration...\n");
        Mesh::dprintf("Using incr = %f\n", incr);
    }
    // No CDF update, since no sampling follows. Scale or affine fitting applies here even if the
    // loop ran out while still rigid.
    err = iterationPlane(mesh1, mesh2, xf1, xf, kd1, kd2, weights1, weights2, maxdist, verbose, cdf1, cdf2, incr,
                         false, do_scale, do_affine, rng, &run);
    if (verbose > 1) Mesh::dprintf("Time for this iteration: %.2f msec.\n\n", nowMs() - t0);
    if (err >= 0.0f) xf2 = xf;
    return err;
}

// Builds the search trees for one call and frees them on return. The overlap weights start empty,
// so they are computed inside and then discarded.
float ICP(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, float maxdist, int verbose, bool do_scale,
          bool do_affine)
{
    if (!mesh1 || !mesh2) return -1.0f;
    std::unique_ptr<KDtree> kd1, kd2;
    try {
        kd1 = std::make_unique<KDtree>(mesh1->vertices);
        kd2 = std::make_unique<KDtree>(mesh2->vertices);
    } catch (const std::bad_alloc&) {
        // Running out of memory while building a tree is reported like other failures, with xf2
        // unchanged.
        return -1.0f;
    }
    std::vector<float> w1, w2;
    return ICP(mesh1, mesh2, xf1, xf2, kd1.get(), kd2.get(), w1, w2, maxdist, verbose, do_scale, do_affine);
}

}  // namespace meshkernel
