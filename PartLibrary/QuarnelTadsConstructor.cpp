/*
 * Loads the parts of the screw workflow by name, one table name per part, and generates one ring
 * by revolving a profile. The getters with out-arguments go through a second helper that also
 * reads a stored vertex index and copies that vertex's position and normal from the loaded mesh.
 * When that lookup fails, a message is printed and the mesh is still returned.
 */
#include "QuarnelTadsConstructor.h"

#include <QByteArray>
#include <cstring>

#include "EntityConstructor.h"
#include "PartTables.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

Mesh* tad(const char* name)
{
    return partlibrary::meshFromResource((QByteArray("tads/") + name).constData());
}

// The part with its reference vertex, whose index is the side table
// "tads/<name>.ref" (one int32).
Mesh* tadWithReference(const char* name, point& reference, point& normal)
{
    Mesh* mesh = tad(name);
    const QByteArray table = QByteArray("tads/") + name + ".ref";
    const QByteArrayView ref = partlibrary::tableResource(table.constData());
    // Starting at -1 makes a missing or wrongly sized table fail the same range check as a bad
    // index.
    int32_t index = -1;
    if (ref.size() == qsizetype(sizeof index)) std::memcpy(&index, ref.data(), sizeof index);
    // On failure both out-arguments keep the values the caller gave them, so a caller should
    // initialise them.
    if (!readReferenceVertex(mesh, index, reference, normal))
        Mesh::eprintf("Part table %s names no vertex of the part\n", table.constData());
    return mesh;
}

}  // namespace

bool readReferenceVertex(const Mesh* mesh, int index, point& position, point& normal)
{
    // The index must fit both lists, because a mesh whose normals were not computed has vertices
    // but no normals. All tests come before the first write, so the outputs change together or not
    // at all.
    if (!mesh || index < 0 || size_t(index) >= mesh->vertices.size() || size_t(index) >= mesh->normals.size())
        return false;
    position = mesh->vertices[size_t(index)];
    normal = mesh->normals[size_t(index)];
    return true;
}

Mesh* QuarnelTadsConstructor::Screw003_2007_10() { return tad("Screw003_2007_10"); }
Mesh* QuarnelTadsConstructor::Screw003_2009_10() { return tad("Screw003_2009_10"); }
Mesh* QuarnelTadsConstructor::Screw003_2011_10() { return tad("Screw003_2011_10"); }
Mesh* QuarnelTadsConstructor::Screw003_2013_10() { return tad("Screw003_2013_10"); }
Mesh* QuarnelTadsConstructor::ScrewHead(point& r, point& n) { return tadWithReference("ScrewHead", r, n); }
Mesh* QuarnelTadsConstructor::Ring() { return tad("Ring"); }
Mesh* QuarnelTadsConstructor::RingTolerant() { return tad("RingTolerant"); }
Mesh* QuarnelTadsConstructor::RingRef() { return tad("RingRef"); }
Mesh* QuarnelTadsConstructor::ScanBody() { return tad("ScanBody"); }
// Both overloads load the same table; this one also fills in the reference vertex.
Mesh* QuarnelTadsConstructor::ScanBody(point& r, point& n) { return tadWithReference("ScanBody", r, n); }
Mesh* QuarnelTadsConstructor::ScanBodyShort() { return tad("ScanBodyShort"); }
Mesh* QuarnelTadsConstructor::ScanBodyShort(point& r, point& n) { return tadWithReference("ScanBodyShort", r, n); }
Mesh* QuarnelTadsConstructor::ScanBodyPSM() { return tad("ScanBodyPSM"); }
Mesh* QuarnelTadsConstructor::ScanBodyPSM(point& r, point& n) { return tadWithReference("ScanBodyPSM", r, n); }
Mesh* QuarnelTadsConstructor::ScanBodyPSMShort() { return tad("ScanBodyPSMShort"); }
Mesh* QuarnelTadsConstructor::ScanBodyPSMShort(point& r, point& n)
{
    return tadWithReference("ScanBodyPSMShort", r, n);
}
Mesh* QuarnelTadsConstructor::Supporter() { return tad("Supporter"); }
Mesh* QuarnelTadsConstructor::Fastener() { return tad("Fastener"); }
Mesh* QuarnelTadsConstructor::Holer() { return tad("Holer"); }
Mesh* QuarnelTadsConstructor::Analog() { return tad("Analog"); }
Mesh* QuarnelTadsConstructor::AnalogHoler() { return tad("AnalogHoler"); }
Mesh* QuarnelTadsConstructor::AnalogDischarger() { return tad("AnalogDischarger"); }

Mesh* QuarnelTadsConstructor::RingReference(float r1, float r2, int steps)
{
    const float m = (r1 + r2) / 2;
    // The outline lies in the plane y = 0 and repeats its first point at the end to close the
    // rectangle, so nine entries give eight distinct points. With r1 = 2 and r2 = 4 the corners
    // are at x = 2 and x = 4, z = -0.5 and 0.5, and the midpoints of the upper and lower sides at
    // x = 3.
    const std::vector<point> profile = {point(r2, 0, -0.5f), point(r2, 0, 0),     point(r2, 0, 0.5f),
                                        point(m, 0, 0.5f),   point(r1, 0, 0.5f),  point(r1, 0, 0),
                                        point(r1, 0, -0.5f), point(m, 0, -0.5f), point(r2, 0, -0.5f)};
    EntityConstructor factory;
    Mesh* ring = factory.make_solid_of_revolution(steps, profile);
    // An empty mesh replaces a null result, which keeps the promise never to return null and lets
    // the next call run.
    if (!ring) ring = new Mesh();
    ring->need_normals(false);
    return ring;
}
