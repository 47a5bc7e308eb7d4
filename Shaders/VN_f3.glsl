#version 330
// Position-normal meshes: clipping, crossing bands, x-ray, two-sided headlight
// shading (diffuse, specular or physically based).
in vec3 v_position;
in vec3 v_normal;
in vec3 v_xray;

uniform mat3 normalMatrix;
uniform vec3 ambientColor;
uniform vec3 specColor;
uniform float Shininess;
uniform bool shinmode;

uniform vec3 frontColor;
uniform vec3 backColor;
uniform vec3 selFrontColor;
uniform vec3 selBackColor;
uniform bool selection;
uniform float alpha;
uniform bool flatmode;

uniform bool xray;
uniform vec3 xray_params;

uniform int clipping;
uniform vec4 clipPlanes[6];
uniform int clipActives[6];

uniform int crossing;
uniform vec4 crossPlanes[3];
uniform vec4 crossColors[3];
uniform int crossActives[3];

uniform bool pbr;
uniform float F0;
uniform float roughness;
uniform float k;
uniform float metallic;

out vec4 fragColor;

const vec3 lightDir = vec3(0.0, 0.0, 1.0);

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

void main()
{
    vec4 P = vec4(v_position, 1.0);
    // Face normal from the screen-space derivatives (taken before any discard).
    vec3 faceN = normalize(normalMatrix * normalize(cross(dFdx(v_position), dFdy(v_position))));

    if (clipping != 0) {
        for (int i = 0; i < 6; ++i)
            if (clipActives[i] == 1 && dot(P, clipPlanes[i]) > 0.0) discard;
    }
    if (crossing != 0) {
        for (int i = 0; i < 3; ++i) {
            if (crossActives[i] == 1 && abs(dot(P, crossPlanes[i])) < 0.1) {
                fragColor = crossColors[i];
                return;
            }
        }
    }

    vec3 base = frontColor;
    if (xray) {
        float c = abs(dot(normalize(-faceN), normalize(-v_xray)));
        float o = xray_params.z + xray_params.y * (1.0 - pow(c, xray_params.x));
        fragColor = o * vec4(base, 1.0);
        return;
    }

    vec3 N = flatmode ? faceN : (gl_FrontFacing ? normalize(v_normal) : -normalize(v_normal));

    vec3 color = selection ? selFrontColor : base;
    if (!gl_FrontFacing) {
        if (selection) color = selBackColor;
        else if (alpha == 1.0) color = backColor;
    }
    // A thin black border along every cut.
    if (clipping != 0) {
        for (int i = 0; i < 6; ++i)
            if (clipActives[i] == 1 && dot(P, clipPlanes[i]) > -0.01) color = vec3(0.0);
    }

    if (pbr) {
        fragColor = vec4(physicalShade(color, N), alpha);
    } else if (shinmode) {
        float lambert = max(dot(lightDir, N), 0.0);
        float spec = lambert > 0.0 ? pow(lambert, Shininess) : 0.0;
        fragColor = vec4(ambientColor + lambert * color + spec * specColor, alpha);
    } else {
        float NL = max(dot(N, lightDir), 0.0);
        fragColor = vec4(clamp(0.2 * color + 0.8 * color * NL, 0.0, 1.0), alpha);
    }
}
