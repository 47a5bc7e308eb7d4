#version 120
// Single-colour lines.
attribute vec3 a_position;

uniform mat4 mvp_matrix;

varying vec3 v_position;

void main()
{
    v_position = a_position;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
