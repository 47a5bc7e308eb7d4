#version 120
// Lines with a colour per vertex.
#include "line_vertex.glsl"

ATTRIBUTE vec3 a_color;

VARYING_OUT vec3 v_color;

void main()
{
    lineVertex();
    v_color = a_color;
}
