#version 330
in vec3 v_normal;

uniform vec3 frontColor;
uniform float alpha;

out vec4 fragColor;

void main()
{
    vec3 N = normalize(v_normal);
    float NL = max(dot(N, vec3(0.0, 0.0, 1.0)), 0.0);
    fragColor = vec4(clamp(0.2 * frontColor + 0.8 * frontColor * NL, 0.0, 1.0), alpha);
}
