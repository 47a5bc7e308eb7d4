// Vertex stage of the screen-facing labels: the label's anchor is projected and the
// shared quad is laid around it at a constant size on screen.
#include "vertex_stage.glsl"

ATTRIBUTE vec3 a_position;   // corner of the shared quad, x and y in -0.5..0.5

uniform mat4 mvp_matrix;
uniform vec3 label_pos;
uniform vec2 label_size;

VARYING_OUT vec2 v_texcoord;

void labelVertex()
{
    vec4 p = mvp_matrix * vec4(label_pos, 1.0);
    p = p / p.w;
    p.xy += a_position.xy * label_size;
    gl_Position = p;
    v_texcoord = a_position.xy + vec2(0.5, 0.0);
}
