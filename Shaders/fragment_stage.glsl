// Fragment-stage keywords that differ between "#version 120" and "#version 330".
#ifndef FRAGMENT_STAGE_GLSL
#define FRAGMENT_STAGE_GLSL
#if __VERSION__ >= 130
#define VARYING_IN in
#define FRAG_COLOR fragColor
out vec4 fragColor;
#else
#define VARYING_IN varying
#define FRAG_COLOR gl_FragColor
#endif
#endif
