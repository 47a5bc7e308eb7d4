// Mesh file reading: Mesh::read opens a file, picks the format (binary STL by the
// name, everything else by the first bytes), runs the format's reader, checks the
// result and repairs a shifted (1-based) index range. The STL, OFF, SM, RAY, OBJ,
// 3DS and VVD readers live here; PLY and the shared body readers in PlyRead.cpp.
//
// Files are untrusted: a reader fails rather than trust a count the data does not
// back, and no face or strip index outside 0 .. V-1 ever reaches a returned mesh.
#include <omp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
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
// Corner positions become order-preserving integer keys: the unsigned order of a
// key is the float order of the coordinate, and -0.0 / +0.0 (keys that differ by
// one) are folded together wherever positions are compared. A regular file is read
// with pread in ranges of facets that threads weld at once; each corner is looked
// up among the positions its range has seen (a small cache of recent positions in
// front of a hash table), a new position getting the range's next record number,
// so records are numbered in file order of first appearance. The records of all
// ranges (a position met by several ranges has a record in each) are then sorted
// by (x, y, z), ties in record order: a radix sort on x, then each run of equal x
// sorted by (y, z). Each run of equal positions becomes one vertex with the
// position of its first record, the earliest corner in the file, so vertices are
// numbered in (x, y, z) order and the result depends neither on the ranges nor on
// the number of threads. A position with a NaN coordinate never compares equal,
// so each such corner is a vertex of its own.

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
    return key_is_nan(r.k[0]) || key_is_nan(r.k[1]) || key_is_nan(r.k[2]);
}

inline bool same_x(const Rec& a, const Rec& b)
{
    return canon(a.k[0]) == canon(b.k[0]);
}

inline bool same_position(const Rec& a, const Rec& b)
{
    return canon(a.k[0]) == canon(b.k[0]) && canon(a.k[1]) == canon(b.k[1]) && canon(a.k[2]) == canon(b.k[2]);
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

// Hash of a position's folded keys. Keys of round numbers have many zero low bits,
// so all bits must be mixed: the cache takes the low bits, tables scale the hash.
inline uint32_t hash_position(uint32_t x, uint32_t y, uint32_t z)
{
    uint64_t h = (uint64_t(x) << 32 | y) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(z) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return uint32_t(h >> 32);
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
            const size_t len = j - i;
            if (len >= kLongRun) {
                longRuns[size_t(c)].emplace_back(i, j);
            } else if (len <= 16) {  // insertion sort, stable
                for (size_t k = i + 1; k < j; ++k) {
                    const Rec r = a[k];
                    size_t m = k;
                    for (; m > i && yz_less(r, a[m - 1]); --m) a[m] = a[m - 1];
                    a[m] = r;
                }
            } else if (len > 1) {
                std::sort(a + i, a + j, rec_less);
            }
            i = j;
        }
    }
    // Long runs one after the other, each by a (parallel) stable radix sort on z,
    // then y.
    for (const auto& runs : longRuns)
        for (const auto& [i, j] : runs) {
            Rec* r = radix_sort_word(a + i, tmp + i, j - i, 2);
            Rec* other = r == a + i ? tmp + i : a + i;
            r = radix_sort_word(r, other, j - i, 1);
            if (r != a + i) std::memcpy(a + i, r, (j - i) * sizeof(Rec));
        }
}

// Sorts n records into the full order (rec_less); the result is in a or in tmp
// (returned).
Rec* sort_positions(Rec* a, Rec* tmp, size_t n)
{
    if (n < 4096) {
        std::sort(a, a + n, rec_less);
        return a;
    }
    Rec* r = radix_sort_word(a, tmp, n, 0);
    Rec* other = r == a ? tmp : a;
    sort_equal_x_runs(r, other, n);
    return r;
}

// Largest facet count read (3 n corner ids must fit an int).
constexpr size_t kMaxFacets = size_t(INT_MAX) / 3;

