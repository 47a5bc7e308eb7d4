// Body of the ray query kernels (see bvhkernels.h), included once by each file
// that compiles them for one instruction set, with VD_BVH_ISA naming its
// namespace. Everything here is local to that namespace and calls no inline
// library code (compiler builtins instead), so that no function compiled for one
// set can stand in for its namesake of another when the library is linked.
#pragma once

#ifndef VD_BVH_ISA
#error "VD_BVH_ISA names the instruction set of this compilation"
#endif

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "rt/bvhkernels.h"

namespace meshkernel::bvh::detail::VD_BVH_ISA {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Entries a traversal stack may need: at most kNodeWidth - 1 pending siblings
// per level of a tree at most kMaxTreeDepth deep.
constexpr int kStackSize = (kNodeWidth - 1) * kMaxTreeDepth + 8;
// Relative slack on box distances so that rounding never drops a box the ray
// touches (a few ulps of the distances).
constexpr float kBoxSlack = 4.0f * std::numeric_limits<float>::epsilon();

#if defined(__GNUC__)
inline int lowestBit(unsigned m) { return __builtin_ctz(m); }
inline bool signBit(float x) { return __builtin_signbit(x); }
inline float absOf(float x) { return __builtin_fabsf(x); }
#else
inline int lowestBit(unsigned m)
{
    int i = 0;
    while (!(m & 1u)) m >>= 1, ++i;
    return i;
}
inline bool signBit(float x)
{
    uint32_t u;
    std::memcpy(&u, &x, 4);
    return (u >> 31) != 0;
}
inline float absOf(float x) { return x < 0.0f ? -x : x; }
#endif

// ---------------------------------------------------------------------------- W-wide floats

// W floats with the operations the queries need. Comparisons give lanes of all
// one bits; min and max follow the SSE rule: when either operand is NaN the
// second one is returned. The plain arrays are the portable form; SSE2 and AVX
// forms follow.
template <int W>
struct Vf {
    float v[W];
    static Vf set1(float x)
    {
        Vf r;
        for (int i = 0; i < W; ++i) r.v[i] = x;
        return r;
    }
    static Vf load(const float* p)
    {
        Vf r;
        std::memcpy(r.v, p, sizeof r.v);
        return r;
    }
    void store(float* p) const { std::memcpy(p, v, sizeof v); }
};

inline uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float maskOf(bool b)
{
    const uint32_t bits = b ? 0xffffffffu : 0u;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
template <int W, class Op>
inline Vf<W> lanewise(const Vf<W>& a, const Vf<W>& b, Op op)
{
    Vf<W> r;
    for (int i = 0; i < W; ++i) r.v[i] = op(a.v[i], b.v[i]);
    return r;
}
template <int W>
inline Vf<W> operator+(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return x + y; }); }
template <int W>
inline Vf<W> operator-(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return x - y; }); }
template <int W>
inline Vf<W> operator*(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return x * y; }); }
template <int W>
inline Vf<W> operator/(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return x / y; }); }
template <int W>
inline Vf<W> vmin(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return x < y ? x : y; }); }
template <int W>
inline Vf<W> vmax(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return x > y ? x : y; }); }
template <int W>
inline Vf<W> operator&(const Vf<W>& a, const Vf<W>& b)
{
    return lanewise(a, b, [](float x, float y) {
        const uint32_t z = bitsOf(x) & bitsOf(y);
        float f;
        std::memcpy(&f, &z, 4);
        return f;
    });
}
template <int W>
inline Vf<W> operator|(const Vf<W>& a, const Vf<W>& b)
{
    return lanewise(a, b, [](float x, float y) {
        const uint32_t z = bitsOf(x) | bitsOf(y);
        float f;
        std::memcpy(&f, &z, 4);
        return f;
    });
}
template <int W>
inline Vf<W> andnot(const Vf<W>& a, const Vf<W>& b)  // ~a & b
{
    return lanewise(a, b, [](float x, float y) {
        const uint32_t z = ~bitsOf(x) & bitsOf(y);
        float f;
        std::memcpy(&f, &z, 4);
        return f;
    });
}
template <int W>
inline Vf<W> cmplt(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return maskOf(x < y); }); }
template <int W>
inline Vf<W> cmple(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return maskOf(x <= y); }); }
template <int W>
inline Vf<W> cmpgt(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return maskOf(x > y); }); }
template <int W>
inline Vf<W> cmpeq(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return maskOf(x == y); }); }
template <int W>
inline Vf<W> cmpneq(const Vf<W>& a, const Vf<W>& b) { return lanewise(a, b, [](float x, float y) { return maskOf(!(x == y)); }); }
template <int W>
inline int movemask(const Vf<W>& a)
{
    int m = 0;
    for (int i = 0; i < W; ++i) m |= int(bitsOf(a.v[i]) >> 31) << i;
    return m;
}
template <int W>
inline Vf<W> lanesBelow(int n)  // all-ones in lanes 0 .. n-1
{
    Vf<W> r;
    for (int i = 0; i < W; ++i) r.v[i] = maskOf(i < n);
    return r;
}

