// Physically based shading under the headlight (microfacet specular, tone mapped, gamma corrected).
#ifndef PHYSICAL_SHADING_GLSL
#define PHYSICAL_SHADING_GLSL
#include "lighting.glsl"

uniform bool pbr;
uniform float F0;
uniform float roughness;
uniform float k;
uniform float metallic;

vec3 physicalShade(vec3 albedo, vec3 N)
{
    const float PI = 3.14159265;
    vec3 V = lightDir;
    vec3 L = lightDir;
    vec3 F0v = mix(vec3(F0), albedo, metallic);
    vec3 H = normalize(V + L);
    vec3 radiance = vec3(1.0 + k);

    float a = roughness * roughness;
    float a2 = a * a;
    float NdotH = max(dot(N, H), 0.0);
    float den = NdotH * NdotH * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * den * den);

    float kk = (roughness + 1.0) * (roughness + 1.0) / 8.0;
    float NdotV = max(dot(N, V), 0.0);
    float NdotL = max(dot(N, L), 0.0);
    float G = (NdotV / (NdotV * (1.0 - kk) + kk)) * (NdotL / (NdotL * (1.0 - kk) + kk));

    vec3 F = F0v + (vec3(1.0) - F0v) * pow(1.0 - max(dot(H, V), 0.0), 5.0);

    vec3 specular = D * G * F / (4.0 * NdotV * NdotL + 0.001);
    vec3 kD = (vec3(1.0) - F) * (1.0 - metallic);
    vec3 Lo = (kD * albedo + specular) * radiance * NdotL;
    vec3 c = 0.03 * albedo + Lo;
    c = c / (c + vec3(1.0));
    return pow(c, vec3(1.0 / 2.2));
}
#endif
