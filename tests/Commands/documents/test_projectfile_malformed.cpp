// Damaged and hostile project files: every one gives a failed read with a reason,
// no entries and scheme -1, without crashing and without allocating what the
// file cannot hold. The cases are built from one valid file: truncations at every
// offset, patched fields (magic, version, counts, lengths, indices, numbers,
// colours, texts) and seeded random damage.
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "test_projectfile_kit.h"

using namespace pftest;

namespace {

// Bytes of the base file's note: type, flag, title "n", position, direction, text "t".
constexpr qint64 kNoteBytes = 4 + 4 + 6 + 48 + 6;

// A small valid project: one triangle shell and one entity of every other kind.
struct BaseFile {
    Project p;
    QByteArray bytes;
    // Offsets of the section counts (shells, planes, axes, curves, measures,
    // reference points, notes) and of the design block.
    std::vector<qint64> counts;
    qint64 design = 0;

    BaseFile()
    {
        Mesh* tri = new Mesh;
        tri->vertices = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)};
        tri->faces = {Mesh::Face(0, 1, 2)};
        p.addShell(tri, "s");
        p.addPlane("p", point(0, 0, 0));
        p.addAxis("a", point(0, 0, 0), point(0, 0, 1), 2.0f, false, true);
        p.addCurve("c", {point(0, 0, 0), point(1, 0, 0)}, true);
        p.addAxis("m", point(0, 0, 0), point(1, 0, 0), 1.0f, true, true);
        p.addMarker("r", point(1, 2, 3), true);
        p.addNote(1, 0, "n", "t", point(1, 1, 1), point(0, 0, 1));
        p.em.scheme = 3;
        p.em.prefs = distinctPrefs();
        bytes = assembleProject(p.em);

        const uchar* b = reinterpret_cast<const uchar*>(bytes.constData());
        qint64 off = 8;
        for (int section = 0; section < 6; ++section) {
            counts.push_back(off);
            const qint32 n = qFromBigEndian<qint32>(b + off);
            off += 4;
            for (qint32 i = 0; i < n; ++i) off += 12 + qFromBigEndian<qint64>(b + off + 4);
        }
        counts.push_back(off);  // notes
        design = off + 4 + kNoteBytes;
    }

    qint64 record(int section) const { return counts[size_t(section)] + 4; }  // first record
    qint64 payload(int section) const { return record(section) + 12; }
};

const BaseFile& base()
{
    singleThreaded();
    static const BaseFile b;
    return b;
}

void expectRejected(const WorkerDataIM& d, const char* reasonPart)
{
    EXPECT_TRUE(d.failed());
    EXPECT_FALSE(d.hasEntries());
    EXPECT_EQ(d.scheme, -1);
    EXPECT_EQ(d.prefs, ProcessPrefs());
    EXPECT_TRUE(d.designerName.isEmpty());
    if (reasonPart) {
        EXPECT_TRUE(d.error.contains(QLatin1String(reasonPart))) << d.error.toStdString();
    }
}

QByteArray patched(qint64 offset, QByteArray const& with)
{
    QByteArray b = base().bytes;
    b.replace(offset, with.size(), with);
    return b;
}

QByteArray i32(qint32 v)
{
    QByteArray r(4, 0);
    qToBigEndian(v, r.data());
    return r;
}

QByteArray i64(qint64 v)
{
    QByteArray r(8, 0);
    qToBigEndian(v, r.data());
    return r;
}

QByteArray f64(double v)
{
    QByteArray r(8, 0);
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToBigEndian(bits, r.data());
    return r;
}

