// The one data channel per vertex of the data-channel meshes: a colour (datatype 1) or a
// texture coordinate (datatype 2); otherwise the mesh takes frontColor. Selection wins.
#ifndef DATA_CHANNEL_GLSL
#define DATA_CHANNEL_GLSL

uniform vec3 frontColor;
uniform vec3 selColor;
uniform bool selection;
uniform int datatype;   // 1 colour, 2 texture coordinate, other: frontColor

vec3 dataChannelColor(vec3 data)
{
    if (selection) return selColor;
    else if (datatype == 1) return data;
    return frontColor;
}

vec2 dataChannelTexcoord(vec3 data) { return datatype == 2 ? data.xy : vec2(0.0); }
#endif
