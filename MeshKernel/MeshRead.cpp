// Mesh file reading: Mesh::read opens a file, picks the format (binary STL by the
// name, everything else by the first bytes), runs the format's reader, checks the
// result and repairs a shifted (1-based) index range. The STL, OFF, SM, RAY, OBJ,
// 3DS and VVD readers live here; PLY and the shared body readers in PlyRead.cpp.
//
// Files are untrusted: a reader fails rather than trust a count the data does not
// back, and no face or strip index outside 0 .. V-1 ever reaches a returned mesh.
#include <omp.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MeshReadError.h"
#include "MeshReaders.h"

namespace meshkernel {

using namespace read_detail;

// ---------------------------------------------------------------- small helpers

bool has_prefix_nocase(const char* s, const char* prefix)
{
    if (!s || !prefix) return false;
    return strncasecmp(s, prefix, std::strlen(prefix)) == 0;
}

bool has_suffix_nocase(const char* s, const char* suffix)
{
    if (!s || !suffix) return false;
    const size_t ls = std::strlen(s), lx = std::strlen(suffix);
    if (ls < lx) return false;
    return strcasecmp(s + ls - lx, suffix) == 0;
}

void ungetString(const char* s, FILE* f)
{
    if (!s || !f) return;
    for (size_t i = std::strlen(s); i > 0; --i) ungetc((unsigned char)s[i - 1], f);
}

namespace {

// Loops over fewer items than this run on the calling thread.
constexpr long long kParallelMin = 1 << 14;

inline uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t be32(const unsigned char* p)
{
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

inline uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint16_t be16(const unsigned char* p) { return uint16_t(p[1] | p[0] << 8); }

// ================================================================ binary STL
//
// A file is read in ranges of a few thousand facets (threads weld the ranges of a
// regular file at once, read with pread; standard input is one stream), each
// range welded on its own: a corner at the position of one of the previous
// facet's corners takes that corner's number (facets of a mesh follow their
// neighbours, so most corners do), any other is looked up in the range's table of
// positions, held in the core's cache, a new position getting the range's next
// record number, so records are numbered in file order of first appearance.
// Records are written once, straight into the thread's arena in the form the
// sort takes (with one thread that arena is the array that is sorted, and the
// faces grow in file order without a pass that zeroes them in advance).
// Positions compare by their bits with -0.0 read as +0.0. The records of all
// ranges (a position met by several ranges has a record in each) are then sorted
// by (x, y, z), ties in record order, on order-preserving integer keys (the
// unsigned order of a key is the float order of the coordinate; -0.0 / +0.0, keys
// that differ by one, are folded together wherever keys are compared): a radix
// sort on x, then each run of equal x sorted by (y, z) (on one thread the records
// are counted by the top bits of x as they are made, and each bucket of those
// bits is numbered as soon as it is sorted). Each run of equal positions becomes
// one vertex with the position of its first record, the earliest corner in the
// file, so vertices are numbered in (x, y, z) order and the result depends
// neither on the ranges nor on the number of threads. A position with a NaN
// coordinate never compares equal, so each such corner is a vertex of its own.

inline uint32_t order_key(uint32_t bits)
{
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

inline uint32_t key_bits(uint32_t key)
{
    return (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
}

// -0.0 compares equal to +0.0.
inline uint32_t canon(uint32_t key)
{
    return key == 0x7fffffffu ? 0x80000000u : key;
}

inline bool key_is_nan(uint32_t key)
{
    return key > 0xff800000u || key < 0x007fffffu;
}

// One corner position: its keys as read (x, y, z) and its record number.
struct Rec {
    uint32_t k[3];
    uint32_t id;
};

inline bool has_nan(const Rec& r)
{
#if defined(__SSE2__)
    // NaN keys lie above the key of +inf or below that of -inf (unsigned): with
    // the top bit flipped, they are the signed values beyond those two.
    const __m128i k = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&r)),
                                    _mm_set1_epi32(int(0x80000000u)));
    const __m128i above = _mm_cmpgt_epi32(k, _mm_set1_epi32(int(0xff800000u ^ 0x80000000u)));
    const __m128i below = _mm_cmplt_epi32(k, _mm_set1_epi32(int(0x007fffffu ^ 0x80000000u)));
    return (_mm_movemask_epi8(_mm_or_si128(above, below)) & 0x0fff) != 0;
#else
    return key_is_nan(r.k[0]) || key_is_nan(r.k[1]) || key_is_nan(r.k[2]);
#endif
}

inline bool same_x(const Rec& a, const Rec& b)
{
    return canon(a.k[0]) == canon(b.k[0]);
}

#if defined(__SSE2__)
// The three keys of a record, folded (canon) lane by lane.
inline __m128i canon_keys(const Rec& r)
{
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&r));
    return _mm_sub_epi32(k, _mm_cmpeq_epi32(k, _mm_set1_epi32(0x7fffffff)));
}
#endif

inline bool same_position(const Rec& a, const Rec& b)
{
#if defined(__SSE2__)
    return (_mm_movemask_epi8(_mm_cmpeq_epi32(canon_keys(a), canon_keys(b))) & 0x0fff) == 0x0fff;
#else
    return canon(a.k[0]) == canon(b.k[0]) && canon(a.k[1]) == canon(b.k[1]) && canon(a.k[2]) == canon(b.k[2]);
#endif
}

// (y, z) order of records with equal x.
inline bool yz_less(const Rec& a, const Rec& b)
{
    const uint32_t ay = canon(a.k[1]), by = canon(b.k[1]);
    return ay < by || (ay == by && canon(a.k[2]) < canon(b.k[2]));
}

// The full order: (x, y, z), then record number.
inline bool rec_less(const Rec& a, const Rec& b)
{
    for (int w = 0; w < 3; ++w) {
        const uint32_t ka = canon(a.k[w]), kb = canon(b.k[w]);
        if (ka != kb) return ka < kb;
    }
    return a.id < b.id;
}

inline point rec_point(const Rec& r)
{
    point p;
    for (int i = 0; i < 3; ++i) {
        const uint32_t b = key_bits(r.k[i]);
        std::memcpy(&p[i], &b, 4);
    }
    return p;
}

// Whether record i of a sorted array starts a vertex: the first, one with a NaN
// coordinate, or one at another position than the record before it.
inline bool starts_vertex_at(const Rec* sorted, size_t i)
{
    return i == 0 || has_nan(sorted[i]) || !same_position(sorted[i], sorted[i - 1]);
}

// Record count from which sorting runs on several threads.
constexpr size_t kParallelSort = size_t(1) << 16;

// Stable LSD radix sort of n records by the folded key of word w (0 x, 1 y, 2 z),
// 11 bits per pass; passes in which every record has the same digit are
// skipped. The result is in a or in tmp (returned).
Rec* radix_sort_word(Rec* a, Rec* tmp, size_t n, int w)
{
    constexpr int kBits = 11, kBuckets = 1 << kBits;
    // Chunks, a few per thread, taken as threads come free (a thread kept waiting
    // on a busy machine then holds up little work); any count gives the same order.
    const int threads = n >= kParallelSort ? omp_get_max_threads() : 1;
    const int C = threads > 1 ? 4 * threads : 1;
    std::vector<size_t> hist(size_t(C) * kBuckets);
    Rec* src = a;
    Rec* dst = tmp;
    if (C == 1) {
        // On one thread the counts of the three digits are taken in one pass.
        std::vector<size_t> counts(3 * size_t(kBuckets), 0);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t k = canon(a[i].k[w]);
            ++counts[k & (kBuckets - 1)];
            ++counts[kBuckets + (k >> kBits & (kBuckets - 1))];
            ++counts[2 * kBuckets + (k >> 2 * kBits)];
        }
        for (int d = 0; d < 3; ++d) {
            size_t* pos = &counts[size_t(d) * kBuckets];
            size_t run = 0;
            bool constant = false;
            for (int b = 0; b < kBuckets; ++b) {
                const size_t count = pos[b];
                if (count == n) constant = true;
                pos[b] = run;
                run += count;
            }
            if (constant) continue;
            const int shift = d * kBits;
            for (size_t i = 0; i < n; ++i) dst[pos[(canon(src[i].k[w]) >> shift) & (kBuckets - 1)]++] = src[i];
            std::swap(src, dst);
        }
        return src;
    }
    for (int shift = 0; shift < 32; shift += kBits) {
        auto digit = [w, shift](const Rec& r) { return (canon(r.k[w]) >> shift) & (kBuckets - 1); };
        std::fill(hist.begin(), hist.end(), 0);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (C > 1)
        for (int c = 0; c < C; ++c) {
            size_t* h = &hist[size_t(c) * kBuckets];
            for (size_t i = n * size_t(c) / size_t(C), e = n * size_t(c + 1) / size_t(C); i < e; ++i)
                ++h[digit(src[i])];
        }
        // Exclusive starts, bucket-major then chunk, so that the scatter is stable.
        size_t run = 0;
        bool constant = false;
        for (int b = 0; b < kBuckets; ++b)
            for (int c = 0; c < C; ++c) {
                size_t& h = hist[size_t(c) * kBuckets + size_t(b)];
                const size_t count = h;
                if (count == n) constant = true;
                h = run;
                run += count;
            }
        if (constant) continue;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (C > 1)
        for (int c = 0; c < C; ++c) {
            size_t* pos = &hist[size_t(c) * kBuckets];
            for (size_t i = n * size_t(c) / size_t(C), e = n * size_t(c + 1) / size_t(C); i < e; ++i)
                dst[pos[digit(src[i])]++] = src[i];
        }
        std::swap(src, dst);
    }
    return src;
}

