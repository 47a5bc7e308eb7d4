#version 120
// Meshes with one data channel per vertex (a colour or a texture coordinate).
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec3 a_data;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform vec3 bcenter;
uniform vec3 frontColor;
uniform vec3 selColor;
uniform bool selection;
uniform int datatype;   // 1 colour, 2 texture coordinate, other: frontColor

varying vec3 v_position;
varying vec3 v_normal;
varying vec3 v_xray;
varying vec3 v_color;
varying vec2 v_texcoord;

void main()
{
    v_position = a_position;
    v_normal = normalMatrix * a_normal;
    v_xray = (modelMatrix * vec4(a_position, 1.0)).xyz - bcenter;
    if (selection) v_color = selColor;
    else if (datatype == 1) v_color = a_data;
    else v_color = frontColor;
    v_texcoord = datatype == 2 ? a_data.xy : vec2(0.0);
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
