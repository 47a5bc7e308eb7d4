// Quadric edge collapse (qslim) over a corner table with a lazy queue.
//
// The mesh is held as flat arrays: the vertex of every corner (corner 3 f + i is
// corner i of face f; -1 once the face is gone), the opposite corner across the
// edge facing it, one corner per vertex, positions and quadrics. An open mesh is
// closed first: every boundary edge gets a face to one added vertex at infinity,
// whose edges never collapse. The queue holds (cost, ends, time) entries and is
// never updated in place: a collapse stamps its kept vertex with the current
// time, and an entry is stale once an end is gone or was stamped after it. After
// a collapse the edges around the kept vertex go into the queue again; the edges
// across its faces only when one of their ends has had a collapse refused (only
// there can the new neighbourhood change the verdict).
//
// A vertex's cost quadric sums the planes of the original faces it has absorbed
// (with the boundary and fold planes), each weighted by the square root of its
// face's area: area weights let the large faces of a segmented tooth outvote
// the small ones that carry its cusps and ridges, equal weights let a crowd of
// slivers outvote a large face; the root lies between (largest deviation on a
// CBCT molar and incisor, 40k and 28k faces down to 8k, without the current
// faces: 0.90x and 0.96x of equal weights, 0.90x and 0.81x of area weights).
// The quadric that places a vertex made by a collapse also has the planes of
// its current faces, weighted kCurrentWeight times (see there): it then keeps
// near the surface it spans now as well as the original one, which lowers the
// largest deviation on smoothly curved parts (a bumpy sphere: 0.93x of the
// plain sums). The vertices around it keep their quadrics.
//
// Everything that depends on the order of work runs on one thread; the tables,
// the quadrics and the first costs are filled in parallel with per-item results,
// so the outcome does not depend on the thread count.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "EdgeCollapse.h"
#include "ScratchMemory.h"

