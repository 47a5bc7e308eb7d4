/*
 * Loads each face mask part from two raw tables, one of vertices and one of triangles, both named
 * after the part. The getters are thin calls to one helper, which reads the tables, changes the z
 * values where a part asks for it and computes the normals last.
 */
#include "QuarnelFaceMaskConstructor.h"

#include <QByteArray>

#include "PartTables.h"

using meshkernel::Mesh;

namespace {

// Raise5 keeps the shape and shifts it, while Flatten discards the stored depth: a vertex at z = 2
// ends at 7 or at -6.
enum class ZChange { None, Raise5, Flatten };

Mesh* facemask(const char* name, ZChange change = ZChange::None)
{
    const QByteArray path = QByteArray("facemask/") + name;
    const QByteArrayView v = partlibrary::tableResource((path + ".vtx").constData());
    const QByteArrayView f = partlibrary::tableResource((path + ".tri").constData());
    if (v.isEmpty() || f.isEmpty()) Mesh::eprintf("Part table %s is missing\n", path.constData());
    // A vertex and a triangle each take 12 bytes, so a table of 1200 bytes holds 100 of them; an
    // empty table gives a count of 0.
    Mesh* mesh = partlibrary::meshFromRawTables(v.data(), int(v.size() / 12), f.data(), int(f.size() / 12),
                                                partlibrary::Reflection::None, false);
    if (change == ZChange::Raise5)
        for (auto& p : mesh->vertices) p[2] += 5.0f;
    else if (change == ZChange::Flatten)
        for (auto& p : mesh->vertices) p[2] = -6.0f;
    // Flattening turns the faces, so normals must be computed after the z change to match the
    // final shape.
    mesh->need_normals(false);
    return mesh;
}

}  // namespace

Mesh* QuarnelFaceMaskConstructor::bar() { return facemask("bar"); }
Mesh* QuarnelFaceMaskConstructor::barCaps() { return facemask("barCaps"); }
Mesh* QuarnelFaceMaskConstructor::front_connection() { return facemask("front_connection"); }
Mesh* QuarnelFaceMaskConstructor::front_support() { return facemask("front_support", ZChange::Raise5); }
Mesh* QuarnelFaceMaskConstructor::front_shape() { return facemask("front_shape", ZChange::Flatten); }
Mesh* QuarnelFaceMaskConstructor::chin_connection() { return facemask("chin_connection"); }
Mesh* QuarnelFaceMaskConstructor::chin_support() { return facemask("chin_support"); }
Mesh* QuarnelFaceMaskConstructor::chin_shape() { return facemask("chin_shape"); }
Mesh* QuarnelFaceMaskConstructor::chin_holer() { return facemask("chin_holer"); }
Mesh* QuarnelFaceMaskConstructor::rubberBands_support() { return facemask("rubberBands_support"); }
Mesh* QuarnelFaceMaskConstructor::sensor() { return facemask("sensor"); }
Mesh* QuarnelFaceMaskConstructor::sensor_holer() { return facemask("sensor_holer"); }
