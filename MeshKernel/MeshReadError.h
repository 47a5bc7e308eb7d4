// Why a mesh file could not be read: readMesh is Mesh::read with the reason of a
// failure.
#pragma once

#include "Mesh.h"

namespace meshkernel {

enum class ReadError {
    None,
    CannotOpen,           // the file could not be opened
    Empty,                // the file holds no bytes
    Truncated,            // the data ends before what the file announces
    AsciiStl,             // an STL file in ASCII form (STL is read in binary form only)
    FaceIndexOutOfRange,  // a face names a vertex the file does not have
    UnknownFormat,        // the first bytes are those of no mesh format
    Damaged,              // a mesh format whose content cannot be read
    NoVertices,           // read, but without a single vertex
    InvalidCoordinates,   // a vertex coordinate that is no number ("nan", "1,5", a word) or lies
                          // beyond kMaxCoordinate
    NotARegularFile,      // a named pipe, a device or a socket: nothing is read from it
    Incomplete,           // a text file whose last line is cut off before its end
};

// The largest coordinate (millimetres, either sign) a model may hold: what the
// project file accepts. A scan is a few centimetres across; a value beyond this
// is damage, and would make the view, the KD-tree and every builder useless.
constexpr double kMaxCoordinate = 1.0e6;

// As Mesh::read; on failure *error (when given) tells why, on success it is None.
Mesh* readMesh(const char* filename, ReadError* error);

}  // namespace meshkernel
