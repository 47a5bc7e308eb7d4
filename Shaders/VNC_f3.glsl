#version 330
// Meshes with a colour per vertex: fragment stage.
#include "surface_fragment.glsl"

in vec3 v_color;

vec3 surfaceBase() { return v_color; }
vec3 surfaceSelected(vec3 base) { return selFrontColor; }
