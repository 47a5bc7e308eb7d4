#version 120
// Meshes with one data channel per vertex: fragment stage.
#include "surface_fragment.glsl"

varying vec3 v_color;
varying vec2 v_texcoord;
uniform int datatype;
uniform sampler2D texture;

vec3 surfaceBase() { return datatype == 2 ? texture2D(texture, v_texcoord).rgb : v_color; }
vec3 surfaceSelected(vec3 base) { return mix(selFrontColor, base, 0.2); }
