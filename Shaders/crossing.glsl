// Coloured bands where a fragment lies close to an active crossing plane (model space).
#ifndef CROSSING_GLSL
#define CROSSING_GLSL

uniform int crossing;
uniform vec4 crossPlanes[3];
uniform vec4 crossColors[3];
uniform int crossActives[3];

bool crossBand(vec4 P, out vec4 bandColor)
{
    if (crossing != 0) {
        for (int i = 0; i < 3; ++i) {
            if (crossActives[i] == 1 && abs(dot(P, crossPlanes[i])) < 0.1) {
                bandColor = crossColors[i];
                return true;
            }
        }
    }
    return false;
}
#endif
