#version 330
// Meshes with one data channel per vertex: fragment stage.
#include "surface_fragment.glsl"

in vec3 v_color;
in vec2 v_texcoord;
uniform int datatype;
uniform sampler2D texture_sample;

vec3 surfaceBase() { return datatype == 2 ? texture(texture_sample, v_texcoord).rgb : v_color; }
vec3 surfaceSelected(vec3 base) { return mix(selFrontColor, base, 0.2); }