TEST(ProjectFileMalformed, TheBaseFileIsValid)
{
    Loaded d = readBytes(base().bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    EXPECT_EQ(d->shells.size(), 1u);
    EXPECT_EQ(d->planes.size(), 1u);
    EXPECT_EQ(d->axes.size(), 1u);
    EXPECT_EQ(d->curves.size(), 1u);
    EXPECT_EQ(d->measures.size(), 1u);
    EXPECT_EQ(d->markers.size(), 1u);
    EXPECT_EQ(d->notes.size(), 1);
    EXPECT_EQ(d->scheme, 3);
    // Scheme, 28 floats, two flags, the ring type, two null strings.
    EXPECT_EQ(base().design + 4 + 28 * 8 + 2 + 4 + 2 * 4, base().bytes.size());
}

TEST(ProjectFileMalformed, EveryTruncationFails)
{
    const QByteArray& full = base().bytes;
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        Loaded d = readBytes(full.left(n));
        expectRejected(*d, n < 4 ? "not a Vistrada Designer project" : nullptr);
    }
}

TEST(ProjectFileMalformed, PatchedFieldsFailWithAReason)
{
    const BaseFile& b = base();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The shell payload: name "s" (6 bytes), vertex count, 3 vertices, face
    // count, 1 face, then colour, texture and value counts, frame, colour...
    const qint64 shell = b.payload(0);
    const qint64 nv = shell + 6, vertices = nv + 4, nf = vertices + 72, face = nf + 4, nc = face + 12;
    const qint64 shellColour = nc + 12 + 120, shellOpacity = shellColour + 11;
    // Plane payload "p": four points, then the size.
    const qint64 planeSize = b.payload(1) + 6 + 96;
    // Axis payload "a": two points, length, colour, then the line width.
    const qint64 axisWidth = b.payload(2) + 6 + 48 + 8 + 11;
    const qint64 curveCount = b.payload(3) + 6;

    struct Case {
        const char* what;
        qint64 offset;
        QByteArray bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"magic", 0, QByteArray("\xDA\xDA\xC0\xC1", 4), "not a Vistrada Designer project"},
        {"magic reversed", 0, QByteArray("\xC0\xC0\xDA\xDA", 4), "not a Vistrada Designer project"},
        {"version 0", 4, i32(0), "unknown version (0)"},
        {"negative version", 4, i32(-3), "unknown version"},
        {"absurd version", 4, i32(100000), "unknown version"},
        {"shell count beyond the file", b.counts[0], i32(0x7FFFFFFF), "count larger than the rest of the file"},
        {"negative shell count", b.counts[0], i32(-1), "negative count"},
        {"one shell too many", b.counts[0], i32(2), "shells"},
        {"negative record length", b.record(0) + 4, i64(-1), "negative record length"},
        {"record length beyond the file", b.record(0) + 4, i64(qint64(1) << 40), "longer than the rest of the file"},
        {"record length short of its payload", b.record(0) + 4, i64(10), "longer than its stated length"},
        {"name longer than the file", shell, i32(0x7FFFFFF0), "ends too early"},
        {"name of odd length", shell, i32(3), "odd length"},
        {"vertex count beyond the file", nv, i32(0x10000000), "count larger than the rest of the file"},
        {"negative vertex count", nv, i32(-2), "negative count"},
        {"vertex NaN", vertices, f64(nan), "not a sensible size"},
        {"vertex infinite", vertices + 8, f64(inf), "not a sensible size"},
        {"vertex beyond float", vertices + 16, f64(1e300), "not a sensible size"},
        {"face count beyond the file", nf, i32(0x20000000), "count larger"},
        {"face index one past the vertices", face, i32(3), "missing vertex"},
        {"negative face index", face + 4, i32(-1), "missing vertex"},
        {"huge face index", face + 8, i32(0x7FFFFFFF), "missing vertex"},
        {"colour count beyond the file", nc, i32(0x01000000), "count larger"},
        {"unknown colour kind", shellColour, QByteArray("\x09", 1), "colour"},
        {"negative colour kind", shellColour, QByteArray("\xFE", 1), "colour"},
        {"opacity NaN", shellOpacity, f64(nan), "not a sensible size"},
        {"plane count beyond the file", b.counts[1], i32(0x7FFFFFFF), "planes"},
        {"plane size NaN", planeSize, f64(nan), "planes"},
        {"plane size absurd", planeSize, f64(1e30), "not a sensible size"},
        {"negative line width", axisWidth, i32(-5), "line width"},
        {"absurd line width", axisWidth, i32(1 << 30), "line width"},
        {"curve point count beyond the file", curveCount, i32(0x7FFFFFFF), "curves"},
        {"curve point NaN", curveCount + 4, f64(nan), "curves"},
        {"negative measure count", b.counts[4], i32(-1), "measures"},
        {"marker count beyond the file", b.counts[5], i32(1 << 20), "reference points"},
        {"note count beyond the file", b.counts[6], i32(0x7FFFFFFF), "notes"},
        {"negative note count", b.counts[6], i32(-7), "notes"},
        {"note title longer than the file", b.counts[6] + 12, i32(0x7FFFFFF0), "notes"},
        {"note placed at NaN", b.counts[6] + 4 + 8 + 6, f64(nan), "notes"},
        {"note direction infinite", b.counts[6] + 4 + 8 + 6 + 32, f64(inf), "notes"},
        {"design parameter NaN", b.design + 4, f64(nan), "design parameters"},
        {"design parameter absurd", b.design + 12, f64(-1e200), "design parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded d = readBytes(patched(c.offset, c.bytes));
        expectRejected(*d, c.reason);
    }
}

