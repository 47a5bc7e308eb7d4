// Format readers behind meshkernel::Mesh::read. Each reads one format from the
// current position of an open stdio stream into a fresh mesh and returns false on
// failure (the caller then discards the mesh). Mesh::read picks the format, opens
// and closes the file and checks the result (index range, non-empty vertices).
//
// Every reader treats its input as untrusted: counts are never used to allocate
// beyond what the rest of the file can hold, text tokens are length-limited, and
// no exception leaves a reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Mesh.h"
#include "MeshReadError.h"
#include "ScratchMemory.h"

namespace meshkernel {

// Case-insensitive comparison of the first strlen(prefix) characters of s.
bool has_prefix_nocase(const char* s, const char* prefix);
// Case-insensitive comparison of the last strlen(suffix) characters of s; false when
// s is shorter than suffix.
bool has_suffix_nocase(const char* s, const char* suffix);
// Pushes the characters of s back onto f, last character first, so that they are
// read again in order.
void ungetString(const char* s, FILE* f);

// Binary STL: facets read in large blocks, corners at exactly equal positions
// (-0.0 == +0.0) welded into one vertex, vertices numbered in (x, y, z) order.
bool load_stl(FILE* f, Mesh* mesh);
// OFF after its "OFF" magic, SM (starts with the vertex count), RAY, the small
// built-in OBJ reader, 3DS and VVD after its five magic bytes.
bool load_off(FILE* f, Mesh* mesh);
bool load_sm(FILE* f, Mesh* mesh);
bool load_ray(FILE* f, Mesh* mesh);
bool load_obj_text(FILE* f, Mesh* mesh);
bool load_3ds(FILE* f, Mesh* mesh);
bool load_vvd(FILE* f, Mesh* mesh);

// PLY 1.0 (ASCII, binary little- and big-endian), after the "ply" magic.
bool load_ply(FILE* f, Mesh* mesh);
// Size of a PLY scalar type word: bytes in a binary file, 1 word in an ASCII file;
// 0 for an unsupported type (including "list").
int ply_scalar_size(const char* word, bool binary);
// Adds the size of the type on a "property" line to size; false (with a message)
// for an unsupported type, false when the record would grow unreasonably large.
bool ply_property_len(const char* line, int& size, bool binary);

// Body readers shared by the formats. Offsets are bytes (binary) or words (text)
// inside one record, -1 when the property is absent. New vertices and faces are
// appended to what the mesh already holds.
bool load_vertex_block_binary(FILE* f, Mesh* mesh, bool& bigEndian, int V, int recordSize, int pos, int nrm,
                              int col, bool floatCol, int conf);
bool load_vertex_block_text(FILE* f, Mesh* mesh, int V, int recordSize, int pos, int nrm, int col,
                            bool floatCol, int conf);
bool load_face_block_binary(FILE* f, Mesh* mesh, bool bigEndian, int F, int recordSize, int countOff,
                            int indexOff);
bool load_face_block_text(FILE* f, Mesh* mesh, int F, int recordSize, int countOff, int indexOff,
                          bool skipRestOfLine);
bool load_strip_block_binary(FILE* f, Mesh* mesh, bool bigEndian);
bool load_strip_block_text(FILE* f, Mesh* mesh);
bool load_grid_block_binary(FILE* f, Mesh* mesh, bool bigEndian);
bool load_grid_block_text(FILE* f, Mesh* mesh);

// Appends the triangles of one polygon: fewer than 3 corners give nothing, a
// quadrilateral is split along its shorter diagonal, larger polygons are fanned from
// their first corner. The corners' positions must already be in mesh->vertices.
void triangulate_polygon(Mesh* mesh, const std::vector<int>& polygon, std::vector<Mesh::Face>& faces);

// Helpers shared by the reader sources.
namespace read_detail {

// Bytes between the current position and the end of a regular file; -1 when the
// stream has no known size (pipe, terminal, memory stream).
long long bytes_left(FILE* f);
// How many items of at least minBytes bytes each to reserve for a count read from
// the file: the count, bounded by what the rest of the file can hold (or by a modest
// first chunk when the size is unknown).
size_t reserve_hint(FILE* f, long long count, long long minBytes);
// Skips n bytes forward (seek, or read and drop on streams that cannot seek).
// Running into the end of the file is not reported.
void skip_bytes(FILE* f, long long n);
// Skips white space and comment lines ("#" to the end of the line).
void skip_comments(FILE* f);
// Unbuffered-lock read of exactly n bytes; false on a short read.
bool read_exact(FILE* f, void* buf, size_t n);
// Text scanners with length-limited tokens: " %f" and " %d" (the int must fit).
bool scan_float(FILE* f, float& x);
bool scan_int(FILE* f, int& x);
// Reads and drops one white-space separated word; false when none could be read.
bool drop_word(FILE* f);
// A vertex coordinate: one whole number token followed by white space or the end
// of the file. A token that is there but is no number ("1,5", "abc") is noted as an
// invalid coordinate (note_invalid_coordinate) before false is returned.
bool scan_coordinate(FILE* f, float& x);
// The same for three coordinates at the start of a text line (white space first).
bool parse_coordinates(const char* text, float* xyz);
// The mark of the read running on this thread that a coordinate could not be read:
// set by the coordinate scanners, taken (and cleared) by Mesh::read.
void note_invalid_coordinate();
bool take_invalid_coordinate();
// True when the regular file open as fd ends in the middle of a data line of a
// text mesh format without counts (an OBJ "v", "vn", "vt", "f", "l" or "p" line
// with no line end after it): the file was cut short, and what was read is part
// of a model. False for any other file, also one that cannot be looked at.
bool last_line_cut(int fd);
// The mark of the read running on this thread that its text ended mid-line: set
// by the OBJ reader, taken (and cleared) by Mesh::read.
void note_incomplete();
bool take_incomplete();
// True when every vertex coordinate is a finite number within kMaxCoordinate
// (what the application's model reading and the project file accept).
bool coordinates_in_range(const Mesh* mesh);

inline uint32_t bswap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint16_t bswap16(uint16_t v) { return __builtin_bswap16(v); }
// Swaps every 4-byte value of the block in place.
void swap_words(void* data, size_t count);

}  // namespace read_detail

}  // namespace meshkernel