// The distinct positions one range of facets has seen, numbered in order of first
// appearance: an open-addressing table of their keys (as read, compared folded)
// and numbers, the hash scaled to its size (not a power of two, so that it can be
// sized closely), growing when three quarters full, and in front of it a small
// direct-mapped cache of recently met positions (a corner of a closed mesh repeats
// within a few facet rows, so most lookups end there). Positions with a NaN
// coordinate are never equal to anything and are kept aside. Table and cache
// entries are Recs: keys and a number.
class PositionTable {
public:
    // Cache tags: 0 none, record number + 1, or kPending | n for a position whose
    // lookup is queued as number n.
    static constexpr uint32_t kPending = 0x80000000u;

    // Table size for about `expected` positions (two thirds full).
    static size_t slots_for(size_t expected) { return std::max<size_t>(1024, expected + expected / 2); }

    // A table in the caller's memory of m = slots_for(...) entries, which must
    // outlive it; it is cleared here. Growing moves the table to memory of its own.
    PositionTable(Rec* slots, size_t m) : recent_(new Rec[kRecent]), slots_(slots), size_(m)
    {
        std::memset(static_cast<void*>(recent_.get()), 0, kRecent * sizeof(Rec));
        std::memset(static_cast<void*>(slots_), 0, m * sizeof(Rec));
    }

    // Cache tag of position (x, y, z) (folded keys, hash h).
    uint32_t cached(uint32_t x, uint32_t y, uint32_t z, uint32_t h) const
    {
        const Rec& e = recent_[h & (kRecent - 1)];
        return e.k[0] == x && e.k[1] == y && e.k[2] == z ? e.id : 0;
    }

    // Notes in the cache that the lookup of (x, y, z) is queued as number n.
    void mark_pending(uint32_t x, uint32_t y, uint32_t z, uint32_t h, size_t n)
    {
        recent_[h & (kRecent - 1)] = Rec{{x, y, z}, kPending | uint32_t(n & (kPending - 1))};
    }

    // Entry to look at first for hash h (for prefetching).
    const void* home(uint32_t h) const { return &slots_[slot_of(h, size_)]; }

    // Record number of corner c's position (keys as read, hash h of the folded
    // keys); a new position gets the next number.
    uint32_t find_or_add(const Rec& c, uint32_t h)
    {
        const uint32_t x = canon(c.k[0]), y = canon(c.k[1]), z = canon(c.k[2]);
        if (key_is_nan(x) || key_is_nan(y) || key_is_nan(z)) {
            nan_.push_back(Rec{{c.k[0], c.k[1], c.k[2]}, records_});
            return records_++;
        }
        for (size_t s = slot_of(h, size_);; s = s + 1 == size_ ? 0 : s + 1) {
            Rec& e = slots_[s];  // id: record number + 1, 0 for an empty entry
            if (e.id == 0) {
                e = Rec{{c.k[0], c.k[1], c.k[2]}, ++records_};
                recent_[h & (kRecent - 1)] = Rec{{x, y, z}, e.id};
                if (4 * ++used_ > 3 * size_) grow();
                return records_ - 1;
            }
            if (canon(e.k[0]) == x && canon(e.k[1]) == y && canon(e.k[2]) == z) {
                recent_[h & (kRecent - 1)] = Rec{{x, y, z}, e.id};
                return e.id - 1;
            }
        }
    }

    size_t records() const { return records_; }

    // Writes record n (keys as read, number base + n) to out[n] for every n.
    void emit(Rec* out, size_t base) const
    {
        for (size_t i = 0; i < size_; ++i) {
            const Rec& e = slots_[i];
            if (e.id != 0) out[e.id - 1] = Rec{{e.k[0], e.k[1], e.k[2]}, uint32_t(base + e.id - 1)};
        }
        for (const Rec& r : nan_) out[r.id] = Rec{{r.k[0], r.k[1], r.k[2]}, uint32_t(base + r.id)};
    }

private:
    static constexpr size_t kRecent = 4096;

    // First slot for hash h in a table of m slots.
    static size_t slot_of(uint32_t h, size_t m) { return size_t((uint64_t(h) * m) >> 32); }