namespace meshkernel::collapse {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kParallelFrom = 1 << 14;
// Weight of the current faces' planes against the absorbed ones, in the
// quadric that places a merged vertex. A current face counts as the original
// faces of the mean area it covers (its area over that mean), each with the
// root of that mean as its weight, so that the term keeps its share however
// far the decimation has gone. The cost of a collapse is the absorbed planes'
// value at that place alone: the current faces in the cost as well lower the
// largest deviation on a bumpy sphere a little more (1M to 100k faces: 0.0013
// against 0.0014 at 0.25) but raise it on a CBCT incisor (28k to 8k: 0.0079
// against 0.0072), and at weights of 1 or more the vertices drift off a
// tooth's original surface.
constexpr double kCurrentWeight = 0.5;

// Weight of a face's plane in a quadric, from its area.
inline double planeWeight(double area) { return std::sqrt(area); }
// Weight of a plane that holds a border or a fold edge, from the edge's squared
// length: three times that of a face of that area, so that a border holds about
// as firmly against the faces beside it as with area weights.
inline double edgePlaneWeight(double length2) { return 3.0 * planeWeight(length2); }

// A collapse may tilt a face by at most this cosine against the original face
// in its slot: small steps that each turn a face a little add up, and a face
// squeezed into a needle takes any normal.
constexpr double kTurnCos = 0.5;
// Least height of a face against its longest edge that a collapse may leave.
constexpr double kFlat = 1e-4;

inline int nextC(int c) { return c % 3 == 2 ? c - 2 : c + 1; }
inline int prevC(int c) { return c % 3 == 0 ? c + 2 : c - 1; }

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Symmetric quadric p'Ap + 2 b'p + c.
struct Quadric {
    double a00 = 0, a01 = 0, a02 = 0, a11 = 0, a12 = 0, a22 = 0, b0 = 0, b1 = 0, b2 = 0, c = 0;
    // w times the squared distance to the plane through p with unit normal n.
    void addPlane(const Vec3& n, const Vec3& p, double w)
    {
        const double d = -dot(n, p);
        a00 += w * n.x * n.x;
        a01 += w * n.x * n.y;
        a02 += w * n.x * n.z;
        a11 += w * n.y * n.y;
        a12 += w * n.y * n.z;
        a22 += w * n.z * n.z;
        b0 += w * d * n.x;
        b1 += w * d * n.y;
        b2 += w * d * n.z;
        c += w * d * d;
    }
    void add(const Quadric& o)
    {
        a00 += o.a00;
        a01 += o.a01;
        a02 += o.a02;
        a11 += o.a11;
        a12 += o.a12;
        a22 += o.a22;
        b0 += o.b0;
        b1 += o.b1;
        b2 += o.b2;
        c += o.c;
    }
    double eval(const Vec3& p) const
    {
        return a00 * p.x * p.x + a11 * p.y * p.y + a22 * p.z * p.z +
               2 * (a01 * p.x * p.y + a02 * p.x * p.z + a12 * p.y * p.z + b0 * p.x + b1 * p.y + b2 * p.z) + c;
    }
};

// Queue entry: cost, ends (a < b) and the time it was made.
struct Entry {
    float cost;
    int a, b;
    uint32_t time;
};
struct Later {
    bool operator()(const Entry& x, const Entry& y) const
    {
        if (x.cost != y.cost) return x.cost > y.cost;
        if (x.a != y.a) return x.a > y.a;
        if (x.b != y.b) return x.b > y.b;
        return x.time > y.time;
    }
};

// Four-way min-heap of entries in scratch memory: a node's four children share
// one cache line, so a pop touches about half the lines of a binary heap.
class EntryHeap {
public:
    bool empty() const { return n_ == 0; }
    size_t size() const { return n_; }
    const Entry& top() const { return at()[0]; }
    // Takes the entries as they are and orders them.
    void assign(const std::vector<Entry>& all, size_t room)
    {
        n_ = 0;
        reserve(std::max(room, all.size()));
        std::copy(all.begin(), all.end(), at());
        n_ = all.size();
        if (n_ > 1)
            for (size_t i = (n_ - 2) / 4 + 1; i-- > 0;) siftDown(i, at()[i]);
    }
    void push(const Entry& e)
    {
        if (n_ == cap_) reserve(2 * cap_ + 1024);
        Entry* a = at();
        size_t i = n_++;
        while (i > 0) {
            const size_t p = (i - 1) / 4;
            if (!Later()(a[p], e)) break;
            a[i] = a[p];
            i = p;
        }
        a[i] = e;
    }
    void pop()
    {
        const Entry last = at()[--n_];
        if (n_ > 0) siftDown(0, last);
    }

private:
    Entry* at() const { return buf_ ? buf_->get() + 3 : nullptr; }
    void reserve(size_t cap)
    {
        if (cap <= cap_) return;
        auto next = std::make_unique<ScratchArray<Entry>>(cap + 3);
        if (n_) std::copy(at(), at() + n_, next->get() + 3);
        buf_ = std::move(next);
        cap_ = cap;
    }
    void siftDown(size_t i, const Entry e)
    {
        Entry* a = at();
        for (;;) {
            const size_t c = 4 * i + 1;
            if (c >= n_) break;
            size_t best = c;
            const size_t end = std::min(c + 4, n_);
            for (size_t k = c + 1; k < end; ++k)
                if (Later()(a[best], a[k])) best = k;
            if (!Later()(e, a[best])) break;
            a[i] = a[best];
            i = best;
        }
        a[i] = e;
    }

    std::unique_ptr<ScratchArray<Entry>> buf_;  // three entries of padding, then the heap
    size_t n_ = 0, cap_ = 0;
};

// kMoved: made by a collapse; its absorbed quadric is in `absorbed`, otherwise
// it is the vertex's own quadric.
enum : uint8_t { kDead = 1, kLocked = 2, kRefused = 4, kMoved = 8 };

class QuadricCollapser {
public:
    // False for faces that name a vertex twice or out of range, or meshes that
    // are not edge-manifold once closed. Vertices whose `pinned` entry is set
    // (when given) never collapse.
    bool build(const MatrixXd& V, const MatrixXi& F, const std::vector<char>* pinned = nullptr);
    // Collapses until at most maxFaces of the original faces are left; false when
    // the queue runs dry first.
    bool run(int maxFaces);
    void result(MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I) const;

private:
    template <class Fn>
    void aroundVertex(int c0, Fn fn) const
    {
        int c = c0;
        do {
            fn(c);
            c = nextC(O[size_t(nextC(c))]);
        } while (c != c0);
    }
    bool finite(int v) const { return v != inf; }
    bool collapsible(int v) const { return v != inf && !(flags[size_t(v)] & (kDead | kLocked)); }
    // Cost of merging a and b and where the merged vertex goes.
    double cost(int a, int b, Vec3& at) const;
    void push(int a, int b);
    // Sum of the planes of the finite faces around s, each weighted by its
    // area over rootMeanArea, times w.
    void addCurrentFaces(int s, double w, Quadric& q) const;
    // Tries to collapse edge (a, b); false when refused.
    bool collapse(int a, int b);

