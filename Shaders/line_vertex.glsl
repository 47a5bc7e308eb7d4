// Vertex stage shared by the line programs: model-space position for clipping.
#include "vertex_stage.glsl"

ATTRIBUTE vec3 a_position;

uniform mat4 mvp_matrix;

VARYING_OUT vec3 v_position;   // model space, for clipping and crossing planes

void lineVertex()
{
    v_position = a_position;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
