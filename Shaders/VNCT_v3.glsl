#version 330
// Meshes with one data channel per vertex (a colour or a texture coordinate).
#include "surface_vertex.glsl"
#include "data_channel.glsl"

ATTRIBUTE vec3 a_data;

VARYING_OUT vec3 v_color;
VARYING_OUT vec2 v_texcoord;

void main()
{
    surfaceVertex();
    v_color = dataChannelColor(a_data);
    v_texcoord = dataChannelTexcoord(a_data);
}