    int origFaces = 0, nv = 0, inf = -1;
    std::vector<int> Cv;  // vertex of each corner, -1 in a removed face
    std::vector<int> O;   // opposite corner
    std::vector<int> vc;  // one corner of each vertex, -1 when it has none
    std::vector<Vec3> P;
    std::vector<Vec3> N0;  // normal of the original face in each face's slot
    std::vector<Quadric> Q;  // placing quadrics (the absorbed planes, and a kMoved vertex's current faces)
    std::unique_ptr<ScratchArray<Quadric>> absorbed;  // the original planes of a kMoved vertex
    std::vector<uint32_t> stamp, mark;
    std::vector<uint8_t> flags;
    std::vector<int> fanD;
    EntryHeap heap;
    uint32_t clock = 0, markId = 0;
    int facesLeft = 0;
    double rootMeanArea = 1;  // square root of the mean area of the original faces
};

double QuadricCollapser::cost(int a, int b, Vec3& at) const
{
    Quadric q = Q[size_t(a)];
    q.add(Q[size_t(b)]);
    // The absorbed planes alone price the place q chooses.
    Quadric absorbedSum = (flags[size_t(a)] & kMoved) ? (*absorbed)[size_t(a)] : Q[size_t(a)];
    absorbedSum.add((flags[size_t(b)] & kMoved) ? (*absorbed)[size_t(b)] : Q[size_t(b)]);
    const Vec3 pa = P[size_t(a)], pb = P[size_t(b)];
    const Vec3 mid{0.5 * (pa.x + pb.x), 0.5 * (pa.y + pb.y), 0.5 * (pa.z + pb.z)};
    // Cofactors of A (symmetric) for the solve A x = -b.
    const double c00 = q.a11 * q.a22 - q.a12 * q.a12, c01 = q.a02 * q.a12 - q.a01 * q.a22,
                 c02 = q.a01 * q.a12 - q.a02 * q.a11, c11 = q.a00 * q.a22 - q.a02 * q.a02,
                 c12 = q.a01 * q.a02 - q.a00 * q.a12, c22 = q.a00 * q.a11 - q.a01 * q.a01;
    const double det = q.a00 * c00 + q.a01 * c01 + q.a02 * c02;
    const double tr = q.a00 + q.a11 + q.a22;
    Vec3 x = mid;
    if (tr > 0 && std::fabs(det) > 1e-9 * tr * tr * tr) {
        const double s = -1.0 / det;
        const Vec3 opt{s * (c00 * q.b0 + c01 * q.b1 + c02 * q.b2), s * (c01 * q.b0 + c11 * q.b1 + c12 * q.b2),
                       s * (c02 * q.b0 + c12 * q.b1 + c22 * q.b2)};
        // A far optimum of a nearly singular quadric is not trusted.
        const Vec3 off = opt - mid, len = pa - pb;
        if (dot(off, off) <= 4 * dot(len, len)) x = opt;
    }
    double best = q.eval(x);
    for (const Vec3& cand : {pa, pb}) {
        const double e = q.eval(cand);
        if (e < best) {
            best = e;
            x = cand;
        }
    }
    at = x;
    best = absorbedSum.eval(x);
    return std::isfinite(best) ? std::max(best, 0.0) : kInf;
}

void QuadricCollapser::push(int a, int b)
{
    if (a > b) std::swap(a, b);
    Vec3 at;
    const double c = cost(a, b, at);
    if (c < kInf) heap.push(Entry{float(c), a, b, clock});
}

bool QuadricCollapser::build(const MatrixXd& V, const MatrixXi& F, const std::vector<char>* pinned)
{
    const int n = int(V.rows()), m = int(F.rows());
    origFaces = m;
    for (int f = 0; f < m; ++f) {
        const int a = F(f, 0), b = F(f, 1), c = F(f, 2);
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n || a == b || b == c || a == c) return false;
    }
    reserve_huge(Cv, size_t(m) * 3 + size_t(m));
    Cv.resize(size_t(m) * 3);
    for (int f = 0; f < m; ++f)
        for (int i = 0; i < 3; ++i) Cv[size_t(3 * f + i)] = F(f, i);
    nv = n;