// Runs of equal x from this length on are sorted by radix instead of comparison.
constexpr size_t kLongRun = size_t(1) << 14;

// Sorts a run of len records of equal x by (y, z), keeping record order among
// equal positions; tmp is scratch of len records for a long run.
void sort_run(Rec* a, size_t len, Rec* tmp)
{
    if (len >= kLongRun) {  // a stable radix sort on z, then y
        Rec* r = radix_sort_word(a, tmp, len, 2);
        Rec* other = r == a ? tmp : a;
        r = radix_sort_word(r, other, len, 1);
        if (r != a) std::memcpy(a, r, len * sizeof(Rec));
    } else if (len <= 16) {  // insertion sort, stable
        for (size_t k = 1; k < len; ++k) {
            const Rec r = a[k];
            size_t m = k;
            for (; m > 0 && yz_less(r, a[m - 1]); --m) a[m] = a[m - 1];
            a[m] = r;
        }
    } else {
        std::sort(a, a + len, rec_less);
    }
}

// Sorts records [0, n) of a, already in x order with ties in record order, by
// (y, z) inside every run of equal x, keeping record order among equal positions.
// tmp is scratch of the same size.
void sort_equal_x_runs(Rec* a, Rec* tmp, size_t n)
{
    const int C = n >= kParallelSort ? 64 : 1;
    // Long runs are noted and sorted afterwards (room reserved here, as nothing may
    // throw inside the parallel loop).
    std::vector<std::vector<std::pair<size_t, size_t>>> longRuns(static_cast<size_t>(C));
    for (auto& runs : longRuns) runs.reserve(n / size_t(C) / kLongRun + 2);
#pragma omp parallel for schedule(dynamic, 1) if (C > 1)
    for (int c = 0; c < C; ++c) {
        const size_t lo = n * size_t(c) / size_t(C), hi = n * size_t(c + 1) / size_t(C);
        size_t i = lo;
        while (i < hi && i > 0 && same_x(a[i], a[lo - 1])) ++i;  // part of an earlier chunk's run
        while (i < hi) {
            size_t j = i + 1;
            while (j < n && same_x(a[j], a[i])) ++j;
            if (j - i >= kLongRun) longRuns[size_t(c)].emplace_back(i, j);
            else if (j - i > 1) sort_run(a + i, j - i, nullptr);
            i = j;
        }
    }
    // Long runs one after the other, each by a (parallel) radix sort.
    for (const auto& runs : longRuns)
        for (const auto& [i, j] : runs) sort_run(a + i, j - i, tmp + i);
}

// (x, record number) order: with record numbers rising through the array, a sort
// by it keeps records of equal x in record order.
inline bool x_id_less(const Rec& a, const Rec& b)
{
    const uint32_t ka = canon(a.k[0]), kb = canon(b.k[0]);
    return ka < kb || (ka == kb && a.id < b.id);
}

// Sorts len records by the low bits of x, ties kept in their order: a radix sort
// of two passes, the low digit (low.size() values) then the next one (mid.size()
// values), each skipped where all records share its digit. src and dst are the
// two halves of the work; returns the one the sorted records are in.
Rec* radix_sort_low_bits(Rec* src, Rec* dst, size_t len, std::vector<uint32_t>& low, std::vector<uint32_t>& mid)
{
    const uint32_t lowMask = uint32_t(low.size()) - 1, midMask = uint32_t(mid.size()) - 1;
    const int lowBits = std::countr_zero(uint32_t(low.size()));
    std::fill(low.begin(), low.end(), 0u);
    std::fill(mid.begin(), mid.end(), 0u);
    for (size_t i = 0; i < len; ++i) {
        const uint32_t k = canon(src[i].k[0]);
        ++low[k & lowMask];
        ++mid[(k >> lowBits) & midMask];
    }
    for (std::vector<uint32_t>* counts : {&low, &mid}) {
        uint32_t run = 0;
        bool constant = false;
        for (uint32_t& c : *counts) {
            const uint32_t count = c;
            if (count == len) constant = true;
            c = run;
            run += count;
        }
        if (constant) continue;
        const int shift = counts == &low ? 0 : lowBits;
        const uint32_t digits = uint32_t(counts->size()) - 1;
        uint32_t* at = counts->data();
        for (size_t i = 0; i < len; ++i) dst[at[(canon(src[i].k[0]) >> shift) & digits]++] = src[i];
        std::swap(src, dst);
    }
    return src;
}

// Sorts n records whose record numbers rise through the array by x, ties in record
// order, on one thread; the result is in tmp. One pass over the whole array puts
// them in buckets of the top 11 bits of x (the sign, the exponent and two bits of
// the mantissa, so a mesh's records fall in a few dozen buckets that each fit the
// core's cache), then each bucket is sorted by the other 21 bits in the cache: a
// radix sort of two passes (a as scratch) for a large bucket, a comparison sort
// for a small one.
Rec* sort_by_x_buckets(Rec* a, Rec* tmp, size_t n)
{
    constexpr int kTopShift = 21, kTop = 1 << (32 - kTopShift);
    constexpr int kLowBits = 11, kLow = 1 << kLowBits, kMid = 1 << (kTopShift - kLowBits);
    constexpr size_t kSmallBucket = 256;
    std::vector<size_t> start(size_t(kTop) + 1, 0);
    for (size_t i = 0; i < n; ++i) ++start[(canon(a[i].k[0]) >> kTopShift) + 1];
    for (int b = 0; b < kTop; ++b) start[size_t(b) + 1] += start[size_t(b)];
    {
        std::vector<size_t> pos(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) tmp[pos[canon(a[i].k[0]) >> kTopShift]++] = a[i];
    }
    std::vector<uint32_t> low(kLow), mid(kMid);
    for (int b = 0; b < kTop; ++b) {
        const size_t s = start[size_t(b)], len = start[size_t(b) + 1] - s;
        Rec* t = tmp + s;
        if (len <= 1) continue;
        if (len <= kSmallBucket) {
            std::sort(t, t + len, x_id_less);
            continue;
        }
        Rec* sorted = radix_sort_low_bits(t, a + s, len, low, mid);
        if (sorted != t) std::memcpy(static_cast<void*>(t), sorted, len * sizeof(Rec));
    }
    return tmp;
}

// Sorts n records whose record numbers rise through the array by x, ties in
// record order; the result is in a or in tmp (returned). Runs of equal x are left
// to sort_run.
Rec* sort_by_x(Rec* a, Rec* tmp, size_t n)
{
    if (n < 4096) {
        std::sort(a, a + n, rec_less);
        return a;
    }
    if (n >= kParallelSort && omp_get_max_threads() > 1) return radix_sort_word(a, tmp, n, 0);
    return sort_by_x_buckets(a, tmp, n);
}

