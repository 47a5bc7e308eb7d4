// Bounding volumes of a mesh: the axis-aligned box and the smallest enclosing sphere.
#include <omp.h>

#include "Mesh.h"

namespace meshkernel {

namespace {

// Box of the points get(0) .. get(n-1), equal to growing an invalid box by them in
// order (first point seeds min and max, later points update on strict < and >), but
// reduced in parallel: each thread scans a contiguous slice from the seed and the
// slices are merged in slice order, which keeps "first one wins" for equal values
// (+0 / -0) and ignores NaN coordinates exactly as the sequential growth does.
template <class Get>
Box<3, float> growBox(int n, Get get)
{
    Box<3, float> out;
    if (n <= 0) return out;
    const point seed = get(0);
    const int want = n >= 65536 ? omp_get_max_threads() : 1;
    std::vector<point> lo(size_t(want), seed), hi(size_t(want), seed);
#pragma omp parallel num_threads(want) if (want > 1)
    {
        const int nt = omp_get_num_threads();
        const int t = omp_get_thread_num();
        const long long count = n - 1;
        const int begin = 1 + int(count * t / nt);
        const int end = 1 + int(count * (t + 1) / nt);
        point l = seed, h = seed;
        for (int i = begin; i < end; ++i) {
            const point p = get(i);
            for (int c = 0; c < 3; ++c) {
                if (p[c] < l[c]) l[c] = p[c];
                if (p[c] > h[c]) h[c] = p[c];
            }
        }
        lo[t] = l;
        hi[t] = h;
    }
    out.min = seed;
    out.max = seed;
    out.valid = true;
    for (int t = 0; t < want; ++t)
        for (int c = 0; c < 3; ++c) {
            if (lo[t][c] < out.min[c]) out.min[c] = lo[t][c];
            if (hi[t][c] > out.max[c]) out.max[c] = hi[t][c];
        }
    return out;
}

void printBox(const Box<3, float>& b)
{
    Mesh::dprintf("Done.\n  x = %g .. %g, y = %g .. %g, z = %g .. %g\n", b.min[0], b.max[0], b.min[1], b.max[1],
                  b.min[2], b.max[2]);
}

// Smallest enclosing sphere by move-to-front with pivoting. The points live in a
// doubly linked list over index arrays (node n is the sentinel), so moving a point
// to the front relinks two nodes and never moves or allocates.
class Miniball {
public:
    explicit Miniball(const std::vector<point>& pts)
        : pts_(pts), n_(int(pts.size())), next_(size_t(n_) + 1), prev_(size_t(n_) + 1)
    {
        for (int i = 0; i < n_; ++i) {
            next_[i] = i + 1;
            prev_[i + 1] = i;
        }
        next_[n_] = 0;  // an empty list links the sentinel to itself
        prev_[0] = n_;
    }

    void run()
    {
        m_ = 0;
        currentC_ = point(0, 0, 0);
        currentSqrR_ = -1.0f;
        supportEnd_ = front();
        pivotPhase();
    }

    point center() const { return currentC_; }
    float squaredRadius() const { return currentSqrR_; }

private:
    int front() const { return next_[n_]; }
    int end() const { return n_; }

    float excess(int i) const
    {
        const point& p = pts_[i];
        float e = -currentSqrR_;
        for (int k = 0; k < 3; ++k) {
            const float d = p[k] - currentC_[k];
            e += d * d;
        }
        return e;
    }

    // Moves j to the front of the list; a support end standing on j first advances
    // to the element after it, so the support range keeps its meaning.
    void moveToFront(int j)
    {
        if (supportEnd_ == j) supportEnd_ = next_[j];
        if (front() == j) return;
        // unlink
        next_[prev_[j]] = next_[j];
        prev_[next_[j]] = prev_[j];
        // insert after the sentinel
        const int f = front();
        next_[n_] = j;
        prev_[j] = n_;
        next_[j] = f;
        prev_[f] = j;
    }

    // Move-to-front over the list range [front, e).
    void mtf(int e)
    {
        supportEnd_ = front();
        if (m_ == 4) return;
        for (int i = front(); i != e;) {
            const int j = i;
            i = next_[i];
            if (excess(j) > 0.0f && push(pts_[j])) {
                mtf(j);
                pop();
                moveToFront(j);
            }
        }
    }

