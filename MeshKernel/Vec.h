// Small value types of the mesh kernel: fixed-size vectors, 4x4 transforms and
// axis-aligned boxes. Header-only, copied by value, no heap storage.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace meshkernel {

namespace detail {

// Atomic read-modify-write of one scalar; lets parallel loops accumulate
// per-vertex sums into shared arrays without locks.
template <class T, class Op>
inline void atomic_update(T& target, Op op)
{
    // Relaxed order makes the single update indivisible but publishes no other data, so readers of
    // the sums need their own synchronisation, such as the end of the parallel loop. While threads
    // update a scalar, each concurrent access to it must go through atomic_ref.
    std::atomic_ref<T> ref(target);
    T expected = ref.load(std::memory_order_relaxed);
    // A failed exchange reloads expected with the current value, so op is applied again to fresh
    // data and no other thread's contribution is lost.
    while (!ref.compare_exchange_weak(expected, op(expected), std::memory_order_relaxed)) {
    }
}

}  // namespace detail

template <int N, class T = float>
class Vec {
public:
    // Public and contiguous, so a vector can be handed to code that expects a pointer to N scalars
    // through the conversions below.
    T v[N];

    // Value-initialises the array, so a default vector is all zeros and can start a sum.
    constexpr Vec() : v{} {}
    constexpr explicit Vec(T x) requires(N == 1) : v{x} {}
    constexpr Vec(T x, T y) requires(N == 2) : v{x, y} {}
    constexpr Vec(T x, T y, T z) requires(N == 3) : v{x, y, z} {}
    constexpr Vec(T x, T y, T z, T w) requires(N == 4) : v{x, y, z, w} {}
    template <class S>
    explicit Vec(const S* p)
    {
        // Reads N elements from p without a check; the caller guarantees that many.
        for (int i = 0; i < N; ++i) v[i] = static_cast<T>(p[i]);
    }
    template <class S>
    explicit Vec(const Vec<N, S>& o)
    {
        for (int i = 0; i < N; ++i) v[i] = static_cast<T>(o.v[i]);
    }

    static constexpr int size() { return N; }
    T& operator[](int i) { return v[i]; }
    const T& operator[](int i) const { return v[i]; }
    T* data() { return v; }
    const T* data() const { return v; }
    operator T*() { return v; }
    operator const T*() const { return v; }

    // Compound assignments update each component atomically (see detail::atomic_update).
    Vec& operator+=(const Vec& o)
    {
        // Atomicity holds per component, not for the whole vector: a concurrent reader may see the
        // new x next to the old y. Each addend is read before its component is updated, so v += v
        // doubles v.
        for (int i = 0; i < N; ++i) {
            const T a = o.v[i];
            detail::atomic_update(v[i], [a](T x) { return x + a; });
        }
        return *this;
    }
    Vec& operator-=(const Vec& o)
    {
        for (int i = 0; i < N; ++i) {
            const T a = o.v[i];
            detail::atomic_update(v[i], [a](T x) { return x - a; });
        }
        return *this;
    }
    Vec& operator*=(T s)
    {
        // The factor is a by-value copy, so scaling a vector by one of its own components uses the
        // original value throughout.
        for (int i = 0; i < N; ++i) detail::atomic_update(v[i], [s](T x) { return x * s; });
        return *this;
    }
    Vec& operator/=(T s)
    {
        for (int i = 0; i < N; ++i) detail::atomic_update(v[i], [s](T x) { return x / s; });
        return *this;
    }

    // In-place component-wise minimum / maximum. Each runs inside the process-wide
    // unnamed critical section, so several threads may grow one (valid) box together.
    void min(const Vec& o)
    {
#pragma omp critical
        // A NaN component of o fails the comparison and leaves the stored bound as it was.
        for (int i = 0; i < N; ++i)
            if (o.v[i] < v[i]) v[i] = o.v[i];
    }
    void max(const Vec& o)
    {
#pragma omp critical
        for (int i = 0; i < N; ++i)
            if (o.v[i] > v[i]) v[i] = o.v[i];
    }

    // Exact comparison without tolerance: 0 and -0 are equal, and a vector holding NaN differs
    // even from itself.
    bool operator==(const Vec& o) const
    {
        for (int i = 0; i < N; ++i)
            if (!(v[i] == o.v[i])) return false;
        return true;
    }
    bool operator!=(const Vec& o) const { return !(*this == o); }
};

