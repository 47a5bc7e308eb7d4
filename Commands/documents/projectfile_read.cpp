// Readers of the project file and of its older scene-only form.
//
// A project file comes from anywhere (mail, USB sticks, other programs), so every
// count is checked against the bytes left before anything is allocated, every
// face index against the vertex count, every length and position for being a
// finite number of sensible size, and every record length against the file. The
// first problem ends the read: the record then holds no entries, scheme -1 and
// the reason in `error`; nothing read before the problem is handed on.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "MeshReadError.h"
#include "lmsmooth.h"
#include "projectfile.h"
#include "subdiv.h"

bool projectfile::isProjectPath(QString const& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("vsp"), Qt::CaseInsensitive) == 0;
}

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Largest magnitude accepted for a coordinate, a length or a design parameter
// (millimetres): far beyond any dental model, small enough that squares and sums
// stay finite.
constexpr double kMaxExtent = meshkernel::kMaxCoordinate;
constexpr qint32 kMaxLineWidth = 10000;
// File versions grow by one per format change; anything outside this range is
// not a version of this format.
constexpr qint32 kMaxVersion = 1000;
// The smallest encodings, used to check counts against the bytes left.
constexpr qint64 kMinRecordBytes = 12;  // type and length
constexpr qint64 kMinNoteBytes = 64;    // two ints, two empty strings, two points
// Refined arches: mean edge length to reach, and the bounds that keep a hostile
// (huge or coarse) arch from multiplying its faces without end.
constexpr float kRefinedEdge = 0.195f;
constexpr int kMaxRefineRounds = 4;
constexpr size_t kMaxRefinedFaces = size_t(32) << 20;

// The reading state of one stream: the stream and the first problem found (its
// source text, translated in the context "ProjectFile" when the reason is made).
struct In {
    QDataStream& s;
    const char* problem = nullptr;
    // Where the framed record being read ends; -1 when not known.
    qint64 recordEnd = -1;

    explicit In(QDataStream& stream) : s(stream) {}

    // False once anything went wrong; names a failed stream read.
    bool good()
    {
        if (s.status() != QDataStream::Ok && !problem)
            problem = s.status() == QDataStream::ReadPastEnd ? QT_TRANSLATE_NOOP("ProjectFile", "it ends too early")
                                                             : QT_TRANSLATE_NOOP("ProjectFile", "unreadable data");
        return !problem && s.status() == QDataStream::Ok;
    }

    bool fail(const char* why)
    {
        if (!problem) problem = why;
        if (s.status() == QDataStream::Ok) s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }

    qint64 left() const
    {
        const QIODevice* d = s.device();
        return d ? d->bytesAvailable() : 0;
    }

    qint64 pos() const
    {
        const QIODevice* d = s.device();
        return d ? d->pos() : 0;
    }

    // Bytes of one stored float.
    qint64 realBytes() const { return s.floatingPointPrecision() == QDataStream::DoublePrecision ? 8 : 4; }
};

// A stored real narrowed to float without undefined behaviour: out-of-range
// values become infinities.
float narrow(double d)
{
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
    if (d < -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
    return float(d);
}

bool sensible(double d)
{
    return std::isfinite(d) && std::fabs(d) <= kMaxExtent;
}

double readRaw(In& in)
{
    if (in.s.floatingPointPrecision() == QDataStream::DoublePrecision) {
        double d = 0.0;
        in.s >> d;
        return d;
    }
    // A single-precision stream holds floats; read their bits as they are.
    qint32 bits = 0;
    in.s >> bits;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
}

// The next n stored numbers of width bytes each (reals of the stream's precision,
// or 32-bit integers), read in large blocks and decoded in the stream's byte order:
// the mesh arrays hold millions of them, too many to take one by one from the
// stream. use(i, bits) receives number i as its raw bits and returns false to
// stop. False when the bytes run out (the stream's status says so) or use stopped.
template <class Use>
bool forEachStored(In& in, size_t n, int width, Use use)
{
    constexpr size_t kBlock = size_t(1) << 22;  // bytes per read
    const bool big = in.s.byteOrder() == QDataStream::BigEndian;
    std::unique_ptr<uchar[]> block;
    size_t i = 0;
    while (i < n) {
        const size_t count = std::min(n - i, kBlock / size_t(width));
        const int bytes = int(count * size_t(width));
        if (!block) block.reset(new uchar[std::min(n * size_t(width), kBlock)]);
        if (in.s.readRawData(reinterpret_cast<char*>(block.get()), bytes) != bytes) {
            in.s.setStatus(QDataStream::ReadPastEnd);
            return in.good();
        }
        const uchar* p = block.get();
        for (size_t k = 0; k < count; ++k, p += width) {
            const quint64 bits = width == 8 ? (big ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p))
                                            : (big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p));
            if (!use(i + k, bits)) return false;
        }
        i += count;
    }
    return true;
}

