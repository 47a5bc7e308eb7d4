// Writers of the project file and of its older scene-only form. The whole file
// is assembled in memory and replaces the target only through an atomic save, so
// a failed save leaves an existing file as it was.
#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "AppMeshFiles.h"
#include "Axis3D.h"
#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TimeMeasure.h"
#include "projectfile.h"


using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Where the record being written by this thread keeps its length field and
// where its payload starts.
struct RecordMarks {
    qint64 lengthField = -1;
    qint64 payloadStart = -1;
};
thread_local RecordMarks recordMarks;

void putPoint(QDataStream& s, const point& p)
{
    s << p[0] << p[1] << p[2];
}

// One array of a mesh record: its count, then every item as big-endian numbers,
// exactly what the stream writes one number at a time (floats are stored as
// doubles). A scan's arrays hold millions of numbers, so the block is filled
// directly and in parallel instead of through one stream call per number.
template <class Fill>
void writeBlock(QDataStream& s, std::size_t count, std::size_t itemBytes, Fill fill)
{
    s << qint32(count);
    if (count == 0) return;
    const std::ptrdiff_t n = std::ptrdiff_t(count);
    const qsizetype size = qsizetype(count * itemBytes);
    auto fillAll = [&](uchar* out) {
#pragma omp parallel for schedule(static) if (n > 32768)
        for (std::ptrdiff_t i = 0; i < n; ++i) fill(std::size_t(i), out + std::size_t(i) * itemBytes);
    };
    // Assembling in memory (the usual case): the block is filled in place at
    // the end of the buffer, inside the room reserved for it.
    auto* buffer = qobject_cast<QBuffer*>(s.device());
    if (buffer && buffer->pos() == buffer->size() && s.status() == QDataStream::Ok) {
        QByteArray& bytes = buffer->buffer();
        const qint64 at = buffer->pos();
        bytes.resize(at + size);
        fillAll(reinterpret_cast<uchar*>(bytes.data()) + at);
        buffer->seek(at + size);
        return;
    }
    QByteArray block(size, Qt::Uninitialized);
    fillAll(reinterpret_cast<uchar*>(block.data()));
    s.writeRawData(block.constData(), int(block.size()));
}

// Room for the whole file of these shells (the mesh arrays dominate), so the
// buffer is allocated once. Large buffers ask the system for huge pages: mapping
// tens of megabytes page by page costs more than filling them.
void reserveFor(QByteArray& bytes, WorkerDataEM const& d)
{
    qsizetype estimate = 1 << 20;
    for (Object3D* o : d.objects) {
        const Mesh* m = o ? o->getMesh() : nullptr;
        if (!m || !o->isSavedInDocument()) continue;
        estimate += qsizetype(24 * m->vertices.size() + 12 * m->faces.size() + 24 * m->colors.size() +
                              24 * m->texcoords.size() + 8 * m->values.size() + 4096);
    }
    bytes.reserve(estimate);
#ifdef __linux__
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (estimate >= qsizetype(4 * huge)) {
        const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + huge - 1) & ~(huge - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + std::uintptr_t(estimate)) & ~(huge - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
}

inline void putDouble(uchar* out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToBigEndian(bits, out);
}

bool hasSavedFlag(const Object3D* o)
{
    return o && o->isSavedInDocument();
}

// The sections shared by the project and the scene-only form, with their
// counting rules: flagged shells, flagged planes (a command's display-only
// reference planes stay out, or a reopened project would show them), flagged
// plain axes, flagged curves, flagged measure axes, reference points.
void writeEntitySections(QDataStream& s, WorkerDataEM const& d)
{
    qint32 n = 0;
    for (Object3D* o : d.objects)
        if (hasSavedFlag(o)) ++n;
    s << n;
    for (Object3D* o : d.objects)
        if (hasSavedFlag(o)) s << o;

    n = 0;
    for (Plane3D* p : d.planes)
        if (p && p->savedInDocument) ++n;
    s << n;
    for (Plane3D* p : d.planes)
        if (p && p->savedInDocument) s << p;

    auto plainAxis = [](const Axis3D* a) { return a && a->persistent && !a->isMeasure(); };
    auto measureAxis = [](const Axis3D* a) { return a && a->persistent && a->isMeasure(); };
    n = 0;
    for (Axis3D* a : d.axes)
        if (plainAxis(a)) ++n;
    s << n;
    for (Axis3D* a : d.axes)
        if (plainAxis(a)) s << a;

    n = 0;
    for (Curve3D* c : d.curves)
        if (c && c->persistent) ++n;
    s << n;
    for (Curve3D* c : d.curves)
        if (c && c->persistent) s << c;

    n = 0;
    for (Axis3D* a : d.axes)
        if (measureAxis(a)) ++n;
    s << n;
    for (Axis3D* a : d.axes)
        if (measureAxis(a)) s << a;

    n = 0;
    for (Marker3D* m : d.markers)
        if (m && m->isRefPoint()) ++n;
    s << n;
    for (Marker3D* m : d.markers)
        if (m && m->isRefPoint()) s << m;
}

void writeDesignBlock(QDataStream& s, WorkerDataEM const& d)
{
    const ProcessPrefs& p = d.prefs;
    s << qint32(d.scheme);
    s << p.BandExternalOffset << p.BandInternalOffset << p.ArmsRadius << p.ArmDistanceFromRef
      << p.ArmMaxPathRadius << p.BarRadius;
    s << d.designerName << d.designerEmail;
    s << p.ArmPlenkDistanceFromRef;
    s << p.RetainerExternalOffset << p.RetainerInternalOffset << p.RetainerSupportRadius << p.ArmsTBLowerArchRadius;
    s << p.DisabledSecurityChecks;
    s << p.ArmsTBRadius;
    s << p.ExtensionExternalOffset << p.ExtensionInternalOffset;
    s << p.DisabledUndercuts;
    s << p.TArmsWidth2;
    s << p.FaceOffset;
    s << p.FaceFrontalThickness << p.FaceChinThickness;
    s << qint32(p.TRingType);
    s << p.TArmsWidth4;
    s << p.TRingExternalRadius;
    s << p.TubeLenght << p.TubeWidth << p.TubeHeight << p.TubeFilletRadius << p.TubeHoleWidth << p.TubeHoleHeight;
    s << p.TRingThickness;
    s << p.TADBarRadius;
}

using projectfile::prepareStream;

// Writes the bytes to the path through an atomic save, replacing a file there only
// once all of them are written; false with the system's reason in *error when it
// could not.
bool commitFile(QString const& path, QByteArray const& bytes, QString* error)
{
    if (path.isEmpty()) return false;
    SafeFileWriter out(path);
    // A failed write is not committed: the save file discards its temporary copy.
    const bool ok = out.open() && out.write(bytes) && out.commit();
    if (!ok) *error = out.errorString();
    return ok;
}

}  // namespace

