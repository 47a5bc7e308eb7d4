#version 330
// Lines with a colour per vertex.
in vec3 a_position;
in vec3 a_color;

uniform mat4 mvp_matrix;

out vec3 v_position;
out vec3 v_color;

void main()
{
    v_position = a_position;
    v_color = a_color;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