template <int N, class T>
inline Vec<N, T> operator+(const Vec<N, T>& a, const Vec<N, T>& b)
{
    Vec<N, T> r;
    for (int i = 0; i < N; ++i) r.v[i] = a.v[i] + b.v[i];
    return r;
}
template <int N, class T>
inline Vec<N, T> operator-(const Vec<N, T>& a, const Vec<N, T>& b)
{
    Vec<N, T> r;
    for (int i = 0; i < N; ++i) r.v[i] = a.v[i] - b.v[i];
    return r;
}
template <int N, class T>
inline Vec<N, T> operator-(const Vec<N, T>& a)
{
    Vec<N, T> r;
    for (int i = 0; i < N; ++i) r.v[i] = -a.v[i];
    return r;
}
// The product is formed in the common type of T and S and only then converted back: an int
// component 3 times 0.5 gives 1.5 and is stored as 1. The arithmetic restriction keeps this
// overload from accepting vectors as the scalar.
template <int N, class T, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>
inline Vec<N, T> operator*(const Vec<N, T>& a, S s)
{
    Vec<N, T> r;
    for (int i = 0; i < N; ++i) r.v[i] = static_cast<T>(a.v[i] * s);
    return r;
}
template <int N, class T, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>
inline Vec<N, T> operator*(S s, const Vec<N, T>& a)
{
    return a * s;
}
template <int N, class T, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>
inline Vec<N, T> operator/(const Vec<N, T>& a, S s)
{
    Vec<N, T> r;
    for (int i = 0; i < N; ++i) r.v[i] = static_cast<T>(a.v[i] / s);
    return r;
}

// Dot product in the vector's own precision.
template <int N, class T>
inline T dot(const Vec<N, T>& a, const Vec<N, T>& b)
{
    // The sum accumulates in T, so large float vectors lose small contributions and integer
    // vectors can overflow.
    T s = 0;
    for (int i = 0; i < N; ++i) s += a.v[i] * b.v[i];
    return s;
}
template <class T>
inline Vec<3, T> cross(const Vec<3, T>& a, const Vec<3, T>& b)
{
    // Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1). Swapping the arguments flips the sign.
    return Vec<3, T>(a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
                     a.v[0] * b.v[1] - a.v[1] * b.v[0]);
}
template <int N, class T>
inline T len2(const Vec<N, T>& a)
{
    return dot(a, a);
}
template <int N, class T>
inline T len(const Vec<N, T>& a)
{
    // The root is converted back to T, so an integer vector (1, 1) has length 1.
    return std::sqrt(len2(a));
}
// Saves the square root where distances are only compared; compare it with a squared threshold.
template <int N, class T>
inline T dist2(const Vec<N, T>& a, const Vec<N, T>& b)
{
    return len2(a - b);
}
template <int N, class T>
inline T dist(const Vec<N, T>& a, const Vec<N, T>& b)
{
    return std::sqrt(dist2(a, b));
}
// In-place normalisation: a zero vector becomes (1, 0, 0, ...); a NaN length propagates.
template <int N, class T>
inline Vec<N, T>& normalize(Vec<N, T>& a)
{
    const T s = len2(a);
    // The test is on the squared length, so a float vector such as (1e-30, 0, 0), whose square
    // underflows to zero, also takes this branch.
    if (s == T(0)) {
        a = Vec<N, T>();
        a.v[0] = T(1);
        return a;
    }
    const T f = T(1) / std::sqrt(s);
    // These are plain scalar multiplications, not the atomic vector operator, so no other thread
    // may use the vector meanwhile.
    for (int i = 0; i < N; ++i) a.v[i] *= f;
    return a;
}
template <int N, class T>
inline Vec<N, T> normalized(Vec<N, T> a)
{
    return normalize(a);
}

using point = Vec<3, float>;
using vec2 = Vec<2, float>;
using vec4 = Vec<4, float>;
using dvec3 = Vec<3, double>;

// 4x4 transform, column-major: m[c*4 + r] is row r, column c.
template <class T = double>
class XForm {
public:
    // Translation sits in m[12] to m[14] and the projective row in m[3], m[7], m[11] and m[15].
    T m[16];

    XForm() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    template <class S>
    explicit XForm(const S* p)
    {
        for (int i = 0; i < 16; ++i) m[i] = static_cast<T>(p[i]);
    }
    // Column-major list of 16 values.
    XForm(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8, T m9, T m10, T m11, T m12, T m13, T m14,
          T m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }

    T& operator[](int i) { return m[i]; }
    const T& operator[](int i) const { return m[i]; }
    // Arguments are row first, column second, though the storage runs down the columns: (0, 3) is
    // m[12], the x translation.
    T& operator()(int r, int c) { return m[c * 4 + r]; }
    const T& operator()(int r, int c) const { return m[c * 4 + r]; }
    operator T*() { return m; }
    operator const T*() const { return m; }