    // Moves the entries to a table twice the size.
    void grow()
    {
        const size_t m = 2 * size_;
        auto next = std::make_unique<ScratchArray<Rec>>(m);
        Rec* t = next->get();
        std::memset(static_cast<void*>(t), 0, m * sizeof(Rec));
        for (size_t i = 0; i < size_; ++i) {
            const Rec& e = slots_[i];
            if (e.id == 0) continue;
            size_t s = slot_of(hash_position(canon(e.k[0]), canon(e.k[1]), canon(e.k[2])), m);
            while (t[s].id != 0) s = s + 1 == m ? 0 : s + 1;
            t[s] = e;
        }
        own_ = std::move(next);
        slots_ = t;
        size_ = m;
    }

    std::unique_ptr<Rec[]> recent_;  // folded keys and tag
    Rec* slots_;
    std::unique_ptr<ScratchArray<Rec>> own_;  // the table once it has grown
    std::vector<Rec> nan_;                     // records of NaN positions, number in id
    size_t size_;
    size_t used_ = 0;
    uint32_t records_ = 0;
};

// One contiguous range of facets, welded on its own: the distinct positions of the
// range and, in the faces, each corner's record number.
struct StlRange {
    size_t first = 0, count = 0;
    size_t tableAt = 0, tableSize = 0;  // the range's part of the shared table memory
    std::unique_ptr<PositionTable> positions;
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

// Reads the range's facets, either from the stream (growing the faces with the
// data) or with pread from byte offset `data` of the file (faces already sized),
// and gives every corner the record number of its position. A corner whose
// position is in the cache of recent positions is settled at once. The others wait
// in a short queue, their table slots prefetched, and are looked up in file order,
// so records stay numbered by first appearance; a corner whose position is already
// queued waits too and then takes the result of that earlier lookup.
bool read_stl_range(FILE* f, int fd, off_t data, StlRange& range, Rec* tables, Mesh* mesh, size_t fbase,
                    bool stream, size_t trusted)
{
    const size_t block = std::clamp<size_t>(trusted, 1, 4096);  // facets per read
    std::unique_ptr<unsigned char[]> buf(new unsigned char[50 * block]);
    range.positions = std::make_unique<PositionTable>(tables + range.tableAt, range.tableSize);
    PositionTable& table = *range.positions;

    constexpr size_t kQueue = 16;  // a power of two
    struct Queued {
        Rec corner;     // keys as read; id: corner number in the block
        uint32_t hash;  // of the folded keys
        uint32_t tag;   // 0, or PositionTable::kPending | n: take the result of lookup n
    } queue[kQueue];
    uint32_t result[kQueue];  // record number of each settled lookup, by number mod kQueue
    size_t head = 0, tail = 0;
    int* ids = nullptr;  // record number per corner of the current block
    auto settle_oldest = [&] {
        const Queued& q = queue[head % kQueue];
        const uint32_t id = q.tag != 0 ? result[q.tag % kQueue] : table.find_or_add(q.corner, q.hash);
        result[head++ % kQueue] = id;
        ids[q.corner.id] = int(id);
    };

    size_t done = 0;
    while (done < range.count) {
        const size_t want = std::min(range.count - done, block);
        const size_t got = stream ? fread_unlocked(buf.get(), 50, want, f)
                                  : pread_all(fd, buf.get(), 50 * want, data + off_t(50 * (range.first + done))) / 50;
        if (stream) mesh->faces.resize(fbase + done + got);
        ids = &mesh->faces[fbase + range.first + done][0];
        for (size_t i = 0; i < got; ++i) {
            const unsigned char* r = buf.get() + 50 * i + 12;
            for (int c = 0; c < 3; ++c, r += 12) {
                const Rec k{{order_key(le32(r)), order_key(le32(r + 4)), order_key(le32(r + 8))}, uint32_t(3 * i + c)};
                const uint32_t x = canon(k.k[0]), y = canon(k.k[1]), z = canon(k.k[2]);
                const uint32_t h = hash_position(x, y, z);
                const uint32_t tag = table.cached(x, y, z, h);
                if (tag != 0 && !(tag & PositionTable::kPending)) {
                    ids[k.id] = int(tag - 1);
                    continue;
                }
                if (tail - head == kQueue) settle_oldest();
                queue[tail % kQueue] = Queued{k, h, tag};
                if (tag == 0) {
                    __builtin_prefetch(table.home(h));
                    if (!key_is_nan(x) && !key_is_nan(y) && !key_is_nan(z)) table.mark_pending(x, y, z, h, tail);
                }
                ++tail;
            }
        }
        while (head != tail) settle_oldest();
        if (got < want) return false;
        done += want;
    }
    return true;
}

// A regular file of at least kSplitFacets facets is read in ranges of at most
// kRangeFacets facets (a multiple of the thread count), each welded on its own
// with a position table small enough to stay in cache. Threads take the ranges as
// they come free, several each: on a busy machine a thread that is kept waiting
// holds up one small range, not a whole share.
constexpr size_t kSplitFacets = size_t(1) << 16;
constexpr size_t kRangeFacets = size_t(1) << 15;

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