// A stored real from its raw bits (a double, or a float's bits as read).
double realOfBits(quint64 bits, int width)
{
    if (width == 8) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    const quint32 b = quint32(bits);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return double(f);
}

// n stored reals into out[0 .. n), each narrowed to float; with `checked`, each
// must be a coordinate of sensible size (as readReal checks).
bool readReals(In& in, size_t n, float* out, bool checked)
{
    const int width = int(in.realBytes());
    return forEachStored(in, n, width, [&](size_t i, quint64 bits) {
        const double d = realOfBits(bits, width);
        out[i] = narrow(d);
        return !checked || sensible(d) ||
               in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a number that is not a sensible size"));
    });
}

// A coordinate, length or parameter: finite and of sensible size.
bool readReal(In& in, float& out)
{
    const double d = readRaw(in);
    out = narrow(d);
    if (in.s.status() != QDataStream::Ok) return in.good();
    if (!sensible(d)) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a number that is not a sensible size"));
    return true;
}

bool readPoint(In& in, point& p)
{
    return readReal(in, p[0]) && readReal(in, p[1]) && readReal(in, p[2]);
}

bool readInt(In& in, qint32& v)
{
    in.s >> v;
    return in.good();
}

bool readBool(In& in, bool& v)
{
    in.s >> v;
    return in.good();
}

// Qt's string form, with the byte count checked against the bytes left before
// anything is allocated.
bool readString(In& in, QString& out)
{
    quint32 bytes = 0;
    in.s >> bytes;
    if (!in.good()) return false;
    if (bytes == 0xFFFFFFFFu) {
        out = QString();
        return true;
    }
    if (bytes & 1u) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a text of odd length"));
    if (qint64(bytes) > in.left()) {
        in.s.setStatus(QDataStream::ReadPastEnd);
        return in.good();
    }
    if (bytes == 0) {
        out = QString(QLatin1StringView(""));
        return true;
    }
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    if (in.s.readRawData(raw.data(), int(bytes)) != int(bytes)) {
        in.s.setStatus(QDataStream::ReadPastEnd);
        return in.good();
    }
    const qsizetype n = qsizetype(bytes / 2);
    QString str(n, Qt::Uninitialized);
    const bool big = in.s.byteOrder() == QDataStream::BigEndian;
    const uchar* p = reinterpret_cast<const uchar*>(raw.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const quint16 u = big ? qFromBigEndian<quint16>(p + 2 * i) : qFromLittleEndian<quint16>(p + 2 * i);
        str[i] = QChar(u);
    }
    out = std::move(str);
    return true;
}

// Qt's colour form (11 bytes), with the colour kind checked before Qt decodes it.
bool readColor(In& in, QColor& out)
{
    char raw[11];
    if (in.s.readRawData(raw, 11) != 11) {
        in.s.setStatus(QDataStream::ReadPastEnd);
        return in.good();
    }
    const qint8 kind = qint8(raw[0]);
    if (kind < qint8(QColor::Invalid) || kind > qint8(QColor::ExtendedRgb))
        return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "an unknown colour form"));
    QDataStream c(QByteArray(raw, 11));
    c.setVersion(in.s.version());
    c.setByteOrder(in.s.byteOrder());
    c >> out;
    return c.status() == QDataStream::Ok || in.fail(QT_TRANSLATE_NOOP("ProjectFile", "an unreadable colour"));
}

// A count of items of at least itemBytes each that the rest of the file can hold.
bool readCount(In& in, qint64 itemBytes, qint32& n)
{
    in.s >> n;
    if (!in.good()) return false;
    if (n < 0) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a negative count"));
    if (qint64(n) * itemBytes > in.left())
        return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a count larger than the rest of the file"));
    return true;
}

bool readLineWidth(In& in, int& width)
{
    qint32 w = 0;
    if (!readInt(in, w)) return false;
    if (w < 0 || w > kMaxLineWidth) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a line width out of range"));
    width = w;
    return true;
}

