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
#include <unistd.h>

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
// key triple is the float order of the position, and -0.0 / +0.0 (keys that differ
// by one) are folded together for comparison. The facets are read in large blocks
// (a regular file as one contiguous range of facets per thread, with pread), and
// each corner is looked up in a hash table of the distinct positions its range has
// seen so far (ids in order of first appearance; nearby facets share corners, so
// the table stays hot in cache). Afterwards only the distinct positions of all
// ranges are sorted, in parallel; each run of equal positions becomes one vertex,
// so vertices are numbered in (x, y, z) order, and the faces are renumbered. A
// position with a NaN coordinate never compares equal, so each such corner is a
// vertex of its own. The result does not depend on the number of threads.

struct Key {
    uint32_t k[3];
};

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

inline bool key_has_nan(const Key& k)
{
    return key_is_nan(k.k[0]) || key_is_nan(k.k[1]) || key_is_nan(k.k[2]);
}

inline uint32_t hash_key(const Key& k)
{
    uint64_t h = (uint64_t(canon(k.k[0])) << 32 | canon(k.k[1])) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(canon(k.k[2])) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return uint32_t(h >> 32);
}

inline bool same_position(const Key& a, const Key& b)
{
    return canon(a.k[0]) == canon(b.k[0]) && canon(a.k[1]) == canon(b.k[1]) && canon(a.k[2]) == canon(b.k[2]);
}

inline point key_point(const Key& k)
{
    point p;
    for (int i = 0; i < 3; ++i) {
        const uint32_t b = key_bits(k.k[i]);
        std::memcpy(&p[i], &b, 4);
    }
    return p;
}

// Sort record of one distinct position: the folded key triple (x, y in hi; z in the
// upper half of lo) and the position's id in the lower half of lo.
struct Rec {
    uint64_t hi, lo;
};

