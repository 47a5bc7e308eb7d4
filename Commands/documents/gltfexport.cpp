/*
 * Writes meshes as a glTF document with Draco-compressed geometry and reads triangle meshes back
 * from text, binary or encrypted glTF files. Writing encodes the meshes in parallel, adds them to
 * one model in list order, serialises it in memory, encrypts it for a container and only then
 * opens the target. Reading runs the other way: the whole file is loaded and decrypted if needed,
 * its structure is checked, index references without data are dropped, and the glTF library parses
 * the result. Each usable primitive then becomes a new mesh owned by the caller. The structural
 * check has to precede the JSON rewrite and the parsing, and one budget is shared by all the
 * primitives of a file.
 */
#include "gltfexport.h"

#include "gltfcontainer.h"
#include "Mesh.h"
#include "commandkit.h"

#include <tiny_gltf.h>

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>
#include <nlohmann/json.hpp>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

namespace {

const char kDracoExtension[] = "KHR_draco_mesh_compression";

using cmdkit::setError;

std::string utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Brings a colour or opacity component into 0 to 1. NaN and infinities become 1, so a broken
// opacity shows the mesh opaque instead of hiding it.
double unitInterval(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
}

// One mesh as Draco bytes with what its accessors need.
struct EncodedMesh {
    // The bytes are the compressed mesh as it goes into the glTF buffer. The id and the two counts
    // are filled in only after encoding, the bounds while the vertices are copied.
    draco::EncoderBuffer bytes;
    int positionId = 0;
    int pointCount = 0;
    int faceCount = 0;
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
};

// Checks the mesh, builds the Draco mesh (one POSITION attribute, identity mapping),
// merges equal positions and encodes it. False with the reason on any failure.
bool encodeMesh(const meshkernel::Mesh& mesh, float tolerance, EncodedMesh& out, QString& why)
{
    const size_t nv = mesh.vertices.size();
    const size_t nf = mesh.faces.size();
    // Counts are later held as int. Faces are limited to a third of that range so that their
    // corner count, three per face, fits as well.
    if (nv > size_t(std::numeric_limits<int>::max()) || nf > size_t(std::numeric_limits<int>::max() / 3)) {
        why = QStringLiteral("too large");
        return false;
    }

    draco::Mesh dm;
    dm.set_num_points(uint32_t(nv));
    draco::GeometryAttribute position;
    position.Init(draco::GeometryAttribute::POSITION, nullptr, 3, draco::DT_FLOAT32, false, sizeof(float) * 3, 0);
    // Identity mapping gives point i the attribute value i, so the mesh's own vertex indices can
    // serve as Draco point indices in the faces below.
    const int attributeId = dm.AddAttribute(position, true, uint32_t(nv));
    draco::PointAttribute* attribute = dm.attribute(attributeId);
    if (!attribute) {
        why = QStringLiteral("no position attribute");
        return false;
    }

    // The bounds start inverted, so the first vertex sets both ends on each axis.
    for (int a = 0; a < 3; ++a) {
        out.min[a] = std::numeric_limits<double>::max();
        out.max[a] = std::numeric_limits<double>::lowest();
    }
    for (size_t i = 0; i < nv; ++i) {
        const meshkernel::point& p = mesh.vertices[i];
        const float xyz[3] = {p[0], p[1], p[2]};
        for (int a = 0; a < 3; ++a) {
            // A single NaN or infinity would spoil the bounds and the quantisation range of the
            // whole mesh, so it fails the mesh and names the vertex.
            if (!std::isfinite(xyz[a])) {
                why = QStringLiteral("vertex %1 has a coordinate that is not finite").arg(i);
                return false;
            }
            out.min[a] = std::min(out.min[a], double(xyz[a]));
            out.max[a] = std::max(out.max[a], double(xyz[a]));
        }
        attribute->SetAttributeValue(draco::AttributeValueIndex(uint32_t(i)), xyz);
    }

    dm.SetNumFaces(nf);
    for (size_t f = 0; f < nf; ++f) {
        const meshkernel::Mesh::Face& face = mesh.faces[f];
        draco::Mesh::Face corners;
        for (int c = 0; c < 3; ++c) {
            // Draco takes the indices as unsigned numbers, so a negative one would turn into a
            // huge index. Both ends of the range are checked before the conversion.
            if (face[c] < 0 || size_t(face[c]) >= nv) {
                why = QStringLiteral("face %1 uses vertex %2, which does not exist").arg(f).arg(face[c]);
                return false;
            }
            corners[c] = draco::PointIndex(uint32_t(face[c]));
        }
        dm.SetFace(draco::FaceIndex(uint32_t(f)), corners);
    }

    // Values are merged first, then the points that now share a value. In that order a mesh whose
    // triangles each carry their own three vertices becomes connected, which Draco compresses far
    // better; two triangles sharing an edge go from 6 points to 4.
    if (!dm.DeduplicateAttributeValues()) {
        why = QStringLiteral("its positions could not be merged");
        return false;
    }
    dm.DeduplicatePointIds();

    // The longest side of the bounding box decides the bit count, because Draco spreads the
    // quantisation steps of an attribute over one range common to its axes.
    double extent = 0.0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, out.max[a] - out.min[a]);

