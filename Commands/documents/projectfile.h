// The project file (".vsp"): the task records of saving and opening, and the
// writer and reader of the file's bytes.
//
// The file is a big-endian Qt data stream (stream version 17, double precision:
// every float takes 8 bytes): the magic 0xDADAC0C0, the file version, then the
// sections of shells, planes, axes, curves, measure axes and reference points
// (each an int count and that many framed records: an int record type, a qint64
// byte length back-patched after the payload, the payload), the notes (file
// version 12 on), the design block (scheme, design parameters, designer) and,
// for a project with an order, one framed order record (type 3) with the order
// record's fields, and, for a project saved inside a step of its workflow, one
// framed record (type 4) with that step's command id. Readers that stop after
// the design block read such a file as one without an order; readers that read
// only the order record leave the step record unread (a record of a type they
// do not know is skipped by its length).
// Readers skip records of types they do not know by their length, so files of
// later versions stay readable.
//
// Nothing here touches widgets, OpenGL or the scene: the writer only reads the
// scene objects listed in its snapshot (the interface is disabled meanwhile) and
// the reader only creates plain records and meshes, so both run on the thread
// pool. The reader treats the file as untrusted: any damage gives a record with
// no entries, scheme -1 and a reason in `error`, never a partial project.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "PlaneData.h"
#include "Vec.h"
#include "note.h"
#include "processprefs.h"
#include "pyrelledata.h"

namespace meshkernel {
class Mesh;
}
class QIODevice;
class Object3D;
class Axis3D;
class Plane3D;
class Curve3D;
class Marker3D;

// Format constants.
namespace projectfile {
constexpr quint32 kMagic = 0xDADAC0C0u;
constexpr int kVersion = 25;           // the version this writer writes
constexpr int kSceneOnlyVersion = 4;   // the older scene-only form
constexpr int kStreamVersion = 17;     // QDataStream::Qt_5_6
constexpr int kMeshRecordType = 2;     // mesh records of the current form
constexpr int kRecordType = 1;         // older mesh records and every other record
constexpr int kOrderRecordType = 3;    // the order record after the design block
constexpr int kOpenStepRecordType = 4; // the step the project was saved in, after the order record

// A stream of the project file: its Qt version, big-endian, doubles in full.
inline void prepareStream(QDataStream& s)
{
    s.setVersion(kStreamVersion);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// A project file by its name: the suffix ".vsp" in any case (a folder name or a
// second extension that holds ".vsp" does not make one).
bool isProjectPath(QString const& path);
}  // namespace projectfile

// ---------------------------------------------------------------- entries of a load

// One shell of a project. The mesh belongs to the entry until the scene takes it
// over (the taker sets the pointer to null).
struct ShellData {
    QString name;
    meshkernel::Mesh* mesh = nullptr;
    QColor color;
    float opacity = 1.0f;
    bool visible = true;
    bool locked = false;
    bool referenceModel = false;
};

struct AxisData {
    QString name;
    meshkernel::point origin{0, 0, 0};
    meshkernel::point direction{0, 0, 0};
    float length = 0.0f;
    QColor color;
    int lineWidth = 1;
    bool visible = true;
    bool alwaysVisible = false;
    bool locked = false;
};

struct CurveData {
    QString name;
    std::vector<meshkernel::point> points;
    // One colour per point (red, green, blue in 0..1) for a curve drawn in
    // pieces of different colours, such as an arm whose pieces too close to
    // the arch are red; empty for a curve of one colour.
    std::vector<meshkernel::point> pointColors;
    QColor color;
    int lineWidth = 1;
    bool visible = true;
    bool alwaysVisible = false;  // the file carries none for curves: stays false
    bool locked = false;
};

struct MarkerData {
    QString name;
    meshkernel::point position{0, 0, 0};
    bool visible = true;
    bool alwaysVisible = false;
    QColor color;
    bool locked = false;
};

// PlaneData (the plane entry, PlaneData.h): the scene creates planes from it
// and planes fill it.

// ---------------------------------------------------------------- task records

// Save snapshot: filled on the GUI thread, read by the writer. The lists hold the
// scene's own objects (not copies); the writer only reads them.
struct WorkerDataEM {
    QString path;
    QString designerName;
    QString designerEmail;
    QList<Object3D*> objects;   // all shells of the scene
    QList<Plane3D*> planes;
    QList<Axis3D*> axes;        // measure axes included
    QList<Curve3D*> curves;
    QList<Marker3D*> markers;
    QList<note*> notes;         // the wizard's notes (the wizard keeps them)
    // Shells made for the file only (the running step's work in progress in
    // the form its results take), listed in `objects` too; freed with the
    // snapshot, on the GUI thread.
    std::vector<std::shared_ptr<Object3D>> ownedObjects;
    int scheme = -1;
    ProcessPrefs prefs;         // a new project's design parameters
    PyrelleData pyrelle;        // stored unless it is the empty record
    int openStep = -1;          // the command id of the step open at the save (stored when >= 0)
    // The file already assembled on the GUI thread (autosave): the writer
    // commits these bytes and reads no scene object.
    QByteArray assembled;
    bool autosave = false;
    quint64 documentRevision = 0;  // the window's document revision at the snapshot
    bool saved = false;         // result: the file was committed
    QString error;              // result: why it was not, as the system said it
};

// Load record: created and filled by the readers, consumed and freed by the open
// command. Deleting the record frees nothing it points to: the consumer hands the
// meshes to the scene and the notes to the wizard; discardContents() frees what
// nobody took.
struct WorkerDataIM {
    QString objectName;                       // single imported mesh
    QString path;                             // the file that was read
    meshkernel::Mesh* mesh = nullptr;         // single imported mesh, or null
    std::vector<meshkernel::Mesh*> meshes;    // several imported meshes (no reader fills it)
    std::vector<QString> meshNames;
    std::vector<ShellData> shells;
    std::vector<PlaneData> planes;
    std::vector<AxisData> axes;
    std::vector<CurveData> curves;
    std::vector<AxisData> measures;           // the axes of measures
    std::vector<MarkerData> markers;          // reference points
    QList<note*> notes;
    int scheme = -1;
    ProcessPrefs prefs;
    PyrelleData pyrelle;                      // the empty record unless the file holds one
    int openStep = -1;                        // the command id of the step the file was saved in (-1: none)
    QString designerName;
    QString designerEmail;
    int version = 0;                          // file version read (0: none)
    // Why the file could not be read; empty when it was read. A record with an
    // error holds no entries and scheme -1.
    QString error;

