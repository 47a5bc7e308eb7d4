#version 330
// Single-colour lines.
#include "line_vertex.glsl"

void main() { lineVertex(); }
