#version 330
// Textured meshes: vertex stage.
#include "surface_vertex.glsl"

ATTRIBUTE vec2 a_texcoord;

VARYING_OUT vec2 v_texcoord;

void main()
{
    surfaceVertex();
    v_texcoord = a_texcoord;
}