// ---------------------------------------------------------------- framing

void writeRecordHeader(QDataStream& s, int type)
{
    s << qint32(type);
    QIODevice* dev = s.device();
    recordMarks.lengthField = dev ? dev->pos() : -1;
    s << qint64(0);
    recordMarks.payloadStart = dev ? dev->pos() : -1;
}

void patchRecordLength(QDataStream& s)
{
    QIODevice* dev = s.device();
    if (!dev || recordMarks.lengthField < 0) return;
    const qint64 end = dev->pos();
    dev->seek(recordMarks.lengthField);
    s << qint64(end - recordMarks.payloadStart);
    dev->seek(end);
    recordMarks = RecordMarks{};
}

// ---------------------------------------------------------------- records

namespace {

// One framed record: header, the payload the body writes, the patched length.
template <class Body>
QDataStream& writeRecord(QDataStream& s, int type, Body body)
{
    writeRecordHeader(s, type);
    body();
    patchRecordLength(s);
    return s;
}

}  // namespace

QDataStream& operator<<(QDataStream& s, Object3D* shell)
{
    static const Mesh empty;
    const Mesh& m = shell && shell->getMesh() ? *shell->getMesh() : empty;

    writeRecordHeader(s, projectfile::kMeshRecordType);
    s << (shell ? shell->getName() : QString());
    writeBlock(s, m.vertices.size(), 24, [&](std::size_t i, uchar* out) {
        for (int k = 0; k < 3; ++k) putDouble(out + 8 * k, m.vertices[i][k]);
    });
    writeBlock(s, m.faces.size(), 12, [&](std::size_t i, uchar* out) {
        for (int k = 0; k < 3; ++k) qToBigEndian(qint32(m.faces[i][k]), out + 4 * k);
    });
    writeBlock(s, m.colors.size(), 24, [&](std::size_t i, uchar* out) {
        for (int k = 0; k < 3; ++k) putDouble(out + 8 * k, m.colors[i][k]);
    });
    writeBlock(s, m.texcoords.size(), 24, [&](std::size_t i, uchar* out) {
        putDouble(out, m.texcoords[i][0]);
        putDouble(out + 8, m.texcoords[i][1]);
        putDouble(out + 16, 0.0);
    });
    writeBlock(s, m.values.size(), 8, [&](std::size_t i, uchar* out) { putDouble(out, m.values[i]); });
    putPoint(s, m.xrefO);
    putPoint(s, m.xrefX);
    putPoint(s, m.xrefY);
    putPoint(s, m.xrefZ);
    putPoint(s, m.xrefCenterOfRotation);
    if (shell) {
        s << shell->getUniformColor() << shell->getOpacity() << shell->isVisible()
          << (shell->isLocked() || shell->isReferenceModel()) << shell->isReferenceModel();
    } else {
        s << QColor() << 1.0f << true << false << false;
    }
    patchRecordLength(s);
    return s;
}