// Records are put in buckets of the bits of their folded x key from this one on
// (the sign, the exponent and two bits of the mantissa).
constexpr int kXTopShift = 21;

// Numbers the n records of a (record numbers 0 .. n - 1 rising through it) on one
// thread: the vertices (runs of equal positions, a NaN position a run of its
// own) in the full order are appended to vertices, and the vertex of each record
// goes to vertexOf, the first 4 n bytes of a (which is overwritten). tmp is
// scratch of n records; top holds the number of records by the top 11 bits of
// their folded x key. The number of vertices.
//
// The records are put in buckets of those top bits (as sort_by_x_buckets does),
// and each bucket, as soon as it is sorted by x, has its runs of equal x put in
// (y, z) order and is numbered while it is still in the cache (equal positions
// share a bucket). The vertex of each record is written in two steps that stay in
// cache: (record, vertex) pairs go to the block of 4096 records their record
// belongs to, in the upper part of a (records are numbered 0 .. n - 1, so every
// block's place is known), then each block's pairs to vertexOf.
size_t number_by_x_buckets(Rec* a, Rec* tmp, size_t n, const uint32_t* top, std::vector<point>& vertices)
{
    constexpr int kTopShift = kXTopShift, kTop = 1 << (32 - kTopShift);
    constexpr int kLowBits = 11, kLow = 1 << kLowBits, kMid = 1 << (kTopShift - kLowBits);
    constexpr size_t kSmallBucket = 256;
    std::vector<size_t> start(size_t(kTop) + 1, 0);
    size_t largest = 0;
    for (int b = 0; b < kTop; ++b) {
        largest = std::max<size_t>(largest, top[b]);
        start[size_t(b) + 1] = start[size_t(b)] + top[b];
    }
    {
        std::vector<size_t> pos(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) tmp[pos[canon(a[i].k[0]) >> kTopShift]++] = a[i];
    }
    uint32_t* vertexOf = reinterpret_cast<uint32_t*>(a);
    constexpr int kGroupBits = 12;
    struct Pair {
        uint32_t id, v;
    };
    Pair* pairs = reinterpret_cast<Pair*>(a) + (n + 1) / 2;
    std::vector<size_t> at((n >> kGroupBits) + 1);
    for (size_t g = 0; g < at.size(); ++g) at[g] = g << kGroupBits;

    // Radix scratch of the largest bucket, reused from bucket to bucket.
    std::unique_ptr<ScratchArray<Rec>> scratchMem;
    if (largest > kSmallBucket) scratchMem = std::make_unique<ScratchArray<Rec>>(largest);
    std::vector<Rec> runScratch;
    std::vector<uint32_t> low(kLow), mid(kMid);
    uint32_t v = UINT32_MAX;
    for (int b = 0; b < kTop; ++b) {
        const size_t s = start[size_t(b)], len = start[size_t(b) + 1] - s;
        if (len == 0) continue;
        Rec* src = tmp + s;
        if (len <= kSmallBucket) {
            if (len > 1) std::sort(src, src + len, x_id_less);
        } else {
            src = radix_sort_low_bits(src, scratchMem->get(), len, low, mid);
        }
        // The bucket, in x order (ties in record order), is at src: each run of
        // equal x is put in (y, z) order, then numbered. The first record of a
        // bucket is at another x than any before it.
        for (size_t i = 0; i < len;) {
            const uint32_t x = canon(src[i].k[0]);
            size_t j = i + 1;
            while (j < len && canon(src[j].k[0]) == x) ++j;
            if (j - i == 2) {
                if (yz_less(src[i + 1], src[i])) std::swap(src[i], src[i + 1]);
            } else if (j - i > 2) {
                if (j - i >= kLongRun && runScratch.size() < j - i) runScratch.resize(j - i);
                sort_run(src + i, j - i, runScratch.data());
            }
            // The first record of a run starts a vertex; each later one of the run,
            // in (y, z) order, where its position differs from the one before.
            vertices.push_back(rec_point(src[i]));
            ++v;
            pairs[at[src[i].id >> kGroupBits]++] = Pair{src[i].id, v};
            for (size_t q = i + 1; q < j; ++q) {
                if (has_nan(src[q]) || !same_position(src[q], src[q - 1])) {
                    vertices.push_back(rec_point(src[q]));
                    ++v;
                }
                pairs[at[src[q].id >> kGroupBits]++] = Pair{src[q].id, v};
            }
            i = j;
        }
    }
    for (size_t i = 0; i < n; ++i) vertexOf[pairs[i].id] = pairs[i].v;
    return size_t(v) + 1;
}

// Largest facet count read (3 n corner ids must fit an int).
constexpr size_t kMaxFacets = size_t(INT_MAX) / 3;

// A corner position as 16 bytes: the bits of x, y and z and a fourth word. Loaded
// straight from the facet record (16 bytes, so the read buffer has room after its
// last facet) with the fourth word 0, the bits as read compare equal only for
// equal positions (but not all equal positions: -0.0 and +0.0 differ, and NaN
// equals nothing). Folded (-0.0 as +0.0), they choose a position's slot in the
// range tables.
#if defined(__SSE2__)
using Key = __m128i;

inline Key load_bits(const unsigned char* q)
{
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), _mm_set_epi32(0, -1, -1, -1));
}
inline Key fold(Key k)
{
    return _mm_andnot_si128(_mm_cmpeq_epi32(k, _mm_set1_epi32(int(0x80000000u))), k);
}
// All four words equal.
inline bool same_bits(Key a, Key b)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xffff;
}
// A NaN among x, y and z (the fourth word of a loaded corner is 0, no NaN).
inline bool has_nan_bits(Key k)
{
    const __m128 f = _mm_castsi128_ps(k);
    return _mm_movemask_ps(_mm_cmpunord_ps(f, f)) != 0;
}
// The order keys of x, y and z (see order_key) and junk in the fourth word.
inline Key order_keys(Key k)
{
    return _mm_xor_si128(k, _mm_or_si128(_mm_srai_epi32(k, 31), _mm_set1_epi32(int(0x80000000u))));
}
inline void store_rec(Rec& r, Key orderKeys, uint32_t id)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&r), orderKeys);
    r.id = id;
}
inline uint32_t key_x(Key k)
{
    return uint32_t(_mm_cvtsi128_si32(k));
}
inline uint64_t key_xy(Key k)
{
    uint64_t xy;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&xy), k);
    return xy;
}
inline uint32_t key_z(Key k)
{
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(k, 8)));
}
// Equal to no corner as loaded (its fourth word is 1): the "previous corner" of a
// NaN corner or of none.
inline Key no_key()
{
    return _mm_set_epi32(1, 0, 0, 0);
}
#else
struct Key {
    uint32_t v[4];
};
inline Key load_bits(const unsigned char* q)
{
    return Key{{le32(q), le32(q + 4), le32(q + 8), 0}};
}
inline Key fold(Key k)
{
    for (int i = 0; i < 3; ++i)
        if (k.v[i] == 0x80000000u) k.v[i] = 0;
    return k;
}
inline bool same_bits(Key a, Key b)
{
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] && a.v[3] == b.v[3];
}
inline bool has_nan_bits(Key k)
{
    for (int i = 0; i < 3; ++i)
        if ((k.v[i] & 0x7fffffffu) > 0x7f800000u) return true;
    return false;
}
inline Key order_keys(Key k)
{
    for (int i = 0; i < 3; ++i) k.v[i] = order_key(k.v[i]);
    return k;
}
inline void store_rec(Rec& r, Key orderKeys, uint32_t id)
{
    r = Rec{{orderKeys.v[0], orderKeys.v[1], orderKeys.v[2]}, id};
}
inline uint32_t key_x(Key k)
{
    return k.v[0];
}
inline uint64_t key_xy(Key k)
{
    return uint64_t(k.v[0]) | uint64_t(k.v[1]) << 32;
}
inline uint32_t key_z(Key k)
{
    return k.v[2];
}
inline Key no_key()
{
    return Key{{0, 0, 0, 1}};
}
#endif

