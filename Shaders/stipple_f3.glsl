#version 330
flat in int v_alongX;

uniform int pattern;     // 16 pattern bits, bit 0 first
uniform float factor;    // pixels per pattern bit
uniform vec3 lineColor;

out vec4 fragColor;

void main()
{
    float s = v_alongX == 1 ? gl_FragCoord.x : gl_FragCoord.y;
    uint bit = uint(floor(s / factor)) % 16u;
    if (((uint(pattern) >> bit) & 1u) == 0u) discard;
    fragColor = vec4(lineColor, 1.0);
}