    // Opposite corners by a table of the directed edges leaving each vertex (the
    // edge facing corner c leaves the vertex of next(c)); boundary edges are then
    // closed at infinity and the table is made again.
    std::vector<int> start, list;
    auto fillOpposites = [&]() -> int {  // boundary edge count, -1 when not edge-manifold
        const int corners = int(Cv.size());
        start.assign(size_t(nv) + 1, 0);
        for (int c = 0; c < corners; ++c) ++start[size_t(Cv[size_t(nextC(c))]) + 1];
        for (int v = 0; v < nv; ++v) start[size_t(v) + 1] += start[size_t(v)];
        reserve_huge(list, size_t(corners));
        list.resize(size_t(corners));
        {
            std::vector<int> at(start.begin(), start.end() - 1);
            for (int c = 0; c < corners; ++c) list[size_t(at[size_t(Cv[size_t(nextC(c))])]++)] = c;
        }
        reserve_huge(O, size_t(corners));
        O.assign(size_t(corners), -1);
        int bad = 0, open = 0;
#pragma omp parallel for schedule(static) reduction(+ : bad, open) if (corners > kParallelFrom)
        for (int c = 0; c < corners; ++c) {
            const int u = Cv[size_t(nextC(c))], w = Cv[size_t(prevC(c))];
            int twins = 0, same = 0;
            for (int k = start[size_t(w)]; k < start[size_t(w) + 1]; ++k)
                if (Cv[size_t(prevC(list[size_t(k)]))] == u) {
                    O[size_t(c)] = list[size_t(k)];
                    ++twins;
                }
            for (int k = start[size_t(u)]; k < start[size_t(u) + 1]; ++k) same += Cv[size_t(prevC(list[size_t(k)]))] == w;
            bad += twins > 1 || same > 1;
            open += twins == 0;
        }
        return bad ? -1 : open;
    };
    const int open = fillOpposites();
    if (open < 0) return false;
    if (open > 0) {
        inf = nv++;
        std::vector<int> extra;
        extra.reserve(size_t(open) * 3);
        for (size_t c = 0; c < O.size(); ++c)
            if (O[c] < 0) {
                const int u = Cv[size_t(nextC(int(c)))], w = Cv[size_t(prevC(int(c)))];
                extra.insert(extra.end(), {w, u, inf});
            }
        Cv.insert(Cv.end(), extra.begin(), extra.end());
        if (fillOpposites() != 0) return false;
    }
    const int corners = int(Cv.size());
    facesLeft = m;

    reserve_huge(P, size_t(nv));
    P.resize(size_t(nv));
    for (int v = 0; v < n; ++v) P[size_t(v)] = Vec3{V(v, 0), V(v, 1), V(v, 2)};
    if (inf >= 0) P[size_t(inf)] = Vec3{kInf, kInf, kInf};
    vc.assign(size_t(nv), -1);
    flags.assign(size_t(nv), 0);
    stamp.assign(size_t(nv), 0);
    mark.assign(size_t(nv), 0);
    for (int v = 0; v < nv; ++v)
        if (start[size_t(v)] < start[size_t(v) + 1]) vc[size_t(v)] = nextC(list[size_t(start[size_t(v)])]);
    // A vertex whose faces form more than one fan never collapses.
#pragma omp parallel for schedule(static) if (nv > kParallelFrom)
    for (int v = 0; v < nv; ++v) {
        if (vc[size_t(v)] < 0) {
            flags[size_t(v)] = kDead;
            continue;
        }
        int k = 0;
        const int all = start[size_t(v) + 1] - start[size_t(v)];
        aroundVertex(vc[size_t(v)], [&](int) { ++k; });
        if (k != all || (pinned && v < int(pinned->size()) && (*pinned)[size_t(v)])) flags[size_t(v)] = kLocked;
    }

