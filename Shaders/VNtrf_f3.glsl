#version 330
// Shared shapes placed by a per-draw transform: diffuse headlight.
#include "fragment_stage.glsl"
#include "lighting.glsl"

VARYING_IN vec3 v_normal;

uniform vec3 frontColor;
uniform float alpha;

void main()
{
    FRAG_COLOR = vec4(diffuseShade(frontColor, normalize(v_normal)), alpha);
}