inline bool operator<(const Rec& a, const Rec& b)
{
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

constexpr uint32_t kEmpty = 0xffffffffu;

// LSD radix sort on the 96 key bits, 11 bits per pass; passes in which every record
// has the same digit are skipped. Stable, so equal keys keep their id order.
Rec* radix_sort(Rec* a, Rec* tmp, size_t n)
{
    constexpr int kPasses = 9, kBits = 11, kBuckets = 1 << kBits;
    auto digit = [](const Rec& r, int d) -> uint32_t {
        const int word = d / 3, shift = (d % 3) * kBits;
        const uint32_t w = word == 0 ? uint32_t(r.lo >> 32) : (word == 1 ? uint32_t(r.hi) : uint32_t(r.hi >> 32));
        return (w >> shift) & (kBuckets - 1);
    };
    std::vector<size_t> hist(size_t(kPasses) * kBuckets, 0);
    for (size_t i = 0; i < n; ++i)
        for (int d = 0; d < kPasses; ++d) ++hist[size_t(d) * kBuckets + digit(a[i], d)];
    Rec* src = a;
    Rec* dst = tmp;
    for (int d = 0; d < kPasses; ++d) {
        size_t* h = &hist[size_t(d) * kBuckets];
        if (n == 0 || h[digit(src[0], d)] == n) continue;
        size_t run = 0;
        for (int b = 0; b < kBuckets; ++b) {
            const size_t c = h[b];
            h[b] = run;
            run += c;
        }
        for (size_t i = 0; i < n; ++i) dst[h[digit(src[i], d)]++] = src[i];
        std::swap(src, dst);
    }
    return src;
}

// Sorts n records; the result is in a or in tmp (returned). With several threads a
// sample sort: splitters from a regular sample, a counting scatter into buckets,
// buckets sorted in parallel.
Rec* parallel_sort(Rec* a, Rec* tmp, size_t n)
{
    const int threads = omp_get_max_threads();
    if (n < 4096) {
        std::sort(a, a + n);
        return a;
    }
    if (threads <= 1 || n < (size_t(1) << 15)) return radix_sort(a, tmp, n);
    const int B = std::min(256, threads * 16);  // buckets
    const int P = 64;                            // scan chunks
    const size_t perSample = 32;
    std::vector<Rec> sample(size_t(B) * perSample);
    for (size_t i = 0; i < sample.size(); ++i) sample[i] = a[i * n / sample.size()];
    std::sort(sample.begin(), sample.end());
    std::vector<Rec> split(size_t(B) - 1);
    for (int b = 0; b + 1 < B; ++b) split[b] = sample[size_t(b + 1) * perSample];

    std::vector<uint8_t> bucket(n);
    std::vector<size_t> hist(size_t(P) * B, 0);
#pragma omp parallel for schedule(static)
    for (int p = 0; p < P; ++p) {
        const size_t lo = n * p / P, hi = n * (p + 1) / P;
        size_t* h = &hist[size_t(p) * B];
        for (size_t i = lo; i < hi; ++i) {
            const int b = int(std::upper_bound(split.begin(), split.end(), a[i]) - split.begin());
            bucket[i] = uint8_t(b);
            ++h[b];
        }
    }
    std::vector<size_t> bucketStart(size_t(B) + 1, 0);
    {
        size_t run = 0;
        for (int b = 0; b < B; ++b) {
            bucketStart[b] = run;
            for (int p = 0; p < P; ++p) {
                const size_t c = hist[size_t(p) * B + b];
                hist[size_t(p) * B + b] = run;
                run += c;
            }
        }
        bucketStart[B] = run;
    }
#pragma omp parallel for schedule(static)
    for (int p = 0; p < P; ++p) {
        const size_t lo = n * p / P, hi = n * (p + 1) / P;
        size_t* pos = &hist[size_t(p) * B];
        for (size_t i = lo; i < hi; ++i) tmp[pos[bucket[i]]++] = a[i];
    }
#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < B; ++b) std::sort(tmp + bucketStart[b], tmp + bucketStart[b + 1]);
    return tmp;
}

// Largest facet count read (3 n corner ids must fit an int).
constexpr size_t kMaxFacets = size_t(INT_MAX) / 3;

// Distinct corner positions in order of first appearance, with an open-addressing
// table of their ids that doubles when half full.
class PositionSet {
public:
    explicit PositionSet(size_t expected)
    {
        size_t m = 1024;
        while (m < 2 * expected && m < (size_t(1) << 31)) m <<= 1;
        rehash(m);
        keys_.reserve(expected);
    }

    // Slot to look at first for k (for prefetching).
    const uint32_t* home(uint32_t h) const { return &table_->get()[h & mask_]; }

    // Id of k's position, adding it when new. NaN positions are always new.
    uint32_t insert(const Key& k, uint32_t h)
    {
        if (key_has_nan(k)) {
            keys_.push_back(k);
            return uint32_t(keys_.size() - 1);
        }
        uint32_t* t = table_->get();
        uint32_t s = h & mask_;
        for (;;) {
            const uint32_t cur = t[s];
            if (cur == kEmpty) {
                const uint32_t id = uint32_t(keys_.size());
                keys_.push_back(k);
                t[s] = id;
                if (2 * ++hashed_ > size_) rehash(2 * size_);
                return id;
            }
            if (same_position(keys_[cur], k)) return cur;
            s = (s + 1) & mask_;
        }
    }

    const std::vector<Key>& keys() const { return keys_; }
    void release_table() { table_.reset(); }

private:
    void rehash(size_t m)
    {
        auto t = std::make_unique<ScratchArray<uint32_t>>(m);
        uint32_t* p = t->get();
        std::fill(p, p + m, kEmpty);
        const uint32_t mask = uint32_t(m - 1);
        for (size_t id = 0; id < keys_.size(); ++id) {
            if (key_has_nan(keys_[id])) continue;
            uint32_t s = hash_key(keys_[id]) & mask;
            while (p[s] != kEmpty) s = (s + 1) & mask;
            p[s] = uint32_t(id);
        }
        table_ = std::move(t);
        size_ = m;
        mask_ = mask;
    }

    std::vector<Key> keys_;
    std::unique_ptr<ScratchArray<uint32_t>> table_;
    size_t size_ = 0;
    size_t hashed_ = 0;
    uint32_t mask_ = 0;
};

// One contiguous range of facets, welded on its own: the distinct positions of
// the range and, in the faces, each corner's id in that set.
struct StlPart {
    size_t first = 0, count = 0;
    std::unique_ptr<PositionSet> set;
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

// Reads the part's facets, either from the stream (growing the faces with the data)
// or with pread from byte offset `data` of the file (faces already sized), and
// inserts every corner into the part's position set.
bool read_stl_part(FILE* f, int fd, off_t data, StlPart& part, Mesh* mesh, size_t fbase, bool stream,
                   size_t trusted)
{
    const size_t block = std::clamp<size_t>(trusted, 1, 16384);  // facets per read
    std::unique_ptr<unsigned char[]> buf(new unsigned char[50 * block]);
    std::unique_ptr<Key[]> bkeys(new Key[3 * block]);
    std::unique_ptr<uint32_t[]> bhash(new uint32_t[3 * block]);
    // A closed mesh has about half as many vertices as facets.
    part.set = std::make_unique<PositionSet>(std::min<size_t>(trusted, 1 << 22) / 2 + 16);
    PositionSet& positions = *part.set;
    size_t done = 0;
    while (done < part.count) {
        const size_t want = std::min(part.count - done, block);
        const size_t got = stream ? fread_unlocked(buf.get(), 50, want, f)
                                  : pread_all(fd, buf.get(), 50 * want, data + off_t(50 * (part.first + done))) / 50;
        for (size_t i = 0; i < got; ++i) {
            const unsigned char* r = buf.get() + 50 * i + 12;
            for (int c = 0; c < 3; ++c) {
                Key& k = bkeys[3 * i + c];
                for (int a = 0; a < 3; ++a) k.k[a] = order_key(le32(r + 12 * c + 4 * a));
                bhash[3 * i + c] = hash_key(k);
            }
        }
        if (stream) mesh->faces.resize(fbase + done + got);
        Mesh::Face* faces = mesh->faces.data() + fbase + part.first + done;
        const size_t nc = 3 * got;
        constexpr size_t ahead = 8;
        for (size_t c = 0; c < nc; ++c) {
            if (c + ahead < nc) __builtin_prefetch(positions.home(bhash[c + ahead]));
            faces[c / 3][int(c % 3)] = int(positions.insert(bkeys[c], bhash[c]));
        }
        if (got < want) return false;
        done += want;
    }
    positions.release_table();
    return true;
}

// Facet count from which a regular file is read and welded by several threads.
constexpr size_t kParallelFacets = size_t(1) << 16;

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

    // A regular file is split into one range of facets per thread, each read with
    // pread and welded on its own; the ranges' position sets are merged below.
    // Anything else (standard input) is one range read from the stream, its tables
    // growing with the data (the count is not trusted).
    const int fd = fileno(f);
    const off_t data = left >= 0 ? ftello(f) : -1;
    const int threads = omp_get_max_threads();
    const bool parallel = left >= 0 && fd >= 0 && data >= 0 && threads > 1 && n >= kParallelFacets;
    const int T = parallel ? threads : 1;
    std::vector<StlPart> parts(static_cast<size_t>(T));
    for (int t = 0; t < T; ++t) {
        parts[t].first = n * size_t(t) / size_t(T);
        parts[t].count = n * size_t(t + 1) / size_t(T) - parts[t].first;
    }
    if (parallel) {
        reserve_huge(mesh->faces, fbase + n);
        mesh->faces.resize(fbase + n);
#pragma omp parallel for schedule(static, 1) num_threads(T)
        for (int t = 0; t < T; ++t) {
            try {
                parts[t].ok = read_stl_part(f, fd, data, parts[t], mesh, fbase, false, parts[t].count);
            } catch (...) {
                parts[t].ok = false;
            }
        }
        fseeko(f, data + off_t(50 * n), SEEK_SET);
    } else {
        // Without a known size (standard input) the count is not trusted.
        const size_t trusted = left >= 0 ? n : std::min<size_t>(n, 4096);
        reserve_huge(mesh->faces, fbase + trusted);
        parts[0].ok = read_stl_part(f, fd, data, parts[0], mesh, fbase, true, trusted);
    }
    std::vector<size_t> offset(size_t(T) + 1, 0);
    for (int t = 0; t < T; ++t) {
        if (!parts[t].ok) return false;
        offset[t + 1] = offset[t] + parts[t].set->keys().size();
    }
    const size_t total = offset[T];
    const size_t ncorners = 3 * n;
    if (total == 0) {
        Mesh::dprintf("\nPoints Collapsing %f %i-%i\n", -1.0, 0, 0);
        return true;
    }

    // All positions of all ranges, sorted; equal positions (found in several
    // ranges) end up next to each other in the order of their ranges.
    ScratchArray<Rec> recs(total);
    ScratchArray<Rec> tmp(total);
#pragma omp parallel for schedule(static, 1) num_threads(T)
    for (int t = 0; t < T; ++t) {
        const std::vector<Key>& keys = parts[t].set->keys();
        for (size_t i = 0; i < keys.size(); ++i) {
            const Key& k = keys[i];
            recs[offset[t] + i] = Rec{uint64_t(canon(k.k[0])) << 32 | canon(k.k[1]),
                                      uint64_t(canon(k.k[2])) << 32 | uint64_t(offset[t] + i)};
        }
    }
    const Rec* sorted = parallel_sort(recs.get(), tmp.get(), total);

    // Each run of equal positions (a NaN position is a run of its own) is one
    // vertex, numbered in sorted order; its position is that of the run's first
    // record, the earliest corner in the file.
    auto starts_vertex = [sorted](size_t i) {
        const Rec& r = sorted[i];
        if (key_is_nan(uint32_t(r.hi >> 32)) || key_is_nan(uint32_t(r.hi)) || key_is_nan(uint32_t(r.lo >> 32)))
            return true;
        return i == 0 || r.hi != sorted[i - 1].hi || (r.lo >> 32) != (sorted[i - 1].lo >> 32);
    };
    auto key_of = [&](uint32_t id) -> const Key& {
        const int t = int(std::upper_bound(offset.begin(), offset.end(), size_t(id)) - offset.begin()) - 1;
        return parts[size_t(t)].set->keys()[id - offset[size_t(t)]];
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
    ScratchArray<uint32_t> vertexOf(total);
#pragma omp parallel for schedule(static) if (P > 1)
    for (int p = 0; p < P; ++p) {
        uint32_t v = uint32_t(startsBefore[size_t(p)]) - 1;
        for (size_t i = total * size_t(p) / size_t(P); i < total * size_t(p + 1) / size_t(P); ++i) {
            const uint32_t id = uint32_t(sorted[i].lo);
            if (starts_vertex(i)) verts[++v] = key_point(key_of(id));
            vertexOf[id] = v;
        }
    }

    // Corner ids of each range become vertex numbers.
    const int vb = int(vbase);
#pragma omp parallel for schedule(static, 1) num_threads(T)
    for (int t = 0; t < T; ++t) {
        Mesh::Face* faces = mesh->faces.data() + fbase + parts[t].first;
        const uint32_t* map = vertexOf.get() + offset[t];
        for (size_t k = 0; k < parts[t].count; ++k)
            for (int j = 0; j < 3; ++j) faces[k][j] = vb + int(map[uint32_t(faces[k][j])]);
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

bool dispatch_by_magic(FILE* f, Mesh* mesh)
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
        if (c2 != 'M') return false;
        return load_3ds(f, mesh);
    }
    case 'O': {
        char buf[3];
        if (!std::fgets(buf, sizeof buf, f)) {
            Mesh::eprintf("Can't read header.\n");
            return false;
        }
        if (std::strcmp(buf, "FF") != 0) return false;
        return load_off(f, mesh);
    }
    case 'V': {
        char buf[5];
        if (!std::fgets(buf, sizeof buf, f)) {
            Mesh::eprintf("Can't read header.\n");
            return false;
        }
        if (std::strcmp(buf, "IVID") != 0) return false;
        return load_vvd(f, mesh);
    }
    case 'p': {
        char buf[4];
        if (!std::fgets(buf, sizeof buf, f)) {
            Mesh::eprintf("Can't read header.\n");
            return false;
        }
        if (buf[0] != 'l' || buf[1] != 'y') return false;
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

Mesh* Mesh::read(const char* filename)
{
    Mesh* mesh = new (std::nothrow) Mesh;
    if (!mesh) return nullptr;
    if (read_helper(filename, mesh)) return mesh;
    delete mesh;
    return nullptr;
}

Mesh* Mesh::read(const std::string& filename)
{
    return read(filename.c_str());
}

bool Mesh::read_helper(const char* filename, Mesh* mesh)
{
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
            eprintf("Error opening [%s] for reading: %s.\n", filename, std::strerror(errno));
            return false;
        }
    }
    dprintf("Reading %s... ", name);

    const bool ok = guarded([&] {
        if (stlStdin || has_suffix_nocase(filename, ".stl")) return load_stl(f, mesh);
        return dispatch_by_magic(f, mesh);
    });
    std::fclose(f);

    if (!ok || mesh->vertices.empty()) {
        eprintf("Error reading file [%s].\n", name);
        return false;
    }
    dprintf("Done.\n");
    remap_index_range(mesh);
    if (!indices_valid(mesh)) {
        eprintf("Error reading file [%s].\n", name);
        return false;
    }
    return true;
}

}  // namespace meshkernel