#if defined(__SSE2__)
template <>
struct Vf<4> {
    __m128 m;
    Vf() = default;
    Vf(__m128 x) : m(x) {}
    static Vf set1(float x) { return _mm_set1_ps(x); }
    static Vf load(const float* p) { return _mm_load_ps(p); }
    void store(float* p) const { _mm_store_ps(p, m); }
};
using V4 = Vf<4>;
inline V4 operator+(V4 a, V4 b) { return _mm_add_ps(a.m, b.m); }
inline V4 operator-(V4 a, V4 b) { return _mm_sub_ps(a.m, b.m); }
inline V4 operator*(V4 a, V4 b) { return _mm_mul_ps(a.m, b.m); }
inline V4 operator/(V4 a, V4 b) { return _mm_div_ps(a.m, b.m); }
inline V4 vmin(V4 a, V4 b) { return _mm_min_ps(a.m, b.m); }
inline V4 vmax(V4 a, V4 b) { return _mm_max_ps(a.m, b.m); }
inline V4 operator&(V4 a, V4 b) { return _mm_and_ps(a.m, b.m); }
inline V4 operator|(V4 a, V4 b) { return _mm_or_ps(a.m, b.m); }
inline V4 andnot(V4 a, V4 b) { return _mm_andnot_ps(a.m, b.m); }
inline V4 cmplt(V4 a, V4 b) { return _mm_cmplt_ps(a.m, b.m); }
inline V4 cmple(V4 a, V4 b) { return _mm_cmple_ps(a.m, b.m); }
inline V4 cmpgt(V4 a, V4 b) { return _mm_cmpgt_ps(a.m, b.m); }
inline V4 cmpeq(V4 a, V4 b) { return _mm_cmpeq_ps(a.m, b.m); }
inline V4 cmpneq(V4 a, V4 b) { return _mm_cmpneq_ps(a.m, b.m); }
inline int movemask(V4 a) { return _mm_movemask_ps(a.m); }
template <>
inline V4 lanesBelow<4>(int n)
{
    return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_set_epi32(3, 2, 1, 0)));
}

