#version 330
// Position-normal meshes: vertex stage.
in vec3 a_position;
in vec3 a_normal;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform vec3 bcenter;

out vec3 v_position;   // model space, for clipping and crossing planes
out vec3 v_normal;     // eye space
out vec3 v_xray;       // from the reference centre to the vertex

void main()
{
    v_position = a_position;
    v_normal = normalMatrix * a_normal;
    v_xray = (modelMatrix * vec4(a_position, 1.0)).xyz - bcenter;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