    // A regular file is read with pread, in ranges that threads weld at once.
    // Anything else (standard input) is one range read from the stream, its tables
    // growing with the data (the count is not trusted).
    const int fd = fileno(f);
    const off_t data = left >= 0 ? ftello(f) : -1;
    const bool regular = left >= 0 && fd >= 0 && data >= 0;
    const size_t threads = size_t(std::max(1, omp_get_max_threads()));
    const size_t perThread = (n + threads * kRangeFacets - 1) / (threads * kRangeFacets);
    const size_t R = !regular || n < kSplitFacets ? 1 : threads * perThread;
    const int T = int(std::min(threads, R));
    const size_t trusted = regular ? n : std::min<size_t>(n, 4096);
    std::vector<StlRange> ranges(R);
    size_t tableSlots = 0;
    for (size_t r = 0; r < R; ++r) {
        StlRange& range = ranges[r];
        range.first = n * r / R;
        range.count = n * (r + 1) / R - range.first;
        // A closed mesh has about half as many vertices as facets.
        range.tableAt = tableSlots;
        range.tableSize =
            PositionTable::slots_for(std::min<size_t>(regular ? range.count : trusted, 1 << 22) / 2 + 16);
        tableSlots += range.tableSize;
    }
    // The ranges' position tables share one block, which later serves the sort.
    auto tables = std::make_unique<ScratchArray<Rec>>(tableSlots);
    if (regular) {
        reserve_huge(mesh->faces, fbase + n);
        mesh->faces.resize(fbase + n);
#pragma omp parallel for schedule(dynamic, 1) num_threads(T) if (T > 1)
        for (size_t r = 0; r < R; ++r) {
            try {
                ranges[r].ok =
                    read_stl_range(f, fd, data, ranges[r], tables->get(), mesh, fbase, false, ranges[r].count);
            } catch (...) {
                ranges[r].ok = false;
            }
        }
        fseeko(f, data + off_t(50 * n), SEEK_SET);
    } else {
        reserve_huge(mesh->faces, fbase + trusted);
        ranges[0].ok = read_stl_range(f, fd, data, ranges[0], tables->get(), mesh, fbase, true, trusted);
    }
    std::vector<size_t> offset(R + 1, 0);
    for (size_t r = 0; r < R; ++r) {
        if (!ranges[r].ok) return false;
        offset[r + 1] = offset[r] + ranges[r].positions->records();
    }
    const size_t total = offset[R];
    const size_t ncorners = 3 * n;
    if (total == 0) {
        Mesh::dprintf("\nPoints Collapsing %f %i-%i\n", -1.0, 0, 0);
        return true;
    }

    // The records of all ranges in one array, numbered in file order, then sorted.
    ScratchArray<Rec> recs(total);
#pragma omp parallel for schedule(dynamic, 1) num_threads(T) if (T > 1)
    for (size_t r = 0; r < R; ++r) {
        ranges[r].positions->emit(recs.get() + offset[r], offset[r]);
        ranges[r].positions.reset();
    }
    if (tableSlots < total) tables = std::make_unique<ScratchArray<Rec>>(total);
    Rec* scratch = tables->get();
    const Rec* sorted = sort_positions(recs.get(), scratch, total);
    // The other buffer is free again: its first 4 total bytes take the vertex of
    // each record (dense, so that the scattered writes below stay in cache).
    uint32_t* vertexOf = reinterpret_cast<uint32_t*>(sorted == recs.get() ? scratch : recs.get());

