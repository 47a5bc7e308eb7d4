#version 330
// Meshes with one data channel per vertex (a colour or a texture coordinate).
in vec3 a_position;
in vec3 a_normal;
in vec3 a_data;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform vec3 bcenter;
uniform vec3 frontColor;
uniform vec3 selColor;
uniform bool selection;
uniform int datatype;   // 1 colour, 2 texture coordinate, other: frontColor

out vec3 v_position;
out vec3 v_normal;
out vec3 v_xray;
out vec3 v_color;
out vec2 v_texcoord;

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