#if defined(__AVX__)
template <>
struct Vf<8> {
    __m256 m;
    Vf() = default;
    Vf(__m256 x) : m(x) {}
    static Vf set1(float x) { return _mm256_set1_ps(x); }
    static Vf load(const float* p) { return _mm256_load_ps(p); }
    void store(float* p) const { _mm256_store_ps(p, m); }
};
using V8 = Vf<8>;
inline V8 operator+(V8 a, V8 b) { return _mm256_add_ps(a.m, b.m); }
inline V8 operator-(V8 a, V8 b) { return _mm256_sub_ps(a.m, b.m); }
inline V8 operator*(V8 a, V8 b) { return _mm256_mul_ps(a.m, b.m); }
inline V8 operator/(V8 a, V8 b) { return _mm256_div_ps(a.m, b.m); }
inline V8 vmin(V8 a, V8 b) { return _mm256_min_ps(a.m, b.m); }
inline V8 vmax(V8 a, V8 b) { return _mm256_max_ps(a.m, b.m); }
inline V8 operator&(V8 a, V8 b) { return _mm256_and_ps(a.m, b.m); }
inline V8 operator|(V8 a, V8 b) { return _mm256_or_ps(a.m, b.m); }
inline V8 andnot(V8 a, V8 b) { return _mm256_andnot_ps(a.m, b.m); }
inline V8 cmplt(V8 a, V8 b) { return _mm256_cmp_ps(a.m, b.m, _CMP_LT_OQ); }
inline V8 cmple(V8 a, V8 b) { return _mm256_cmp_ps(a.m, b.m, _CMP_LE_OQ); }
inline V8 cmpgt(V8 a, V8 b) { return _mm256_cmp_ps(a.m, b.m, _CMP_GT_OQ); }
inline V8 cmpeq(V8 a, V8 b) { return _mm256_cmp_ps(a.m, b.m, _CMP_EQ_OQ); }
inline V8 cmpneq(V8 a, V8 b) { return _mm256_cmp_ps(a.m, b.m, _CMP_NEQ_UQ); }
inline int movemask(V8 a) { return _mm256_movemask_ps(a.m); }
template <>
inline V8 lanesBelow<8>(int n)
{
    const __m128i below = _mm_set1_epi32(n);
    const __m128i lo = _mm_cmpgt_epi32(below, _mm_set_epi32(3, 2, 1, 0));
    const __m128i hi = _mm_cmpgt_epi32(below, _mm_set_epi32(7, 6, 5, 4));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(lo)), _mm_castsi128_ps(hi), 1);
}
#else
// Eight lanes as two SSE halves.
template <>
struct Vf<8> {
    V4 lo, hi;
    static Vf set1(float x) { return Vf{V4::set1(x), V4::set1(x)}; }
    static Vf load(const float* p) { return Vf{V4::load(p), V4::load(p + 4)}; }
    void store(float* p) const
    {
        lo.store(p);
        hi.store(p + 4);
    }
};
using V8 = Vf<8>;
inline V8 operator+(V8 a, V8 b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline V8 operator-(V8 a, V8 b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline V8 operator*(V8 a, V8 b) { return {a.lo * b.lo, a.hi * b.hi}; }
inline V8 operator/(V8 a, V8 b) { return {a.lo / b.lo, a.hi / b.hi}; }
inline V8 vmin(V8 a, V8 b) { return {vmin(a.lo, b.lo), vmin(a.hi, b.hi)}; }
inline V8 vmax(V8 a, V8 b) { return {vmax(a.lo, b.lo), vmax(a.hi, b.hi)}; }
inline V8 operator&(V8 a, V8 b) { return {a.lo & b.lo, a.hi & b.hi}; }
inline V8 operator|(V8 a, V8 b) { return {a.lo | b.lo, a.hi | b.hi}; }
inline V8 andnot(V8 a, V8 b) { return {andnot(a.lo, b.lo), andnot(a.hi, b.hi)}; }
inline V8 cmplt(V8 a, V8 b) { return {cmplt(a.lo, b.lo), cmplt(a.hi, b.hi)}; }
inline V8 cmple(V8 a, V8 b) { return {cmple(a.lo, b.lo), cmple(a.hi, b.hi)}; }
inline V8 cmpgt(V8 a, V8 b) { return {cmpgt(a.lo, b.lo), cmpgt(a.hi, b.hi)}; }
inline V8 cmpeq(V8 a, V8 b) { return {cmpeq(a.lo, b.lo), cmpeq(a.hi, b.hi)}; }
inline V8 cmpneq(V8 a, V8 b) { return {cmpneq(a.lo, b.lo), cmpneq(a.hi, b.hi)}; }
inline int movemask(V8 a) { return movemask(a.lo) | movemask(a.hi) << 4; }
template <>
inline V8 lanesBelow<8>(int n)
{
    return {lanesBelow<4>(n), lanesBelow<4>(n - 4)};
}
#endif
#endif

inline void prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

using NodeV = Vf<kNodeWidth>;

// ---------------------------------------------------------------------------- rays

// A ray prepared for box tests (inverse direction, near/far rows) and for the
// watertight triangle test (axis permutation and shear).
// Triangles a leaf test takes at once: one block, or two where eight-lane
// arithmetic is at hand.
#if defined(__AVX__)
constexpr int kPairLanes = 2 * kBlockLanes;
#else
constexpr int kPairLanes = kBlockLanes;
#endif

// Broadcasts for the triangle test: origin along kx, ky, kz, the shear and the
// distance window, each kPairLanes wide (a narrower test reads the first lanes).
struct TriangleConsts {
    enum { kOkx, kOky, kOkz, kSx, kSy, kSz, kTmin, kTmax, kCount };
    alignas(64) float lane[kCount][kPairLanes];
    template <int W>
    Vf<W> get(int which) const
    {
        return Vf<W>::load(lane[which]);
    }
    void set(int which, float x)
    {
        const Vf<kPairLanes> v = Vf<kPairLanes>::set1(x);
        v.store(lane[which]);
    }
};

struct PreparedRay {
    TriangleConsts tri;
    float org[3];
    float inv[3];
    int nearRow[3];
    int farRow[3];
    int kx, ky, kz;
    float sx, sy, sz;
    float tmin, tmax;
    bool cull;
    uint32_t faceBegin, faceEnd;
};

bool prepare(const Ray& ray, const TraceOptions& opt, PreparedRay& p)
{
    // x - x is 0 for a finite x and NaN otherwise; a NaN bound fails the
    // comparison.
    float z = 0.0f;
    for (int a = 0; a < 3; ++a) z += (ray.org[a] - ray.org[a]) + (ray.dir[a] - ray.dir[a]);
    if (!(z == 0.0f) || !(ray.tmin < ray.tmax)) return false;
    if (ray.dir[0] == 0.0f && ray.dir[1] == 0.0f && ray.dir[2] == 0.0f) return false;

    for (int a = 0; a < 3; ++a) {
        p.org[a] = ray.org[a];
        // A zero component gives an infinite inverse with the zero's sign; the box
        // test treats the resulting undefined slab (origin on the plane) as open.
        p.inv[a] = 1.0f / ray.dir[a];
        const bool neg = signBit(ray.dir[a]);
        p.nearRow[a] = neg ? a + 3 : a;
        p.farRow[a] = neg ? a : a + 3;
    }
    const float ax = absOf(ray.dir[0]), ay = absOf(ray.dir[1]), az = absOf(ray.dir[2]);
    p.kz = (ax >= ay) ? (ax >= az ? 0 : 2) : (ay >= az ? 1 : 2);
    p.kx = (p.kz + 1) % 3;
    p.ky = (p.kx + 1) % 3;
    // Keep the winding: swapping the two other axes when the main one is negative
    // makes a front-facing triangle give three non-negative edge functions.
    if (ray.dir[p.kz] < 0.0f) {
        const int k = p.kx;
        p.kx = p.ky;
        p.ky = k;
    }
    p.sx = ray.dir[p.kx] / ray.dir[p.kz];
    p.sy = ray.dir[p.ky] / ray.dir[p.kz];
    p.sz = p.inv[p.kz];
    p.tmin = ray.tmin;
    p.tmax = ray.tmax;
    TriangleConsts& c = p.tri;
    c.set(c.kOkx, p.org[p.kx]);
    c.set(c.kOky, p.org[p.ky]);
    c.set(c.kOkz, p.org[p.kz]);
    c.set(c.kSx, p.sx);
    c.set(c.kSy, p.sy);
    c.set(c.kSz, p.sz);
    c.set(c.kTmin, p.tmin);
    c.set(c.kTmax, p.tmax);
    p.cull = opt.cullBackFaces;
    p.faceBegin = opt.faceBegin;
    p.faceEnd = opt.faceEnd;
    return true;
}

// Corners of one block as W = kBlockLanes lanes, or of two consecutive blocks
// as 2 kBlockLanes lanes.
template <int W>
struct Corners;
template <>
struct Corners<kBlockLanes> {
    const TriBlock* b;
    Vf<kBlockLanes> operator()(int corner, int axis) const { return Vf<kBlockLanes>::load(b->corner[corner][axis]); }
    uint32_t id(int i) const { return b->id[i]; }
};
#if defined(__AVX__)
static_assert(kBlockLanes == 4, "pairs of four-lane blocks fill eight lanes");
template <>
struct Corners<kPairLanes> {
    const TriBlock* b;
    Vf<kPairLanes> operator()(int corner, int axis) const
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(b[0].corner[corner][axis])),
                                    _mm_load_ps(b[1].corner[corner][axis]), 1);
    }
    uint32_t id(int i) const { return b[i >> 2].id[i & 3]; }
};
#endif