    draco::Encoder encoder;
    // Both speeds, for encoding and decoding, are set to the middle of Draco's scale from 0
    // (smallest output) to 10 (fastest).
    encoder.SetSpeedOptions(5, 5);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION,
                                     gltfPositionQuantisationBits(extent, double(tolerance)));
    const draco::Status status = encoder.EncodeMeshToBuffer(dm, &out.bytes);
    if (!status.ok() || out.bytes.size() == 0) {
        why = QStringLiteral("Draco could not encode it (%1)").arg(QString::fromStdString(status.error_msg_string()));
        return false;
    }
    // The glTF extension refers to an attribute by its unique id inside the Draco data, which need
    // not equal its index in the mesh.
    out.positionId = int(dm.attribute(attributeId)->unique_id());

    // The accessors must state what a reader decodes, which is not always what went
    // in: Draco drops unused points and degenerate faces and splits points where the
    // surface is not manifold.
    draco::DecoderBuffer check;
    check.Init(out.bytes.data(), out.bytes.size());
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&check);
    if (!decoded.ok() || !decoded.value()) {
        why = QStringLiteral("its Draco data does not decode");
        return false;
    }
    out.pointCount = int(decoded.value()->num_points());
    out.faceCount = int(decoded.value()->num_faces());
    // A mesh can have faces on input and none after decoding, for example when every triangle uses
    // the same position twice. It is refused here instead of being written with empty accessors.
    if (out.faceCount == 0) {
        why = QStringLiteral("no face has an area");
        return false;
    }
    return true;
}

// ---- reading ----

// External files of a glTF are read only from its own folder (none for a container),
// and never beyond the size limit.
struct ExternalFiles {
    QString folder;  // canonical; empty: no external file at all

    // The canonical path has links and ".." resolved, so a path that only appears to lie in the
    // folder is refused. It is empty for a file that does not exist. The added slash keeps a
    // sibling out: with the folder /data/case, /data/case2/a.bin does not match.
    bool allows(const std::string& path) const
    {
        if (folder.isEmpty()) return false;
        const QString canonical = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
        return !canonical.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'));
    }
};

bool externalExists(const std::string& path, void* user)
{
    return static_cast<ExternalFiles*>(user)->allows(path) && QFileInfo(QString::fromStdString(path)).isFile();
}

// The path goes back as it came: no home folder or environment variable named in a document is
// expanded.
std::string externalExpand(const std::string& path, void*)
{
    return path;
}

// The folder is checked again here, so reading does not depend on the library having asked
// externalExists first. The size is tested before readAll, so an oversized file is never loaded
// into memory.
bool externalRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user)
{
    if (!static_cast<ExternalFiles*>(user)->allows(path)) {
        if (err) *err = "outside the document's folder";
        return false;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kGltfMaxReadBytes) {
        if (err) *err = "cannot be read";
        return false;
    }
    const QByteArray bytes = file.readAll();
    out->assign(bytes.constBegin(), bytes.constEnd());
    return true;
}

// The loader's callback table has a slot for writing; this fills it with a refusal, so loading a
// document cannot create files.
bool externalWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err) *err = "writing is not allowed";
    return false;
}

// Images are not needed: accept them undecoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    return true;
}

bool readWholeFile(const QString& path, QByteArray& bytes, QString& message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("Cannot open %1").arg(path);
        return false;
    }
    if (file.size() > kGltfMaxReadBytes) {
        message = QStringLiteral("The file is too large (%1 bytes).").arg(file.size());
        return false;
    }
    bytes = file.readAll();
    // readAll returns whatever it got and reports no failure itself, so the file's error state is
    // the only sign that the content is cut short.
    if (file.error() != QFileDevice::NoError) {
        message = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    return true;
}

