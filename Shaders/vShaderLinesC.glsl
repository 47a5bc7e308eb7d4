#version 120
// Lines with a colour per vertex.
attribute vec3 a_position;
attribute vec3 a_color;

uniform mat4 mvp_matrix;

varying vec3 v_position;
varying vec3 v_color;

void main()
{
    v_position = a_position;
    v_color = a_color;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
