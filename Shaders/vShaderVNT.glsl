#version 120
// Textured meshes: vertex stage.
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texcoord;

uniform mat4 mvp_matrix;
uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform vec3 bcenter;

varying vec3 v_position;
varying vec3 v_normal;
varying vec3 v_xray;
varying vec2 v_texcoord;

void main()
{
    v_position = a_position;
    v_normal = normalMatrix * a_normal;
    v_xray = (modelMatrix * vec4(a_position, 1.0)).xyz - bcenter;
    v_texcoord = a_texcoord;
    gl_Position = mvp_matrix * vec4(a_position, 1.0);
}