// Watertight ray-triangle test on the first `lanes` of W triangles: the corners
// are taken relative to the origin, sheared so that the ray runs along the main
// axis, and the three 2-D edge functions decide inside/outside; exact zeros are
// recomputed in double so that a ray through a shared edge is not lost between
// the two triangles. Returns the mask of lanes hit with tmin < t < tmax. Each
// lane gets the same operations whatever W, so the answers do not depend on it.
template <int W>
inline int intersectTriangles(const PreparedRay& r, const Corners<W>& corner, int lanes, float* t, float* u, float* v)
{
    using V = Vf<W>;
    const TriangleConsts& c = r.tri;
    const int kx = r.kx, ky = r.ky, kz = r.kz;
    const V sx = c.get<W>(c.kSx), sy = c.get<W>(c.kSy), sz = c.get<W>(c.kSz);
    const V okx = c.get<W>(c.kOkx), oky = c.get<W>(c.kOky), okz = c.get<W>(c.kOkz);
    const V Akx = corner(0, kx) - okx, Aky = corner(0, ky) - oky, Akz = corner(0, kz) - okz;
    const V Bkx = corner(1, kx) - okx, Bky = corner(1, ky) - oky, Bkz = corner(1, kz) - okz;
    const V Ckx = corner(2, kx) - okx, Cky = corner(2, ky) - oky, Ckz = corner(2, kz) - okz;
    const V Ax = Akx - sx * Akz, Ay = Aky - sy * Akz;
    const V Bx = Bkx - sx * Bkz, By = Bky - sy * Bkz;
    const V Cx = Ckx - sx * Ckz, Cy = Cky - sy * Ckz;
    V U = Cx * By - Cy * Bx;
    V Vv = Ax * Cy - Ay * Cx;
    V Ww = Bx * Ay - By * Ax;

    const V valid = lanesBelow<W>(lanes);
    const V zero = V::set1(0.0f);
    const int zeroLanes = movemask(valid & (cmpeq(U, zero) | cmpeq(Vv, zero) | cmpeq(Ww, zero)));
    if (zeroLanes) {
        alignas(64) float ax[W], ay[W], bx[W], by[W], cx[W], cy[W], uu[W], vv[W], ww[W];
        Ax.store(ax), Ay.store(ay), Bx.store(bx), By.store(by), Cx.store(cx), Cy.store(cy);
        U.store(uu), Vv.store(vv), Ww.store(ww);
        for (int i = 0; i < W; ++i) {
            if (!(zeroLanes & (1 << i))) continue;
            uu[i] = float(double(cx[i]) * double(by[i]) - double(cy[i]) * double(bx[i]));
            vv[i] = float(double(ax[i]) * double(cy[i]) - double(ay[i]) * double(cx[i]));
            ww[i] = float(double(bx[i]) * double(ay[i]) - double(by[i]) * double(ax[i]));
        }
        U = V::load(uu);
        Vv = V::load(vv);
        Ww = V::load(ww);
    }

    const V anyNeg = cmplt(U, zero) | cmplt(Vv, zero) | cmplt(Ww, zero);
    V ok;
    if (r.cull) {
        ok = andnot(anyNeg, valid);
    } else {
        const V anyPos = cmpgt(U, zero) | cmpgt(Vv, zero) | cmpgt(Ww, zero);
        ok = andnot(anyNeg & anyPos, valid);
    }
    if (!movemask(ok)) return 0;
    const V det = U + Vv + Ww;
    const V T = U * (sz * Akz) + Vv * (sz * Bkz) + Ww * (sz * Ckz);
    const V rcp = V::set1(1.0f) / det;
    const V tt = T * rcp;
    ok = ok & cmpneq(det, zero) & cmpgt(tt, c.get<W>(c.kTmin)) & cmplt(tt, c.get<W>(c.kTmax));
    const int mask = movemask(ok);
    if (mask) {
        tt.store(t);
        (Vv * rcp).store(u);
        (Ww * rcp).store(v);
    }
    return mask;
}

