// Part meshes from compiled-in tables.
//
// Every part of the library is stored as one vertex table (float triples
// x, y, z in millimetres, in the part's own frame) and one face table (int
// triples a, b, c of zero-based vertex indices; the normal of a face is
// (b - a) x (c - a), and closed parts wind counter-clockwise seen from
// outside). The tables are resources compiled into the program
// (":/partlibrary/<name>.vtx" and ".tri", raw little-endian, uncompressed),
// so a getter copies them in bulk straight from the program image: no file
// is read and nothing is parsed at run time. A replacement table set
// replaces the resources one by one; no code depends on the counts.
//
// A getter's result is a new heap mesh owned by the caller, holding
// vertices, faces and per-vertex normals and the default reference frame.
// Getters keep no state and may run on any thread at the same time.
#pragma once

#include <QByteArrayView>

#include "Mesh.h"
#include "Vec.h"

// The shared builder: copies the tables into a new mesh and computes its
// normals. With mirror every vertex is stored as (x, y, -z) (the sign bit of
// z flipped, so 0 becomes -0) and every face (a, b, c) as (c, b, a), so the
// mirrored solid still faces outward. Never null; a vertex count of 0 gives
// an empty mesh without normals. Negative counts count as 0.
meshkernel::Mesh* meshFromTables(const float* vertices, int vertexCount, const int* faces, int faceCount,
                                 bool mirror);

namespace partlibrary {

// The reflections applied while tables are copied (before the normals).
enum class Reflection {
    None,
    MirrorZ,  // z -> -z, (a, b, c) -> (c, b, a)
    MirrorX,  // x -> -x, (a, b, c) -> (c, b, a)
    MirrorY,  // y -> -y, (a, b, c) -> (a, c, b)
};

// The same builder over raw table bytes (which need not be aligned): counts
// are triples. With computeNormals false the mesh gets no normals.
meshkernel::Mesh* meshFromRawTables(const void* vertices, int vertexCount, const void* faces, int faceCount,
                                    Reflection reflection, bool computeNormals = true);

// The bytes of the compiled-in resource ":/partlibrary/<name>"; empty when
// there is none.
QByteArrayView tableResource(const char* name);

// The mesh of the tables "<vertexTable>.vtx" and "<faceTable>.tri" (face
// table defaulting to the vertex table's name), reflected as asked, with
// normals. A missing table prints an error line and counts as empty, so the
// result is never null.
meshkernel::Mesh* meshFromResource(const char* vertexTable, Reflection reflection = Reflection::None,
                                   const char* faceTable = nullptr);

// The fixed turns of the library, applied after the normals so that the
// normals turn with the vertices.
// Quarter turn about Y by the rounded angle 1.5708 rad (cos = -3.6732051e-6,
// in double): x' = cos x - sin z, z' = sin x + cos z; frame and geometry.
meshkernel::xform quarterTurnY();
void applyQuarterTurnY(meshkernel::Mesh* mesh);
// The same turn of one point, computed in double and stored as floats.
meshkernel::point quarterTurnY(const meshkernel::point& p);
// Quarter turn about Z by exactly pi/2 in double: x' = -y, y' = x; geometry
// only (the reference frame stays the default one).
meshkernel::xform quarterTurnZ();
void applyQuarterTurnZ(meshkernel::Mesh* mesh);

}  // namespace partlibrary