    // Face quadrics: the planes of the faces, weighted by planeWeight; for a face at infinity,
    // the plane through its boundary edge across the face on the other side,
    // weighted by edgePlaneWeight. Each vertex sums its faces' quadrics
    // in the order of its corner list.
    auto faceQuadric = [&](int f, Quadric& q) {
        int ci = -1;
        for (int i = 0; i < 3; ++i)
            if (Cv[size_t(3 * f + i)] == inf) ci = 3 * f + i;
        if (ci < 0) {
            const Vec3 p0 = P[size_t(Cv[size_t(3 * f)])], p1 = P[size_t(Cv[size_t(3 * f + 1)])],
                       p2 = P[size_t(Cv[size_t(3 * f + 2)])];
            Vec3 nn = cross(p1 - p0, p2 - p0);
            const double twiceArea = std::sqrt(dot(nn, nn));
            if (!(twiceArea > 0)) return;
            nn = Vec3{nn.x / twiceArea, nn.y / twiceArea, nn.z / twiceArea};
            q.addPlane(nn, p0, planeWeight(twiceArea / 2));
            return;
        }
        const int va = Cv[size_t(nextC(ci))], vb = Cv[size_t(prevC(ci))];
        const int other = O[size_t(ci)] / 3;
        const Vec3 p0 = P[size_t(Cv[size_t(3 * other)])], p1 = P[size_t(Cv[size_t(3 * other + 1)])],
                   p2 = P[size_t(Cv[size_t(3 * other + 2)])];
        const Vec3 nf = cross(p1 - p0, p2 - p0);
        const Vec3 pa = P[size_t(va)], ev = P[size_t(vb)] - pa;
        Vec3 nn = cross(ev, nf);
        const double l = std::sqrt(dot(nn, nn));
        if (!(l > 0) || !std::isfinite(l)) return;
        nn = Vec3{nn.x / l, nn.y / l, nn.z / l};
        q.addPlane(nn, pa, edgePlaneWeight(dot(ev, ev)));
    };
    reserve_huge(N0, size_t(m));
    N0.resize(size_t(m));
#pragma omp parallel for schedule(static) if (m > kParallelFrom)
    for (int f = 0; f < m; ++f)
        N0[size_t(f)] = cross(P[size_t(Cv[size_t(3 * f + 1)])] - P[size_t(Cv[size_t(3 * f)])],
                              P[size_t(Cv[size_t(3 * f + 2)])] - P[size_t(Cv[size_t(3 * f)])]);
    {
        double sum = 0;
#pragma omp parallel for schedule(static) reduction(+ : sum) if (m > kParallelFrom)
        for (int f = 0; f < m; ++f) sum += std::sqrt(dot(N0[size_t(f)], N0[size_t(f)]));
        rootMeanArea = m > 0 && sum > 0 ? std::sqrt(sum / (2.0 * m)) : 1.0;
    }
    reserve_huge(Q, size_t(nv));
    Q.assign(size_t(nv), Quadric());
#pragma omp parallel for schedule(static) if (nv > kParallelFrom)
    for (int v = 0; v < nv; ++v) {
        if (v == inf) continue;
        for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k) faceQuadric(list[size_t(k)] / 3, Q[size_t(v)]);
        // A fold (two faces bent back by more than 120 degrees on an edge, a fin
        // of zero thickness) holds its edge in place like a boundary: the planes
        // through the edge across both faces, weighted by edgePlaneWeight.
        for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k) {
            const int c = list[size_t(k)], w = Cv[size_t(prevC(c))], o = O[size_t(c)];
            if (w == inf || Cv[size_t(c)] == inf || Cv[size_t(o)] == inf) continue;
            const Vec3 pv = P[size_t(v)], ev = P[size_t(w)] - pv;
            const Vec3 nf = cross(ev, P[size_t(Cv[size_t(c)])] - pv), ng = cross(P[size_t(Cv[size_t(o)])] - pv, ev);
            const double lf = std::sqrt(dot(nf, nf)), lg = std::sqrt(dot(ng, ng));
            if (!(lf > 0) || !(lg > 0) || !(dot(nf, ng) < -0.5 * lf * lg)) continue;
            for (const Vec3& n : {nf, ng}) {
                Vec3 m = cross(ev, n);
                const double l = std::sqrt(dot(m, m));
                if (!(l > 0)) continue;
                m = Vec3{m.x / l, m.y / l, m.z / l};
                Q[size_t(v)].addPlane(m, pv, edgePlaneWeight(dot(ev, ev)));
            }
        }
    }

    // First costs, one per edge (from the corner with the smaller number), in
    // chunks of corners joined in order.
    const int chunks = corners > kParallelFrom ? 64 : 1;
    std::vector<std::vector<Entry>> part(static_cast<size_t>(chunks));
