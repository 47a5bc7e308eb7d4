#version 120
// Textured meshes: fragment stage.
#include "surface_fragment.glsl"

varying vec2 v_texcoord;
uniform sampler2D texture;

vec3 surfaceBase() { return texture2D(texture, v_texcoord).rgb; }
vec3 surfaceSelected(vec3 base) { return mix(selFrontColor, base, 0.2); }
