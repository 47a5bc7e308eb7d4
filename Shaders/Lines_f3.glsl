#version 330
// Single-colour lines.
#include "clipping.glsl"

VARYING_IN vec3 v_position;

uniform vec3 lineColor;

void main()
{
    clipFragment(vec4(v_position, 1.0));
    FRAG_COLOR = vec4(lineColor, 1.0);
}