    // Each run of equal positions (a NaN position is a run of its own) is one
    // vertex, numbered in sorted order; its position is that of the run's first
    // record, the earliest corner in the file.
    auto starts_vertex = [sorted](size_t i) {
        return i == 0 || has_nan(sorted[i]) || !same_position(sorted[i], sorted[i - 1]);
    };
    const int P = total > size_t(kParallelMin) ? 64 : 1;
    std::vector<size_t> startsBefore(size_t(P) + 1, 0);
#pragma omp parallel for schedule(static) if (P > 1)
    for (int p = 0; p < P; ++p) {
        size_t c = 0;
        for (size_t i = total * size_t(p) / size_t(P); i < total * size_t(p + 1) / size_t(P); ++i) c += starts_vertex(i);
        startsBefore[size_t(p) + 1] = c;
    }
    for (int p = 0; p < P; ++p) startsBefore[size_t(p) + 1] += startsBefore[size_t(p)];
    const size_t nd = startsBefore[P];
    if (vbase + nd > size_t(INT_MAX)) return false;
    reserve_huge(mesh->vertices, vbase + nd);
    mesh->vertices.resize(vbase + nd);
    point* verts = mesh->vertices.data() + vbase;
#pragma omp parallel for schedule(static) if (P > 1)
    for (int p = 0; p < P; ++p) {
        uint32_t v = uint32_t(startsBefore[size_t(p)]) - 1;
        for (size_t i = total * size_t(p) / size_t(P); i < total * size_t(p + 1) / size_t(P); ++i) {
            if (starts_vertex(i)) verts[++v] = rec_point(sorted[i]);
            vertexOf[sorted[i].id] = v;
        }
    }

    // Record numbers of each range become vertex numbers.
    const int vb = int(vbase);
#pragma omp parallel for schedule(dynamic, 1) num_threads(T) if (T > 1)
    for (size_t r = 0; r < R; ++r) {
        int* ids = &mesh->faces[fbase + ranges[r].first][0];
        const uint32_t* map = vertexOf + offset[r];
        for (size_t c = 0; c < 3 * ranges[r].count; ++c) ids[c] = vb + int(map[uint32_t(ids[c])]);
    }

    Mesh::dprintf("\nPoints Collapsing %f %i-%i\n", double(ncorners / nd), int(nd), int(ncorners - nd));
    return true;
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
            if (!scan_float(f, p[0]) || !scan_float(f, p[1]) || !scan_float(f, p[2])) return false;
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
    for (;;) {
        skip_comments(f);
        if (!std::fgets(line, sizeof line, f)) return std::feof(f) != 0;
        if (obj_keyword(line, "v")) {
            point p;
            if (std::sscanf(line + 1, "%f %f %f", &p[0], &p[1], &p[2]) != 3) return false;
            mesh->vertices.push_back(p);
        } else if (obj_keyword(line, "vn")) {
            point n;
            if (std::sscanf(line + 2, "%f %f %f", &n[0], &n[1], &n[2]) != 3) return false;
            mesh->normals.push_back(n);
        } else if (obj_keyword(line, "vt")) {
            float u, v;
            if (std::sscanf(line + 2, "%f %f", &u, &v) != 2) return false;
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
        f = std::fopen(filename, "rb");
        if (!f) {
            Mesh::eprintf("Error opening [%s] for reading: %s.\n", filename, std::strerror(errno));
            return false;
        }
    }
    Mesh::dprintf("Reading %s... ", name);

    const bool stl = stlStdin || has_suffix_nocase(filename, ".stl");
    // The binary STL reader numbers the vertices itself (0 .. V-1, every corner
    // one of them): a mesh it filled from empty needs no index checks.
    const bool checked = stl && mesh->vertices.empty() && mesh->faces.empty() && mesh->tstrips.empty();
    bool recognised = true;
    const bool ok = guarded([&] {
        if (stl) return load_stl(f, mesh);
        return dispatch_by_magic(f, mesh, recognised);
    });
    if (!ok) {
        error = classify_failure(f, stl, recognised, std::feof(f) != 0);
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
