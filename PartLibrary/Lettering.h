// Lettering: a text turned into a solid mesh from the library's glyphs, on
// its own or on a backing plate, and the engraving of a text into the top of
// a print model (or into a pedestal added to it).
//
// Layout: glyphs advance along x, lines follow each other along z and the
// letters' thickness runs along y. The text is read code unit by code unit: a
// carriage return (13) ends a line, a space (32) advances the cursor by
// size + 0.3 size, a code without a glyph is skipped without a gap. The first
// glyph of the text stays where the library puts it; every later glyph is
// placed with its origin at the cursor plus half its width, so consecutive
// glyphs are 0.3 size apart. With two lines or more every line is centred on
// x = 0.
#pragma once

#include <QString>

#include "Mesh.h"
#include "Vec.h"

// Lines of solid letters: glyphs scaled by size in x and z and by depth / 1.5
// in y; lines 3.5 size apart towards +z (lineDirection true) or -z. A new mesh
// owned by the caller, or null when the text gives no glyph and no line
// break.
meshkernel::Mesh* textMesh(const QString& text, float size, bool lineDirection, float depth);

// The text (glyphs scaled by size in x and z) on a rectangular plate
// reaching 2 s beyond it along x, s below and 2 s above it along z (s = 0.3
// size), from 0.5 above the letters' lowest y to 0.25 above their highest, so
// that the letters stand out 0.5 below the plate; the plate's top edge
// optionally notched; joined by a mesh union and placed (turn: half a turn
// about y through the plate's centre, moved by 1.5 size along z for a text of
// several lines; otherwise moved by -0.2 along z). plateBox (the caller
// passes an empty box) is grown by the plate's corners before the placement.
// A new mesh owned by the caller; null when the text gives no glyph and no
// line break, or when a mesh boolean fails.
meshkernel::Mesh* labelMesh(const QString& text, meshkernel::box& plateBox, float size, bool turn, bool notches);

// Writes the text (one word per line) into the model's surface that faces
// along direction at the model's top, found by a ray cast down onto the
// model; when there is no such surface, a box pedestal reaching across to
// the model is added and the text is written into it. The text is scaled
// down to at most 0.7 of the model's width (x) and extent along z; with
// keepOrientation false it is turned by half a turn about z. Small holes of
// the result are closed.
// Returns false, leaving the model as it was before the failing step, when a
// mesh boolean fails (the model is never emptied); true otherwise, also when
// the text has no glyph (the model is then unchanged).
bool findSupport(meshkernel::Mesh* model, const QString& text, bool keepOrientation, meshkernel::point direction);
