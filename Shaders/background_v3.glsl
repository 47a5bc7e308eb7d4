#version 330
// One triangle covering the screen, made from the vertex index alone.
out vec2 v_coord;

void main()
{
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    v_coord = p * 0.5 + 0.5;
    gl_Position = vec4(p, -1.0, 1.0);
}