// The order keys of corner bits k (x, y, z; -0.0 folded with +0.0, as canon does)
// and whether record r has them.
#if defined(__SSE2__)
inline Key canon_order_keys(Key k)
{
    const Key o = order_keys(k);
    return _mm_sub_epi32(o, _mm_cmpeq_epi32(o, _mm_set1_epi32(0x7fffffff)));
}
inline bool rec_has_keys(const Rec& r, Key c)
{
    return (_mm_movemask_epi8(_mm_cmpeq_epi32(canon_keys(r), c)) & 0x0fff) == 0x0fff;
}
#else
inline Key canon_order_keys(Key k)
{
    Key o = order_keys(k);
    for (int i = 0; i < 3; ++i) o.v[i] = canon(o.v[i]);
    return o;
}
inline bool rec_has_keys(const Rec& r, Key c)
{
    return canon(r.k[0]) == c.v[0] && canon(r.k[1]) == c.v[1] && canon(r.k[2]) == c.v[2];
}
#endif

// The records a thread has welded, in scratch memory that is advised for huge
// pages before anything touches it (growing a std::vector would fault the copy in
// small pages, which is slow on some systems).
class Arena {
public:
    void reserve(size_t n)
    {
        if (n <= cap_) return;
        auto next = std::make_unique<ScratchArray<Rec>>(n);
        if (size_) std::memcpy(static_cast<void*>(next->get()), data_, size_ * sizeof(Rec));
        mem_ = std::move(next);
        data_ = mem_->get();
        cap_ = n;
    }
    // Room for n more records (so that appending them never has to grow the arena).
    void make_room(size_t n)
    {
        if (cap_ - size_ < n) reserve(std::max(size_ + n, std::max<size_t>(1024, 2 * cap_)));
    }
    size_t size() const { return size_; }
    Rec* data() const { return data_; }
    // For the loop that appends the records itself (make_room made room for
    // them), counting them by the top bits of their folded x key (kXTopShift on),
    // then sets the new size.
    uint32_t* top() const { return top_.get(); }
    void set_size(size_t n) { size_ = n; }

private:
    std::unique_ptr<uint32_t[]> top_{new uint32_t[size_t(1) << (32 - kXTopShift)]()};
    std::unique_ptr<ScratchArray<Rec>> mem_;
    Rec* data_ = nullptr;
    size_t size_ = 0, cap_ = 0;
};

// Facets per range: a range is welded on its own, with a position table that stays
// in the core's cache. Facets per read: one block of the file in a reused buffer.
constexpr size_t kRangeFacets = size_t(1) << 12;
constexpr size_t kBlockFacets = size_t(1) << 11;

// The distinct positions of one range, numbered in order of first appearance: an
// open-addressing table (a power of two in size, at most three quarters full) of
// their numbers, the keys compared on their records (order keys of the bits as
// read, and the record's index in the arena), which weld_block appends to the
// thread's arena. One table per thread, cleared for every range. Positions with
// a NaN coordinate are equal to nothing: each gets a record of its own and stays
// out of the table.
class RangeTable {
public:
    // Starts a range of at most kRangeFacets facets whose records begin at arena
    // index `base`. A slot belongs to the current range when its tag holds the
    // range's stamp, so the table is cleared only when the stamps wrap around.
    void start(size_t base)
    {
        base_ = base;
        if (!slots_ || ++stamp_ == 0x10000u) {
            if (!slots_) slots_.reset(new uint32_t[kSlots]);
            std::memset(static_cast<void*>(slots_.get()), 0, kSlots * sizeof(uint32_t));
            stamp_ = 1;
        }
    }

    // What a block's loop keeps in registers: the slots, the range's stamp and the
    // arena index of its first record.
    uint32_t* slots() const { return slots_.get(); }
    uint32_t stamp() const { return stamp_; }
    size_t base() const { return base_; }

    // Room for every corner of a range (about an eighth full for a closed mesh,
    // which has about half as many positions as facets, and at most three quarters
    // where no corner of a range shares its position), small enough to stay in
    // the core's cache.
    static constexpr int kSlotBits = 14;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    static_assert(3 * kRangeFacets < kSlots && kSlots <= 0x10000, "record numbers fit the tag's 16 bits");

    // Bits of round numbers have many zero low bits: the slot is taken from the
    // high bits of products that mix every bit.
    static size_t slot_of(Key k)
    {
        const uint64_t a = key_xy(k) * 0x9E3779B97F4A7C15ull;
        const uint64_t b = (uint64_t(key_z(k)) << 32 | uint32_t(key_xy(k) >> 32)) * 0xC2B2AE3D27D4EB4Full;
        return size_t((a ^ b) >> (64 - kSlotBits));
    }

private:
    // A slot holds the stamp of the range that filled it (high 16 bits) and the
    // range's number of its position (low 16 bits), whose record in the arena
    // holds the keys.
    std::unique_ptr<uint32_t[]> slots_;
    size_t base_ = 0;
    uint32_t stamp_ = 0;
};

// What one thread welds with: its table, its arena of records and its read buffer
// (16 bytes after the last facet: a key is loaded as 16 bytes).
struct Welder {
    RangeTable table;
    Arena arena;
    std::unique_ptr<unsigned char[]> buf{new unsigned char[50 * kBlockFacets + 16]()};
};

// One contiguous range of facets, welded on its own: its records are
// arena[begin, begin + records) of the thread that welded it, and its corners hold
// the range's record numbers until the vertices are known.
struct StlRange {
    size_t first = 0, count = 0;
    int thread = 0;
    size_t begin = 0, records = 0;
    bool ok = false;
};

// pread that retries short reads; the number of bytes read.
size_t pread_all(int fd, unsigned char* buf, size_t n, off_t at)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(fd, buf + done, n - done, at + off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += size_t(r);
    }
    return done;
}

// The previous facet's corners (bits as read) and their numbers in the range, and
// the number the table last gave.
struct PrevFacet {
    Key k[3] = {no_key(), no_key(), no_key()};
    uint32_t id[3] = {0, 0, 0};
    uint32_t found = UINT32_MAX;
};

// Where weld_block puts the corner numbers of its facets: three ints per facet
// at a given place (faces sized in advance), or new faces appended to a face
// array with room reserved for them (no pass that zeroes them first).
struct IdsOut {
    int* ids;
    void put(size_t i, uint32_t a, uint32_t b, uint32_t c) const
    {
        ids[3 * i] = int(a);
        ids[3 * i + 1] = int(b);
        ids[3 * i + 2] = int(c);
    }
};
struct AppendOut {
    std::vector<Mesh::Face>* faces;
    void put(size_t, uint32_t a, uint32_t b, uint32_t c) const { faces->emplace_back(int(a), int(b), int(c)); }
};

