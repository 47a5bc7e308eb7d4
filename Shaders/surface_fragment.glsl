// Fragment stage shared by the mesh programs: clipping, x-ray, two-sided colours with
// selection, headlight shading (diffuse or specular).
// The including program defines surfaceBase() (the unselected colour) and
// surfaceSelected(base) (the colour of a selected front face). Options, defined before
// the include: SURFACE_BANDS (crossing bands), SURFACE_CUT_BORDER (black border along
// cuts), SURFACE_PBR (physically based shading on request).
#include "fragment_stage.glsl"
#include "clipping.glsl"
#include "lighting.glsl"
#ifdef SURFACE_BANDS
#include "crossing.glsl"
#endif
#ifdef SURFACE_PBR
#include "physical_shading.glsl"
#endif

VARYING_IN vec3 v_position;
VARYING_IN vec3 v_normal;
VARYING_IN vec3 v_xray;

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

vec3 surfaceBase();
vec3 surfaceSelected(vec3 base);

vec3 headlightShade(vec3 color, vec3 N)
{
    if (shinmode) {
        float lambert = max(dot(lightDir, N), 0.0);
        float specular = lambert > 0.0 ? pow(lambert, Shininess) : 0.0;
        return ambientColor + lambert * color + specular * specColor;
    }
    return diffuseShade(color, N);
}

void main()
{
    vec4 P = vec4(v_position, 1.0);
    // Face normal from the screen-space derivatives (taken before any discard).
    vec3 faceN = normalize(normalMatrix * normalize(cross(dFdx(v_position), dFdy(v_position))));

    clipFragment(P);
#ifdef SURFACE_BANDS
    vec4 band;
    if (crossBand(P, band)) {
        FRAG_COLOR = band;
        return;
    }
#endif

    vec3 base = surfaceBase();
    if (xray) {
        float c = abs(dot(normalize(-faceN), normalize(-v_xray)));
        float o = xray_params.z + xray_params.y * (1.0 - pow(c, xray_params.x));
        FRAG_COLOR = o * vec4(base, 1.0);
        return;
    }

    vec3 N = flatmode ? faceN : (gl_FrontFacing ? normalize(v_normal) : -normalize(v_normal));

    vec3 color = selection ? surfaceSelected(base) : base;
    if (!gl_FrontFacing) {
        if (selection) color = selBackColor;
        else if (alpha == 1.0) color = backColor;
    }
#ifdef SURFACE_CUT_BORDER
    color = cutBorder(P, color);
#endif

#ifdef SURFACE_PBR
    if (pbr) {
        FRAG_COLOR = vec4(physicalShade(color, N), alpha);
        return;
    }
#endif
    FRAG_COLOR = vec4(headlightShade(color, N), alpha);
}
