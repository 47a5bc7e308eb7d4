#version 120
varying vec3 v_position;

uniform vec3 lineColor;
uniform int clipping;
uniform vec4 clipPlanes[6];
uniform int clipActives[6];

void main()
{
    if (clipping != 0) {
        vec4 P = vec4(v_position, 1.0);
        for (int i = 0; i < 6; ++i)
            if (clipActives[i] == 1 && dot(P, clipPlanes[i]) > 0.0) discard;
    }
    gl_FragColor = vec4(lineColor, 1.0);
}
