// Headlight along the view axis.
#ifndef LIGHTING_GLSL
#define LIGHTING_GLSL

const vec3 lightDir = vec3(0.0, 0.0, 1.0);

// Fixed ambient share plus Lambert diffuse.
vec3 diffuseShade(vec3 color, vec3 N)
{
    float NL = max(dot(N, lightDir), 0.0);
    return clamp(0.2 * color + 0.8 * color * NL, 0.0, 1.0);
}
#endif
