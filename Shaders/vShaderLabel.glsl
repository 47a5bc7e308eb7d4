#version 120
// Screen-facing labels of constant size on screen.
#include "label_vertex.glsl"

void main() { labelVertex(); }