    static XForm identity() { return XForm(); }
    template <class S>
    static XForm translation(const Vec<3, S>& t)
    {
        return translation(t.v[0], t.v[1], t.v[2]);
    }
    static XForm translation(T x, T y, T z)
    {
        XForm r;
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    // Rotation by angle (radians) about an axis through the origin, right-hand rule.
    // A zero axis gives the identity.
    template <class S>
    static XForm rotation(double angle, const Vec<3, S>& axis)
    {
        return rotation(angle, axis.v[0], axis.v[1], axis.v[2]);
    }
    // Builds the axis-angle matrix from a normalised axis, so the axis length has no influence. A
    // quarter turn about +z gives m[1] = 1 and m[4] = -1, taking +x to +y.
    static XForm rotation(double angle, double rx, double ry, double rz)
    {
        const double l = std::sqrt(rx * rx + ry * ry + rz * rz);
        if (l == 0.0) return XForm();
        const double x = rx / l, y = ry / l, z = rz / l;
        const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
        XForm r;
        r.m[0] = T(c + t * x * x);
        r.m[1] = T(t * x * y + s * z);
        r.m[2] = T(t * x * z - s * y);
        r.m[4] = T(t * x * y - s * z);
        r.m[5] = T(c + t * y * y);
        r.m[6] = T(t * y * z + s * x);
        r.m[8] = T(t * x * z + s * y);
        r.m[9] = T(t * y * z - s * x);
        r.m[10] = T(c + t * z * z);
        return r;
    }
    static XForm scaling(T s) { return scaling(s, s, s); }
    static XForm scaling(T sx, T sy, T sz)
    {
        XForm r;
        r.m[0] = sx;
        r.m[5] = sy;
        r.m[10] = sz;
        return r;
    }
    // Scale by s along direction d: linear part I + ((s - 1) / (d.d)) d d^T.
    // A zero direction gives the identity.
    template <class S>
    static XForm scaling(T s, const Vec<3, S>& d)
    {
        XForm r;
        const double dd = double(d.v[0]) * d.v[0] + double(d.v[1]) * d.v[1] + double(d.v[2]) * d.v[2];
        if (dd == 0.0) return r;
        // Adds the stretch along d to the identity and leaves directions across d alone. For s = 3
        // and d = (0, 0, 2), dd is 4 and f is 0.5, so m[10] becomes 1 + 0.5 * 2 * 2 = 3. With s =
        // 0 it flattens onto the plane across d.
        const double f = (double(s) - 1.0) / dd;
        for (int c = 0; c < 3; ++c)
            for (int rr = 0; rr < 3; ++rr) r.m[c * 4 + rr] += T(f * d.v[rr] * d.v[c]);
        return r;
    }

    bool operator==(const XForm& o) const
    {
        for (int i = 0; i < 16; ++i)
            if (!(m[i] == o.m[i])) return false;
        return true;
    }
    bool operator!=(const XForm& o) const { return !(*this == o); }
};

using xform = XForm<double>;

// Matrix product: (A*B) applied to p equals A applied to (B applied to p).
template <class T>
inline XForm<T> operator*(const XForm<T>& a, const XForm<T>& b)
{
    // Collected in a separate matrix, because each entry needs a whole row of a and a whole column
    // of b.
    XForm<T> r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            T s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + rr] * b.m[c * 4 + k];
            r.m[c * 4 + rr] = s;
        }
    return r;
}

// Transform of a point with the projective divide, computed in double.
template <class T, class S>
inline Vec<3, S> operator*(const XForm<T>& xf, const Vec<3, S>& p)
{
    const double x = p.v[0], y = p.v[1], z = p.v[2];
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = double(xf.m[i]);
    // For an affine matrix w is 1 and the divide changes nothing; a point with w = 0 comes out
    // infinite or NaN. The translation takes part, so a direction has to be transformed as the
    // difference of two points.
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    const double rx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
    const double ry = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
    const double rz = (m[2] * x + m[6] * y + m[10] * z + m[14]) / w;
    return Vec<3, S>(S(rx), S(ry), S(rz));
}

