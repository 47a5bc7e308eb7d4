#version 120
// Screen-facing labels of constant size on screen.
attribute vec3 a_position;   // corner of the shared quad, x and y in -0.5..0.5

uniform mat4 mvp_matrix;
uniform vec3 label_pos;
uniform vec2 label_size;

varying vec2 v_texcoord;

void main()
{
    vec4 p = mvp_matrix * vec4(label_pos, 1.0);
    p = p / p.w;
    p.xy += a_position.xy * label_size;
    gl_Position = p;
    v_texcoord = a_position.xy + vec2(0.5, 0.0);
}