// The bytes [offset, offset + length) of a buffer view, or null when the view, its
// buffer or the range are invalid.
const unsigned char* viewBytes(const tinygltf::Model& model, int viewIndex, size_t& viewLength)
{
    if (viewIndex < 0 || size_t(viewIndex) >= model.bufferViews.size()) return nullptr;
    const tinygltf::BufferView& view = model.bufferViews[size_t(viewIndex)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return nullptr;
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    // The offset is tested first, so the subtraction cannot wrap below zero, and no sum is formed
    // that could overflow. With 100 bytes, offset 90 and length 20, only 10 remain and the view is
    // refused.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) return nullptr;
    viewLength = view.byteLength;
    return data.data() + view.byteOffset;
}

// count elements of size bytes, every stride bytes, starting at offset: inside length?
bool fits(size_t offset, size_t count, size_t stride, size_t size, size_t length)
{
    // A count of 0 is refused so that count - 1 below cannot wrap. The stride must not be 0;
    // callers pass at least 12 for positions and 1, 2 or 4 for indices.
    if (count == 0 || offset > length) return false;
    const size_t room = length - offset;
    if (size > room) return false;
    // Dividing avoids the overflow that count times stride could give. The last element needs only
    // its own size, not a full stride: 3 elements of 12 bytes at stride 16 fit in 44 bytes, since
    // (44 - 12) / 16 = 2, but not in 43.
    return (count - 1) <= (room - size) / stride;
}

// Checks what the glTF library takes on trust: it reads a binary chunk up to 8 bytes
// past the length the file states, and it converts JSON values by recursion, one call
// per nesting level. False with the reason when the bytes would lead it astray.
bool safeForLoader(const QByteArray& bytes, bool binary, QString& why)
{
    qsizetype jsonStart = 0;
    qsizetype jsonEnd = bytes.size();
    if (binary && bytes.size() >= 20 && bytes.startsWith("glTF")) {
        // The smaller of the real size and the size stated in the header counts, so a false header
        // cannot widen the range. The offsets are 64-bit, which keeps sums of 32-bit lengths from
        // wrapping.
        const quint64 size = std::min<quint64>(quint64(bytes.size()), qFromLittleEndian<quint32>(bytes.constData() + 8));
        const quint64 jsonLength = qFromLittleEndian<quint32>(bytes.constData() + 12);
        const quint64 binAt = 20 + jsonLength;
        if (binAt + 8 <= size) {
            // With 100 bytes of JSON the binary chunk's header starts at 120 and its data at 128.
            // In a file of 200 bytes its length may then be at most 72.
            const quint64 binLength = qFromLittleEndian<quint32>(bytes.constData() + binAt);
            if (binAt + 8 + binLength > size) {
                why = QStringLiteral("Invalid glTF binary: its binary chunk runs past the end of the file.");
                return false;
            }
        }
        jsonStart = 20;
        // The stated JSON length may exceed the file, so the scan ends at the real end of the
        // bytes.
        jsonEnd = qsizetype(std::min<quint64>(binAt, quint64(bytes.size())));
    }
    // Nesting depth of the JSON text, strings left out.
    constexpr int kMaxDepth = 256;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = jsonStart; i < jsonEnd; ++i) {
        const char c = bytes.at(i);
        if (inString) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string and brackets in names are not counted as nesting.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The limit itself is allowed: 256 open levels pass, the next one fails.
            if (++depth > kMaxDepth) {
                why = QStringLiteral("The glTF data is nested more than %1 levels deep.").arg(kMaxDepth);
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The glTF library refuses a primitive whose index accessor has no buffer view, as
// every Draco-compressed primitive has, and with it the whole file. Such indices give
// no faces here anyway, so the reference is dropped from the JSON before loading.
// Returns the bytes unchanged when there is nothing to drop or they do not parse.
QByteArray withoutViewlessIndices(const QByteArray& bytes, bool binary)
{
    using nlohmann::json;
    qsizetype jsonStart = 0;
    qsizetype jsonLength = bytes.size();
    if (binary) {
        if (bytes.size() < 20 || !bytes.startsWith("glTF")) return bytes;
        const uint32_t chunkLength = qFromLittleEndian<uint32_t>(bytes.constData() + 12);
        const uint32_t chunkType = qFromLittleEndian<uint32_t>(bytes.constData() + 16);
        // The length is compared with what follows the 20 bytes of file and chunk headers, so the
        // parser below stays inside the array. A first chunk that is not JSON is left for the
        // loader to judge.
        if (chunkType != 0x4E4F534Au || chunkLength > uint64_t(bytes.size() - 20)) return bytes;
        jsonStart = 20;
        jsonLength = qsizetype(chunkLength);
    }
    const char* text = bytes.constData() + jsonStart;
    // With exceptions turned off a parse error gives a discarded value, and the bytes go to the
    // loader unchanged so that it reports the error.
    json document = json::parse(text, text + jsonLength, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return bytes;
    const auto meshes = document.find("meshes");
    const auto accessors = document.find("accessors");
    if (meshes == document.end() || !meshes->is_array()) return bytes;
    bool changed = false;
    for (json& mesh : *meshes) {
        if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array()) continue;
        for (json& primitive : mesh["primitives"]) {
            if (!primitive.is_object() || !primitive.contains("indices")) continue;
            const json& indices = primitive["indices"];
            // Only a plain non-negative integer is followed. Any other kind of reference stays in
            // place, as does one pointing past the accessor list.
            if (!indices.is_number_unsigned() || accessors == document.end() || !accessors->is_array()) continue;
            const size_t index = indices.get<size_t>();
            if (index < accessors->size() && (*accessors)[index].is_object()
                && !(*accessors)[index].contains("bufferView")) {
                // Only the primitive's reference goes. The accessor stays in its list, because
                // removing it would shift the indices of all accessors after it.
                primitive.erase("indices");
                changed = true;
            }
        }
    }
    if (!changed) return bytes;

    // The new text rarely has the old length, so for a binary file both stored lengths are
    // rebuilt. The JSON chunk is filled with spaces to a multiple of 4, as the format demands: 985
    // bytes become 988.
    QByteArray rewritten = QByteArray::fromStdString(document.dump());
    if (!binary) return rewritten;
    while (rewritten.size() % 4 != 0) rewritten.append(' ');
    // Whatever follows the old JSON chunk is carried over byte for byte. Buffer views count from
    // the start of their buffer, so moving the chunk does not disturb them.
    const QByteArray rest = bytes.mid(jsonStart + jsonLength);
    const uint64_t total = 20 + uint64_t(rewritten.size()) + uint64_t(rest.size());
    if (total > std::numeric_limits<uint32_t>::max()) return bytes;
    // The first 8 bytes, the format mark and the version, are kept; total length, chunk length and
    // chunk type follow. With 988 bytes of JSON and 500 after it the total is 20 + 988 + 500 =
    // 1508.
    QByteArray out = bytes.left(8);
    for (const uint32_t field : {uint32_t(total), uint32_t(rewritten.size()), 0x4E4F534Au}) {
        char le[4];
        qToLittleEndian(field, le);
        out.append(le, 4);
    }
    return out + rewritten + rest;
}

// Primitives may share accessors, so a small file could ask for the same large arrays
// over and over: the meshes made from one file may together hold only so many bytes.
struct MeshBudget {
    qint64 left = 0;
    bool exceeded = false;

    // Charges count elements to the budget, or refuses them and charges nothing, so a later,
    // smaller primitive may still fit. The flag stays set after a refusal and lets read_glTF tell
    // the user about it.
    bool take(size_t count, size_t elementSize)
    {
        // The product is formed in double because two large size_t values could wrap round to a
        // small number and pass.
        const double bytes = double(count) * double(elementSize);
        if (bytes > double(left)) {
            exceeded = true;
            return false;
        }
        left -= qint64(bytes);
        return true;
    }
};

// One uncompressed triangle primitive as a new mesh, or null (with a warning when the
// primitive is malformed or the budget is spent).
meshkernel::Mesh* convertPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                   MeshBudget& budget)
{
    const auto found = primitive.attributes.find("POSITION");
    // The lookup is not tested here: the caller must pass only primitives that have a POSITION
    // attribute, as read_glTF does.
    const int positionIndex = found->second;
    if (positionIndex < 0 || size_t(positionIndex) >= model.accessors.size()) {
        qWarning() << "read_glTF: POSITION accessor out of range. Skipping primitive.";
        return nullptr;
    }
    const tinygltf::Accessor& position = model.accessors[size_t(positionIndex)];
    if (position.bufferView < 0) {
        qWarning() << "read_glTF: POSITION accessor has no bufferView (Draco not decompressed?). Skipping primitive.";
        return nullptr;
    }
    // Positions that are not floats, or an empty accessor, are skipped without a warning, unlike
    // the malformed cases around this line.
    if (position.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || position.count == 0) return nullptr;
    if (position.type != TINYGLTF_TYPE_VEC3) {
        qWarning() << "read_glTF: POSITION accessor is not VEC3. Skipping primitive.";
        return nullptr;
    }
    size_t viewLength = 0;
    const unsigned char* view = viewBytes(model, position.bufferView, viewLength);
    const size_t declaredStride = model.bufferViews[size_t(std::max(position.bufferView, 0))].byteStride;
    // A stride of 0 means tightly packed positions, three floats of 4 bytes each. A smaller
    // declared stride would make neighbouring positions overlap and is refused below.
    const size_t stride = declaredStride == 0 ? 12 : declaredStride;
    if (!view || stride < 12 || !fits(position.byteOffset, position.count, stride, 12, viewLength)) {
        qWarning() << "read_glTF: POSITION data lies outside its buffer. Skipping primitive.";
        return nullptr;
    }

    // The budget is charged before the vertices are allocated, so a refused primitive costs no
    // memory.
    if (!budget.take(position.count, sizeof(meshkernel::point))) {
        qWarning() << "read_glTF: the primitives reuse more data than the file holds. Skipping primitive.";
        return nullptr;
    }
    // The smart pointer frees the half-built mesh on each of the early returns below; release at
    // the end hands it to the caller.
    auto mesh = std::make_unique<meshkernel::Mesh>();
    mesh->vertices.resize(position.count);
    for (size_t i = 0; i < position.count; ++i) {
        float xyz[3];
        // The floats are copied out because their offset in the buffer need not be aligned for a
        // float.
        std::memcpy(xyz, view + position.byteOffset + i * stride, sizeof xyz);
        mesh->vertices[i] = meshkernel::point(xyz[0], xyz[1], xyz[2]);
    }

    // When no usable index accessor is found, the mesh keeps its vertices and gets no faces.
    if (primitive.indices >= 0 && size_t(primitive.indices) < model.accessors.size()
        && model.accessors[size_t(primitive.indices)].bufferView >= 0) {
        const tinygltf::Accessor& indices = model.accessors[size_t(primitive.indices)];
        size_t width = 0;
        switch (indices.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: width = 1; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: width = 2; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: width = 4; break;
        default:
            qWarning() << "read_glTF: index accessor of an unknown type. Skipping primitive.";
            return nullptr;
        }
        size_t indexViewLength = 0;
        const unsigned char* indexView = viewBytes(model, indices.bufferView, indexViewLength);
        // Indices left over after the last full triangle are ignored: 8 indices give 2 triangles.
        const size_t triangles = indices.count / 3;
        if (triangles > 0) {
            // Indices are taken as tightly packed, so their width serves as both stride and
            // element size.
            if (!indexView || !fits(indices.byteOffset, triangles * 3, width, width, indexViewLength)) {
                qWarning() << "read_glTF: index data lies outside its buffer. Skipping primitive.";
                return nullptr;
            }
            if (!budget.take(triangles, sizeof(meshkernel::Mesh::Face))) {
                qWarning() << "read_glTF: the primitives reuse more data than the file holds. Skipping primitive.";
                return nullptr;
            }
            const unsigned char* at = indexView + indices.byteOffset;
            mesh->faces.resize(triangles);
            for (size_t t = 0; t < triangles; ++t) {
                // The read position runs on across corners and triangles, so it must advance by
                // the width exactly once per corner.
                for (int c = 0; c < 3; ++c, at += width) {
                    uint32_t index = 0;
                    if (width == 1) {
                        index = *at;
                    } else if (width == 2) {
                        uint16_t v;
                        std::memcpy(&v, at, 2);
                        index = v;
                    } else {
                        std::memcpy(&index, at, 4);
                    }
                    // Checked before it is stored, so no face of a returned mesh points past the
                    // vertices. One bad index drops the whole primitive.
                    if (index >= position.count) {
                        qWarning() << "read_glTF: index out of range. Skipping primitive.";
                        return nullptr;
                    }
                    mesh->faces[t][c] = int(index);
                }
            }
        }
    }

    mesh->need_normals();
    mesh->setOriginToBSphereCenter();
    mesh->setCenterOfRotation(meshkernel::point(0, 0, 0));
    return mesh.release();
}

}  // namespace

// Chooses the fewest bits whose rounding error, half a step, stays within the tolerance, held
// between 9 and 17. An extent of 100 with a tolerance of 0.01 gives 100 / 0.02 + 1 = 5001 levels,
// whose logarithm 12.3 rounds up to 13 bits. An extent of 0 gives 9.
int gltfPositionQuantisationBits(double extent, double tolerance)
{
    // The negated comparison also catches NaN, which fails every comparison. An unusable tolerance
    // or extent gets the finest setting, not the coarsest.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return 17;
    if (!std::isfinite(extent) || extent < 0.0) return 17;
    const double bits = std::ceil(std::log2(extent / (2.0 * tolerance) + 1.0));
    // Tested before the conversion to int, because a tiny tolerance can make the value infinite,
    // which has no int equivalent.
    if (!(bits < 17.0)) return 17;
    return std::max(9, int(bits));
}

bool write_glTF(const QString& path, const std::vector<meshkernel::Mesh*>& meshes, const QStringList& names,
                const QList<QColor>& colours, const QList<float>& opacities, const QList<float>& tolerances,
                const GltfExtras& extras, QString* error)
{
    const qsizetype count = qsizetype(meshes.size());
    // The lists are parallel: entry i of each belongs to mesh i. Checking the lengths once here
    // lets the loops below index them all without further tests.
    if (names.size() != count || colours.size() != count || opacities.size() != count || tolerances.size() != count) {
        setError(error, QStringLiteral("The lists of meshes, names, colours, opacities and tolerances differ in length."));
        return false;
    }

    tinygltf::Model model;
    model.asset.version = "2.0";
    tinygltf::Scene scene;
    scene.name = "Scene";

    // The meshes are encoded at once, one per thread (each encoding is independent
    // and runs on one thread), then put into the document in order.
    auto drawable = [&meshes](qsizetype i) {
        const meshkernel::Mesh* mesh = meshes[size_t(i)];
        return mesh && !mesh->vertices.empty() && !mesh->faces.empty();
    };
    // The results are sized before the threads start, so each thread writes only to its own slots
    // and no vector grows while it is shared.
    std::vector<EncodedMesh> encodings(static_cast<size_t>(count));
    std::vector<QString> failures(static_cast<size_t>(count));
    // Flags are char and not bool, since std::vector<bool> packs neighbours into one word and
    // threads setting different flags would collide.
    std::vector<char> ok(static_cast<size_t>(count), 0);
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
    for (qsizetype i = 0; i < count; ++i)
        if (drawable(i)) ok[size_t(i)] = encodeMesh(*meshes[size_t(i)], tolerances.at(i), encodings[size_t(i)],
                                                         failures[size_t(i)]);

    for (qsizetype i = 0; i < count; ++i) {
        // Nothing to draw: left out, the other meshes are still written.
        if (!drawable(i)) {
            qWarning().noquote() << "write_glTF: mesh" << i << "(" + names.at(i) + ") skipped: empty vertices or faces.";
            continue;
        }
        // One mesh that cannot be encoded fails the whole export. The target has not been opened
        // yet, so an existing file stays as it was.
        if (!ok[size_t(i)]) {
            setError(error, QStringLiteral("The mesh %1 (%2) cannot be written: %3.")
                                .arg(i)
                                .arg(names.at(i), failures[size_t(i)]));
            return false;
        }
        const EncodedMesh& encoded = encodings[size_t(i)];

        // Each index is read from the size of its list just before the push, so it names the entry
        // about to be added. Skipped meshes leave no gap, which is why i itself cannot be used.
        const int bufferIndex = int(model.buffers.size());
        tinygltf::Buffer buffer;
        buffer.data.assign(encoded.bytes.data(), encoded.bytes.data() + encoded.bytes.size());
        model.buffers.push_back(std::move(buffer));

        const int viewIndex = int(model.bufferViews.size());
        tinygltf::BufferView view;
        view.buffer = bufferIndex;
        view.byteOffset = 0;
        view.byteLength = encoded.bytes.size();
        model.bufferViews.push_back(view);

        const int positionIndex = int(model.accessors.size());
        tinygltf::Accessor position;
        // No buffer view: the numbers are found only in the Draco data, and the accessor just
        // describes what decoding yields. The index accessor below does the same.
        position.bufferView = -1;
        position.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        position.type = TINYGLTF_TYPE_VEC3;
        position.count = size_t(encoded.pointCount);
        position.minValues = {encoded.min[0], encoded.min[1], encoded.min[2]};
        position.maxValues = {encoded.max[0], encoded.max[1], encoded.max[2]};
        model.accessors.push_back(position);

        const int indexIndex = int(model.accessors.size());
        tinygltf::Accessor indices;
        indices.bufferView = -1;
        indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        indices.type = TINYGLTF_TYPE_SCALAR;
        indices.count = size_t(encoded.faceCount) * 3;
        model.accessors.push_back(indices);

        const int materialIndex = int(model.materials.size());
        tinygltf::Material material;
        const QColor& colour = colours.at(i);
        // Transparency comes from the opacity list and goes into the fourth component; the alpha
        // of the QColor is not used.
        material.pbrMetallicRoughness.baseColorFactor = {unitInterval(colour.redF()), unitInterval(colour.greenF()),
                                                         unitInterval(colour.blueF()),
                                                         unitInterval(double(opacities.at(i)))};
        model.materials.push_back(material);

        tinygltf::Value::Object dracoAttributes;
        // Inside the extension POSITION maps to the Draco attribute id, whereas in the primitive's
        // own attributes it maps to an accessor index.
        dracoAttributes["POSITION"] = tinygltf::Value(encoded.positionId);
        tinygltf::Value::Object draco;
        draco["bufferView"] = tinygltf::Value(viewIndex);
        draco["attributes"] = tinygltf::Value(dracoAttributes);

        tinygltf::Primitive primitive;
        primitive.attributes["POSITION"] = positionIndex;
        primitive.indices = indexIndex;
        primitive.material = materialIndex;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.extensions[kDracoExtension] = tinygltf::Value(draco);

        const int meshIndex = int(model.meshes.size());
        tinygltf::Mesh gltfMesh;
        gltfMesh.name = utf8(names.at(i));
        gltfMesh.primitives.push_back(std::move(primitive));
        model.meshes.push_back(std::move(gltfMesh));

        tinygltf::Node node;
        node.name = utf8(names.at(i) + QStringLiteral("_Node"));
        node.mesh = meshIndex;
        // The node's index is taken before the node is added, so it must stay ahead of the push
        // below. A mesh shows up only through a node listed in the scene.
        scene.nodes.push_back(int(model.nodes.size()));
        model.nodes.push_back(std::move(node));
    }

    model.scenes.push_back(std::move(scene));
    model.defaultScene = 0;
    model.extensionsUsed = {kDracoExtension};
    // Listing the extension as required makes a reader without Draco support refuse the file, as
    // the accessors hold no data it could fall back on.
    model.extensionsRequired = {kDracoExtension};
    if (!extras.isEmpty()) {
        tinygltf::Value::Object object;
        // The entries land in a map, so of two with the same key the later one remains.
        for (const auto& [key, value] : extras) object[utf8(key)] = tinygltf::Value(utf8(value));
        model.asset.extras = tinygltf::Value(object);
    }

    const QString lower = path.toLower();
    // The suffix alone, in upper or lower case, picks the format. A container holds a binary glTF
    // before encryption, and a suffix other than these two gives JSON text.
    const bool container = lower.endsWith(QLatin1String(".gle"));
    const bool binary = container || lower.endsWith(QLatin1String(".glb"));

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, true, binary) || !stream) {
        setError(error, QStringLiteral("The glTF data could not be serialised."));
        return false;
    }
    const std::string serialised = stream.str();
    // A binary glTF states its length in 32 bits.
    if (binary && serialised.size() > std::numeric_limits<uint32_t>::max()) {
        setError(error, QStringLiteral("The meshes are too large for a binary glTF file."));
        return false;
    }
    QByteArray bytes(serialised.data(), qsizetype(serialised.size()));

    QString target = path;
    if (container) {
        QString why;
        bytes = encryptPayload(bytes, exportCipherKey(), &why);
        // An empty result can only mean failure, because even an empty input gives a header and
        // one block of padding.
        if (bytes.isEmpty()) {
            setError(error, why);
            return false;
        }
        const QFileInfo info(path);
        // The suffix is written in lower case whatever the caller typed, so the file created can
        // differ in name from path.
        target = info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral(".gle");
    }

    // QSaveFile writes to a temporary file and puts it in the target's place on commit, so a
    // failed write leaves the previous file intact.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // The error text is read before the writing is cancelled, while it still describes the
        // failure.
        setError(error, QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

// Results are appended to the four lists, which are not cleared first, and nothing is appended
// when it returns false. On success the message may hold warnings; success does not mean that a
// mesh was found.
bool read_glTF(const QString& path, std::vector<meshkernel::Mesh*>& meshes, QStringList& names,
               QList<QColor>& colours, QList<float>& opacities, QString& message)
{
    const QString lower = path.toLower();
    const bool container = lower.endsWith(QLatin1String(".gle"));
    const bool binary = lower.endsWith(QLatin1String(".glb"));
    const bool text = lower.endsWith(QLatin1String(".gltf"));
    if (!container && !binary && !text) {
        message = QStringLiteral("Unknown glTF file kind: %1").arg(path);
        return false;
    }

    QByteArray bytes;
    if (!readWholeFile(path, bytes, message)) return false;

    // The folder stays empty for a container, which makes allows refuse every external file. For
    // the other kinds it is set below to the canonical folder, the form that allows compares
    // against.
    ExternalFiles external;
    if (container) {
        if (bytes.isEmpty()) {
            message = QStringLiteral("No data");
            return false;
        }
        QByteArray plain;
        if (!decryptPayload(bytes, exportCipherKey(), plain)) {
            message = QStringLiteral("Decryption failed");
            return false;
        }
        bytes = plain;
    } else {
        external.folder = QFileInfo(path).absoluteDir().canonicalPath();
    }

    QString unsafe;
    // This has to run before the rewrite and the load below, since both work through the nested
    // JSON that it limits.
    if (!safeForLoader(bytes, !text, unsafe)) {
        message = unsafe;
        return false;
    }
    bytes = withoutViewlessIndices(bytes, !text);

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skipImage, nullptr);
    // The callbacks get the address of the local folder record, so it must live until loading has
    // finished.
    tinygltf::FsCallbacks fs{&externalExists, &externalExpand, &externalRead, &externalWrite, &external};
    loader.SetFsCallbacks(fs);

    tinygltf::Model model;
    std::string err;
    std::string warn;
    const std::string baseDir = utf8(external.folder);
    bool loaded = false;
    // The library throws on some malformed files (an empty buffer in a binary glTF).
    try {
        if (text) {
            loaded = loader.LoadASCIIFromString(&model, &err, &warn, bytes.constData(), unsigned(bytes.size()), baseDir);
        } else {
            loaded = loader.LoadBinaryFromMemory(&model, &err, &warn,
                                                 reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                 unsigned(bytes.size()), baseDir);
        }
    } catch (const std::exception& e) {
        loaded = false;
        err = std::string("The glTF data is malformed: ") + e.what();
    }
    if (!loaded) {
        message = err.empty() ? QStringLiteral("The glTF data could not be parsed.") : QString::fromStdString(err);
        return false;
    }
    // Warnings of a successful load are kept for the caller; the budget note at the end is added
    // on a new line.
    message = QString::fromStdString(warn);

    // Four times what the file and its buffers hold, plus 256 MiB.
    MeshBudget budget;
    // The sum is multiplied by 4 only after the buffers are added. A file of 10 MiB with 10 MiB of
    // buffers gets (10 + 64 + 10) * 4 = 336 MiB.
    budget.left = qint64(bytes.size()) + (qint64(64) << 20);
    for (const tinygltf::Buffer& buffer : model.buffers) budget.left += qint64(buffer.data.size());
    budget.left *= 4;
    int converted = 0;
    for (const tinygltf::Mesh& gltfMesh : model.meshes) {
        for (const tinygltf::Primitive& primitive : gltfMesh.primitives) {
            // Points, lines, strips and fans are passed over. Testing for POSITION here is what
            // allows convertPrimitive to use its lookup unchecked.
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES || primitive.attributes.count("POSITION") == 0) continue;
            meshkernel::Mesh* mesh = convertPrimitive(model, primitive, budget);
            if (!mesh) continue;

            QString name = QString::fromStdString(gltfMesh.name);
            if (name.isEmpty()) {
                name = QStringLiteral("no_name");
                // The number counts the primitives converted so far, not the unnamed ones: in a
                // file of two meshes where only the second lacks a name, it becomes no_name-1.
                if (model.meshes.size() >= 2) name += QStringLiteral("-%1").arg(converted);
            }
            // Light grey and opaque is the fallback for a primitive without a valid material.
            QColor colour(200, 200, 200);
            float opacity = 1.0f;
            if (primitive.material >= 0 && size_t(primitive.material) < model.materials.size()) {
                const std::vector<double>& factor =
                    model.materials[size_t(primitive.material)].pbrMetallicRoughness.baseColorFactor;
                if (factor.size() >= 3) {
                    colour = QColor::fromRgbF(float(unitInterval(factor[0])), float(unitInterval(factor[1])),
                                              float(unitInterval(factor[2])));
                    opacity = factor.size() >= 4 ? float(unitInterval(factor[3])) : 1.0f;
                }
            }
            // The four lists grow together, once per converted primitive, so that equal indices
            // keep describing the same mesh. A glTF mesh with several primitives gives several
            // entries under one name.
            meshes.push_back(mesh);
            names << name;
            colours << colour;
            opacities << opacity;
            ++converted;
        }
    }
    if (budget.exceeded) {
        if (!message.isEmpty()) message += QLatin1Char('\n');
        message += QStringLiteral("Some primitives were skipped: they reuse more data than the file holds.");
    }
    return true;
}