// ---------------------------------------------------------------- payloads

// The mesh arrays are filled as flat runs of numbers.
static_assert(sizeof(point) == 3 * sizeof(float) && sizeof(meshkernel::Color) == 3 * sizeof(float) &&
              sizeof(Mesh::Face) == 3 * sizeof(int));

bool readMeshPayload(In& in, int type, ShellData& shell)
{
    const qint64 fs = in.realBytes();
    ShellData e;
    std::vector<point> vertices;
    std::vector<Mesh::Face> faces;
    std::vector<meshkernel::Color> colors;
    std::vector<meshkernel::vec2> texcoords;
    std::vector<float> values;
    point frame[5];
    qint32 n = 0;

    if (!readString(in, e.name)) return false;

    if (!readCount(in, 3 * fs, n)) return false;
    vertices.resize(size_t(n));
    if (!readReals(in, 3 * size_t(n), vertices.empty() ? nullptr : vertices[0].v, true)) return false;

    if (!readCount(in, 12, n)) return false;
    faces.resize(size_t(n));
    const qint64 nv = qint64(vertices.size());
    int* corner = faces.empty() ? nullptr : &faces[0][0];
    // Every index is read before the first missing vertex is reported, as a
    // stream that ends early is the first problem of such a record.
    bool missing = false;
    if (!forEachStored(in, 3 * size_t(n), 4, [&](size_t i, quint64 bits) {
            corner[i] = qint32(quint32(bits));
            missing = missing || corner[i] < 0 || corner[i] >= nv;
            return true;
        }))
        return false;
    if (missing) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a face naming a missing vertex"));

    if (!readCount(in, 3 * fs, n)) return false;
    colors.resize(size_t(n));
    if (!readReals(in, 3 * size_t(n), colors.empty() ? nullptr : &colors[0][0], false)) return false;
    if (!readCount(in, 3 * fs, n)) return false;
    texcoords.resize(size_t(n));
    {
        // Stored as triples; the third number is not kept.
        const int width = int(fs);
        if (!forEachStored(in, 3 * size_t(n), width, [&](size_t i, quint64 bits) {
                if (i % 3 != 2) texcoords[i / 3][int(i % 3)] = narrow(realOfBits(bits, width));
                return true;
            }))
            return false;
    }
    if (!readCount(in, fs, n)) return false;
    values.resize(size_t(n));
    if (!readReals(in, size_t(n), values.data(), false)) return false;
    if (!in.good()) return false;

    for (point& p : frame)
        if (!readPoint(in, p)) return false;
    if (!readColor(in, e.color)) return false;
    if (!readReal(in, e.opacity) || !readBool(in, e.visible) || !readBool(in, e.locked)) return false;
    if (type > 1 && !readBool(in, e.referenceModel)) return false;

    Mesh* m = new Mesh;
    m->vertices = std::move(vertices);
    m->faces = std::move(faces);
    m->colors = std::move(colors);
    m->texcoords = std::move(texcoords);
    m->values = std::move(values);
    m->setXref(frame[0], frame[4], frame[1], frame[2], frame[3]);
    m->need_normals();
    m->need_bsphere();
    e.mesh = m;
    shell = std::move(e);
    return true;
}

bool readPlanePayload(In& in, int, PlaneData& p)
{
    return readString(in, p.name) && readPoint(in, p.origin) && readPoint(in, p.normal) && readPoint(in, p.xAxis) &&
           readPoint(in, p.yAxis) && readReal(in, p.size) && readBool(in, p.visible) &&
           readBool(in, p.alwaysVisible) && readReal(in, p.opacity) && readColor(in, p.color) &&
           readBool(in, p.gridEnabled) && readReal(in, p.gridSize) && readBool(in, p.locked);
}

bool readAxisPayload(In& in, int, AxisData& a)
{
    return readString(in, a.name) && readPoint(in, a.origin) && readPoint(in, a.direction) &&
           readReal(in, a.length) && readColor(in, a.color) && readLineWidth(in, a.lineWidth) &&
           readBool(in, a.visible) && readBool(in, a.alwaysVisible) && readBool(in, a.locked);
}