#pragma omp parallel for schedule(dynamic, 1) if (chunks > 1)
    for (int k = 0; k < chunks; ++k) {
        std::vector<Entry>& out = part[size_t(k)];
        const int lo = int(int64_t(corners) * k / chunks), hi = int(int64_t(corners) * (k + 1) / chunks);
        out.reserve(size_t(hi - lo) / 2 + 16);
        for (int c = lo; c < hi; ++c) {
            if (O[size_t(c)] < c) continue;
            int a = Cv[size_t(nextC(c))], b = Cv[size_t(prevC(c))];
            if (!collapsible(a) || !collapsible(b)) continue;
            if (a > b) std::swap(a, b);
            Vec3 at;
            const double e = cost(a, b, at);
            if (e < kInf) out.push_back(Entry{float(e), a, b, 0});
        }
    }
    std::vector<Entry> entries;
    size_t total = 0;
    for (const auto& p : part) total += p.size();
    reserve_huge(entries, total);
    for (auto& p : part) {
        entries.insert(entries.end(), p.begin(), p.end());
        std::vector<Entry>().swap(p);
    }
    heap.assign(entries, total + size_t(m) * 3);
    absorbed = std::make_unique<ScratchArray<Quadric>>(size_t(nv));
    return true;
}

void QuadricCollapser::addCurrentFaces(int s, double w, Quadric& q) const
{
    const Vec3 p0 = P[size_t(s)];
    aroundVertex(vc[size_t(s)], [&](int c) {
        const int u = Cv[size_t(nextC(c))], t = Cv[size_t(prevC(c))];
        if (u == inf || t == inf) return;
        Vec3 nn = cross(P[size_t(u)] - p0, P[size_t(t)] - p0);
        const double twiceArea = std::sqrt(dot(nn, nn));
        if (!(twiceArea > 0)) return;
        nn = Vec3{nn.x / twiceArea, nn.y / twiceArea, nn.z / twiceArea};
        q.addPlane(nn, p0, w * (twiceArea / 2) / rootMeanArea);
    });
}

bool QuadricCollapser::collapse(int a, int b)
{
    const int s = std::min(a, b), d = std::max(a, b);
    // The face (s, d, x) and across the edge (d, s, y).
    int cs = -1;
    aroundVertex(vc[size_t(s)], [&](int c) {
        if (Cv[size_t(nextC(c))] == d) cs = c;
    });
    if (cs < 0) return false;
    const int cd = nextC(cs), cx = prevC(cs), cy = O[size_t(cx)];
    const int x = Cv[size_t(cx)], y = Cv[size_t(cy)];
    if (x == y) return false;
    // Link condition: the rings of s and d share exactly x and y, and neither x
    // nor y is left with fewer than three neighbours.
    ++markId;
    aroundVertex(cs, [&](int c) { mark[size_t(Cv[size_t(nextC(c))])] = markId; });
    int common = 0;
    fanD.clear();
    aroundVertex(cd, [&](int c) {
        fanD.push_back(c);
        common += mark[size_t(Cv[size_t(nextC(c))])] == markId;
    });
    if (common != 2) return false;
    int valence = 0;
    aroundVertex(cx, [&](int) { ++valence; });
    if (valence <= 3) return false;
    valence = 0;
    aroundVertex(cy, [&](int) { ++valence; });
    if (valence <= 3) return false;

    Vec3 at;
    if (!(cost(s, d, at) < kInf)) return false;
    // No surviving face around s or d may turn over, or tilt by more than 60
    // degrees against the original face in its slot.
    const int f0 = cs / 3, f1 = cy / 3;
    bool flips = false;
    auto check = [&](int c) {
        const int f = c / 3;
        if (flips || f == f0 || f == f1) return;
        const int p = Cv[size_t(nextC(c))], q = Cv[size_t(prevC(c))];
        if (p == inf || q == inf) return;
        const Vec3 o = P[size_t(Cv[size_t(c)])], pp = P[size_t(p)], pq = P[size_t(q)];
        const Vec3 before = cross(pp - o, pq - o), after = cross(pp - at, pq - at);
        const double la = std::sqrt(dot(after, after)), l0 = std::sqrt(dot(N0[size_t(f)], N0[size_t(f)]));
        if (!(dot(before, after) > 0) || !(dot(after, N0[size_t(f)]) > kTurnCos * la * l0)) flips = true;
        // Nor become a needle or a cap so flat that rounding the result to
        // floats could turn it (twice its area under kFlat times its longest
        // edge squared).
        const Vec3 e0 = pp - at, e1 = pq - at, e2 = pq - pp;
        const double longest = std::max({dot(e0, e0), dot(e1, e1), dot(e2, e2)});
        if (!(la > kFlat * longest)) flips = true;
    };
    aroundVertex(cs, check);
    for (int c : fanD) check(c);
    if (flips) return false;

    // Glue the outer edges of the two faces, move d's corners to s.
    const int o1 = O[size_t(cs)], o2 = O[size_t(cd)];
    O[size_t(o1)] = o2;
    O[size_t(o2)] = o1;
    const int p1 = O[size_t(nextC(cy))], p2 = O[size_t(prevC(cy))];
    O[size_t(p1)] = p2;
    O[size_t(p2)] = p1;
    for (int c : fanD) Cv[size_t(c)] = s;
    for (int f : {f0, f1})
        for (int i = 0; i < 3; ++i) Cv[size_t(3 * f + i)] = -1;
    vc[size_t(s)] = prevC(o1);
    vc[size_t(x)] = nextC(o1);
    vc[size_t(y)] = prevC(p2);
    P[size_t(s)] = at;
    Quadric& own = (*absorbed)[size_t(s)];
    if (!(flags[size_t(s)] & kMoved)) own = Q[size_t(s)];
    own.add(flags[size_t(d)] & kMoved ? (*absorbed)[size_t(d)] : Q[size_t(d)]);
    flags[size_t(s)] |= kMoved;
    Q[size_t(s)] = own;
    addCurrentFaces(s, kCurrentWeight, Q[size_t(s)]);
    flags[size_t(d)] |= kDead;
    stamp[size_t(s)] = ++clock;
    facesLeft -= (f0 < origFaces) + (f1 < origFaces);

    aroundVertex(vc[size_t(s)], [&](int c) {
        const int w = Cv[size_t(nextC(c))], u = Cv[size_t(prevC(c))];
        if (collapsible(w)) push(s, w);
        if (collapsible(w) && collapsible(u) && ((flags[size_t(w)] | flags[size_t(u)]) & kRefused)) push(w, u);
    });
    return true;
}

