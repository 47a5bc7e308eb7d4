#version 120
varying vec3 v_normal;

uniform vec3 frontColor;
uniform float alpha;

void main()
{
    vec3 N = normalize(v_normal);
    float NL = max(dot(N, vec3(0.0, 0.0, 1.0)), 0.0);
    gl_FragColor = vec4(clamp(0.2 * frontColor + 0.8 * frontColor * NL, 0.0, 1.0), alpha);
}