bool readCurvePayload(In& in, int, CurveData& c)
{
    qint32 n = 0;
    if (!readString(in, c.name) || !readCount(in, 3 * in.realBytes(), n)) return false;
    c.points.resize(size_t(n));
    for (point& p : c.points)
        if (!readPoint(in, p)) return false;
    if (!(readColor(in, c.color) && readLineWidth(in, c.lineWidth) && readBool(in, c.visible) &&
          readBool(in, c.locked)))
        return false;
    // The colours of a curve drawn in pieces follow, when the record holds
    // them: their count (one per point) and the colours. Anything else after
    // the fixed fields is no such block and is skipped with the record.
    if (in.recordEnd < 0 || in.recordEnd - in.pos() < 4) return true;
    qint32 k = 0;
    in.s >> k;
    if (!in.good()) return false;
    if (k != n || qint64(k) * 3 * in.realBytes() > in.recordEnd - in.pos()) return true;
    c.pointColors.resize(size_t(k));
    for (point& colour : c.pointColors)
        if (!readPoint(in, colour)) return false;
    return true;
}

bool readMarkerPayload(In& in, int, MarkerData& m)
{
    return readString(in, m.name) && readPoint(in, m.position) && readBool(in, m.visible) &&
           readBool(in, m.alwaysVisible) && readColor(in, m.color) && readBool(in, m.locked);
}

// ---------------------------------------------------------------- framing

// Reads a record header; the length must fit in the rest of the file.
bool readHeader(In& in, int& type, qint64& length)
{
    qint32 t = 0;
    in.s >> t >> length;
    if (!in.good()) return false;
    if (length < 0) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a negative record length"));
    if (length > in.left())
        return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a record longer than the rest of the file"));
    type = t;
    return true;
}

bool skipBytes(In& in, qint64 n)
{
    if (n <= 0) return true;
    QIODevice* d = in.s.device();
    if (!d || n > in.left() || !d->seek(d->pos() + n)) {
        in.s.setStatus(QDataStream::ReadPastEnd);
        return in.good();
    }
    return true;
}