QDataStream& operator<<(QDataStream& s, Plane3D* plane)
{
    if (!plane) return s;
    return writeRecord(s, projectfile::kRecordType, [&] {
        s << plane->getName();
        putPoint(s, plane->getOrigin());
        putPoint(s, plane->getNormal());
        putPoint(s, plane->getXNorm());
        putPoint(s, plane->getYNorm());
        s << plane->getSize() << plane->isVisible() << plane->isAlwaysVisible() << plane->getOpacity()
          << plane->getUniformColor() << plane->isGridEnabled() << plane->getGridSize() << plane->locked;
    });
}

QDataStream& operator<<(QDataStream& s, Axis3D* axis)
{
    if (!axis) return s;
    return writeRecord(s, projectfile::kRecordType, [&] {
        s << axis->getName();
        putPoint(s, axis->getOrigin());
        putPoint(s, axis->getDir());
        s << axis->getSize() << axis->getUniformColor() << qint32(axis->getThickness()) << axis->isVisible()
          << axis->isAlwaysVisible() << axis->locked;
    });
}

QDataStream& operator<<(QDataStream& s, Curve3D* curve)
{
    if (!curve) return s;
    return writeRecord(s, projectfile::kRecordType, [&] {
        s << curve->getName();
        const std::vector<point> pts = curve->getTessellation(false);
        s << qint32(pts.size());
        for (const point& p : pts) putPoint(s, p);
        s << curve->getUniformColor() << qint32(curve->getThickness()) << curve->isVisible() << curve->locked;
        // A curve drawn in pieces of different colours keeps them after the
        // fixed fields: their count (one per point), then the colours. A
        // reader that knows only the fixed fields skips them with the rest of
        // the record.
        if (curve->hasColors() && size_t(curve->getPointsCount()) == pts.size()) {
            s << qint32(pts.size());
            for (int i = 0; i < curve->getPointsCount(); ++i) putPoint(s, point(curve->getPointColorById(i)));
        }
    });
}

QDataStream& operator<<(QDataStream& s, Marker3D* marker)
{
    if (!marker) return s;
    return writeRecord(s, projectfile::kRecordType, [&] {
        s << marker->getName();
        putPoint(s, marker->getMarkerPoint());
        s << marker->isVisible() << marker->isAlwaysVisible() << marker->getUniformColor() << marker->locked;
    });
}

void writeMeshBody(QDataStream& s, const Mesh* mesh)
{
    writeMeshData(s, mesh);
}

void writePlaneData(QDataStream& s, PlaneData const& p)
{
    s << p.name;
    putPoint(s, p.origin);
    putPoint(s, p.normal);
    putPoint(s, p.xAxis);
    putPoint(s, p.yAxis);
    s << p.size << p.visible << p.alwaysVisible << p.opacity << p.color << p.fitValue;
}

// ---------------------------------------------------------------- files

namespace {

// The order record after the design block.
void writeOrderRecord(QDataStream& s, PyrelleData const& o)
{
    writeRecord(s, projectfile::kOrderRecordType, [&] {
        s << qint32(o.orderType) << o.orderName << o.tubes << o.orderID << qint32(o.flag) << o.orderStatus
          << o.price << o.priceUnit;
    });
}

// The file of the snapshot in memory: header, the entity sections, then what
// the form adds after them.
template <class Tail>
QByteArray assembleFile(WorkerDataEM const& d, qint32 version, Tail tail)
{
    QByteArray bytes;
    reserveFor(bytes, d);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    prepareStream(s);
    s << projectfile::kMagic << version;
    writeEntitySections(s, d);
    tail(s);
    buffer.close();
    return bytes;
}

// Commits the bytes to the snapshot's path, sets its saved flag and logs the time.
WorkerDataEM* commitSnapshot(WorkerDataEM* data, QByteArray (*assemble)(WorkerDataEM const&), const char* timing)
{
    if (!data) return data;
    data->saved = false;
    data->error.clear();
    TimeMeasure timer;
    data->saved =
        commitFile(data->path, data->assembled.isEmpty() ? assemble(*data) : data->assembled, &data->error);
    timer.notify(timing, true);
    return data;
}

}  // namespace

QByteArray assembleProject(WorkerDataEM const& d)
{
    return assembleFile(d, projectfile::kVersion, [&d](QDataStream& s) {
        qint32 notes = 0;
        for (note* n : d.notes)
            if (n) ++notes;
        s << notes;
        for (note* n : d.notes)
            if (n) writeNote(s, n, projectfile::kVersion);
        writeDesignBlock(s, d);
        if (!d.pyrelle.isEmpty()) writeOrderRecord(s, d.pyrelle);
        if (d.openStep >= 0) writeRecord(s, projectfile::kOpenStepRecordType, [&] { s << qint32(d.openStep); });
    });
}

QByteArray assembleScene(WorkerDataEM const& d)
{
    return assembleFile(d, projectfile::kSceneOnlyVersion, [](QDataStream&) {});
}

WorkerDataEM* workervsp(WorkerDataEM* data)
{
    return commitSnapshot(data, &assembleProject, "-> VSP save file timing");
}

WorkerDataEM* workervsb(WorkerDataEM* data)
{
    return commitSnapshot(data, &assembleScene, "-> VSB save file timing");
}
