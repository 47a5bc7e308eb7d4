#version 330
// Textured meshes: fragment stage.
#include "surface_fragment.glsl"

in vec2 v_texcoord;
uniform sampler2D texture_sample;

vec3 surfaceBase() { return texture(texture_sample, v_texcoord).rgb; }
vec3 surfaceSelected(vec3 base) { return mix(selFrontColor, base, 0.2); }