// One section: a count, then records. Records of types above knownType with a
// length are skipped by it; the others are read. A known record that declares a
// length must not run past it; what it declares beyond its known fields (a later
// version's additions) is skipped.
template <class Entry, class ReadPayload>
bool readSection(In& in, int knownType, std::vector<Entry>& out, ReadPayload readPayload)
{
    qint32 n = 0;
    if (!readCount(in, kMinRecordBytes, n)) return false;
    out.reserve(out.size() + size_t(std::min<qint32>(n, 4096)));
    for (qint32 i = 0; i < n; ++i) {
        int type = 0;
        qint64 length = 0;
        if (!readHeader(in, type, length)) return false;
        if (type > knownType && length != 0) {
            if (!skipBytes(in, length)) return false;
            continue;
        }
        const qint64 start = in.pos();
        Entry e;
        in.recordEnd = length > 0 ? start + length : -1;
        const bool read = readPayload(in, type, e);
        in.recordEnd = -1;
        if (!read) return false;
        out.push_back(std::move(e));
        if (length > 0) {
            const qint64 used = in.pos() - start;
            if (used > length)
                return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a record longer than its stated length"));
            if (!skipBytes(in, length - used)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- derived meshes

// Grows the list ahead, so that appending cannot fail after a mesh was made.
void roomForOneMore(std::vector<ShellData>& shells)
{
    if (shells.size() == shells.capacity()) shells.reserve(2 * shells.size() + 1);
}

ShellData derivedShell(QString const& name, Mesh* mesh, QColor const& color, bool visible)
{
    mesh->need_normals();
    mesh->need_bsphere();
    ShellData e;
    e.name = name;
    e.mesh = mesh;
    e.color = color;
    e.opacity = 1.0f;
    e.visible = visible;
    e.locked = false;
    e.referenceModel = false;
    return e;
}

// The name rules of the shell section and the band and refined-arch meshes that
// older projects need (derived again on every load, never stored).
void deriveShells(WorkerDataIM& d)
{
    int upperArch = -1;
    int lowerArch = -1;
    bool upperUndercut = false;
    bool lowerUndercut = false;
    for (int i = 0; i < int(d.shells.size()); ++i) {
        ShellData& e = d.shells[size_t(i)];
        const QString stored = e.name;
        if (stored == QLatin1String("upperArch")) upperArch = i;
        if (stored == QLatin1String("lowerArch")) lowerArch = i;
        if (stored == QLatin1String("upper_undercut")) upperUndercut = true;
        if (stored == QLatin1String("lower_undercut")) lowerUndercut = true;
        if (stored.contains(QLatin1String("band"))) {
            e.name = QStringLiteral("selection") + stored.right(2);
            e.visible = false;
        }
    }

    const size_t stored = d.shells.size();
    // The guide's bands are numbered in the order the guide step makes them,
    // the left-hand area ("selection_guide_0") first: a right-hand area alone
    // gives "band_guide_0", as it did before saving.
    auto guideBandNumber = [&d, stored](const QString& number) {
        const QString prefix = QStringLiteral("selection_guide_");
        int before = 0;
        for (size_t j = 0; j < stored; ++j) {
            const QString& other = d.shells[j].name;
            if (d.shells[j].mesh && other.startsWith(prefix) && other.mid(prefix.size()) < number) ++before;
        }
        return before;
    };
    for (size_t i = 0; i < stored; ++i) {
        const QString name = d.shells[i].name;
        if (!name.contains(QLatin1String("selection")) || !d.shells[i].mesh) continue;
        const QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
        QString bandName;
        if (parts.size() == 3 && parts[1] == QLatin1String("guide")) {
            bandName = QStringLiteral("band_guide_%1").arg(guideBandNumber(parts[2]));
            upperUndercut = lowerUndercut = true;
        } else if (parts.size() == 3) {
            bandName = QStringLiteral("band_%1_%2").arg(parts[1], parts[2]);
            upperUndercut = lowerUndercut = true;
        } else {
            bandName = QStringLiteral("band") + name.right(2);
        }
        bool numeric = false;
        const int index = parts.size() > 1 ? parts[1].toInt(&numeric, 10) : 0;
        const QColor color = (numeric && index >= 2) ? QColor(0, 255, 255) : QColor(0, 0, 255);

        const Mesh* stored = d.shells[i].mesh;
        // Owned here until the record holds it (a failed allocation on the way
        // must not leak it).
        std::unique_ptr<Mesh> owned(new Mesh(d.shells[i].mesh, false, false));
        Mesh* band = owned.get();
        meshkernel::lmsmooth(band, 10, false, true, false, false, true, 3, 1.0f);
        // Tangential smoothing works in the plane of each vertex normal; next to a
        // (nearly) zero-length edge the normal is not a number and the smoothed
        // position neither. Such vertices keep their stored place.
        if (band->vertices.size() == stored->vertices.size()) {
            for (size_t v = 0; v < band->vertices.size(); ++v) {
                const point& q = band->vertices[v];
                if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]))
                    band->vertices[v] = stored->vertices[v];
            }
        }
        meshkernel::subdiv(band, 1);
        roomForOneMore(d.shells);
        d.shells.push_back(derivedShell(bandName, band, color, true));
        owned.release();
    }

    auto refine = [&d](int arch, const char* name) {
        std::unique_ptr<Mesh> owned(new Mesh(d.shells[size_t(arch)].mesh, false, false));
        Mesh* m = owned.get();
        for (int round = 0; round < kMaxRefineRounds; ++round) {
            const float mean = m->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
            if (!(mean > kRefinedEdge) || m->faces.size() * 4 > kMaxRefinedFaces) break;
            if (!meshkernel::subdiv(m, 0)) break;
        }
        roomForOneMore(d.shells);
        d.shells.push_back(derivedShell(QLatin1String(name), m, QColor(230, 230, 230), false));
        owned.release();
    };
    if (upperUndercut && upperArch >= 0 && d.shells[size_t(upperArch)].mesh) refine(upperArch, "upper_refined");
    if (lowerUndercut && lowerArch >= 0 && d.shells[size_t(lowerArch)].mesh) refine(lowerArch, "lower_refined");
}

// ---------------------------------------------------------------- file parts

bool readDesignBlock(In& in, int v, WorkerDataIM& d)
{
    ProcessPrefs p;  // a new project's values
    qint32 scheme = -1;
    bool legacy = false;
    auto real = [&in](float& f) { return readReal(in, f); };

    if (!readInt(in, scheme)) return false;
    if (v >= 5 && !(real(p.BandExternalOffset) && real(p.BandInternalOffset) && real(p.ArmsRadius) &&
                    real(p.ArmDistanceFromRef) && real(p.ArmMaxPathRadius) && real(p.BarRadius)))
        return false;
    if (v >= 6 && !readString(in, d.designerName)) return false;
    if (v >= 7 && !readString(in, d.designerEmail)) return false;
    if (v >= 8 && v <= 18 && !readBool(in, legacy)) return false;
    if (v >= 9 && !real(p.ArmPlenkDistanceFromRef)) return false;
    if (v >= 10 && !(real(p.RetainerExternalOffset) && real(p.RetainerInternalOffset) &&
                     real(p.RetainerSupportRadius) && real(p.ArmsTBLowerArchRadius)))
        return false;
    if (v >= 11 && !readBool(in, p.DisabledSecurityChecks)) return false;
    if (v >= 12 && !real(p.ArmsTBRadius)) return false;
    if (v >= 14 && !(real(p.ExtensionExternalOffset) && real(p.ExtensionInternalOffset))) return false;
    if (v >= 15 && !readBool(in, p.DisabledUndercuts)) return false;
    if (v >= 16 && !real(p.TArmsWidth2)) return false;
    if (v >= 17 && !real(p.FaceOffset)) return false;
    if (v >= 18 && !(real(p.FaceFrontalThickness) && real(p.FaceChinThickness))) return false;
    if (v >= 19) {
        qint32 ring = 0;
        if (!readInt(in, ring)) return false;
        p.TRingType = ring;
    }
    if (v >= 20 && !real(p.TArmsWidth4)) return false;
    if (v >= 22 && !real(p.TRingExternalRadius)) return false;
    if (v >= 23 && !(real(p.TubeLenght) && real(p.TubeWidth) && real(p.TubeHeight) && real(p.TubeFilletRadius) &&
                     real(p.TubeHoleWidth) && real(p.TubeHoleHeight)))
        return false;
    if (v >= 24 && !real(p.TRingThickness)) return false;
    if (v >= 25 && !real(p.TADBarRadius)) return false;

    if (v < 14) {
        p.ExtensionExternalOffset = p.BandExternalOffset;
        p.ExtensionInternalOffset = p.BandInternalOffset;
    }
    if (v >= 16 && v <= 19) p.TArmsWidth4 = p.TArmsWidth2;
    if (v < 19) p.TRingType = legacy ? 1 : 0;
    if (v < 24) p.TRingThickness = 1.0f;

    d.scheme = scheme;
    d.prefs = p;
    return true;
}

// The records that may follow the design block: the order record, the open
// step's record; a record of a later kind is skipped.
bool readTrailingRecord(In& in, WorkerDataIM& d, const char*& where)
{
    int type = 0;
    qint64 length = 0;
    // Named by its type, as far as that can be read.
    const QByteArray head = in.s.device() ? in.s.device()->peek(4) : QByteArray();
    const bool openStep = head.size() == 4 && qFromBigEndian<qint32>(head.constData()) == projectfile::kOpenStepRecordType;
    where = openStep ? QT_TRANSLATE_NOOP("ProjectFile", "open step") : QT_TRANSLATE_NOOP("ProjectFile", "order record");
    if (!readHeader(in, type, length)) return false;
    if (type > projectfile::kOpenStepRecordType) return skipBytes(in, length);
    if (type == projectfile::kOpenStepRecordType) {
        const qint64 start = in.pos();
        qint32 step = -1;
        if (!readInt(in, step)) return false;
        if (in.pos() - start != length) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a record of the wrong length"));
        if (step < 0) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a step out of range"));
        d.openStep = step;
        return true;
    }
    if (type != projectfile::kOrderRecordType) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "an unknown record"));
    const qint64 start = in.pos();
    PyrelleData o;
    qint32 orderType = -1, flag = 0;
    if (!(readInt(in, orderType) && readString(in, o.orderName) && readString(in, o.tubes) &&
          readString(in, o.orderID) && readInt(in, flag) && readString(in, o.orderStatus) && readReal(in, o.price) &&
          readString(in, o.priceUnit)))
        return false;
    if (in.pos() - start != length) return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a record of the wrong length"));
    o.orderType = orderType;
    o.flag = flag;
    d.pyrelle = o;
    return true;
}