TEST(ProjectFileMalformed, OrderRecordAfterTheDesignBlock)
{
    const BaseFile& b = base();
    Project withOrder;
    withOrder.em = b.p.em;
    withOrder.em.pyrelle.orderID = QStringLiteral("A-7");
    withOrder.em.pyrelle.orderStatus = QStringLiteral("State 5");
    withOrder.em.pyrelle.price = 12.25f;
    const QByteArray full = assembleProject(withOrder.em);
    ASSERT_TRUE(full.startsWith(b.bytes));
    const qint64 order = b.bytes.size();  // the record starts where the plain file ends
    {
        Loaded d = readBytes(full);
        ASSERT_FALSE(d->failed()) << d->error.toStdString();
        EXPECT_EQ(d->pyrelle.orderID, "A-7");
        EXPECT_EQ(d->pyrelle.orderStatus, "State 5");
        EXPECT_FLOAT_EQ(d->pyrelle.price, 12.25f);
        EXPECT_EQ(d->pyrelle.orderType, -1);
        EXPECT_EQ(d->shells.size(), 1u);
    }
    // Cut anywhere inside the record: damaged, nothing handed on.
    for (qsizetype n = order + 1; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        Loaded d = readBytes(full.left(n));
        expectRejected(*d, "order record");
        EXPECT_TRUE(d->pyrelle.orderID.isEmpty());
    }
    // A record of a later kind is skipped; an earlier kind or a wrong length is damage.
    QByteArray later = full;
    later.replace(order, 4, i32(5));
    Loaded skipped = readBytes(later);
    ASSERT_FALSE(skipped->failed()) << skipped->error.toStdString();
    EXPECT_TRUE(skipped->pyrelle.orderID.isEmpty());
    QByteArray earlier = full;
    earlier.replace(order, 4, i32(1));
    expectRejected(*readBytes(earlier), "order record");
    QByteArray longer = full + QByteArray(8, '\0');
    longer.replace(order + 4, 8, i64(full.size() - order - 12 + 8));
    expectRejected(*readBytes(longer), "order record");
}

