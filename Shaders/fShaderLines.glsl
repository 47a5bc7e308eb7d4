#version 120
// Single-colour lines.
#include "clipping.glsl"

VARYING_IN vec3 v_position;

uniform vec3 lineColor;
uniform bool stipple;   // dashed: hidden parts of lines

void main()
{
    clipFragment(vec4(v_position, 1.0));
    // Dashes from a 16-pixel checkerboard of the window: a line in any direction
    // alternates as it crosses the cells, however short its segments are.
    if (stipple && mod(floor(gl_FragCoord.x / 16.0) + floor(gl_FragCoord.y / 16.0), 2.0) >= 1.0) discard;
    FRAG_COLOR = vec4(lineColor, 1.0);
}
