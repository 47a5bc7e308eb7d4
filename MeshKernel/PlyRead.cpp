// PLY reading (ASCII, binary little- and big-endian) and the body readers shared
// with the other formats: vertex blocks, face blocks, triangle strips, range grids
// and polygon tessellation. Also the small stream helpers of all readers.
//
// Counts and sizes come from untrusted files: tables grow with the data actually
// read (a reservation is bounded by what the rest of the file can hold), record
// sizes are capped, offsets are checked against the record before any copy, and
// text tokens are length-limited.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "MeshReaders.h"

namespace meshkernel {

namespace read_detail {

// Position comes from ftello, so data buffered by stdio but not yet read still counts as left. The
// result is -1 when the length can't be known (a pipe, a closed stream, a failed call) and 0 at or
// past the end; callers must test for >= 0 before they use it as a limit.
long long bytes_left(FILE* f)
{
    const int fd = fileno(f);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t pos = ftello(f);
    if (pos < 0) return -1;
    return st.st_size > pos ? (long long)(st.st_size - pos) : 0;
}

// Smaller of the announced count and what the rest of the file could hold at minBytes per item.
// With count 1000000, minBytes 12 and 1200 bytes left, the cap is 1200 / 12 + 1 = 101, so 101 is
// returned. A stream of unknown length gets at most 4096. The result is a capacity and no limit on
// what is read later.
size_t reserve_hint(FILE* f, long long count, long long minBytes)
{
    if (count <= 0) return 0;
    // Keeps the division below defined when a caller passes a record size of zero.
    if (minBytes < 1) minBytes = 1;
    const long long left = bytes_left(f);
    const long long cap = left >= 0 ? left / minBytes + 1 : 4096;
    return size_t(std::min(count, cap));
}

// Seeks when the stream can, otherwise reads and discards in 64 KiB pieces. A seek past the end of
// a regular file succeeds, so a shortage is not reported here but shows up as a failed read in the
// next reader.
void skip_bytes(FILE* f, long long n)
{
    if (n <= 0) return;
    if (fseeko(f, off_t(n), SEEK_CUR) == 0) return;
    char buf[65536];
    while (n > 0) {
        const size_t chunk = size_t(std::min<long long>(n, sizeof buf));
        const size_t got = fread_unlocked(buf, 1, chunk, f);
        if (got == 0) return;
        n -= (long long)got;
    }
}

// Consumes white space and '#' lines up to the first other character, which is put back for the
// next scan. One character of push-back is what ungetc guarantees, so nothing else may be pushed
// back before the next read.
void skip_comments(FILE* f)
{
    int c;
    while ((c = getc_unlocked(f)) != EOF) {
        if (std::isspace(c)) continue;
        if (c == '#') {
            while ((c = getc_unlocked(f)) != EOF && c != '\n') {
            }
            continue;
        }
        ungetc(c, f);
        return;
    }
}

// Success means the full n bytes arrived; a partial read gives false with the buffer partly
// filled. A request for zero bytes succeeds even at the end of the file.
bool read_exact(FILE* f, void* buf, size_t n)
{
    return n == 0 || fread_unlocked(buf, 1, n, f) == n;
}

namespace {

// Set when a coordinate token is not a number and kept until take_invalid_coordinate clears it.
// The readers return a plain false for both a bad token and a file that ends early, so this flag
// carries the difference. It is per thread, so loads running in parallel do not see each other's
// notes.
thread_local bool t_invalidCoordinate = false;

// End means that no token was left to read; NotANumber covers malformed tokens as well as overlong
// ones.
enum class Token { Number, NotANumber, End };

// The number of a text token, read the same in every locale (a dot is the decimal
// point, a comma ends nothing). The token must be a number as a whole; values
// beyond the float range become infinite, as the C scanners make them.
bool parse_number(const char* b, const char* e, float& x)
{
    // std::from_chars accepts a leading minus but no leading plus, so one plus is stepped over
    // here.
    if (b < e && *b == '+') ++b;
    if (b == e || *b == '+') return false;
    float v = 0.0f;
    const std::from_chars_result r = std::from_chars(b, e, v, std::chars_format::general);
    // The whole token must be consumed, so 1.5abc is refused although it starts with a number. An
    // out-of-range result passes this test because from_chars still moves ptr past the matched
    // text but leaves v unset, which the next step fills in.
    if (r.ptr != e || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the float range: infinite when the exponent is positive, else 0.
        const char* exp = std::find_if(b, e, [](char c) { return c == 'e' || c == 'E'; });
        // For 1e50 the character after the e is no minus, so the value becomes infinity, and -1e50
        // becomes minus infinity below. For 1e-60 it is a minus and the value becomes 0.
        const bool large = exp == e || (exp + 1 < e && exp[1] != '-');
        v = large ? HUGE_VALF : 0.0f;
        if (*b == '-') v = -v;
    }
    x = v;
    return true;
}

// One white-space separated token of at most 255 characters, as a number.
Token scan_number(FILE* f, float& x)
{
    char buf[257];
    // The two %n conversions record how many characters were consumed before and after the token,
    // so their difference is its length. They do not count in the return value of fscanf, which is
    // therefore 1 on success.
    int n1 = -1, n2 = -1;
    if (std::fscanf(f, " %n%256s%n", &n1, buf, &n2) != 1) return Token::End;
    // A token of 256 characters or more is refused rather than split.
    if (n1 < 0 || n2 - n1 > 255) return Token::NotANumber;
    return parse_number(buf, buf + (n2 - n1), x) ? Token::Number : Token::NotANumber;
}

}  // namespace

// For values other than positions: a malformed normal, color or confidence fails the read but
// leaves no invalid-coordinate note.
bool scan_float(FILE* f, float& x) { return scan_number(f, x) == Token::Number; }

// A malformed token is noted, the end of the file is not, so the caller can tell a damaged
// coordinate from a truncated file.
bool scan_coordinate(FILE* f, float& x)
{
    const Token t = scan_number(f, x);
    if (t == Token::NotANumber) note_invalid_coordinate();
    return t == Token::Number;
}

// Takes three blank-separated numbers from the start of a zero-terminated text and ignores what
// follows the third. A missing number yields an empty token and is noted as invalid, just like a
// malformed one. Components parsed before the failing one have already been written to xyz.
bool parse_coordinates(const char* text, float* xyz)
{
    const char* s = text;
    for (int k = 0; k < 3; ++k) {
        while (*s == ' ' || *s == '\t') ++s;
        const char* e = s;
        while (*e && !std::isspace((unsigned char)*e)) ++e;
        if (e == s || e - s > 255 || !parse_number(s, e, xyz[k])) {
            note_invalid_coordinate();
            return false;
        }
        s = e;
    }
    return true;
}

void note_invalid_coordinate() { t_invalidCoordinate = true; }

namespace {
// Per-thread and sticky like t_invalidCoordinate: note_incomplete raises it, and take_incomplete
// reads and lowers it.
thread_local bool t_incomplete = false;
}

void note_incomplete() { t_incomplete = true; }

// Reading also resets the flag; otherwise a note left by one load would be reported again for the
// next load on the same thread.
bool take_incomplete()
{
    const bool seen = t_incomplete;
    t_incomplete = false;
    return seen;
}

// Judges from the end of a regular file whether writing stopped inside a line of data. A file
// ending in "v 1.0 2." without a line break gives true; one ending in "# done" without a break
// gives false, because a comment lost no data. What cannot be examined, such as a pipe or an empty
// file, gives false.
bool last_line_cut(int fd)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
    char tail[4096];
    const off_t size = st.st_size;
    const size_t want = size_t(std::min<off_t>(size, off_t(sizeof tail)));
    // pread takes its own offset and leaves the file position alone, so the check does not disturb
    // a stream reading through the same descriptor.
    const ssize_t got = pread(fd, tail, want, size - off_t(want));
    if (got != ssize_t(want)) return false;
    const size_t n = size_t(got);
    if (tail[n - 1] == '\n' || tail[n - 1] == '\r') return false;
    size_t start = n;
    while (start > 0 && tail[start - 1] != '\n' && tail[start - 1] != '\r') --start;
    // A last line longer than the tail is no line of coordinates or indices
    // that ended: it was cut as well.
    if (start == 0 && size > off_t(n)) return true;
    while (start < n && (tail[start] == ' ' || tail[start] == '\t')) ++start;
    // Trailing blanks after the last line break are no data line.
    if (start >= n) return false;
    const char c = char(std::tolower((unsigned char)tail[start]));
    // A keyword that is the very last byte counts as followed by a blank, so a file ending in a
    // lone f is reported as cut.
    const char next = start + 1 < n ? char(std::tolower((unsigned char)tail[start + 1])) : ' ';
    if ((c == 'v' || c == 'f' || c == 'l' || c == 'p') && (next == ' ' || next == '\t')) return true;
    // The two-letter keywords vn and vt; the one-letter ones were handled above.
    return c == 'v' && (next == 'n' || next == 't');
}

// Counts the components out of range instead of stopping at the first, because an OpenMP loop
// cannot be left by a return. Threads are used above 65536 vertices, and the reduction adds up
// their private counts. An empty mesh passes.
bool coordinates_in_range(const Mesh* mesh)
{
    const long long n = (long long)mesh->vertices.size();
    const point* v = mesh->vertices.data();
    const float limit = float(kMaxCoordinate);
    long long bad = 0;
#pragma omp parallel for schedule(static) reduction(+ : bad) if (n > (1 << 16))
    for (long long i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            bad += !(std::fabs(v[i][k]) <= limit);  // NaN fails the comparison
    return bad == 0;
}

// Returns the flag and clears it, so call it once after a load and keep the result; a second call
// gives false unless another bad coordinate was met.
bool take_invalid_coordinate()
{
    const bool seen = t_invalidCoordinate;
    t_invalidCoordinate = false;
    return seen;
}

// A number that fills the whole width of 31 characters may have been split by the scan and is
// refused. The value is read as a long, so on platforms where that is wider than an int the range
// test sees the excess before the conversion. x is written on success only.
bool scan_int(FILE* f, int& x)
{
    int n1 = -1, n2 = -1;
    long v = 0;
    if (std::fscanf(f, " %n%31ld%n", &n1, &v, &n2) != 1) return false;
    if (n1 < 0 || n2 - n1 >= 31 || v < INT_MIN || v > INT_MAX) return false;
    x = int(v);
    return true;
}

// Gives false at the end of the file. A word of more than 1024 characters takes several calls.
bool drop_word(FILE* f)
{
    char buf[1025];
    return std::fscanf(f, " %1024s", buf) == 1;
}

// Swaps in place. count is in 32-bit words, not bytes, and data must be aligned for uint32_t.
void swap_words(void* data, size_t count)
{
    uint32_t* w = static_cast<uint32_t*>(data);
    for (size_t i = 0; i < count; ++i) w[i] = bswap32(w[i]);
}

}  // namespace read_detail

using namespace read_detail;

namespace {

// Largest record (bytes in a binary file, words in an ASCII one) of any element.
constexpr int kMaxRecord = 1 << 20;
// Items read per chunk when a table grows with the data.
constexpr size_t kChunk = size_t(1) << 20;
// The first chunk is 4096 items; later ones equal the number already read until they reach kChunk.
constexpr size_t kFirstChunk = size_t(1) << 12;

// The readers swap bytes exactly when the byte order of the file differs from this one.
constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Properties can start at any byte of a record, so the value is copied out rather than read
// through a float pointer, which would break alignment and aliasing rules. The bytes stay in file
// order; swapping is left to the caller.
inline float get_float(const unsigned char* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t get_u32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The bytes are reversed while held as an integer, so no float with a scrambled bit pattern is
// handled before the final copy.
inline float swapped_float(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u = bswap32(u);
    std::memcpy(&v, &u, 4);
    return v;
}

// Written as a negated comparison so that NaN and infinity count as implausible too.
inline bool implausible(float v)
{
    return !(std::fabs(v) < 1e10f);
}

// Maps 0 .. 255 to 0 .. 1: a byte of 255 gives 1 and 51 gives 0.2.
inline Color byte_color(const unsigned char* p)
{
    const float s = 1.0f / 255.0f;
    return Color(float(p[0]) * s, float(p[1]) * s, float(p[2]) * s);
}

// Same scale as byte_color for colors read from text. Values are not clamped, so 510 gives 2.
inline Color int_color(int r, int g, int b)
{
    const float s = 1.0f / 255.0f;
    return Color(float(r) * s, float(g) * s, float(b) * s);
}

// Reads count 32-bit values appended to table, growing it with the data. On a
// short read the table keeps the values read completely.
template <class T>
bool read_block_appended(FILE* f, std::vector<T>& table, size_t count, bool swap)
{
    static_assert(sizeof(T) % 4 == 0, "32-bit words only");
    // swap_words counts words while this function counts items; a point, for instance, has three
    // words per item.
    const size_t words = sizeof(T) / 4;
    size_t done = 0;
    // For count 20000 the chunks are 4096, 4096, 8192 and finally the remaining 3616.
    while (done < count) {
        // Chunks start small and double, so a count the data does not back costs at
        // most about twice the data actually read.
        const size_t chunk = std::min(count - done, std::clamp(done, kFirstChunk, kChunk));
        const size_t old = table.size();
        table.resize(old + chunk);
        const size_t got = fread_unlocked(&table[old], sizeof(T), chunk, f);
        if (swap) swap_words(&table[old], got * words);
        if (got < chunk) {
            // The resize above added default items for the full chunk; those the file did not fill
            // are removed, so the size again equals the data read.
            table.resize(old + got);
            return false;
        }
        done += chunk;
    }
    return true;
}

bool line_starts(const char* line, const char* prefix)
{
    return has_prefix_nocase(line, prefix);
}

// Parses a count that must fit an int; false when absent or out of range.
bool parse_count(const char* line, const char* format, long long& value)
{
    long long v = 0;
    if (std::sscanf(line, format, &v) != 1) return false;
    // Negative values within the int range pass, so callers or the block readers have to refuse
    // them. value keeps its old content on failure.
    if (v < INT_MIN || v > INT_MAX) return false;
    value = v;
    return true;
}

// a + b for non-negative skip sizes, saturating far above any real file size.
long long add_skip(long long a, long long b)
{
    // With both operands below 2^60 the sum stays below 2^61, so the test itself cannot overflow.
    const long long cap = (long long)1 << 60;
    if (a >= cap || b >= cap || a + b >= cap) return cap;
    return a + b;
}

// The unit of amount depends on the format: bytes in a binary file, words in a text one. The
// header code gets matching sums because ply_scalar_size returns 1 for each known type in ASCII. A
// file that ends early is left for the next reader to notice.
void skip_body(FILE* f, bool binary, long long amount)
{
    if (binary) {
        skip_bytes(f, amount);
        return;
    }
    char word[1024];
    for (long long i = 0; i < amount; ++i)
        if (std::fscanf(f, "%1023s", word) != 1) return;
}

// The header of an element that is only skipped: its scalar properties (sizes
// summed into the record) and the count. Leaves the first line after the element's
// properties in line. size * count is added to skip.
bool skip_element_header(FILE* f, char* line, bool binary, long long& skip)
{
    char name[1024];
    long long count = 0;
    // A line without a readable count is treated as an empty element: its properties are still
    // consumed, but nothing is added to the skip.
    if (std::sscanf(line, "element %1023s %lld", name, &count) != 2) count = 0;
    if (count < 0 || count > INT_MAX) return false;
    int size = 0;
    for (;;) {
        if (!std::fgets(line, 1024, f)) return false;
        if (!line_starts(line, "property")) break;
        if (!ply_property_len(line, size, binary)) return false;
    }
    // An element with two int properties and a count of 10 adds 8 * 10 = 80 bytes in binary and 2
    // * 10 = 20 words in ASCII. The size is at most 2^20 and the count below 2^31, so the product
    // fits a long long.
    skip = add_skip(skip, (long long)size * count);
    return true;
}

// Parses the header front to back, always holding one unread line in line, and derives record
// sizes and offsets from the property lines. The body is then read in the order of the header:
// skipped elements, vertices, skipped elements, connectivity. A change in that order would leave
// the stream at the wrong place. On failure the mesh may keep what was read so far.
bool load_ply_impl(FILE* f, Mesh* mesh)
{
    char line[1024];

    // Rest of the magic line.
    do {
        // When just the line break of the magic line is left, it starts with white space and the
        // loop moves on to the next line, which is where the format is expected. Blank lines in
        // between are passed the same way.
        if (!std::fgets(line, sizeof line, f)) return false;
    } while (std::isspace((unsigned char)line[0]));

    bool binary = false, bigEndian = false;
    if (line_starts(line, "format binary_big_endian 1.0")) {
        binary = true;
        bigEndian = true;
    } else if (line_starts(line, "format binary_little_endian 1.0")) {
        binary = true;
    } else if (line_starts(line, "format ascii 1.0")) {
        binary = false;
    } else {
        Mesh::eprintf("Unknown ply format or version.\n");
        return false;
    }

    for (;;) {
        if (!std::fgets(line, sizeof line, f)) return false;
        if (line_starts(line, "obj_info num_cols")) {
            // The dimensions go straight into the mesh and are compared later with the size of a
            // range_grid element. They are picked up only here, before the first element line.
            std::sscanf(line + std::strlen("obj_info num_cols"), "%d", &mesh->gridWidth);
        } else if (line_starts(line, "obj_info num_rows")) {
            std::sscanf(line + std::strlen("obj_info num_rows"), "%d", &mesh->gridHeight);
        } else if (!line_starts(line, "obj_info") && !line_starts(line, "comment")) {
            break;
        }
    }

    // Elements before the vertex element are skipped.
    long long skipBefore = 0;
    // A header that ends before a vertex element leaves end_header in line, and the count parsing
    // below then fails with its message.
    if (!line_starts(line, "end_header")) {
        while (!line_starts(line, "element vertex")) {
            if (!skip_element_header(f, line, binary, skipBefore)) return false;
            if (line_starts(line, "end_header")) break;
        }
    }

    long long V = 0;
    if (!parse_count(line, "element vertex %lld\n", V)) {
        Mesh::eprintf("Expected \"element vertex\".\n");
        return false;
    }

    // An offset of -1 means the property is absent. Offsets and size are bytes in binary and words
    // in ASCII. For float x y z, float nx ny nz and uchar red green blue, a binary file gives 0,
    // 12, 24 and size 27, a text file 0, 3, 6 and size 9.
    int vertexSize = 0, posOff = -1, nrmOff = -1, colOff = -1, confOff = -1;
    bool floatColor = false;
    for (;;) {
        if (!std::fgets(line, sizeof line, f)) return false;
        if (!line_starts(line, "property")) break;
        // Only the first component of a group is looked for; the vertex readers take the other two
        // from the places directly after it.
        if (line_starts(line, "property float x") || line_starts(line, "property float32 x")) posOff = vertexSize;
        if (line_starts(line, "property float nx") || line_starts(line, "property float32 nx"))
            nrmOff = vertexSize;
        if (line_starts(line, "property uchar diffuse_red") || line_starts(line, "property uint8 diffuse_red") ||
            line_starts(line, "property uchar red") || line_starts(line, "property uint8 red")) {
            colOff = vertexSize;
            floatColor = false;
        }
        if (line_starts(line, "property float diffuse_red") || line_starts(line, "property float32 diffuse_red") ||
            line_starts(line, "property float red") || line_starts(line, "property float32 red")) {
            colOff = vertexSize;
            floatColor = true;
        }
        if (line_starts(line, "property float confidence") || line_starts(line, "property float32 confidence"))
            confOff = vertexSize;
        // Must follow the tests above: until this call vertexSize is the offset at which the
        // current property starts, afterwards that of the next one.
        if (!ply_property_len(line, vertexSize, binary)) return false;
    }

    // Elements between the vertex element and the connectivity element.
    long long skipBetween = 0;
    // end_header is included so that a file with vertices alone stops the skipping loop and is
    // read as a point set.
    auto isConnectivity = [&] {
        return line_starts(line, "element face") || line_starts(line, "element tristrips") ||
               line_starts(line, "element range_grid") || line_starts(line, "end_header");
    };
    while (!isConnectivity())
        if (!skip_element_header(f, line, binary, skipBetween)) return false;

    // The default also serves point sets, which keep a face count of 0.
    enum { kFaces, kStrips, kGrid } kind = kFaces;
    long long F = 0, G = 0;
    int faceSize = 0, countOff = -1, indexOff = -1;
    bool haveLine = false;  // line already holds the next unread header line
    if (line_starts(line, "element face")) {
        if (!parse_count(line, "element face %lld\n", F)) return false;
        for (;;) {
            if (!std::fgets(line, sizeof line, f)) return false;
            if (!line_starts(line, "property")) break;
            char t1[256], t2[256];
            int matched = -1;
            // sscanf returns 2 once both type names are read, whatever the list is called. matched
            // turns positive only if the text up to vertex_ind was found too, which accepts both
            // vertex_index and vertex_indices.
            if (std::sscanf(line, "property list %255s %255s vertex_ind%n", t1, t2, &matched) == 2 && matched > 0) {
                const int s1 = ply_scalar_size(t1, binary), s2 = ply_scalar_size(t2, binary);
                if (s1 && s2) {
                    // The record size covers the count but not the indices, whose number varies
                    // per face. For a uchar count at the start of the record this gives countOff
                    // 0, indexOff 1 and faceSize 1; properties that follow add to faceSize and are
                    // read after the indices.
                    if (faceSize > kMaxRecord - s1) return false;
                    countOff = faceSize;
                    faceSize += s1;
                    indexOff = faceSize;
                }
            } else if (!ply_property_len(line, faceSize, binary)) {
                // Other list properties end up here as well, because their second word is "list",
                // which is no scalar type.
                return false;
            }
        }
        haveLine = true;
    } else if (line_starts(line, "element tristrips")) {
        kind = kStrips;
        if (!std::fgets(line, sizeof line, f)) return false;
        // The strip reader takes a 32-bit count followed by 32-bit indices, so other list types
        // are refused.
        if (!line_starts(line, "property list int int vertex_ind") &&
            !line_starts(line, "property list int32 int32 vertex_ind"))
            return false;
    } else if (line_starts(line, "element range_grid")) {
        kind = kGrid;
        if (!parse_count(line, "element range_grid %lld\n", G)) return false;
        if (G != (long long)mesh->gridHeight * mesh->gridWidth) {
            Mesh::eprintf("Range grid size does not equal num_rows*num_cols.\n");
            return false;
        }
        // Negative dimensions whose product happens to match are no grid.
        if (G != 0 && (mesh->gridWidth < 0 || mesh->gridHeight < 0)) return false;
        if (!std::fgets(line, sizeof line, f)) return false;
        // The count type must be one byte wide because the binary grid reader fetches it with a
        // single getc, and the indices must be 32-bit.
        if (!line_starts(line, "property list uchar int vertex_ind") &&
            !line_starts(line, "property list uint8 int32 vertex_ind") &&
            !line_starts(line, "property list char int vertex_ind") &&
            !line_starts(line, "property list int8 int32 vertex_ind"))
            return false;
    } else {
        haveLine = true;  // point set; line is "end_header"
    }

    // The strip and grid branches used up their property line, so the next one is fetched here.
    // The other branches already hold it, and reading again would lose a header line.
    if (!haveLine && !std::fgets(line, sizeof line, f)) return false;
    while (line_starts(line, "property")) {
        if (!ply_property_len(line, faceSize, binary)) return false;
        if (!std::fgets(line, sizeof line, f)) return false;
    }
    // Elements declared after the connectivity are passed over without adding up their size, since
    // nothing behind the connectivity data is read.
    while (!line_starts(line, "end_header"))
        if (!std::fgets(line, sizeof line, f)) return false;
    // line is known to start with end_header, so this index reaches at worst its terminating zero.
    // The load goes on after the warning.
    if (binary && line[std::strlen("end_header")] == '\r')
        Mesh::eprintf("Warning: possibly corrupt file. (Transferred as ASCII instead of BINARY?)\n");

    // Body.
    skip_body(f, binary, skipBefore);
    // The binary reader takes bigEndian by reference and may flip it after looking at the first
    // vertex. The connectivity readers below must therefore run after it and use the corrected
    // value.
    const bool vertsOk =
        binary ? load_vertex_block_binary(f, mesh, bigEndian, int(V), vertexSize, posOff, nrmOff, colOff,
                                          floatColor, confOff)
               : load_vertex_block_text(f, mesh, int(V), vertexSize, posOff, nrmOff, colOff, floatColor, confOff);
    // Both vertex readers refuse a count below 1, so a file without vertices fails here.
    if (!vertsOk) return false;
    skip_body(f, binary, skipBetween);

    if (kind == kGrid && G != 0)
        return binary ? load_grid_block_binary(f, mesh, bigEndian) : load_grid_block_text(f, mesh);

    // Faces, point sets and an empty range grid arrive here; the last two have F = 0 and succeed
    // without reading more.
    if (kind != kStrips) {
        if (F == 0) return true;
        return binary ? load_face_block_binary(f, mesh, bigEndian, int(F), faceSize, countOff, indexOff)
                      : load_face_block_text(f, mesh, int(F), faceSize, countOff, indexOff, false);
    }

    if (!(binary ? load_strip_block_binary(f, mesh, bigEndian) : load_strip_block_text(f, mesh))) return false;
    // The file's list must be well formed (every strip ended by -1, indices of
    // existing vertices) before it is turned into the length-prefixed form.
    std::vector<int>& strips = mesh->tstrips;
    if (!strips.empty()) {
        // With 4 vertices the list 0 1 2 3 -1 is accepted, 0 1 2 3 lacks its end mark, and 0 1 4
        // -1 names a vertex that does not exist.
        if (strips.back() != -1) return false;
        const long long nv = (long long)mesh->vertices.size();
        for (int s : strips)
            if (s < -1 || s >= nv) return false;
    }
    mesh->convert_strips(Mesh::LENGTH_PREFIXED);
    return true;
}

// ---------------------------------------------------------------- vertex readers

struct VertexTables {
    Mesh* mesh;
    // Which optional tables run parallel to the vertices. The same flags steer reserve, level and
    // the pushes in the vertex readers, so the tables grow in step.
    bool nrm, col, conf;
    void reserve(size_t n)
    {
        mesh->vertices.reserve(mesh->vertices.size() + n);
        if (nrm) mesh->normals.reserve(mesh->normals.size() + n);
        if (col) mesh->colors.reserve(mesh->colors.size() + n);
        if (conf) mesh->confidences.reserve(mesh->confidences.size() + n);
    }
    // Appended tables start level with the vertices (the mesh may already hold some).
    void level(size_t s)
    {
        // Resizing pads a table that is too short with default entries and cuts one that is too
        // long, so the next push lands at the index of the next vertex.
        if (nrm) mesh->normals.resize(s);
        if (col) mesh->colors.resize(s);
        if (conf) mesh->confidences.resize(s);
    }
};

// Offsets and rec are in bytes. The first record is read alone, since it settles the byte order
// for the others; the rest follows in batches, or as one block when a record is just a position. A
// short file gives false, but the complete records read until then stay in the mesh.
bool load_vertex_block_binary_impl(FILE* f, Mesh* mesh, bool& bigEndian, int V, int rec, int pos, int nrm,
                                   int col, bool floatCol, int conf)
{
    if (pos < 0 || rec < 12 || V < 1) return false;
    if (rec > kMaxRecord) return false;
    // Every property read must lie inside the record.
    if (pos + 12 > rec) return false;
    if (nrm >= 0 && nrm + 12 > rec) return false;
    // Three floats or three single bytes, depending on the color type.
    if (col >= 0 && col + (floatCol ? 12 : 3) > rec) return false;
    if (conf >= 0 && conf + 4 > rec) return false;

    VertexTables t{mesh, nrm >= 0, col >= 0, conf >= 0};
    const size_t s = mesh->vertices.size();
    t.level(s);
    t.reserve(reserve_hint(f, V, rec));

    // Records are read in batches; the byte order is tested on the first one.
    const size_t batch = std::max<size_t>(1, (size_t(1) << 16) / size_t(rec));
    // For 27-byte records a batch is 65536 / 27 = 2427 records; one larger than 64 KiB gets a
    // batch of 1. The buffer is no bigger than the vertex count needs.
    std::vector<unsigned char> buf(size_t(rec) * std::min<size_t>(batch, size_t(V)));
    bool first = true;
    auto store = [&](const unsigned char* r) {
        point p(get_float(r + pos), get_float(r + pos + 4), get_float(r + pos + 8));
        if (first) {
            // p holds the raw (host-order) values; test them read the declared way.
            first = false;
            const bool hostIsDeclared = bigEndian == kHostBigEndian;
            point declared = p, other = p;
            // One of the two readings equals the raw bits and the other is swapped; which is which
            // depends on the host.
            for (int a = 0; a < 3; ++a) (hostIsDeclared ? other : declared)[a] = swapped_float(p[a]);
            // A NaN is damage in either order (its bytes turned round read as a
            // tiny number): it says nothing about the order, and is refused as
            // the coordinate it is rather than turning every index round.
            const bool declaredNan = std::isnan(declared[0]) || std::isnan(declared[1]) || std::isnan(declared[2]);
            const bool declaredBad = !declaredNan && (implausible(declared[0]) || implausible(declared[1]) ||
                                                      implausible(declared[2]));
            const bool otherGood = !implausible(other[0]) && !implausible(other[1]) && !implausible(other[2]);
            // The order flips only if the declared reading is absurd and the other one is
            // reasonable. The float 3.14159 has the bits 40490FDB; read the wrong way round they
            // are DB0F4940, about -4.0e16, which is beyond the 1e10 limit.
            if (declaredBad && otherGood) {
                Mesh::dprintf("Compensating for bogus endianness...\n");
                bigEndian = !bigEndian;
            }
        }
        // Evaluated after the check above, so the first record is already stored in the corrected
        // order.
        const bool swap = bigEndian != kHostBigEndian;
        auto fix = [swap](float v) { return swap ? swapped_float(v) : v; };
        mesh->vertices.push_back(point(fix(p[0]), fix(p[1]), fix(p[2])));
        if (t.nrm)
            mesh->normals.push_back(
                point(fix(get_float(r + nrm)), fix(get_float(r + nrm + 4)), fix(get_float(r + nrm + 8))));
        if (t.col) {
            if (floatCol)
                mesh->colors.push_back(
                    Color(fix(get_float(r + col)), fix(get_float(r + col + 4)), fix(get_float(r + col + 8))));
            else
                mesh->colors.push_back(byte_color(r + col));
        }
        if (t.conf) mesh->confidences.push_back(fix(get_float(r + conf)));
    };

    if (!read_exact(f, buf.data(), size_t(rec))) return false;
    store(buf.data());
    Mesh::dprintf("\n  Reading %d vertices... ", V);

    size_t remaining = size_t(V) - 1;
    if (remaining > 0 && rec == 12) {
        static_assert(sizeof(point) == 12, "positions are packed float triples");
        // A 12-byte record forces pos to 0, so the remaining positions can go straight into the
        // vertex table without the batch buffer. bigEndian has its final value by now because the
        // first record was stored before.
        return read_block_appended(f, mesh->vertices, remaining, bigEndian != kHostBigEndian);
    }
    while (remaining > 0) {
        const size_t want = std::min(remaining, batch);
        const size_t got = fread_unlocked(buf.data(), size_t(rec), want, f);
        // fread returns whole records, so those that arrived are kept before the shortage is
        // reported.
        for (size_t i = 0; i < got; ++i) store(buf.data() + i * size_t(rec));
        if (got < want) return false;
        remaining -= want;
    }
    return true;
}

// Here offsets and rec count words. j walks through the record, a group of three advances it by 3
// and an unknown property by 1, so the groups may come in any order as long as their offsets do
// not overlap.
bool load_vertex_block_text_impl(FILE* f, Mesh* mesh, int V, int rec, int pos, int nrm, int col, bool floatCol,
                                 int conf)
{
    if (pos < 0 || rec < 3 || V <= 0) return false;
    if (rec > kMaxRecord) return false;
    VertexTables t{mesh, nrm >= 0, col >= 0, conf >= 0};
    t.level(mesh->vertices.size());
    // A value takes at least two characters, a digit and a separator.
    t.reserve(reserve_hint(f, V, 2LL * rec));
    // Comment lines are passed only at this point, ahead of the first vertex; the scanners do not
    // know them.
    skip_comments(f);
    Mesh::dprintf("\n  Reading %d vertices... ", V);

    for (int i = 0; i < V; ++i) {
        point p, n;
        Color c;
        float cf = 0.0f;
        for (int j = 0; j < rec;) {
            if (j == pos) {
                if (!scan_coordinate(f, p[0]) || !scan_coordinate(f, p[1]) || !scan_coordinate(f, p[2]))
                    return false;
                j += 3;
            } else if (j == nrm) {
                if (!scan_float(f, n[0]) || !scan_float(f, n[1]) || !scan_float(f, n[2])) return false;
                j += 3;
            } else if (j == col) {
                if (floatCol) {
                    if (!scan_float(f, c[0]) || !scan_float(f, c[1]) || !scan_float(f, c[2])) return false;
                } else {
                    int r, g, b;
                    if (!scan_int(f, r) || !scan_int(f, g) || !scan_int(f, b)) return false;
                    c = int_color(r, g, b);
                }
                j += 3;
            } else if (j == conf) {
                if (!scan_float(f, cf)) return false;
                j += 1;
            } else {
                drop_word(f);
                j += 1;
            }
        }
        // Stored after the whole record was read, so a failure in the middle leaves no vertex
        // without its normal or color.
        mesh->vertices.push_back(p);
        if (t.nrm) mesh->normals.push_back(n);
        if (t.col) mesh->colors.push_back(c);
        if (t.conf) mesh->confidences.push_back(cf);
    }
    return true;
}

// ---------------------------------------------------------------- face readers

inline void append_polygon(Mesh* mesh, const std::vector<int>& poly)
{
    // Triangles need no splitting and take the short way. Polygons with fewer than three corners
    // add nothing, as triangulate_polygon returns at once.
    if (poly.size() == 3)
        mesh->faces.push_back(Mesh::Face(poly[0], poly[1], poly[2]));
    else
        triangulate_polygon(mesh, poly, mesh->faces);
}

// A face is laid out as indexOff leading bytes, then the 32-bit corner indices, then rec -
// indexOff trailing bytes. With a uchar count, the list and one uchar flag, indexOff is 1 and rec
// is 2, so a triangle takes 1 + 12 + 1 = 14 bytes. A negative countOff means that no count is
// stored and each face has three corners.
bool load_face_block_binary_impl(FILE* f, Mesh* mesh, bool bigEndian, int F, int rec, int countOff, int indexOff)
{
    if (F < 0 || indexOff < 0) return false;
    if (F == 0) return true;
    if (rec > kMaxRecord || indexOff > kMaxRecord) return false;
    if (countOff >= indexOff) return false;  // the corner count lies before the indices
    const bool swap = bigEndian != kHostBigEndian;
    // The width of the count is inferred from its distance to the indices; four bytes mean a
    // 32-bit count.
    const bool wideCount = countOff >= 0 && indexOff - countOff == 4;

    Mesh::dprintf("\n  Reading %d faces... ", F);
    mesh->faces.reserve(mesh->faces.size() + reserve_hint(f, F, std::max(1, rec)));

    // The extra byte keeps the buffer non-empty when the indices start at offset 0.
    std::vector<unsigned char> head(size_t(indexOff) + 1);
    const int rest = rec - indexOff;
    std::vector<unsigned char> tail(size_t(std::max(rest, 0)) + 1);
    std::vector<int> poly;
    for (int i = 0; i < F; ++i) {
        if (!read_exact(f, head.data(), size_t(indexOff))) return false;
        long long c = 3;
        if (wideCount) {
            uint32_t u = get_u32(&head[size_t(countOff)]);
            if (swap) u = bswap32(u);
            c = int32_t(u);
        } else if (countOff >= 0) {
            c = head[size_t(countOff)];
        }
        // A negative count becomes an empty polygon: no face is added, but the trailing bytes are
        // still read, which keeps the stream in step.
        if (c < 0) c = 0;
        poly.clear();
        // Corners are read in chunks so that a huge count needs the data to back it.
        long long done = 0;
        while (done < c) {
            const size_t chunk = size_t(std::min<long long>(c - done, 4096));
            const size_t old = poly.size();
            poly.resize(old + chunk);
            if (!read_exact(f, &poly[old], chunk * 4)) return false;
            if (swap) swap_words(&poly[old], chunk);
            done += (long long)chunk;
        }
        append_polygon(mesh, poly);
        // Trailing properties are read and dropped so that the next face starts at its own first
        // byte.
        if (rest > 0 && !read_exact(f, tail.data(), size_t(rest))) return false;
    }
    return true;
}

// j numbers the words of a face as if its indices were part of the record, so the loop runs to rec
// + c. With countOff 0, indexOff 1 and rec 1, word 0 reads the count, say 4; the limit becomes 5
// and words 1 to 4 are the indices. Words outside the count and the index window are dropped.
bool load_face_block_text_impl(FILE* f, Mesh* mesh, int F, int rec, int countOff, int indexOff, bool skipRest)
{
    if (F < 0 || indexOff < 0) return false;
    if (F == 0) return true;
    if (rec > kMaxRecord) return false;
    mesh->faces.reserve(mesh->faces.size() + reserve_hint(f, F, 2LL * std::max(rec, 3)));
    skip_comments(f);
    Mesh::dprintf("\n  Reading %d faces... ", F);

    std::vector<int> poly;
    char word[1024];
    for (int i = 0; i < F; ++i) {
        // Three corners until a count is read, and for good when the format stores none.
        long long c = 3;
        poly.clear();
        for (long long j = 0; j < rec + c; ++j) {
            if (j >= indexOff && j < indexOff + c) {
                int v;
                if (!scan_int(f, v)) {
                    Mesh::dprintf("Couldn't read vertex index %d for face %d\n", int(j - indexOff), i);
                    return false;
                }
                poly.push_back(v);
            } else if (j == countOff) {
                int n;
                if (!scan_int(f, n)) {
                    Mesh::dprintf("Couldn't read vertex count for face %d\n", i);
                    return false;
                }
                // Moves both the end of the loop and the end of the index window, which is why the
                // count has to come before the indices.
                c = n;
            } else {
                if (std::fscanf(f, " %1023s", word) != 1) {
                    // Nothing more to drop: the file ended.
                }
            }
        }
        append_polygon(mesh, poly);
        // Discards extra values behind the indices, which would otherwise be taken for the start
        // of the next face.
        if (skipRest) {
            int ch;
            while ((ch = getc_unlocked(f)) != EOF && ch != '\n') {
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- strips and grids

bool load_strip_block_binary_impl(FILE* f, Mesh* mesh, bool bigEndian)
{
    // The block is one 32-bit count followed by that many indices. The count includes the -1 end
    // marks, which are stored as they come and checked by the PLY loader.
    const bool swap = bigEndian != kHostBigEndian;
    uint32_t u;
    if (!read_exact(f, &u, 4)) return false;
    if (swap) u = bswap32(u);
    const int32_t n = int32_t(u);
    if (n < 0) return false;
    Mesh::dprintf("\n  Reading triangle strips... ");
    mesh->tstrips.reserve(mesh->tstrips.size() + reserve_hint(f, n, 4));
    return read_block_appended(f, mesh->tstrips, size_t(n), swap);
}

bool load_strip_block_text_impl(FILE* f, Mesh* mesh)
{
    skip_comments(f);
    int n;
    // A count of 0 or below reads nothing and succeeds.
    if (!scan_int(f, n)) return false;
    if (n > 0) mesh->tstrips.reserve(mesh->tstrips.size() + reserve_hint(f, n, 2));
    Mesh::dprintf("\n  Reading triangle strips... ");
    skip_comments(f);
    for (int i = 0; i < n; ++i) {
        int v;
        if (!scan_int(f, v)) return false;
        mesh->tstrips.push_back(v);
    }
    return true;
}

// Number of grid cells, or 0 when the product of the dimensions is below 1.
long long grid_cells(const Mesh* mesh)
{
    // Widened before the multiplication, because the product of two int dimensions may not fit an
    // int.
    const long long g = (long long)mesh->gridWidth * mesh->gridHeight;
    return g < 1 ? 0 : g;
}

// A cell is a count byte followed by that many 32-bit vertex indices. One entry per cell is kept:
// the last index, or -1 for a cell without a vertex. Unlike vertices and faces, which are
// appended, an existing grid is replaced.
bool load_grid_block_binary_impl(FILE* f, Mesh* mesh, bool bigEndian)
{
    Mesh::dprintf("\n  Reading range grid... ");
    const long long G = grid_cells(mesh);
    mesh->grid.clear();
    if (G == 0) return true;
    const long long left = bytes_left(f);
    if (left >= 0 && G > left) return false;  // every cell needs at least its count byte
    mesh->grid.reserve(reserve_hint(f, G, 1));
    const bool swap = bigEndian != kHostBigEndian;
    for (long long i = 0; i < G; ++i) {
        const int c = getc_unlocked(f);
        if (c == EOF) return false;
        int last = -1;
        // All indices of the cell are read even though one is kept, because the next count byte
        // lies behind them.
        for (int k = 0; k < c; ++k) {
            uint32_t u;
            if (!read_exact(f, &u, 4)) return false;
            last = int32_t(swap ? bswap32(u) : u);
        }
        mesh->grid.push_back(last);
    }
    return true;
}

// The text form of the same layout, with counts and indices as words; an empty cell is the single
// word 0 and becomes -1.
bool load_grid_block_text_impl(FILE* f, Mesh* mesh)
{
    Mesh::dprintf("\n  Reading range grid... ");
    const long long G = grid_cells(mesh);
    mesh->grid.clear();
    if (G == 0) return true;
    const long long left = bytes_left(f);
    if (left >= 0 && G > left) return false;  // every cell needs at least one count character
    mesh->grid.reserve(reserve_hint(f, G, 2));
    for (long long i = 0; i < G; ++i) {
        int c;
        if (!scan_int(f, c)) return false;
        int last = -1;
        for (int k = 0; k < c; ++k)
            if (!scan_int(f, last)) return false;
        mesh->grid.push_back(last);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- public entry points

int ply_scalar_size(const char* word, bool binary)
{
    if (!word) return 0;
    struct Group {
        const char* names[6];
        int size;
    };
    // The order of the groups matters because names are matched as prefixes. int8 and int16 also
    // start with int, and float64 starts with float, so the 4-byte group has to come last; placed
    // first it would claim them with the wrong size.
    static const Group groups[] = {
        {{"char", "uchar", "int8", "uint8", nullptr, nullptr}, 1},
        {{"short", "ushort", "int16", "uint16", nullptr, nullptr}, 2},
        {{"double", "float64", nullptr, nullptr, nullptr, nullptr}, 8},
        {{"int", "uint", "float", "int32", "uint32", "float32"}, 4},
    };
    for (const Group& g : groups)
        for (const char* name : g.names)
            if (name && has_prefix_nocase(word, name)) return binary ? g.size : 1;
    return 0;
}

bool ply_property_len(const char* line, int& size, bool binary)
{
    char word[1024] = "";
    std::sscanf(line, "%*s %1023s", word);
    const int s = ply_scalar_size(word, binary);
    if (s == 0) {
        Mesh::eprintf("Unsupported vertex property: [%s].\n", line);
        return false;
    }
    // Compared by subtraction so that the sum is not formed before it is known to fit. size is
    // left unchanged on refusal.
    if (size < 0 || size > kMaxRecord - s) return false;
    size += s;
    return true;
}

// Turns exceptions, such as a failed allocation while a table grows, into a plain false. The mesh
// is not rolled back, and the stream stays open for the caller.
bool load_ply(FILE* f, Mesh* mesh)
{
    try {
        return load_ply_impl(f, mesh);
    } catch (...) {
        return false;
    }
}

// The block readers have the same exception barrier as load_ply because other formats call them
// directly. bigEndian is both input and output: pass the declared order and use the returned one
// for the data that follows.
bool load_vertex_block_binary(FILE* f, Mesh* mesh, bool& bigEndian, int V, int recordSize, int pos, int nrm,
                              int col, bool floatCol, int conf)
{
    try {
        return load_vertex_block_binary_impl(f, mesh, bigEndian, V, recordSize, pos, nrm, col, floatCol, conf);
    } catch (...) {
        return false;
    }
}

bool load_vertex_block_text(FILE* f, Mesh* mesh, int V, int recordSize, int pos, int nrm, int col, bool floatCol,
                            int conf)
{
    try {
        return load_vertex_block_text_impl(f, mesh, V, recordSize, pos, nrm, col, floatCol, conf);
    } catch (...) {
        return false;
    }
}

bool load_face_block_binary(FILE* f, Mesh* mesh, bool bigEndian, int F, int recordSize, int countOff,
                            int indexOff)
{
    try {
        return load_face_block_binary_impl(f, mesh, bigEndian, F, recordSize, countOff, indexOff);
    } catch (...) {
        return false;
    }
}

// With skipRestOfLine set, whatever follows the last index up to the line break is ignored;
// load_ply passes false and relies on the record size instead.
bool load_face_block_text(FILE* f, Mesh* mesh, int F, int recordSize, int countOff, int indexOff,
                          bool skipRestOfLine)
{
    try {
        return load_face_block_text_impl(f, mesh, F, recordSize, countOff, indexOff, skipRestOfLine);
    } catch (...) {
        return false;
    }
}

// Appends the raw list, end marks included; a caller that needs length-prefixed strips has to
// check and convert it afterwards.
bool load_strip_block_binary(FILE* f, Mesh* mesh, bool bigEndian)
{
    try {
        return load_strip_block_binary_impl(f, mesh, bigEndian);
    } catch (...) {
        return false;
    }
}

bool load_strip_block_text(FILE* f, Mesh* mesh)
{
    try {
        return load_strip_block_text_impl(f, mesh);
    } catch (...) {
        return false;
    }
}

// The grid dimensions must be set in the mesh beforehand, since the number of cells is taken from
// there. A product below 1 empties the grid and succeeds without reading.
bool load_grid_block_binary(FILE* f, Mesh* mesh, bool bigEndian)
{
    try {
        return load_grid_block_binary_impl(f, mesh, bigEndian);
    } catch (...) {
        return false;
    }
}

bool load_grid_block_text(FILE* f, Mesh* mesh)
{
    try {
        return load_grid_block_text_impl(f, mesh);
    } catch (...) {
        return false;
    }
}

// Appends n - 2 triangles for n corners, in the winding order of the polygon; fewer than three
// corners append nothing. The mesh is consulted only for the vertex positions of a quad, so those
// must be loaded first for the diagonal choice to work.
void triangulate_polygon(Mesh* mesh, const std::vector<int>& polygon, std::vector<Mesh::Face>& faces)
{
    const size_t n = polygon.size();
    if (n < 3) return;
    const std::vector<int>& p = polygon;
    if (n == 3) {
        faces.push_back(Mesh::Face(p[0], p[1], p[2]));
        return;
    }
    if (n == 4) {
        // Split along the shorter diagonal; p1-p3 on a tie, on NaN, and when a corner
        // names no vertex yet (the file is rejected or remapped afterwards).
        const long long nv = (long long)mesh->vertices.size();
        // Checked before the distances because the corners are used to index the vertex table.
        bool known = true;
        for (int c : p)
            if (c < 0 || c >= nv) known = false;
        bool along13 = true;
        if (known) {
            const float d02 = dist2(mesh->vertices[p[0]], mesh->vertices[p[2]]);
            const float d13 = dist2(mesh->vertices[p[1]], mesh->vertices[p[3]]);
            // With d02 = 1 and d13 = 4 the quad is cut from p0 to p2. The negated comparison sends
            // ties and NaN to the other side.
            along13 = !(d13 > d02);
        }
        if (along13) {
            faces.push_back(Mesh::Face(p[1], p[2], p[3]));
            faces.push_back(Mesh::Face(p[1], p[3], p[0]));
        } else {
            faces.push_back(Mesh::Face(p[0], p[1], p[2]));
            faces.push_back(Mesh::Face(p[0], p[2], p[3]));
        }
        return;
    }
    // A fan around the first corner: five corners give (0,1,2), (0,2,3) and (0,3,4). Vertex
    // positions are not looked at here.
    for (size_t i = 2; i < n; ++i) faces.push_back(Mesh::Face(p[0], p[i - 1], p[i]));
}

}  // namespace meshkernel
