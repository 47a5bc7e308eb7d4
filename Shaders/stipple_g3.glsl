#version 330
layout(lines) in;
layout(line_strip, max_vertices = 2) out;

uniform mat4 mvp_matrix;

out float v_length;   // model-space distance from the start of the segment

void main()
{
    vec4 p0 = gl_in[0].gl_Position;
    vec4 p1 = gl_in[1].gl_Position;
    gl_Position = mvp_matrix * p0;
    v_length = 0.0;
    EmitVertex();
    gl_Position = mvp_matrix * p1;
    v_length = length(p1.xyz - p0.xyz);
    EmitVertex();
    EndPrimitive();
}