bool readNotes(In& in, int v, WorkerDataIM& d)
{
    qint32 n = 0;
    if (!readCount(in, kMinNoteBytes, n)) return false;
    for (qint32 i = 0; i < n; ++i) {
        note* item = readNote(in.s, v);
        if (!item) return in.good() && in.fail(QT_TRANSLATE_NOOP("ProjectFile", "an unreadable note"));
        d.notes.append(item);  // freed with the record's contents on failure
        if (!in.good()) return false;
        const point pos = item->getPos();
        const point dir = item->getNormal();
        for (int k = 0; k < 3; ++k)
            if (!sensible(pos[k]) || !sensible(dir[k]))
                return in.fail(QT_TRANSLATE_NOOP("ProjectFile", "a note placed at no sensible point"));
    }
    return true;
}

using projectfile::prepareStream;

// Ends a failed read: nothing read is handed on.
void failRecord(WorkerDataIM& d, QString const& reason)
{
    d.discardContents();
    d.scheme = -1;
    d.prefs = ProcessPrefs();
    d.pyrelle = PyrelleData();
    d.designerName.clear();
    d.designerEmail.clear();
    d.error = reason;
}

// The reason shown to the user, in the interface's language.
QString reason(const char* text) { return QCoreApplication::translate("ProjectFile", text); }