    bool failed() const { return !error.isEmpty(); }
    bool hasEntries() const;
    // Deletes every mesh and note still held and empties every list.
    void discardContents();
};

// ---------------------------------------------------------------- writer

// Writes the file named by the snapshot's path (assembled in memory unless the
// snapshot carries the bytes, replaced atomically) and sets its saved flag.
// Returns the same snapshot.
WorkerDataEM* workervsp(WorkerDataEM* data);
// The whole file of the snapshot as bytes (what workervsp writes).
QByteArray assembleProject(WorkerDataEM const& data);

// Framed records (type 2 for shells, 1 for the others).
QDataStream& operator<<(QDataStream& s, Object3D* shell);
QDataStream& operator<<(QDataStream& s, Plane3D* plane);
QDataStream& operator<<(QDataStream& s, Axis3D* axis);
QDataStream& operator<<(QDataStream& s, Curve3D* curve);
QDataStream& operator<<(QDataStream& s, Marker3D* marker);

// Record framing: the header writes the type and a placeholder length and
// remembers where; the patch writes the real length there and returns to the end.
// The positions belong to the calling thread's record in progress.
void writeRecordHeader(QDataStream& s, int type);
void patchRecordLength(QDataStream& s);

// A bare mesh (no name, no framing): vertices, faces, values, colours, frame.
void writeMeshBody(QDataStream& s, const meshkernel::Mesh* mesh);
// A plane payload without framing: name, the four vectors, size, visible, always
// visible, opacity, colour, then the entry's double.
void writePlaneData(QDataStream& s, PlaneData const& plane);

// ---------------------------------------------------------------- reader

// Reads a project file into a new load record (never null, owned by the caller).
// The object name is not used. A file that cannot be opened, is no project file
// or is damaged gives a record with no entries, scheme -1 and an error.
WorkerDataIM* workervsp(QString const& path, QString const& objectName);
// The same on an open, seekable device (a file, a memory buffer).
WorkerDataIM* readProject(QIODevice& device, QString const& path);

// Reads a record header; returns the length when the type is higher than
// knownType (a record to skip), else 0. A negative or impossible length marks the
// stream corrupt.
qint64 readRecordHeader(QDataStream& s, int knownType, int& type);
// A mesh record's payload into a new mesh (reference flag only for types above
// 1), with vertex normals and bounding sphere. False (stream marked corrupt, no
// mesh kept) on a damaged payload.
bool readShellData(QDataStream& s, int type, ShellData& shell);
// Payloads of one record each; a damaged payload marks the stream corrupt.
QDataStream& operator>>(QDataStream& s, PlaneData& plane);
QDataStream& operator>>(QDataStream& s, AxisData& axis);
QDataStream& operator>>(QDataStream& s, CurveData& curve);
QDataStream& operator>>(QDataStream& s, MarkerData& marker);
// Counterpart of writePlaneData.
bool readPlaneData(QDataStream& s, PlaneData& plane);

// ---------------------------------------------------------------- scene-only form

// The older scene-only form (version 4): header and the six entity sections, no
// notes and no design block.
WorkerDataEM* workervsb(WorkerDataEM* data);
QByteArray assembleScene(WorkerDataEM const& data);
WorkerDataIM* workervsb(QString const& path, QString const& objectName);
WorkerDataIM* readScene(QIODevice& device, QString const& path);