    void pivotPhase()
    {
        int t = next_[front()];
        mtf(t);
        float old;
        do {
            old = currentSqrR_;
            // First element from t on with the largest positive excess.
            int pivot = end();
            float maxE = 0.0f;
            for (int k = t; k != end(); k = next_[k]) {
                const float e = excess(k);
                if (e > maxE) {
                    maxE = e;
                    pivot = k;
                }
            }
            if (pivot == end()) break;
            t = supportEnd_;
            if (t == pivot) t = next_[t];
            push(pts_[pivot]);
            mtf(supportEnd_);
            pop();
            moveToFront(pivot);
        } while (currentSqrR_ > old);
    }

    bool push(const point& p)
    {
        if (m_ == 0) {
            q0_ = p;
            c_[0] = p;
            sqrR_[0] = 0.0f;
        } else {
            const int m = m_;
            point vm = p - q0_;
            float a[4] = {0, 0, 0, 0};
            for (int i = 1; i < m; ++i) a[i] = (2.0f / z_[i]) * dot(v_[i], vm);
            for (int i = 1; i < m; ++i)
                for (int k = 0; k < 3; ++k) vm[k] -= a[i] * v_[i][k];
            const float zm = 2.0f * dot(vm, vm);
            if (zm < 1e-13f * currentSqrR_) return false;
            v_[m] = vm;
            z_[m] = zm;
            float e = -sqrR_[m - 1];
            for (int k = 0; k < 3; ++k) {
                const float d = p[k] - c_[m - 1][k];
                e += d * d;
            }
            f_[m] = e / zm;
            for (int k = 0; k < 3; ++k) c_[m][k] = c_[m - 1][k] + f_[m] * vm[k];
            sqrR_[m] = sqrR_[m - 1] + e * f_[m] / 2.0f;
        }
        currentC_ = c_[m_];
        currentSqrR_ = sqrR_[m_];
        ++m_;
        return true;
    }

    void pop() { --m_; }

    const std::vector<point>& pts_;
    const int n_;
    std::vector<int> next_, prev_;
    int supportEnd_ = 0;

    int m_ = 0;
    point q0_;
    point v_[4];
    float z_[4] = {0, 0, 0, 0};
    float f_[4] = {0, 0, 0, 0};
    point c_[4];
    float sqrR_[4] = {0, 0, 0, 0};
    point currentC_;
    float currentSqrR_ = -1.0f;
};

}  // namespace

void Mesh::need_bbox(bool recompute)
{
    lazy_build(
        LT_BBOX, recompute, [this] { return bbox.valid; },
        [this, recompute] {
            if (recompute) bbox.valid = false;
            if (vertices.empty() || bbox.valid) return;
            dprintf("Computing bounding box... ");
            const std::vector<point>& vs = vertices;
            bbox = growBox(int(vs.size()), [&vs](int i) { return vs[i]; });
            printBox(bbox);
        });
}

void Mesh::bboxTransformed(const xform& xf, point& min, point& max)
{
    if (vertices.empty()) return;
    dprintf("Computing transformed bounding box... ");
    const std::vector<point>& vs = vertices;
    const Box<3, float> b = growBox(int(vs.size()), [&vs, &xf](int i) { return xf * vs[i]; });
    printBox(b);
    min = b.min;
    max = b.max;
}

void Mesh::need_bsphere(bool recompute)
{
    lazy_build(
        LT_BSPHERE, recompute, [this] { return bsphere.valid; },
        [this, recompute] {
            if (recompute) bsphere.valid = false;
            if (vertices.empty() || bsphere.valid) return;
            dprintf("Computing bounding sphere... ");
            Miniball mb(vertices);
            mb.run();
            bsphere.center = mb.center();
            bsphere.r = std::sqrt(mb.squaredRadius());
            bsphere.valid = true;
            dprintf("Done.\n  center = (%g, %g, %g), radius = %g\n", bsphere.center[0], bsphere.center[1],
                    bsphere.center[2], bsphere.r);
        });
}

}  // namespace meshkernel
