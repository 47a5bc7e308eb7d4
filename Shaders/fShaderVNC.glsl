#version 120
// Meshes with a colour per vertex: fragment stage; a selected face keeps its brightness.
#include "surface_fragment.glsl"

varying vec3 v_color;

vec3 surfaceBase() { return v_color; }
vec3 surfaceSelected(vec3 base) { return clamp(dot(base, vec3(0.3, 0.59, 0.11)) * selFrontColor, 0.0, 1.0); }