// Gives each corner of `count` facets read into buf its record number in the
// range, handed to out (three per facet). A corner with the bits of one of the
// previous facet's corners (facets of a mesh follow their neighbours, so most
// corners do) takes its number without a table lookup, and so does one at the
// position of the record after the last one the table gave (a row of facets
// along an earlier row meets that row's positions in the order they came).
template <class Out>
void weld_block(const unsigned char* buf, size_t count, Welder& w, PrevFacet& prev, const Out& out)
{
    // The previous facet, the table's and the arena's state are kept in registers
    // (locals whose address is never taken; stores through the arena or the
    // faces could otherwise change them as far as the compiler knows).
    Key p0 = prev.k[0], p1 = prev.k[1], p2 = prev.k[2];
    uint32_t i0 = prev.id[0], i1 = prev.id[1], i2 = prev.id[2];
    w.arena.make_room(3 * count);
    Rec* const data = w.arena.data();
    uint32_t* const top = w.arena.top();
    size_t size = w.arena.size();
    uint32_t* const slots = w.table.slots();
    const uint32_t stamp = w.table.stamp();
    const size_t base = w.table.base();
    const Rec* const recs = data + base;
    uint32_t found = prev.found;
    const auto add = [data, top, base, &size](Key k) {
        const Key o = order_keys(k);
        const uint32_t id = uint32_t(size - base);
        store_rec(data[size], o, uint32_t(size));
        ++top[canon(key_x(o)) >> kXTopShift];
        ++size;
        return id;
    };
    // The record number of corner bits k; a corner with a NaN coordinate becomes
    // no_key() (so that no later corner takes its number).
    const auto number = [&](Key& k) -> uint32_t {
        if (same_bits(k, p0)) return i0;
        if (same_bits(k, p1)) return i1;
        if (same_bits(k, p2)) return i2;
        if (has_nan_bits(k)) {
            const uint32_t id = add(k);
            k = no_key();
            return id;
        }
        const Key want = canon_order_keys(k);
        const uint32_t next = found + 1;
        if (next < size - base && rec_has_keys(recs[next], want)) return found = next;
        for (size_t s = RangeTable::slot_of(fold(k));; s = (s + 1) & (RangeTable::kSlots - 1)) {
            const uint32_t tag = slots[s];
            if (tag >> 16 != stamp) {
                const uint32_t id = add(k);
                slots[s] = stamp << 16 | id;
                return id;
            }
            if (rec_has_keys(recs[tag & 0xffffu], want)) return found = tag & 0xffffu;
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = buf + 50 * i + 12;
        Key a = load_bits(p), b = load_bits(p + 12), c = load_bits(p + 24);
        const uint32_t ia = number(a);
        const uint32_t ib = number(b);
        const uint32_t ic = number(c);
        out.put(i, ia, ib, ic);
        p0 = a;
        p1 = b;
        p2 = c;
        i0 = ia;
        i1 = ib;
        i2 = ic;
    }
    w.arena.set_size(size);
    prev.found = found;
    prev.k[0] = p0;
    prev.k[1] = p1;
    prev.k[2] = p2;
    prev.id[0] = i0;
    prev.id[1] = i1;
    prev.id[2] = i2;
}

// Reads and welds a range of a regular file from byte offset `data` of it, writing
// its corners' numbers through out; its blocks are read with pread into the
// thread's buffer. (A mapped file would save that copy, but a file another
// program shortens while it is read would end the program with SIGBUS.)
template <class Out>
bool weld_range(int fd, off_t data, StlRange& range, Welder& w, Out&& out)
{
    range.begin = w.arena.size();
    w.table.start(range.begin);
    PrevFacet prev;
    for (size_t done = 0; done < range.count;) {
        const size_t want = std::min(range.count - done, kBlockFacets);
        const off_t at = data + off_t(50 * (range.first + done));
        if (pread_all(fd, w.buf.get(), 50 * want, at) != 50 * want) return false;
        weld_block(w.buf.get(), want, w, prev, out(done, want));
        done += want;
    }
    range.records = w.arena.size() - range.begin;
    return true;
}

// Turns the record numbers of each range's corners into vertex numbers: the
// vertex of record number i of range r is vertexOf[offset[r] + i].
bool number_faces(Mesh* mesh, const std::vector<StlRange>& ranges, const std::vector<size_t>& offset,
                  const uint32_t* vertexOf, size_t fbase, size_t vbase, size_t nd, size_t ncorners, int T)
{
    const size_t R = ranges.size();
    if (vbase + nd > size_t(INT_MAX)) return false;
    // Record numbers of each range become vertex numbers.
    const int vb = int(vbase);
#pragma omp parallel for schedule(dynamic, 1) num_threads(T) if (T > 1)
    for (size_t r = 0; r < R; ++r) {
        Mesh::Face* face = &mesh->faces[fbase + ranges[r].first];
        Mesh::Face* const end = face + ranges[r].count;
        const uint32_t* map = vertexOf + offset[r];
        for (; face != end; ++face) {
            const uint32_t a = map[uint32_t((*face)[0])], b = map[uint32_t((*face)[1])], c = map[uint32_t((*face)[2])];
            *face = Mesh::Face(vb + int(a), vb + int(b), vb + int(c));
        }
    }

    Mesh::dprintf("\nPoints Collapsing %f %i-%i\n", double(ncorners / nd), int(nd), int(ncorners - nd));
    return true;
}

// A regular file is read in ranges of kRangeFacets facets that threads weld at
// once, taking the ranges as they come free; on one thread, and for standard
// input (read as a stream), the ranges are welded one after the other and the
// faces are appended as they come. The records of all ranges (a position met by
// several ranges has a record in each) are then sorted into the full order, each
// run of equal positions becoming one vertex.
bool load_stl_impl(FILE* f, Mesh* mesh)
{
    unsigned char header[84];
    if (!read_exact(f, header, 80)) return false;
    if (!read_exact(f, header + 80, 4)) return false;
    const size_t n = le32(header + 80);
    if (n > kMaxFacets) return false;
    const long long left = bytes_left(f);
    if (left >= 0 && (unsigned long long)left / 50 < n) return false;  // the data ends before n facets
    const size_t fbase = mesh->faces.size(), vbase = mesh->vertices.size();

    const int fd = fileno(f);
    const off_t data = left >= 0 ? ftello(f) : -1;
    const bool regular = left >= 0 && fd >= 0 && data >= 0;
    const size_t R0 = (n + kRangeFacets - 1) / kRangeFacets;
    const int T = regular ? int(std::clamp<size_t>(R0, 1, size_t(std::max(1, omp_get_max_threads())))) : 1;
    std::vector<Welder> welders(static_cast<size_t>(T));
    std::vector<StlRange> ranges;
    // Where one thread reads, the faces are appended in file order, into room
    // reserved in advance.
    const auto append = [mesh](size_t, size_t) { return AppendOut{&mesh->faces}; };
    if (regular) {
        ranges.resize(R0);
        for (size_t r = 0; r < R0; ++r) {
            ranges[r].first = r * kRangeFacets;
            ranges[r].count = std::min(n - ranges[r].first, kRangeFacets);
        }
        // A closed mesh has about half as many positions as facets.
        for (auto& w : welders) w.arena.reserve(n / 2 / size_t(T) + n / 16 / size_t(T) + 1024);
        reserve_huge(mesh->faces, fbase + n);
        if (T == 1) {
            for (size_t r = 0; r < R0; ++r)
                if (!weld_range(fd, data, ranges[r], welders[0], append)) return false;
        } else {
            mesh->faces.resize(fbase + n);
#pragma omp parallel for schedule(dynamic, 1) num_threads(T)
            for (size_t r = 0; r < R0; ++r) {
                const int t = omp_get_thread_num();
                ranges[r].thread = t;
                try {
                    int* ids = &mesh->faces[fbase + ranges[r].first][0];
                    ranges[r].ok = weld_range(fd, data, ranges[r], welders[size_t(t)],
                                              [ids](size_t done, size_t) { return IdsOut{ids + 3 * done}; });
                } catch (...) {
                    ranges[r].ok = false;
                }
            }
        }
        fseeko(f, data + off_t(50 * n), SEEK_SET);
    } else {
        // The count is not trusted: the faces grow with the data.
        Welder& w = welders[0];
        reserve_huge(mesh->faces, fbase + std::min<size_t>(n, kRangeFacets));
        for (size_t first = 0; first < n; first += kRangeFacets) {
            StlRange range;
            range.first = first;
            range.count = std::min(n - first, kRangeFacets);
            range.begin = w.arena.size();
            w.table.start(range.begin);
            PrevFacet prev;
            for (size_t done = 0; done < range.count;) {
                const size_t want = std::min(range.count - done, kBlockFacets);
                const size_t got = fread_unlocked(w.buf.get(), 50, want, f);
                if (got > 0) {
                    const size_t need = mesh->faces.size() + got;
                    if (need > mesh->faces.capacity())
                        reserve_huge(mesh->faces, std::max(need, 2 * mesh->faces.capacity()));
                    weld_block(w.buf.get(), got, w, prev, AppendOut{&mesh->faces});
                }
                if (got < want) return false;
                done += want;
            }
            range.records = w.arena.size() - range.begin;
            range.ok = true;
            ranges.push_back(range);
        }
    }
    if (T == 1)
        for (StlRange& range : ranges) range.ok = true;
    const size_t R = ranges.size();
    std::vector<size_t> offset(R + 1, 0);
    for (size_t r = 0; r < R; ++r) {
        if (!ranges[r].ok) return false;
        offset[r + 1] = offset[r] + ranges[r].records;
    }
    const size_t total = offset[R];
    const size_t ncorners = 3 * n;
    if (total == 0) {
        Mesh::dprintf("\nPoints Collapsing %f %i-%i\n", -1.0, 0, 0);
        return true;
    }
    if (total > size_t(UINT32_MAX)) return false;

    // The records of all ranges in one array, numbered in file order, then sorted.
    // One thread's arena already is that array.
    std::unique_ptr<ScratchArray<Rec>> gathered;
    Rec* recs = welders[0].arena.data();
    if (T > 1) {
        gathered = std::make_unique<ScratchArray<Rec>>(total);
        recs = gathered->get();
#pragma omp parallel for schedule(dynamic, 1) num_threads(T)
        for (size_t r = 0; r < R; ++r) {
            const Rec* src = welders[size_t(ranges[r].thread)].arena.data() + ranges[r].begin;
            Rec* dst = recs + offset[r];
            for (size_t i = 0; i < ranges[r].records; ++i) {
                dst[i] = src[i];
                dst[i].id = uint32_t(offset[r] + i);
            }
        }
        welders.clear();
    }
    ScratchArray<Rec> tmp(total);
    Rec* scratch = tmp.get();
    const int P = total > size_t(kParallelMin) && omp_get_max_threads() > 1 ? 64 : 1;
    if (T == 1 && P == 1 && total >= 4096) {
        // One thread: the arena holds every record, counted by the top bits of x.
        if (vbase + total > size_t(INT_MAX) + size_t(1)) return false;
        reserve_huge(mesh->vertices, vbase + total);
        const size_t nd = number_by_x_buckets(recs, scratch, total, welders[0].arena.top(), mesh->vertices);
        return number_faces(mesh, ranges, offset, reinterpret_cast<const uint32_t*>(recs), fbase, vbase, nd, ncorners, T);
    }
    Rec* sorted = sort_by_x(recs, scratch, total);
    Rec* other = sorted == recs ? scratch : recs;
    // The other buffer is free again: its first 4 total bytes take the vertex of
    // each record (dense, so that the scattered writes below stay in cache).
    uint32_t* vertexOf = reinterpret_cast<uint32_t*>(other);

    // Each run of equal positions (a NaN position is a run of its own) is one
    // vertex, numbered in sorted order; its position is that of the run's first
    // record, the earliest corner in the file.
    auto starts_vertex = [sorted](size_t i) { return starts_vertex_at(sorted, i); };
    size_t nd = 0;
    if (P == 1) {
        // One pass: each run of equal x is put in (y, z) order as it is met, then
        // numbered. The vertices are appended (room for every record is reserved).
        if (vbase + total > size_t(INT_MAX) + size_t(1)) return false;
        std::vector<Rec> runScratch;
        reserve_huge(mesh->vertices, vbase + total);
        // The vertex of each record is written in two steps that stay in cache:
        // (record, vertex) pairs go to the block of kGroup records their record
        // belongs to, in the upper part of the other buffer (records are numbered
        // 0 .. total - 1, so every block's place is known), then each block's pairs
        // to vertexOf.
        constexpr int kGroupBits = 12;
        struct Pair {
            uint32_t id, v;
        };
        Pair* pairs = reinterpret_cast<Pair*>(other) + (total + 1) / 2;
        std::vector<size_t> at((total >> kGroupBits) + 1);
        for (size_t g = 0; g < at.size(); ++g) at[g] = g << kGroupBits;
        uint32_t v = UINT32_MAX;
        for (size_t i = 0; i < total;) {
            size_t j = i + 1;
            if (j < total && same_x(sorted[j], sorted[i])) {
                while (j < total && same_x(sorted[j], sorted[i])) ++j;
                if (j - i == 2) {
                    if (yz_less(sorted[i + 1], sorted[i])) std::swap(sorted[i], sorted[i + 1]);
                } else {
                    if (j - i >= kLongRun) runScratch.resize(j - i);
                    sort_run(sorted + i, j - i, runScratch.data());
                }
            }
            for (; i < j; ++i) {
                if (starts_vertex(i)) {
                    mesh->vertices.push_back(rec_point(sorted[i]));
                    ++v;
                }
                const uint32_t id = sorted[i].id;
                pairs[at[id >> kGroupBits]++] = Pair{id, v};
            }
        }
        for (size_t i = 0; i < total; ++i) vertexOf[pairs[i].id] = pairs[i].v;
        nd = size_t(v) + 1;
    } else {
        sort_equal_x_runs(sorted, other, total);
        std::vector<size_t> startsBefore(size_t(P) + 1, 0);
#pragma omp parallel for schedule(static)
        for (int p = 0; p < P; ++p) {
            size_t c = 0;
            for (size_t i = total * size_t(p) / size_t(P); i < total * size_t(p + 1) / size_t(P); ++i)
                c += starts_vertex(i);
            startsBefore[size_t(p) + 1] = c;
        }
        for (int p = 0; p < P; ++p) startsBefore[size_t(p) + 1] += startsBefore[size_t(p)];
        nd = startsBefore[P];
        if (vbase + nd > size_t(INT_MAX)) return false;
        reserve_huge(mesh->vertices, vbase + nd);
        mesh->vertices.resize(vbase + nd);
        point* verts = mesh->vertices.data() + vbase;
#pragma omp parallel for schedule(static)
        for (int p = 0; p < P; ++p) {
            uint32_t v = uint32_t(startsBefore[size_t(p)]) - 1;
            for (size_t i = total * size_t(p) / size_t(P); i < total * size_t(p + 1) / size_t(P); ++i) {
                if (starts_vertex(i)) verts[++v] = rec_point(sorted[i]);
                vertexOf[sorted[i].id] = v;
            }
        }
    }
    return number_faces(mesh, ranges, offset, vertexOf, fbase, vbase, nd, ncorners, T);
}

// ================================================================ OFF, SM, RAY, OBJ

bool load_off_impl(FILE* f, Mesh* mesh)
{
    skip_comments(f);
    char line[1024];
    if (!std::fgets(line, sizeof line, f)) return false;
    long long nv = 0, nf = 0, ne = 0;
    if (std::sscanf(line, "%lld %lld %lld", &nv, &nf, &ne) < 2) return false;
    if (nv < INT_MIN || nv > INT_MAX || nf < INT_MIN || nf > INT_MAX) return false;
    if (!load_vertex_block_text(f, mesh, int(nv), 3, 0, -1, -1, false, -1)) return false;
    return load_face_block_text(f, mesh, int(nf), 1, 0, 1, true);
}

bool load_sm_impl(FILE* f, Mesh* mesh)
{
    int nv;
    if (!scan_int(f, nv)) return false;
    if (!load_vertex_block_text(f, mesh, nv, 3, 0, -1, -1, false, -1)) return false;
    skip_comments(f);
    int nf;
    if (!scan_int(f, nf)) return true;  // a point set
    return load_face_block_text(f, mesh, nf, 0, -1, 0, false);
}

bool load_ray_impl(FILE* f, Mesh* mesh)
{
    char word[1025];
    std::vector<int> poly;
    for (;;) {
        if (std::fscanf(f, "%1024s", word) != 1) return true;
        if (has_prefix_nocase(word, "#vertex_num")) {
            continue;
        } else if (has_prefix_nocase(word, "#vertex")) {
            point p;
            if (!scan_coordinate(f, p[0]) || !scan_coordinate(f, p[1]) || !scan_coordinate(f, p[2])) return false;
            mesh->vertices.push_back(p);
        } else if (has_prefix_nocase(word, "#shape_triangle")) {
            int m, a, b, c;
            if (!scan_int(f, m) || !scan_int(f, a) || !scan_int(f, b) || !scan_int(f, c)) return false;
            mesh->faces.push_back(Mesh::Face(a, b, c));
        } else if (has_prefix_nocase(word, "#shape_polygon")) {
            int m, n;
            if (!scan_int(f, m) || !scan_int(f, n)) return false;
            poly.clear();
            for (int i = 0; i < n; ++i) {
                int v;
                if (!scan_int(f, v)) return false;
                poly.push_back(v);
            }
            triangulate_polygon(mesh, poly, mesh->faces);
        }
    }
}

// Keyword at the start of an OBJ line, followed by a space or a tab.
bool obj_keyword(const char* line, const char* kw)
{
    const size_t n = std::strlen(kw);
    return strncasecmp(line, kw, n) == 0 && (line[n] == ' ' || line[n] == '\t');
}

// Leading integer of an OBJ face token; false when the token has none. Values
// beyond the int range become INT_MIN or INT_MAX (they name no vertex).
bool leading_int(const char*& s, long long& value)
{
    const char* p = s;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    if (!std::isdigit((unsigned char)*p)) return false;
    long long v = 0;
    while (std::isdigit((unsigned char)*p)) {
        if (v < (1LL << 40)) v = v * 10 + (*p - '0');
        ++p;
    }
    value = neg ? -v : v;
    s = p;
    return true;
}

bool load_obj_text_impl(FILE* f, Mesh* mesh)
{
    char line[1024];
    std::vector<int> poly;
    // A file that ends in the middle of a vertex or face line was cut short:
    // what was read is part of a model. That is the reason given, also when
    // the cut line itself does not parse.
    const auto failOn = [f, &line]() {
        if (!std::strchr(line, '\n') && last_line_cut(fileno(f))) note_incomplete();
        return false;
    };
    for (;;) {
        skip_comments(f);
        if (!std::fgets(line, sizeof line, f)) {
            if (!std::feof(f)) return false;
            if (last_line_cut(fileno(f))) {
                note_incomplete();
                return false;
            }
            return true;
        }
        if (obj_keyword(line, "v")) {
            point p;
            if (!parse_coordinates(line + 1, &p[0])) return failOn();
            mesh->vertices.push_back(p);
        } else if (obj_keyword(line, "vn")) {
            point n;
            if (std::sscanf(line + 2, "%f %f %f", &n[0], &n[1], &n[2]) != 3) return failOn();
            mesh->normals.push_back(n);
        } else if (obj_keyword(line, "vt")) {
            float u, v;
            if (std::sscanf(line + 2, "%f %f", &u, &v) != 2) return failOn();
        } else if (obj_keyword(line, "f") || obj_keyword(line, "t")) {
            poly.clear();
            const char* s = line + 1;
            const long long nv = (long long)mesh->vertices.size();
            for (;;) {
                while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f') ++s;
                long long i;
                if (!*s || !leading_int(s, i)) break;
                while (*s && !std::isspace((unsigned char)*s)) ++s;  // "/vt/vn" part
                long long v = i > 0 ? i - 1 : (i < 0 ? nv + i : -1);
                if (v < INT_MIN) v = INT_MIN;
                if (v > INT_MAX) v = INT_MAX;
                poly.push_back(int(v));
            }
            triangulate_polygon(mesh, poly, mesh->faces);
        }
    }
}

// ================================================================ 3DS

bool load_3ds_impl(FILE* f, Mesh* mesh)
{
    bool bigEndian = false;
    long long base = 0;
    unsigned char h[8];
    for (;;) {
        if (!read_exact(f, h, 6)) return true;
        const uint16_t id = bigEndian ? be16(h) : le16(h);
        const uint32_t length = bigEndian ? be32(h + 2) : le32(h + 2);
        switch (id) {
        case 0x4D4D:
        case 0x3D3D:
            break;
        case 0x4000: {
            int c;
            while ((c = getc_unlocked(f)) != EOF && c != 0) {
            }
            break;
        }
        case 0x4100:
            base = (long long)mesh->vertices.size();
            break;
        case 0x4110: {
            if (!read_exact(f, h, 2)) return false;
            const int count = bigEndian ? be16(h) : le16(h);
            const size_t s = mesh->vertices.size();
            if (!load_vertex_block_binary(f, mesh, bigEndian, count, 12, 0, -1, -1, false, -1) && count >= 1)
                mesh->vertices.resize(s + size_t(count));  // data ended early: zero positions
            break;
        }
        case 0x4120: {
            if (!read_exact(f, h, 2)) return false;
            const int count = bigEndian ? be16(h) : le16(h);
            Mesh::dprintf("\n  Reading %d faces... ", count);
            if (base + 65535 > INT_MAX) return false;
            mesh->faces.reserve(mesh->faces.size() + size_t(count));
            for (int i = 0; i < count; ++i) {
                if (!read_exact(f, h, 8)) return false;
                const auto idx = [&](int k) { return int(base) + (bigEndian ? be16(h + 2 * k) : le16(h + 2 * k)); };
                mesh->faces.push_back(Mesh::Face(idx(0), idx(1), idx(2)));
            }
            break;
        }
        default:
            // A length shorter than the header would never move forward.
            if (length < 6) return false;
            skip_bytes(f, (long long)length - 6);
            break;
        }
        if (std::feof(f)) return true;
    }
}

// ================================================================ VVD

bool load_vvd_impl(FILE* f, Mesh* mesh)
{
    skip_bytes(f, 127);
    unsigned char b[24];
    if (!read_exact(f, b, 4)) {
        Mesh::eprintf("Couldn't read vertex count.\n");
        return false;
    }
    const int32_t nv = int32_t(be32(b));
    if (nv < 0) return false;
    Mesh::dprintf("\n  Reading %d vertices... ", nv);
    mesh->vertices.reserve(mesh->vertices.size() + reserve_hint(f, nv, 24));
    for (int32_t i = 0; i < nv; ++i) {
        if (!read_exact(f, b, 24)) {
            Mesh::eprintf("Couldn't read vertex.\n");
            return false;
        }
        point p;
        for (int a = 0; a < 3; ++a) {
            uint64_t u = 0;
            for (int k = 0; k < 8; ++k) u = u << 8 | b[8 * a + k];
            double d;
            std::memcpy(&d, &u, 8);
            p[a] = float(d);
        }
        mesh->vertices.push_back(p);
    }
    if (!read_exact(f, b, 4)) {
        Mesh::eprintf("Couldn't read face count.\n");
        return false;
    }
    const int32_t nf = int32_t(be32(b));
    // A face block cut short keeps the faces read so far.
    load_face_block_binary(f, mesh, true, nf, 4, 0, 4);
    return true;
}

// ================================================================ dispatch and checks

// Picks the reader by the first bytes. recognised turns false when they are
// those of no format.
bool dispatch_by_magic(FILE* f, Mesh* mesh, bool& recognised)
{
    const int c = getc_unlocked(f);
    switch (c) {
    case EOF:
        Mesh::eprintf("Can't read header.\n");
        return false;
    case '#': {
        char word[1025];
        if (std::fscanf(f, "%1024s", word) == 1 &&
            (has_prefix_nocase(word, "material") || has_prefix_nocase(word, "vertex") ||
             has_prefix_nocase(word, "shape_"))) {
            ungetString(word, f);
            ungetc('#', f);
            return load_ray(f, mesh);
        }
        return load_obj_text(f, mesh);
    }
    case 'M': {
        const int c2 = getc_unlocked(f);
        if (c2 != EOF) ungetc(c2, f);
        ungetc(c, f);
        if (c2 != 'M') {
            recognised = false;
            return false;
        }
        return load_3ds(f, mesh);
    }
    case 'O': {
        char buf[3];
        if (!std::fgets(buf, sizeof buf, f)) {
            Mesh::eprintf("Can't read header.\n");
            return false;
        }
        if (std::strcmp(buf, "FF") != 0) {
            recognised = false;
            return false;
        }
        return load_off(f, mesh);
    }
    case 'V': {
        char buf[5];
        if (!std::fgets(buf, sizeof buf, f)) {
            Mesh::eprintf("Can't read header.\n");
            return false;
        }
        if (std::strcmp(buf, "IVID") != 0) {
            recognised = false;
            return false;
        }
        return load_vvd(f, mesh);
    }
    case 'p': {
        char buf[4];
        if (!std::fgets(buf, sizeof buf, f)) {
            Mesh::eprintf("Can't read header.\n");
            return false;
        }
        if (buf[0] != 'l' || buf[1] != 'y') {
            recognised = false;
            return false;
        }
        return load_ply(f, mesh);
    }
    case 'f':
    case 'g':
    case 'o':
    case 's':
    case 'u':
    case 'v':
        ungetc(c, f);
        return load_obj_text(f, mesh);
    default:
        if (c >= '0' && c <= '9') {
            ungetc(c, f);
            return load_sm(f, mesh);
        }
        Mesh::eprintf("Unknown file type.\n");
        recognised = false;
        return false;
    }
}

// Shifts a 1-based (or otherwise offset) index range of exactly V values to 0 .. V-1.
void remap_index_range(Mesh* mesh)
{
    if (mesh->faces.empty()) return;
    const long long nf = (long long)mesh->faces.size();
    const Mesh::Face* faces = mesh->faces.data();
    int lo = INT_MAX, hi = INT_MIN;
#pragma omp parallel for schedule(static) reduction(min : lo) reduction(max : hi) if (nf > kParallelMin)
    for (long long i = 0; i < nf; ++i)
        for (int j = 0; j < 3; ++j) {
            lo = std::min(lo, faces[i][j]);
            hi = std::max(hi, faces[i][j]);
        }
    const long long V = (long long)mesh->vertices.size();
    if (lo == 0 && hi == V - 1) return;
    if ((long long)hi - lo != V - 1) return;
    Mesh::dprintf("Found indices ranging from %d through %d\n", lo, hi);
    Mesh::dprintf("Remapping to %d through %d\n", 0, int(V - 1));
    Mesh::Face* fw = mesh->faces.data();
#pragma omp parallel for schedule(static) if (nf > kParallelMin)
    for (long long i = 0; i < nf; ++i)
        for (int j = 0; j < 3; ++j) fw[i][j] -= lo;
}

// Every face index and every strip (length-prefixed) names an existing vertex.
bool indices_valid(const Mesh* mesh)
{
    const long long V = (long long)mesh->vertices.size();
    if (V > INT_MAX) return false;
    const long long nf = (long long)mesh->faces.size();
    const Mesh::Face* faces = mesh->faces.data();
    long long bad = 0;
#pragma omp parallel for schedule(static) reduction(+ : bad) if (nf > kParallelMin)
    for (long long i = 0; i < nf; ++i)
        for (int j = 0; j < 3; ++j) bad += (faces[i][j] < 0 || faces[i][j] >= V);
    if (bad) return false;

    const std::vector<int>& t = mesh->tstrips;
    size_t i = 0;
    while (i < t.size()) {
        const long long L = t[i];
        if (L < 0 || L > (long long)(t.size() - i - 1)) return false;
        for (long long k = 1; k <= L; ++k)
            if (t[i + size_t(k)] < 0 || t[i + size_t(k)] >= V) return false;
        i += size_t(L) + 1;
    }
    return true;
}

// True when the bytes are text only. A binary STL may begin its header with
// "solid" too, but its facet count and facets soon bring bytes that are no text.
bool is_text(const unsigned char* bytes, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        if (!std::isprint(bytes[k]) && !std::isspace(bytes[k])) return false;
    return true;
}

// Text that starts (after blanks) with "solid": an ASCII STL.
bool looks_like_ascii_stl(const unsigned char* bytes, size_t n)
{
    size_t i = 0;
    while (i < n && std::isspace(bytes[i])) ++i;
    if (n - i < 5 || strncasecmp(reinterpret_cast<const char*>(bytes + i), "solid", 5) != 0) return false;
    return is_text(bytes, n);
}

// Why a read failed, from the file itself where it can be looked at again (a
// regular file) and from how the reader ended: stl when it was read as binary
// STL, recognised false when its first bytes named no format, atEnd when the
// reader ran into the end of the stream.
ReadError classify_failure(FILE* f, bool stl, bool recognised, bool atEnd)
{
    using E = ReadError;
    const int fd = fileno(f);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const long long size = st.st_size;
        if (size == 0) return E::Empty;
        unsigned char head[512];
        const ssize_t got = pread(fd, head, sizeof head, 0);
        if (got > 0 && looks_like_ascii_stl(head, size_t(got))) return E::AsciiStl;
        if (stl) {
            // Text throughout is no binary STL, whatever its name.
            if (got > 0 && is_text(head, size_t(got))) return E::UnknownFormat;
            if (size < 84 || got < 84) return E::Truncated;
            const unsigned long long facets = (unsigned long long)head[80] | (unsigned long long)head[81] << 8 |
                                              (unsigned long long)head[82] << 16 | (unsigned long long)head[83] << 24;
            if ((unsigned long long)(size - 84) < facets * 50ULL) return E::Truncated;
            return E::Damaged;
        }
    }
    if (!recognised) return E::UnknownFormat;
    if (atEnd) return E::Truncated;
    return E::Damaged;
}

