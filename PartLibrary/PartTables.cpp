/*
 * Builds part meshes by copying packed vertex and face tables in bulk, and supplies the fixed
 * quarter turns used on them. meshFromResource looks up two compiled-in tables and passes their
 * bytes to meshFromRawTables, which reflects them if asked and then computes normals.
 * meshFromTables enters the same builder with tables held in memory.
 */
#include "PartTables.h"

#include <QResource>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "MeshTransforms.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace partlibrary {

namespace {

// The bulk copies and the counts derived from byte sizes depend on these layouts.
static_assert(sizeof(point) == 3 * sizeof(float), "a vertex is three packed floats");
static_assert(sizeof(Mesh::Face) == 3 * sizeof(int), "a face is three packed ints");

// Flips only the sign bit; going through memcpy avoids reading a float through an integer pointer.
float negated(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= 0x80000000u;
    std::memcpy(&v, &bits, sizeof bits);
    return v;
}

}  // namespace

Mesh* meshFromRawTables(const void* vertices, int vertexCount, const void* faces, int faceCount,
                        Reflection reflection, bool computeNormals)
{
    Mesh* mesh = new Mesh();
    // A null table or a negative count becomes zero, and the copy is then skipped.
    const size_t nv = vertices ? size_t(std::max(vertexCount, 0)) : 0;
    const size_t nf = faces ? size_t(std::max(faceCount, 0)) : 0;

    mesh->vertices.resize(nv);
    if (nv) std::memcpy(mesh->vertices.data(), vertices, nv * sizeof(point));
    mesh->faces.resize(nf);
    if (nf) std::memcpy(mesh->faces.data(), faces, nf * sizeof(Mesh::Face));

    int flipAxis = -1;
    switch (reflection) {
    case Reflection::None: break;
    case Reflection::MirrorX: flipAxis = 0; break;
    case Reflection::MirrorY: flipAxis = 1; break;
    case Reflection::MirrorZ: flipAxis = 2; break;
    }
    // A reflection turns a solid inside out, so two corners of each face are swapped to
    // compensate. (c, b, a) and (a, c, b) are the same cycle, so both swaps give the same winding
    // and differ only in the starting corner.
    if (flipAxis >= 0) {
        for (point& p : mesh->vertices) p[flipAxis] = negated(p[flipAxis]);
        if (reflection == Reflection::MirrorY)
            for (Mesh::Face& f : mesh->faces) std::swap(f[1], f[2]);
        else
            for (Mesh::Face& f : mesh->faces) std::swap(f[0], f[2]);
    }
    // Runs after the reflection so that the normals match the final vertices and winding.
    if (computeNormals) mesh->need_normals(false);
    return mesh;
}

QByteArrayView tableResource(const char* name)
{
    QResource resource(QStringLiteral(":/partlibrary/") + QLatin1String(name));
    // Compressed data is refused because data() would return the packed bytes. The view points
    // into the resource itself, without a copy.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
    return QByteArrayView(reinterpret_cast<const char*>(resource.data()), resource.size());
}

Mesh* meshFromResource(const char* vertexTable, Reflection reflection, const char* faceTable)
{
    const QByteArray vname = QByteArray(vertexTable) + ".vtx";
    const QByteArray fname = QByteArray(faceTable ? faceTable : vertexTable) + ".tri";
    const QByteArrayView v = tableResource(vname.constData());
    const QByteArrayView f = tableResource(fname.constData());
    if (v.isEmpty()) Mesh::eprintf("Part table %s is missing\n", vname.constData());
    if (f.isEmpty()) Mesh::eprintf("Part table %s is missing\n", fname.constData());
    // The division turns bytes into triples, so 36 bytes give 3, and an incomplete triple at the
    // end is dropped.
    return meshFromRawTables(v.data(), int(v.size() / qsizetype(sizeof(point))), f.data(),
                             int(f.size() / qsizetype(sizeof(Mesh::Face))), reflection);
}

xform quarterTurnY()
{
    const double a = 1.5708;
    const double c = std::cos(a), s = std::sin(a);
    xform t;
    t(0, 0) = c;
    t(0, 2) = -s;
    t(2, 0) = s;
    t(2, 2) = c;
    return t;
}

void applyQuarterTurnY(Mesh* mesh)
{
    // The first flag turns the reference frame as well; applyQuarterTurnZ passes false and moves
    // the geometry only.
    meshkernel::apply_xform(mesh, quarterTurnY(), true, true);
}

// Must use the same angle as the matrix, or a turned point would drift from its turned mesh. (0,
// 0, 1) goes to about (-1, 0, -0.0000037).
point quarterTurnY(const point& p)
{
    const double a = 1.5708;
    const double c = std::cos(a), s = std::sin(a);
    return point(float(c * double(p[0]) - s * double(p[2])), p[1], float(s * double(p[0]) + c * double(p[2])));
}

xform quarterTurnZ()
{
    const double a = M_PI / 2.0;
    const double c = std::cos(a), s = std::sin(a);
    xform t;
    t(0, 0) = c;
    t(0, 1) = -s;
    t(1, 0) = s;
    t(1, 1) = c;
    return t;
}

void applyQuarterTurnZ(Mesh* mesh)
{
    meshkernel::apply_xform(mesh, quarterTurnZ(), false, true);
}

}  // namespace partlibrary

meshkernel::Mesh* meshFromTables(const float* vertices, int vertexCount, const int* faces, int faceCount,
                                 bool mirror)
{
    return partlibrary::meshFromRawTables(vertices, vertexCount, faces, faceCount,
                                          mirror ? partlibrary::Reflection::MirrorZ : partlibrary::Reflection::None);
}