// `where` names the part of the file (marked for translation in "ProjectFile").
QString damaged(In& in, const char* where)
{
    in.good();
    const QString problem = reason(in.problem ? in.problem : QT_TRANSLATE_NOOP("ProjectFile", "unreadable data"));
    return QCoreApplication::translate("ProjectFile", "The project file is damaged: %1 (%2).")
        .arg(problem, reason(where));
}

// Reads the magic and the version. False with the record failed when the device
// holds no file of this format.
bool readHeaderOf(In& in, QIODevice& device, WorkerDataIM& d, int& version)
{
    if (!device.isOpen() || !device.isReadable()) {
        failRecord(d, reason(QT_TRANSLATE_NOOP("ProjectFile", "The file cannot be opened.")));
        return false;
    }
    if (device.isSequential()) {
        failRecord(d, reason(QT_TRANSLATE_NOOP("ProjectFile", "The file cannot be read from a stream.")));
        return false;
    }
    quint32 magic = 0;
    in.s >> magic;
    if (in.s.status() != QDataStream::Ok || magic != projectfile::kMagic) {
        failRecord(d, reason(QT_TRANSLATE_NOOP("ProjectFile", "The file is not a Vistrada Designer project.")));
        return false;
    }
    qint32 v = 0;
    in.s >> v;
    if (!in.good()) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "file version")));
        return false;
    }
    if (v < 1 || v > kMaxVersion) {
        failRecord(d,
                   QCoreApplication::translate("ProjectFile", "The project file has an unknown version (%1).").arg(v));
        return false;
    }
    version = v;
    d.version = v;
    return true;
}

template <class Body>
WorkerDataIM* readGuarded(QIODevice& device, QString const& path, Body body)
{
    auto* d = new WorkerDataIM;
    d->path = path;
    d->scheme = -1;
    try {
        QDataStream s(&device);
        prepareStream(s);
        In in(s);
        int v = 0;
        if (!readHeaderOf(in, device, *d, v)) return d;
        body(in, v, *d);
    } catch (const std::bad_alloc&) {
        failRecord(*d, reason(QT_TRANSLATE_NOOP("ProjectFile", "The project file is too large to be opened.")));
    }
    return d;
}

// The entity sections common to both forms; withReferences reads the
// measure-axis and reference-point sections too.
bool readEntities(In& in, WorkerDataIM& d, bool withReferences)
{
    if (!readSection(in, projectfile::kMeshRecordType, d.shells, readMeshPayload)) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "shells")));
        return false;
    }
    if (!readSection(in, projectfile::kRecordType, d.planes, readPlanePayload)) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "planes")));
        return false;
    }
    if (!readSection(in, projectfile::kRecordType, d.axes, readAxisPayload)) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "axes")));
        return false;
    }
    if (!readSection(in, projectfile::kRecordType, d.curves, readCurvePayload)) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "curves")));
        return false;
    }
    if (!withReferences) return true;
    if (!readSection(in, projectfile::kRecordType, d.measures, readAxisPayload)) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "measures")));
        return false;
    }
    if (!readSection(in, projectfile::kRecordType, d.markers, readMarkerPayload)) {
        failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "reference points")));
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- load record

bool WorkerDataIM::hasEntries() const
{
    return mesh || !meshes.empty() || !shells.empty() || !planes.empty() || !axes.empty() || !curves.empty() ||
           !measures.empty() || !markers.empty() || !notes.isEmpty();
}

void WorkerDataIM::discardContents()
{
    delete mesh;
    mesh = nullptr;
    for (Mesh* m : meshes) delete m;
    meshes.clear();
    meshNames.clear();
    for (ShellData& e : shells) delete e.mesh;
    shells.clear();
    planes.clear();
    axes.clear();
    curves.clear();
    measures.clear();
    markers.clear();
    qDeleteAll(notes);
    notes.clear();
}

