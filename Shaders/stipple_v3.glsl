#version 330
// Dashed lines whose dash density is constant along their length.
in vec3 a_position;

void main()
{
    gl_Position = vec4(a_position, 1.0);
}