bool QuadricCollapser::run(int maxFaces)
{
    while (facesLeft > maxFaces && !heap.empty()) {
        const Entry e = heap.top();
        heap.pop();
        if ((flags[size_t(e.a)] | flags[size_t(e.b)]) & kDead) continue;
        if (stamp[size_t(e.a)] > e.time || stamp[size_t(e.b)] > e.time) continue;
        if (!collapse(e.a, e.b)) {
            flags[size_t(e.a)] |= kRefused;
            flags[size_t(e.b)] |= kRefused;
        }
    }
    return facesLeft <= maxFaces;
}

void QuadricCollapser::result(MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I) const
{
    std::vector<int> map(size_t(nv), -1);
    int kept = 0;
    for (int f = 0; f < origFaces; ++f)
        if (Cv[size_t(3 * f)] >= 0) {
            ++kept;
            for (int i = 0; i < 3; ++i) map[size_t(Cv[size_t(3 * f + i)])] = 0;
        }
    int used = 0;
    for (int v = 0; v < nv; ++v)
        if (map[size_t(v)] == 0) map[size_t(v)] = used++;
    U.resize(used, 3);
    I.resize(used);
    for (int v = 0; v < nv; ++v)
        if (map[size_t(v)] >= 0) {
            const int r = map[size_t(v)];
            U(r, 0) = P[size_t(v)].x;
            U(r, 1) = P[size_t(v)].y;
            U(r, 2) = P[size_t(v)].z;
            I(r) = v;
        }
    G.resize(kept, 3);
    J.resize(kept);
    int k = 0;
    for (int f = 0; f < origFaces; ++f)
        if (Cv[size_t(3 * f)] >= 0) {
            for (int i = 0; i < 3; ++i) G(k, i) = map[size_t(Cv[size_t(3 * f + i)])];
            J(k++) = f;
        }
}