template <class Fn>
bool guarded(Fn fn)
{
    try {
        return fn();
    } catch (...) {
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- public readers

bool load_stl(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_stl_impl(f, mesh); });
}

bool load_off(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_off_impl(f, mesh); });
}

bool load_sm(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_sm_impl(f, mesh); });
}

bool load_ray(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_ray_impl(f, mesh); });
}

bool load_obj_text(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_obj_text_impl(f, mesh); });
}

bool load_3ds(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_3ds_impl(f, mesh); });
}

bool load_vvd(FILE* f, Mesh* mesh)
{
    return guarded([&] { return load_vvd_impl(f, mesh); });
}

// ---------------------------------------------------------------- Mesh::read

static bool read_file(const char* filename, Mesh* mesh, ReadError& error)
{
    error = ReadError::CannotOpen;
    if (!filename || !*filename || !mesh) return false;

    FILE* f = nullptr;
    const char* name = filename;
    const bool stlStdin = has_prefix_nocase(filename, "stl:-");
    if (std::strcmp(filename, "-") == 0 || stlStdin) {
        f = stdin;
        name = "standard input";
    } else {
        // Opened without waiting: a named pipe would hold the open (and the
        // reads) until a writer came. Only a regular file is read.
        const int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            Mesh::eprintf("Error opening [%s] for reading: %s.\n", filename, std::strerror(errno));
            return false;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            Mesh::eprintf("Not reading [%s]: it is not a regular file.\n", filename);
            ::close(fd);
            error = ReadError::NotARegularFile;
            return false;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f = fdopen(fd, "rb");
        if (!f) {
            ::close(fd);
            return false;
        }
    }
    Mesh::dprintf("Reading %s... ", name);

    const bool stl = stlStdin || has_suffix_nocase(filename, ".stl");
    // The binary STL reader numbers the vertices itself (0 .. V-1, every corner
    // one of them): a mesh it filled from empty needs no index checks.
    const bool checked = stl && mesh->vertices.empty() && mesh->faces.empty() && mesh->tstrips.empty();
    bool recognised = true;
    take_invalid_coordinate();
    take_incomplete();
    const bool ok = guarded([&] {
        if (stl) return load_stl(f, mesh);
        return dispatch_by_magic(f, mesh, recognised);
    });
    const bool invalidCoordinate = take_invalid_coordinate();
    const bool incomplete = take_incomplete();
    if (!ok) {
        error = incomplete          ? ReadError::Incomplete
                : invalidCoordinate ? ReadError::InvalidCoordinates
                                    : classify_failure(f, stl, recognised, std::feof(f) != 0);
    } else if (mesh->vertices.empty()) {
        // A text file that reads as nothing may be an ASCII STL under another name.
        const bool asciiStl = classify_failure(f, stl, true, false) == ReadError::AsciiStl;
        error = asciiStl ? ReadError::AsciiStl : ReadError::NoVertices;
    }
    std::fclose(f);

    if (!ok || mesh->vertices.empty()) {
        Mesh::eprintf("Error reading file [%s].\n", name);
        return false;
    }
    Mesh::dprintf("Done.\n");
    if (checked) {
        error = ReadError::None;
        return true;
    }
    remap_index_range(mesh);
    if (!indices_valid(mesh)) {
        Mesh::eprintf("Error reading file [%s].\n", name);
        error = ReadError::FaceIndexOutOfRange;
        return false;
    }
    error = ReadError::None;
    return true;
}

Mesh* readMesh(const char* filename, ReadError* error)
{
    ReadError why = ReadError::Damaged;
    Mesh* mesh = new (std::nothrow) Mesh;
    if (mesh && !read_file(filename, mesh, why)) {
        delete mesh;
        mesh = nullptr;
    }
    if (error) *error = why;
    return mesh;
}

Mesh* Mesh::read(const char* filename)
{
    return readMesh(filename, nullptr);
}

Mesh* Mesh::read(const std::string& filename)
{
    return readMesh(filename.c_str(), nullptr);
}

bool Mesh::read_helper(const char* filename, Mesh* mesh)
{
    ReadError why = ReadError::None;
    return read_file(filename, mesh, why);
}

}  // namespace meshkernel
