// Reading and writing files of named meshes.
#include "NamedMeshList.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <new>

#include "AppMeshFiles.h"

using meshkernel::Mesh;

namespace {

// The writer and the reader both set this version, so the encoding stays the same whichever Qt the
// program is built with; changing it for one side only could make files unreadable.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_6;  // version 17

}  // namespace

bool writeNamedMeshList(const QString& path, const std::vector<std::pair<QString, const Mesh*>>& entries)
{
    QByteArray bytes;
    try {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) return false;
        QDataStream out(&buffer);
        out.setVersion(kStreamVersion);
        // The magic goes out as a signed value and is read back as quint32; both are the same four
        // bytes.
        out << qint32(kNamedMeshListMagic) << kNamedMeshListVersion << qint32(entries.size());
        for (const auto& [name, mesh] : entries) {
            out << name;
            writeMeshData(out, mesh);
        }
        if (out.status() != QDataStream::Ok) return false;
    } catch (...) {  // the file does not fit in memory
        return false;
    }
    SafeFileWriter file(path);
    if (!file.open()) return false;
    file.write(bytes);
    return file.commit();
}

bool readNamedMeshList(const QString& path, std::vector<Mesh*>& meshes, std::vector<QString>& names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);

    quint32 magic = 0;
    qint32 version = 0, count = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != kNamedMeshListMagic) return false;
    in >> version;
    if (in.status() != QDataStream::Ok || version != kNamedMeshListVersion) return false;
    in >> count;
    // Smallest entry: an empty name (4 bytes) and a record of four zero counts and
    // the frame of 15 doubles.
    const qint64 minEntry = 4 + 4 * 4 + 15 * 8;
    // An entry takes at least 4 + 16 + 120 = 140 bytes, so a count of 1000 needs 140000 bytes
    // after the header. The product is 64-bit because a large count would overflow 32 bits.
    // Checking here keeps a corrupt count from driving the reserves below.
    if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * minEntry > file.bytesAvailable())
        return false;

    std::vector<Mesh*> newMeshes;
    std::vector<QString> newNames;
    auto discard = [&newMeshes]() {
        for (Mesh* m : newMeshes) delete m;
        return false;
    };
    try {
        // With room for every entry reserved, the push_back after new Mesh cannot throw and leak
        // the mesh.
        newMeshes.reserve(size_t(count));
        newNames.reserve(size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            QString name;
            in >> name;
            if (in.status() != QDataStream::Ok) return discard();
            auto* mesh = new Mesh;
            // Listed before its record is read, so that discard also frees a partly read mesh.
            newMeshes.push_back(mesh);
            if (!readMeshData(in, mesh)) return discard();
            newNames.push_back(name);
        }
        // Growing the caller's lists is the last step that can run out of memory; done here, a
        // failure still leaves their contents unchanged, and the inserts below need no
        // reallocation.
        meshes.reserve(meshes.size() + newMeshes.size());
        names.reserve(names.size() + newNames.size());
    } catch (const std::bad_alloc&) {
        return discard();
    }
    meshes.insert(meshes.end(), newMeshes.begin(), newMeshes.end());
    names.insert(names.end(), newNames.begin(), newNames.end());
    return true;
}