// Tests the `count` triangles of a leaf from block b on, handing each hit to
// hit(id, t, u, v) (triangles outside the face range are skipped).
template <class OnHit>
inline void intersectLeaf(const PreparedRay& r, const TriBlock* b, uint32_t count, OnHit& hit)
{
    alignas(64) float t[kPairLanes], u[kPairLanes], v[kPairLanes];
    auto report = [&](int mask, auto&& id) {
        while (mask) {
            const int i = lowestBit(unsigned(mask));
            mask &= mask - 1;
            const uint32_t f = id(i);
            if (f < r.faceBegin || f >= r.faceEnd) continue;
            hit(f, t[i], u[i], v[i]);
        }
    };
#if defined(__AVX__)
    while (count > uint32_t(kBlockLanes)) {
        const Corners<kPairLanes> pair{b};
        const int lanes = count < uint32_t(kPairLanes) ? int(count) : kPairLanes;
        report(intersectTriangles<kPairLanes>(r, pair, lanes, t, u, v), [&](int i) { return pair.id(i); });
        b += 2;
        count -= uint32_t(lanes);
    }
#endif
    while (count > 0) {
        const Corners<kBlockLanes> one{b};
        const int lanes = count < uint32_t(kBlockLanes) ? int(count) : kBlockLanes;
        report(intersectTriangles<kBlockLanes>(r, one, lanes, t, u, v), [&](int i) { return one.id(i); });
        ++b;
        count -= uint32_t(lanes);
    }
}

