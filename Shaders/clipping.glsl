// Clipping planes in model space: a fragment on the positive side of an active plane is dropped.
#ifndef CLIPPING_GLSL
#define CLIPPING_GLSL
#include "fragment_stage.glsl"

uniform int clipping;
uniform vec4 clipPlanes[6];
uniform int clipActives[6];

void clipFragment(vec4 P)
{
    if (clipping != 0) {
        for (int i = 0; i < 6; ++i)
            if (clipActives[i] == 1 && dot(P, clipPlanes[i]) > 0.0) discard;
    }
}

// A thin black border along every cut.
vec3 cutBorder(vec4 P, vec3 color)
{
    if (clipping != 0) {
        for (int i = 0; i < 6; ++i)
            if (clipActives[i] == 1 && dot(P, clipPlanes[i]) > -0.01) color = vec3(0.0);
    }
    return color;
}
#endif