// ---------------------------------------------------------------- public readers

WorkerDataIM* readProject(QIODevice& device, QString const& path)
{
    return readGuarded(device, path, [](In& in, int v, WorkerDataIM& d) {
        if (!readEntities(in, d, true)) return;
        if (v >= 12 && !readNotes(in, v, d)) {
            failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "notes")));
            return;
        }
        // The scene-only form of the early versions ends before the design block.
        const bool sceneOnly = v <= projectfile::kSceneOnlyVersion && in.left() == 0;
        if (!sceneOnly && !readDesignBlock(in, v, d)) {
            failRecord(d, damaged(in, QT_TRANSLATE_NOOP("ProjectFile", "design parameters")));
            return;
        }
        // A file of a later version may carry design items this version does
        // not know after the ones it reads: what follows them is left unread.
        if (v > projectfile::kVersion) {
            deriveShells(d);
            return;
        }
        while (!sceneOnly && in.left() > 0) {
            const char* where = nullptr;
            if (!readTrailingRecord(in, d, where)) {
                failRecord(d, damaged(in, where));
                return;
            }
        }
        deriveShells(d);
    });
}

namespace {

// Reads the file at `path` with the given reader; a file that cannot be opened
// gives a failed record.
WorkerDataIM* readFileAt(QString const& path, WorkerDataIM* (*reader)(QIODevice&, QString const&))
{
    // A named pipe would hold the open until a writer came: only a regular
    // file is opened.
    const QString notAFile = notAFileReason(path);
    if (!notAFile.isEmpty()) {
        auto* d = new WorkerDataIM;
        d->path = path;
        d->error = QCoreApplication::translate("ProjectFile", "The file cannot be opened: %1.").arg(notAFile);
        return d;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        auto* d = new WorkerDataIM;
        d->path = path;
        d->error = reason(QT_TRANSLATE_NOOP("ProjectFile", "The file cannot be opened."));
        return d;
    }
    return reader(file, path);
}

}  // namespace

WorkerDataIM* workervsp(QString const& path, QString const&)
{
    return readFileAt(path, &readProject);
}

WorkerDataIM* readScene(QIODevice& device, QString const& path)
{
    return readGuarded(device, path, [](In& in, int v, WorkerDataIM& d) {
        readEntities(in, d, v == projectfile::kSceneOnlyVersion);
    });
}

WorkerDataIM* workervsb(QString const& path, QString const&)
{
    return readFileAt(path, &readScene);
}

// ---------------------------------------------------------------- single payloads

qint64 readRecordHeader(QDataStream& s, int knownType, int& type)
{
    In in(s);
    qint64 length = 0;
    if (!readHeader(in, type, length)) return 0;
    return type > knownType ? length : 0;
}

bool readShellData(QDataStream& s, int type, ShellData& shell)
{
    In in(s);
    return readMeshPayload(in, type, shell);
}

namespace {

// The payload of one record of the current layout, read from a bare stream.
template <class Data, class Payload>
QDataStream& readRecordPayload(QDataStream& s, Data& data, Payload payload)
{
    In in(s);
    payload(in, 1, data);
    return s;
}

}  // namespace

QDataStream& operator>>(QDataStream& s, PlaneData& plane)
{
    return readRecordPayload(s, plane, readPlanePayload);
}

QDataStream& operator>>(QDataStream& s, AxisData& axis)
{
    return readRecordPayload(s, axis, readAxisPayload);
}

QDataStream& operator>>(QDataStream& s, CurveData& curve)
{
    return readRecordPayload(s, curve, readCurvePayload);
}

QDataStream& operator>>(QDataStream& s, MarkerData& marker)
{
    return readRecordPayload(s, marker, readMarkerPayload);
}

bool readPlaneData(QDataStream& s, PlaneData& p)
{
    In in(s);
    double fit = 0.0;
    if (!(readString(in, p.name) && readPoint(in, p.origin) && readPoint(in, p.normal) && readPoint(in, p.xAxis) &&
          readPoint(in, p.yAxis) && readReal(in, p.size) && readBool(in, p.visible) &&
          readBool(in, p.alwaysVisible) && readReal(in, p.opacity) && readColor(in, p.color)))
        return false;
    in.s >> fit;
    if (!in.good()) return false;
    p.fitValue = fit;
    return true;
}