// The record of the step the project was saved in, after the order record or
// in its place: read back; cut, of the wrong length or with a step below 0 it
// is damage; a file without it (every file written before) has no open step.
TEST(ProjectFileMalformed, OpenStepRecordAfterTheDesignBlock)
{
    const BaseFile& b = base();
    EXPECT_EQ(readBytes(b.bytes)->openStep, -1);
    for (const bool withOrder : {false, true}) {
        SCOPED_TRACE(withOrder ? "after the order record" : "alone");
        Project p;
        p.em = b.p.em;
        if (withOrder) p.em.pyrelle.orderID = QStringLiteral("A-7");
        p.em.openStep = 3;
        const QByteArray full = assembleProject(p.em);
        ASSERT_TRUE(full.startsWith(b.bytes));
        const qint64 record = full.size() - 16;  // type, length, one int
        ASSERT_EQ(full.mid(int(record), 4), i32(4));
        {
            Loaded d = readBytes(full);
            ASSERT_FALSE(d->failed()) << d->error.toStdString();
            EXPECT_EQ(d->openStep, 3);
            EXPECT_EQ(d->pyrelle.orderID, withOrder ? QStringLiteral("A-7") : QString());
        }
        // Cut inside its type it is damage of no known record; after its type, of the open step's.
        for (qsizetype n = record + 1; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            expectRejected(*readBytes(full.left(n)), n >= record + 4 ? "open step" : nullptr);
        }
        QByteArray longer = full + QByteArray(4, '\0');
        longer.replace(record + 4, 8, i64(8));
        expectRejected(*readBytes(longer), "open step");
        QByteArray negative = full;
        negative.replace(record + 12, 4, i32(-2));
        expectRejected(*readBytes(negative), "open step");
    }
}

TEST(ProjectFileMalformed, ForeignAndEmptyFilesAreNoProjects)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("solid cube\n"), QByteArray(4096, '\0'),
                                    QByteArray("ply\nformat binary_little_endian 1.0\n")}) {
        Loaded d = readBytes(bytes);
        expectRejected(*d, "not a Vistrada Designer project");
    }
}

// Whatever the damage: either a clean failure, or a record whose meshes keep the
// mesh invariants (faces address existing vertices, finite positions).
void expectSound(const WorkerDataIM& d)
{
    if (d.failed()) {
        EXPECT_FALSE(d.hasEntries());
        EXPECT_EQ(d.scheme, -1);
        return;
    }
    for (const ShellData& e : d.shells) {
        ASSERT_NE(e.mesh, nullptr);
        const long long n = (long long)e.mesh->vertices.size();
        for (const Mesh::Face& f : e.mesh->faces)
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(f[k] >= 0 && f[k] < n);
        for (const point& p : e.mesh->vertices) ASSERT_TRUE(std::isfinite(p[0] + p[1] + p[2]));
    }
}

TEST(ProjectFileMalformed, SeededRandomDamageNeverCrashes)
{
    // A base with derived meshes too, so damage reaches the band and refined paths.
    Project p;
    p.addShell(gridMesh(2, 0.5f), "upperArch");
    p.addShell(gridMesh(2, 1.0f), "band_2");
    p.addShell(gridMesh(1, 1.0f), "upper_undercut");
    p.addCurve("c", {point(0, 0, 0), point(1, 0, 0)}, true);
    p.addMarker("r", point(1, 2, 3), true);
    const QByteArray seeds[2] = {base().bytes, assembleProject(p.em)};

    std::mt19937 rng(20240611);
    const qint32 extremes[] = {0, -1, 1, 0x7FFFFFFF, qint32(0x80000000), 0x10000, 3};
    int failures = 0;
    for (int iter = 0; iter < 20000; ++iter) {
        QByteArray b = seeds[iter % 2];
        const int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            const qsizetype at = qsizetype(rng() % quint32(b.size()));
            switch (rng() % 4) {
            case 0: b[at] = char(rng()); break;
            case 1: b[at] = char(b[at] ^ char(1 << (rng() % 8))); break;
            case 2:
                if (at + 4 <= b.size()) b.replace(at, 4, i32(extremes[rng() % 7]));
                break;
            default: b.truncate(at + 1); break;
            }
        }
        SCOPED_TRACE(iter);
        Loaded d = readBytes(b);
        failures += d->failed() ? 1 : 0;
        expectSound(*d);
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
