#version 120
// Shared shapes (handles, markers) placed by a per-draw transform.
attribute vec3 a_position;
attribute vec3 a_normal;

uniform mat4 mvp_matrix;
uniform mat3 normalMatrix;
uniform mat4 trf;
uniform mat4 ntrf;

varying vec3 v_normal;

void main()
{
    vec4 p = trf * vec4(a_position, 1.0);
    vec4 n = ntrf * vec4(a_normal, 1.0);
    v_normal = normalMatrix * n.xyz;
    gl_Position = mvp_matrix * p;
}
