// The application's own mesh file functions beside the kernel's readers and
// writers: the export writer for printable meshes (binary STL or PLY), the OBJ
// import through tinyobjloader, the mesh record carried in Qt data streams, and a
// loader for point lists, OBJ and kernel formats.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>
#include <vector>

#include <tiny_obj_loader.h>

#include "Mesh.h"
#include "MeshReadError.h"
#include "PrintableSolid.h"

// Writes a printable mesh: binary STL when the path ends in ".stl" (any case),
// otherwise binary little-endian PLY with positions and triangles only. The file
// is replaced only when everything was written; false when the mesh is null, the
// file cannot be created or a write fails, and then *error (when given) holds the
// reason the system gave ("Permission denied", "No space left on device").
bool writeMeshFile(const QString& path, const meshkernel::Mesh* mesh, QString* error = nullptr);
// Writes a mesh that is to print as a solid, the one way every appliance and
// model file is written: the mesh is judged as a file reader sees it
// (closed, outward, edge-manifold, free of self-intersections); one that is
// not is mended (on a copy: the mesh itself is left as it is) and written only
// when the mended copy is sound. Otherwise nothing is written and *error says
// what is wrong with it ("it crosses itself (4 pairs of faces)"). A failed
// write gives the system's reason as writeMeshFile does.
// When the copy was mended before it was written, *mended (when given) holds
// the line that says so ("appliance.stl: 12 crossing faces mended"), else it is
// empty; the caller shows it on the view and writes it to the log.
bool writeSolidFile(const QString& path, const meshkernel::Mesh* mesh, QString* error = nullptr,
                    QString* mended = nullptr);
// What mending changed, judged before and after ("12 crossing faces mended,
// 4 open edges closed"); empty when nothing was wrong before.
QString mendedText(const meshkernel::SolidVerdict& before, const meshkernel::SolidVerdict& after);
// The line of a file written after its solid was mended: "<file name>: <what>".
QString mendedLine(const QString& path, const meshkernel::SolidVerdict& before,
                   const meshkernel::SolidVerdict& after);
// What keeps a judged mesh from being a printable solid, in the user's words;
// empty for a sound one.
QString solidFaultText(bool manifold, bool closed, int borderEdges, int selfIntersections, bool outward);
// The line of a file that could not be written, for the lists of failed exports:
// the file and, when known, the reason.
QString unwrittenFileLine(const QString& path, const QString& reason);

namespace meshkernel {

// Reads an OBJ file through tinyobjloader: positions, normals (at most one per
// vertex), triangles (other polygons are dropped) and, when a material is selected,
// the texture file and (unless skipTexcoords) the texture coordinates. Null when the
// file cannot be opened or read, has no positions, or a triangle names a vertex
// outside the vertex table; *error (when given) then tells why.
Mesh* readObj(const char* path, const char* materialBaseDir, bool skipTexcoords,
              ReadError* error = nullptr);

}  // namespace meshkernel

// What the OBJ callbacks collect during one readObj call. Corner indices are
// 0-based; -1 marks a missing one.
struct ObjReadState {
    std::vector<meshkernel::point> positions;
    std::vector<meshkernel::point> normals;
    std::vector<meshkernel::vec2> texcoords;
    std::vector<int> vertexIndices;
    std::vector<int> texcoordIndices;
    std::vector<int> normalIndices;
    std::vector<tinyobj::material_t> materials;
    int currentMaterial = -1;
};

// Callbacks handed to tinyobj::LoadObjWithCallback; userData is an ObjReadState.
void vertex_cb(void* userData, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t w);
void normal_cb(void* userData, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z);
void texcoord_cb(void* userData, tinyobj::real_t u, tinyobj::real_t v, tinyobj::real_t w);
void index_cb(void* userData, tinyobj::index_t* corners, int n);
void usemtl_cb(void* userData, const char* name, int materialId);
void mtllib_cb(void* userData, const tinyobj::material_t* materials, int n);
void group_cb(void* userData, const char** names, int n);
void object_cb(void* userData, const char* name);

// Writes one mesh record (counts and tables of positions, faces, values and
// colours, then the frame) with the stream's own byte order and float precision.
// A null mesh writes the record of an empty mesh.
void writeMeshData(QDataStream& stream, const meshkernel::Mesh* mesh);

// Reads one mesh record into mesh (which is cleared first), then builds normals and
// the bounding sphere. A corrupt record (a negative count, a count larger than the
// rest of the stream can hold, a face naming a missing vertex, a short stream)
// leaves the mesh empty, sets the stream's status when it is still Ok, and
// returns false.
bool readMeshData(QDataStream& stream, meshkernel::Mesh* mesh);

// Reads a model file: an OBJ (suffix ".obj", any case) through readObj with the
// file's folder for materials, any other kernel format through Mesh::read. Null
// when nothing could be read, also when the reader gave up with an exception (a
// file too large or too damaged), a coordinate is no finite number or lies
// beyond kMaxCoordinate, or the path names no regular file (nothing waits on a
// pipe); *error
// (when given) then tells why.
meshkernel::Mesh* readModelFile(const QString& path, meshkernel::ReadError* error = nullptr);

// Why the path is no document file: it names a named pipe, a device, a socket
// or a folder ("it is a named pipe, not a file"); empty for a regular file
// (links followed) and for a path where nothing is.
QString notAFileReason(const QString& path);

// The reason a read failed, as shown to the user and written to the log
// ("the file is truncated"); empty for None.
QString modelReadErrorText(meshkernel::ReadError error);
// The message of a model file that cannot be read: the file, the supported
// formats and, when given, the reason.
QString unreadableModelText(const QString& path, const QString& reason);

// Result of loadMeshFile; the receiver owns both the record and its mesh.
struct LoadedMesh {
    meshkernel::Mesh* mesh = nullptr;  // null when nothing was read
    QString name;
    QString path;
    meshkernel::ReadError error = meshkernel::ReadError::None;  // why mesh is null
};

// Loads a point list (suffix ".asc"), an OBJ (suffix ".obj") or any kernel format
// (suffixes in any case); builds normals and moves the frame origin to the bounding
// sphere centre. With deleteFile the file is removed afterwards, also on failure.
LoadedMesh* loadMeshFile(const QString& path, const QString& name, bool deleteFile);

// An output file that replaces its target only after every byte was written,
// through QSaveFile. A target that is there but is no regular file (a named
// pipe, a device, a socket, a folder) is refused at open with the reason.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter();
    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // True when the whole file is in place; otherwise the target is left as it was.
    bool commit();
    // Why opening, writing or committing failed, as the system said it; empty
    // while nothing failed.
    QString errorString() const { return error_; }

private:
    // Keeps the first failure's reason (later ones follow from it).
    void noteError(const QFileDevice& device);

    QString path_;
    std::unique_ptr<QSaveFile> save_;
    bool ok_ = true;
    QString error_;
};
