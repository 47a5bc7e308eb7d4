// Format writers behind meshkernel::Mesh::write. Each writes one format to an open
// stdio stream; Mesh::write picks the format, opens the file and checks the result.
//
// Per-vertex tables (normals, colours, confidences) are written only when they hold
// exactly one entry per vertex. Writers that return void still leave any failed
// write in the stream's error flag (ferror), which Mesh::write checks.
#pragma once

#include <cstdio>

#include "Mesh.h"

namespace meshkernel {

// ASCII PLY: header, one line per vertex, then the grid, the strips or the faces.
// Computes normals first when writeNormals is set.
void save_ply_text(Mesh* mesh, FILE* f, bool writeNormals, bool writeGrid, bool floatColours);

// Binary PLY in either byte order; false when a write failed. The mesh is not
// modified apart from normals computed when writeNormals is set.
bool save_ply_binary(Mesh* mesh, FILE* f, bool bigEndian, bool writeNormals, bool writeGrid,
                     bool floatColours);

// The PLY header for the given format name ("ascii", "binary_little_endian",
// "binary_big_endian") and the chosen connectivity element.
void save_ply_header(Mesh* mesh, FILE* f, const char* formatName, bool writeGrid, bool writeStrips,
                     bool writeNormals, bool floatColours);

// One text line per vertex: prefix, "x y z", then the normal, colour and confidence
// each after its separator (a null separator leaves the item out; absent tables are
// left out too), then suffix.
void save_vertex_lines_text(Mesh* mesh, FILE* f, const char* prefix, const char* normalSep,
                            const char* colourSep, bool floatColours, const char* confidenceSep,
                            const char* suffix);

void save_ray(Mesh* mesh, FILE* f);
void save_off(Mesh* mesh, FILE* f);
void save_sm(Mesh* mesh, FILE* f);
void save_collada(Mesh* mesh, FILE* f);

// Wavefront OBJ with 1-based indices; with normals each "v" line is followed by its
// "vn" line and faces name both. False when a write failed.
bool save_obj(Mesh* mesh, FILE* f, bool writeNormals);

// Binary STL (little-endian); false when a write failed.
bool save_stl(Mesh* mesh, FILE* f);

// C++ source defining make_<name>() that rebuilds the mesh; <name> is filename cut
// at its last '.'.
void save_cpp_source(Mesh* mesh, FILE* f, const char* filename, bool writeNormals, bool floatColours);

}  // namespace meshkernel
