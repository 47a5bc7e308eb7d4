#version 330
// Meshes with a colour per vertex: vertex stage.
#include "surface_vertex.glsl"

ATTRIBUTE vec3 a_color;

VARYING_OUT vec3 v_color;

void main()
{
    surfaceVertex();
    v_color = a_color;
}
