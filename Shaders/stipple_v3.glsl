#version 330
// Dashed hidden lines: the positions go to the geometry stage untransformed.
in vec3 a_position;

void main()
{
    gl_Position = vec4(a_position, 1.0);
}