// ---------------------------------------------------------------------------- traversal

// Key of a child slot that sorts by distance (as unsigned integers: the bits of a
// float with the sign flipped, or all bits flipped when negative), slot last.
inline uint64_t sortKey(float t, int slot)
{
    uint32_t b;
    std::memcpy(&b, &t, 4);
    b ^= uint32_t(int32_t(b) >> 31) | 0x80000000u;
    return uint64_t(b) << 32 | uint32_t(slot);
}

struct StackEntry {
    uint32_t child;
    uint32_t count;  // 0: inner node
    float tnear;
};

// Visits, nearest first, every leaf whose box the ray meets within [tmin, tfar],
// calling onLeaf(first block, triangle count) for each; tfar may shrink meanwhile
// (a leaf farther than it is skipped). kAhead: tmin >= 0, which makes the box
// test cheaper.
template <bool kAhead, class OnLeaf>
void traverse(const TreeView& tree, const PreparedRay& r, const float& tfar, OnLeaf& onLeaf)
{
    StackEntry stack[kStackSize];
    int sp = 0;

    using V = NodeV;
    const V ox = V::set1(r.org[0]), oy = V::set1(r.org[1]), oz = V::set1(r.org[2]);
    const V vtmin = V::set1(r.tmin);
    const V shrink = V::set1(1.0f - kBoxSlack), grow = V::set1(1.0f + kBoxSlack);
    // Inverse directions for the near and the far planes. With tmin >= 0 the
    // widening goes into them: a plane's distance is then computed a little
    // nearer (or farther), by more than rounding can take back, whichever the
    // direction's sign; a negative distance, which the widening moves the other
    // way, is clamped to tmin or rejects the box either way.
    const float nearScale = kAhead ? 1.0f - kBoxSlack : 1.0f, farScale = kAhead ? 1.0f + kBoxSlack : 1.0f;
    const V inx = V::set1(r.inv[0] * nearScale), iny = V::set1(r.inv[1] * nearScale),
            inz = V::set1(r.inv[2] * nearScale);
    const V ifx = V::set1(r.inv[0] * farScale), ify = V::set1(r.inv[1] * farScale),
            ifz = V::set1(r.inv[2] * farScale);
    const unsigned char* base = tree.base;
    auto nodeAt = [base](uint32_t c) { return reinterpret_cast<const WideNode*>(base + kTreeUnit * c); };
    auto blockAt = [base](uint32_t c) { return reinterpret_cast<const TriBlock*>(base + kTreeUnit * c); };
    const int nr0 = r.nearRow[0], nr1 = r.nearRow[1], nr2 = r.nearRow[2];
    const int fr0 = r.farRow[0], fr1 = r.farRow[1], fr2 = r.farRow[2];

    // Children that wait on the stack are fetched meanwhile: a leaf's blocks, or
    // a node with the start of the leaf blocks that follow it.
    auto warm = [base](const StackEntry& e) {
        const unsigned char* p = base + kTreeUnit * e.child;
        const size_t bytes = e.count == 0 ? sizeof(WideNode) + 128
                                          : (e.count + kBlockLanes - 1) / kBlockLanes * sizeof(TriBlock);
        const unsigned char* end = p + (bytes < 640 ? bytes : 640);
        for (; p < end; p += 64) prefetch(p);
    };

    // The node being visited; the nearest child hit is visited next without a
    // trip through the stack, the others wait there, farthest deepest.
    uint32_t child = 0, count = 0;
    // The far bound as it stands (leaves lower it).
    V vtfar = V::set1(tfar);
    for (;;) {
        while (count == 0) {
            const WideNode& n = *nodeAt(child);
            const V nx = (V::load(n.box[nr0]) - ox) * inx;
            const V ny = (V::load(n.box[nr1]) - oy) * iny;
            const V nz = (V::load(n.box[nr2]) - oz) * inz;
            const V fx = (V::load(n.box[fr0]) - ox) * ifx;
            const V fy = (V::load(n.box[fr1]) - oy) * ify;
            const V fz = (V::load(n.box[fr2]) - oz) * ifz;
            // The slab values go first: an undefined slab (0 * inf = NaN) leaves
            // the running bound unchanged.
            V tnear, tfarv;
            if constexpr (kAhead) {
                tnear = vmax(nx, vmax(ny, vmax(nz, vtmin)));
                tfarv = vmin(fx, vmin(fy, vmin(fz, vtfar)));
            } else {
                tnear = vmax(nx, vmax(ny, vmax(nz, V::set1(-kInf))));
                tfarv = vmin(fx, vmin(fy, vmin(fz, V::set1(kInf))));
                tnear = vmax(vmin(tnear * shrink, tnear * grow), vtmin);
                tfarv = vmin(vmax(tfarv * shrink, tfarv * grow), vtfar);
            }
            int mask = movemask(cmple(tnear, tfarv));
            if (mask == 0) goto pop;
            const int i0 = lowestBit(unsigned(mask));
            mask &= mask - 1;
            if (mask == 0) {
                child = n.child[i0];
                count = n.count[i0];
                continue;
            }
            // Every child hit is fetched before they are ordered, the nearest one
            // (visited next) included.
            for (unsigned m = unsigned(mask) | 1u << i0; m; m &= m - 1) {
                const int i = lowestBit(m);
                warm(StackEntry{n.child[i], n.count[i], 0.0f});
            }
            alignas(64) float tn[kNodeWidth];
            tnear.store(tn);
            const int i1 = lowestBit(unsigned(mask));
            mask &= mask - 1;
            StackEntry a{n.child[i0], n.count[i0], tn[i0]}, b{n.child[i1], n.count[i1], tn[i1]};
            if (mask == 0) {
                // Two children: the farther waits.
                if (b.tnear < a.tnear) {
                    const StackEntry e = a;
                    a = b;
                    b = e;
                }
                stack[sp++] = b;
                child = a.child;
                count = a.count;
                continue;
            }
            // More: sorted by distance, farthest first, on keys that hold the
            // distance's order in their high word and the slot in the low one.
            uint64_t keys[kNodeWidth];
            keys[0] = sortKey(tn[i0], i0);
            keys[1] = sortKey(tn[i1], i1);
            int k = 2;
            do {
                const int i = lowestBit(unsigned(mask));
                mask &= mask - 1;
                keys[k++] = sortKey(tn[i], i);
            } while (mask);
            for (int x = 1; x < k; ++x) {
                const uint64_t e = keys[x];
                int y = x;
                for (; y > 0 && keys[y - 1] < e; --y) keys[y] = keys[y - 1];
                keys[y] = e;
            }
            // All but the nearest wait, farthest deepest.
            for (int x = 0; x < k - 1; ++x) {
                const int i = int(keys[x] & 0xff);
                stack[sp++] = StackEntry{n.child[i], n.count[i], tn[i]};
            }
            const int i = int(keys[k - 1] & 0xff);
            child = n.child[i];
            count = n.count[i];
        }
        {
            onLeaf(blockAt(child), count);
            vtfar = V::set1(tfar);
        }
    pop:
        // Next waiting node that may still hold something nearer.
        for (;;) {
            if (sp == 0) return;
            const StackEntry& e = stack[--sp];
            if (e.tnear <= tfar) {
                child = e.child;
                count = e.count;
                break;
            }
        }
    }
}

