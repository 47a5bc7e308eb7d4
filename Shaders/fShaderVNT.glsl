#version 120
// Textured meshes: fragment stage.
varying vec2 v_texcoord;
uniform sampler2D texture;
varying vec3 v_position;
varying vec3 v_normal;
varying vec3 v_xray;

uniform mat3 normalMatrix;
uniform vec3 ambientColor;
uniform vec3 specColor;
uniform float Shininess;
uniform bool shinmode;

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

const vec3 lightDir = vec3(0.0, 0.0, 1.0);

void main()
{
    vec4 P = vec4(v_position, 1.0);
    // Face normal from the screen-space derivatives (taken before any discard).
    vec3 faceN = normalize(normalMatrix * normalize(cross(dFdx(v_position), dFdy(v_position))));

    if (clipping != 0) {
        for (int i = 0; i < 6; ++i)
            if (clipActives[i] == 1 && dot(P, clipPlanes[i]) > 0.0) discard;
    }

    vec3 base = texture2D(texture, v_texcoord).rgb;
    if (xray) {
        float c = abs(dot(normalize(-faceN), normalize(-v_xray)));
        float o = xray_params.z + xray_params.y * (1.0 - pow(c, xray_params.x));
        gl_FragColor = o * vec4(base, 1.0);
        return;
    }

    vec3 N = flatmode ? faceN : (gl_FrontFacing ? normalize(v_normal) : -normalize(v_normal));

    vec3 color = selection ? mix(selFrontColor, base, 0.2) : base;
    if (!gl_FrontFacing) {
        if (selection) color = selBackColor;
        else if (alpha == 1.0) color = backColor;
    }

    if (shinmode) {
        float lambert = max(dot(lightDir, N), 0.0);
        float spec = lambert > 0.0 ? pow(lambert, Shininess) : 0.0;
        gl_FragColor = vec4(ambientColor + lambert * color + spec * specColor, alpha);
    } else {
        float NL = max(dot(N, lightDir), 0.0);
        gl_FragColor = vec4(clamp(0.2 * color + 0.8 * color * NL, 0.0, 1.0), alpha);
    }
}
