// The generators of the stand-in tables, one per part family.
#pragma once

#include "shapes.h"

namespace partgen {

void generateExpanders(Writer& w);
void generateTubesAndPlate(Writer& w);
void generateTrayBrackets(Writer& w);
void generateStepRoth(Writer& w);
void generateDistalizer(Writer& w);
void generateTeeth(Writer& w);
void generateTads(Writer& w);
void generateFaceMask(Writer& w);
void generateGlyphs(Writer& w);
void generateMelvo(Writer& w);

// The S6604 tube and its cut volume in their stored frame (before the
// quarter turn about Z): the wire channel runs along z through (0, 0.7).
Mesh* s6604Tube();
Mesh* s6604Cut();
// The molar jig of a first molar ("16", "26", "36", "46").
Mesh* molarJig(const char* code);

}  // namespace partgen