// The faces around every vertex split into fans (faces joined across the edges
// at the vertex); a vertex with more than one fan (a scan's border touching
// itself, two sheets touching at a point) gets a copy for every fan but the
// first. Closed at infinity, such a border vertex would carry two edges to the
// added vertex; split, every copy is an ordinary border vertex. origin: the
// vertex of V each row of the split table stands for. False when no vertex has
// two fans.
bool splitFans(const MatrixXd& V, const MatrixXi& F, MatrixXd& V2, MatrixXi& F2, std::vector<int>& origin)
{
    const int n = int(V.rows()), m = int(F.rows());
    // Corner c = 3 f + i; corners at one vertex joined across shared edges.
    std::vector<int> parent(size_t(m) * 3);
    for (size_t c = 0; c < parent.size(); ++c) parent[c] = int(c);
    auto find = [&](int c) {
        while (parent[size_t(c)] != c) c = parent[size_t(c)] = parent[size_t(parent[size_t(c)])];
        return c;
    };
    auto unite = [&](int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
    };
    struct Edge {
        uint64_t key;
        int face, from;  // the face and its corner at the edge's lower vertex
    };
    std::vector<Edge> edges;
    edges.reserve(size_t(m) * 3);
    for (int f = 0; f < m; ++f)
        for (int i = 0; i < 3; ++i) {
            const int a = F(f, i), b = F(f, (i + 1) % 3);
            if (a < 0 || b < 0 || a >= n || b >= n) return false;
            const bool up = a < b;
            const uint64_t key = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
            edges.push_back({key, f, up ? i : (i + 1) % 3});
        }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return x.key != y.key ? x.key < y.key : x.face < y.face;
    });
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j].key == edges[i].key) ++j;
        for (size_t k = i + 1; k < j; ++k) {
            const Edge &e0 = edges[i], &e = edges[k];
            // The lower vertex's corners, and the higher vertex's.
            unite(3 * e0.face + e0.from, 3 * e.face + e.from);
            auto other = [&](const Edge& x) {
                const int hi = int(x.key & 0xffffffffu);
                for (int t = 0; t < 3; ++t)
                    if (F(x.face, t) == hi) return 3 * x.face + t;
                return 3 * x.face + x.from;
            };
            unite(other(e0), other(e));
        }
        i = j;
    }
    // One copy per fan beyond the first, in corner order.
    std::vector<int> firstFan(size_t(n), -1), copyOfFan(size_t(m) * 3, -1);
    origin.resize(size_t(n));
    for (int v = 0; v < n; ++v) origin[size_t(v)] = v;
    int next = n;
    for (int c = 0; c < 3 * m; ++c) {
        const int v = F(c / 3, c % 3), root = find(c);
        if (firstFan[size_t(v)] < 0) firstFan[size_t(v)] = root;
        if (root == firstFan[size_t(v)] || copyOfFan[size_t(root)] >= 0) continue;
        copyOfFan[size_t(root)] = next++;
        origin.push_back(v);
    }
    if (next == n) return false;
    V2.resize(next, 3);
    for (int r = 0; r < next; ++r) V2.row(r) = V.row(origin[size_t(r)]);
    F2 = F;
    for (int c = 0; c < 3 * m; ++c) {
        const int root = find(c);
        if (copyOfFan[size_t(root)] >= 0) F2(c / 3, c % 3) = copyOfFan[size_t(root)];
    }
    return true;
}

}  // namespace

bool qslim(const MatrixXd& V, const MatrixXi& F, int maxFaces, MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I)
{
    U.resize(0, 3);
    G.resize(0, 3);
    J.resize(0);
    I.resize(0);
    if (F.rows() == 0) return false;
    {
        QuadricCollapser q;
        if (q.build(V, F)) {
            const bool reached = q.run(maxFaces);
            q.result(U, G, J, I);
            return reached;
        }
    }
    // Not edge-manifold once closed: perhaps only because of vertices with two
    // fans on a border. Split, those keep their places (every copy pinned), and
    // the copies are joined again in the result.
    MatrixXd V2;
    MatrixXi F2;
    std::vector<int> origin;
    if (!splitFans(V, F, V2, F2, origin)) return false;
    std::vector<char> pinned(origin.size(), 0);
    for (size_t r = 0; r < origin.size(); ++r)
        if (int(r) >= V.rows()) pinned[r] = pinned[size_t(origin[r])] = 1;
    QuadricCollapser q;
    if (!q.build(V2, F2, &pinned)) return false;
    const bool reached = q.run(maxFaces);
    MatrixXd U2;
    VectorXi I2;
    q.result(U2, G, J, I2);
    // Rows of one original vertex become one, in the order of their first row.
    std::vector<int> row(size_t(V.rows()), -1), rowOf(size_t(U2.rows()));
    int rows = 0;
    for (Eigen::Index r = 0; r < U2.rows(); ++r) {
        int& k = row[size_t(origin[size_t(I2(r))])];
        if (k < 0) k = rows++;
        rowOf[size_t(r)] = k;
    }
    U.resize(rows, 3);
    I.resize(rows);
    for (Eigen::Index r = 0; r < U2.rows(); ++r) {
        U.row(rowOf[size_t(r)]) = U2.row(r);
        I(rowOf[size_t(r)]) = origin[size_t(I2(r))];
    }
    for (Eigen::Index f = 0; f < G.rows(); ++f)
        for (int c = 0; c < 3; ++c) G(f, c) = rowOf[size_t(G(f, c))];
    return reached;
}

}  // namespace meshkernel::collapse
