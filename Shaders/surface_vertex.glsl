// Vertex stage shared by the mesh programs: model-space position for clipping, eye-space
// normal and the direction from the reference centre used by the x-ray mode.
#include "vertex_stage.glsl"

ATTRIBUTE vec3 a_position;
ATTRIBUTE vec3 a_normal;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform vec3 bcenter;

VARYING_OUT vec3 v_position;   // model space, for clipping and crossing planes
VARYING_OUT vec3 v_normal;     // eye space
VARYING_OUT vec3 v_xray;       // from the reference centre to the vertex

void surfaceVertex()
{
    v_position = a_position;
    v_normal = normalMatrix * a_normal;
    v_xray = (modelMatrix * vec4(a_position, 1.0)).xyz - bcenter;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
