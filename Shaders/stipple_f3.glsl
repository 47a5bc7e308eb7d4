#version 330
in float v_length;

uniform int pattern;     // 16 pattern bits
uniform int nPatterns;   // pattern bits per unit of length
uniform vec3 lineColor;

out vec4 fragColor;

void main()
{
    uint bit = uint(round(v_length * float(nPatterns))) % 16u;
    if (((uint(pattern) >> bit) & 1u) == 0u) discard;
    fragColor = vec4(lineColor, 1.0);
}