// Inverse by LU decomposition with implicit scaling and partial pivoting (Crout order).
// A singular matrix yields the identity.
template <class T>
inline XForm<T> invert_xform(const XForm<T>& xf)
{
    double a[4][4];
    // Unpacks the column-major storage into a[row][column], the layout the elimination below works
    // on.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = double(xf.m[i + 4 * j]);

    int indx[4];
    double vv[4];
    // Stores the reciprocal of each row's largest magnitude, so that pivots are judged relative to
    // their row and not by its scale. A row of zeros already proves the matrix singular.
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(a[i][j]));
        if (big == 0.0) return XForm<T>();
        vv[i] = 1.0 / big;
    }
    for (int j = 0; j < 4; ++j) {
        // Entries above the diagonal belong to the upper factor. They need the finished entries
        // above them in the same column, so i must ascend.
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        // Reduces the rest of the column and picks the pivot with the largest scaled size. If the
        // first column starts 0, 2 in rows whose largest values are 1 and 2, the scaled sizes are
        // 0 and 1, and the second row wins.
        for (int i = j; i < 4; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double dum = vv[i] * std::fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        // Whole rows are swapped, including the multipliers already stored to the left. The scale
        // of row j is not needed again, so it only moves one way.
        if (j != imax) {
            for (int k = 0; k < 4; ++k) std::swap(a[imax][k], a[j][k]);
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        // Only an exactly zero pivot counts as singular; a nearly singular matrix is still
        // inverted and can yield very large values. The caller cannot tell the identity returned
        // here from a real inverse.
        if (a[j][j] == 0.0) return XForm<T>();
        if (j != 3) {
            const double dum = 1.0 / a[j][j];
            // Leaves the lower factor's multipliers below the diagonal; its diagonal of ones is
            // implied and not stored. The last column has nothing below it.
            for (int i = j + 1; i < 4; ++i) a[i][j] *= dum;
        }
    }
    XForm<T> inv;
    // Solves the factored system once per unit vector; each solution is one column of the inverse.
    for (int col = 0; col < 4; ++col) {
        double b[4] = {0, 0, 0, 0};
        b[col] = 1.0;
        int ii = -1;
        // Forward substitution that replays the recorded row swaps on b as it goes. ii stays -1
        // until the first nonzero value, so the leading zeros of the unit vector cost no work.
        for (int i = 0; i < 4; ++i) {
            const int ip = indx[i];
            double sum = b[ip];
            b[ip] = b[i];
            if (ii >= 0)
                for (int j = ii; j < i; ++j) sum -= a[i][j] * b[j];
            else if (sum != 0.0)
                ii = i;
            b[i] = sum;
        }
        // Back substitution from the last row up, since each unknown needs the ones after it. The
        // divisors are the pivots already found to be nonzero.
        for (int i = 3; i >= 0; --i) {
            double sum = b[i];
            for (int j = i + 1; j < 4; ++j) sum -= a[i][j] * b[j];
            b[i] = sum / a[i][i];
        }
        for (int r = 0; r < 4; ++r) inv.m[col * 4 + r] = T(b[r]);
    }
    return inv;
}

// Axis-aligned box; min and max are meaningful only while valid is true.
template <int N, class T = float>
class Box {
public:
    Vec<N, T> min;
    Vec<N, T> max;
    bool valid = false;

    Box() = default;
    // The corners are taken as given: lo must not exceed hi on any axis, or contains() rejects
    // every ordinary point.
    Box(const Vec<N, T>& lo, const Vec<N, T>& hi) : min(lo), max(hi), valid(true) {}

    // Grows the box by p. The first point of an empty box is also taken inside
    // the process-wide unnamed critical section (the one min()/max() use), so the
    // threads of a parallel loop may grow one box together even from empty.
    Box& operator+=(const Vec<N, T>& p)
    {
        // The acquire load pairs with the release store below, so a thread that sees valid as true
        // also sees the first point in min and max.
        if (!std::atomic_ref<bool>(valid).load(std::memory_order_acquire)) {
            bool first = false;
#pragma omp critical
            {
                // Tested again inside the section, because another thread may have stored its
                // first point while this one waited.
                if (!std::atomic_ref<bool>(valid).load(std::memory_order_relaxed)) {
                    min = p;
                    max = p;
                    std::atomic_ref<bool>(valid).store(true, std::memory_order_release);
                    first = true;
                }
            }
            // A thread that lost the race falls through and still merges its own point. The merge
            // has to stay outside the block above: min() and max() enter the same unnamed critical
            // section, which cannot be nested.
            if (first) return *this;
        }
        min.min(p);
        max.max(p);
        return *this;
    }
    // Does not look at valid; a default box reports zero for both center and size.
    Vec<N, T> center() const { return (min + max) * T(0.5); }
    Vec<N, T> size() const { return max - min; }
    bool contains(const Vec<N, T>& p) const
    {
        // An empty box contains nothing, and points exactly on a face count as inside.
        if (!valid) return false;
        for (int i = 0; i < N; ++i)
            if (p.v[i] < min.v[i] || p.v[i] > max.v[i]) return false;
        return true;
    }
};

using box = Box<3, float>;

}  // namespace meshkernel
