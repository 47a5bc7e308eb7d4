#version 120
// Position-normal meshes: clipping, crossing bands, x-ray, two-sided headlight
// shading (diffuse, specular or physically based).
#define SURFACE_BANDS
#define SURFACE_PBR
#include "surface_fragment.glsl"

uniform vec3 frontColor;

vec3 surfaceBase() { return frontColor; }
vec3 surfaceSelected(vec3 base) { return selFrontColor; }