template <class OnLeaf>
void traverseAny(const TreeView& tree, const PreparedRay& r, const float& tfar, OnLeaf& onLeaf)
{
    if (r.tmin >= 0.0f) traverse<true>(tree, r, tfar, onLeaf);
    else traverse<false>(tree, r, tfar, onLeaf);
}

bool nearestHit(const TreeView& tree, const Ray& ray, const TraceOptions& options, Hit& hit)
{
    PreparedRay r;
    if (!prepare(ray, options, r)) return false;
    float best = r.tmax;
    auto onHit = [&](uint32_t id, float t, float u, float v) {
        if (t < best || (t == best && int32_t(id) < hit.face)) {
            best = t;
            hit.t = t;
            hit.u = u;
            hit.v = v;
            hit.face = int32_t(id);
        }
    };
    auto onLeaf = [&](const TriBlock* b, uint32_t count) { intersectLeaf(r, b, count, onHit); };
    traverseAny(tree, r, best, onLeaf);
    return hit.face >= 0;
}

size_t everyHit(const TreeView& tree, const Ray& ray, const TraceOptions& options, HitSink sink, void* context)
{
    PreparedRay r;
    if (!prepare(ray, options, r)) return 0;
    const float tfar = r.tmax;
    size_t n = 0;
    auto onHit = [&](uint32_t id, float t, float u, float v) {
        Hit h;
        h.t = t;
        h.u = u;
        h.v = v;
        h.face = int32_t(id);
        sink(context, h);
        ++n;
    };
    auto onLeaf = [&](const TriBlock* b, uint32_t count) { intersectLeaf(r, b, count, onHit); };
    traverseAny(tree, r, tfar, onLeaf);
    return n;
}

}  // namespace

Kernels kernels() { return Kernels{&nearestHit, &everyHit}; }

}  // namespace meshkernel::bvh::detail::VD_BVH_ISA
