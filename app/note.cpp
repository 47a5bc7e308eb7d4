#include "note.h"

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Coordinates are millimetres: anything beyond a kilometre is not a model point.
constexpr double kNoteMaxExtent = 1.0e6;
// The smallest record: two ints, two empty strings and six doubles.
constexpr qint64 kMinNoteRecordBytes = 4 + 4 + 4 + 6 * 8 + 4;

// Writes the numbers of a record as doubles whatever the caller's setting, and
// puts that setting back afterwards.
class DoublePrecision {
public:
    explicit DoublePrecision(QDataStream& s) : m_s(s), m_old(s.floatingPointPrecision())
    {
        s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    ~DoublePrecision() { m_s.setFloatingPointPrecision(m_old); }

private:
    QDataStream& m_s;
    QDataStream::FloatingPointPrecision m_old;
};

qint64 bytesLeft(QDataStream& s)
{
    QIODevice* d = s.device();
    return d ? d->bytesAvailable() : 0;
}

// A data-stream string whose size is checked against the bytes that are left
// before anything is allocated.
bool readNoteString(QDataStream& s, QString& out)
{
    quint32 bytes = 0;
    s >> bytes;
    if (s.status() != QDataStream::Ok) return false;
    if (bytes == 0xFFFFFFFFu) {
        out = QString();
        return true;
    }
    // Checked against the bytes that are there, so a forged count allocates
    // nothing; a long text the user pasted still reads back (up to what one
    // raw read can take).
    if (bytes % 2 != 0 || bytes > quint32(std::numeric_limits<int>::max()) || qint64(bytes) > bytesLeft(s)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    if (bytes > 0 && s.readRawData(raw.data(), int(bytes)) != int(bytes)) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    QString text(qsizetype(bytes / 2), Qt::Uninitialized);
    const uchar* src = reinterpret_cast<const uchar*>(raw.constData());
    char16_t* dst = reinterpret_cast<char16_t*>(text.data());
    const bool big = s.byteOrder() == QDataStream::BigEndian;
    for (quint32 i = 0; i < bytes / 2; ++i)
        dst[i] = big ? qFromBigEndian<quint16>(src + 2 * i) : qFromLittleEndian<quint16>(src + 2 * i);
    out = text;  // an empty, non-null string when the count is 0
    return true;
}

bool readCoordinate(QDataStream& s, float& out)
{
    double d = 0;
    s >> d;
    if (s.status() != QDataStream::Ok) return false;
    if (!std::isfinite(d) || std::fabs(d) > kNoteMaxExtent) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    out = float(d);
    return true;
}

// The reader refuses a record with a number that is no model coordinate, and a
// refused record makes a whole project unreadable; so a damaged value never
// reaches the file: a non-finite one goes out as 0, a huge one at the limit.
double storableCoordinate(float v)
{
    if (!std::isfinite(v)) return 0.0;
    return std::clamp(double(v), -kNoteMaxExtent, kNoteMaxExtent);
}

}  // namespace

note::note(int kind, QString const& title, meshkernel::point const& anchor)
    : type(kind), flag(0), pos(anchor), normal(0, 0, 0), noteTitle(title) {}

// ---- stream form ----

void writeNote(QDataStream& s, note const* n, int version)
{
    (void)version;  // every version shares the record layout
    if (!n) return;
    DoublePrecision precision(s);
    s << qint32(n->type) << qint32(n->flag) << n->noteTitle;
    for (int k = 0; k < 3; ++k) s << storableCoordinate(n->pos[k]);
    for (int k = 0; k < 3; ++k) s << storableCoordinate(n->normal[k]);
    s << n->noteText;
}

note* readNote(QDataStream& s, int version)
{
    (void)version;
    if (s.status() != QDataStream::Ok) return nullptr;
    DoublePrecision precision(s);
    qint32 type = 0, flag = 0;
    s >> type >> flag;
    QString title, text;
    float p[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    bool ok = s.status() == QDataStream::Ok && readNoteString(s, title);
    for (int k = 0; ok && k < 3; ++k) ok = readCoordinate(s, p[k]);
    for (int k = 0; ok && k < 3; ++k) ok = readCoordinate(s, d[k]);
    ok = ok && readNoteString(s, text);
    if (!ok) {
        if (s.status() == QDataStream::Ok) s.setStatus(QDataStream::ReadCorruptData);
        return nullptr;
    }
    note* n = new note;
    n->type = type;
    n->flag = flag;
    n->noteTitle = title;
    n->pos = meshkernel::point(p[0], p[1], p[2]);
    n->normal = meshkernel::point(d[0], d[1], d[2]);
    n->noteText = text;
    return n;
}

// ---- annotations file ----

QByteArray assembleAnnotations(QList<note*> const& notes)
{
    qint32 count = 0;
    for (note* n : notes)
        if (n) ++count;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    s.setVersion(notesfile::kStreamVersion);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    s << notesfile::kMagic << notesfile::kVersion << count;
    for (note* n : notes)
        if (n) writeNote(s, n, notesfile::kVersion);
    buffer.close();
    return bytes;
}

bool writeAnnotationsFile(QString const& path, QList<note*> const& notes)
{
    const QByteArray bytes = assembleAnnotations(notes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

NotesFileData readAnnotations(QIODevice& device)
{
    NotesFileData result;
    const QString notAnnotations = QObject::tr("The file is not a Vistrada Designer annotations file.");
    QDataStream s(&device);
    s.setVersion(notesfile::kStreamVersion);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint32 magic = 0;
    qint32 version = 0, count = 0;
    s >> magic;
    if (s.status() != QDataStream::Ok || magic != notesfile::kMagic) {
        result.error = notAnnotations;
        return result;
    }
    s >> version >> count;
    if (s.status() != QDataStream::Ok) {
        result.error = QObject::tr("The annotations file is damaged: it ends before its list of notes.");
        return result;
    }
    if (count < 0 || qint64(count) * kMinNoteRecordBytes > device.bytesAvailable()) {
        result.error = QObject::tr("The annotations file is damaged: it announces more notes than it holds.");
        return result;
    }
    for (qint32 i = 0; i < count; ++i) {
        note* n = readNote(s, version);
        if (!n) {
            qDeleteAll(result.notes);
            result.notes.clear();
            result.error = QObject::tr("The annotations file is damaged: note %1 of %2 cannot be read.")
                               .arg(i + 1)
                               .arg(count);
            return result;
        }
        result.notes.append(n);
    }
    return result;
}

NotesFileData readAnnotationsFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        NotesFileData result;
        result.error = QObject::tr("The file \"%1\" cannot be opened.").arg(path);
        return result;
    }
    NotesFileData result = readAnnotations(file);
    file.close();
    return result;
}
