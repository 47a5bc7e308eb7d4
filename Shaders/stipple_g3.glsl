#version 330
// Hidden parts of lines, dashed in window space as the fixed-function stipple of
// compatibility contexts dashes them: the dash follows the window position along
// the segment's main axis, so it runs on across the joints of a polyline and
// keeps its length in pixels at any zoom.
layout(lines) in;
layout(line_strip, max_vertices = 2) out;

uniform mat4 mvp_matrix;
uniform vec2 viewport;   // window size in pixels

flat out int v_alongX;   // 1 when the segment runs mostly along the window's x axis

void main()
{
    vec4 c0 = mvp_matrix * gl_in[0].gl_Position;
    vec4 c1 = mvp_matrix * gl_in[1].gl_Position;
    vec2 d = (c1.xy / c1.w - c0.xy / c0.w) * viewport;
    int alongX = abs(d.x) >= abs(d.y) ? 1 : 0;
    gl_Position = c0;
    v_alongX = alongX;
    EmitVertex();
    gl_Position = c1;
    v_alongX = alongX;
    EmitVertex();
    EndPrimitive();
}
