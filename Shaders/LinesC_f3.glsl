#version 330
// Lines with a colour per vertex.
#include "clipping.glsl"

VARYING_IN vec3 v_position;
VARYING_IN vec3 v_color;

void main()
{
    clipFragment(vec4(v_position, 1.0));
    FRAG_COLOR = vec4(v_color, 1.0);
}
