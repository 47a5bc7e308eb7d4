#version 120
// Position-normal meshes: vertex stage.
#include "surface_vertex.glsl"

void main() { surfaceVertex(); }
