// Vertex-stage keywords that differ between "#version 120" and "#version 330".
#ifndef VERTEX_STAGE_GLSL
#define VERTEX_STAGE_GLSL
#if __VERSION__ >= 130
#define ATTRIBUTE in
#define VARYING_OUT out
#else
#define ATTRIBUTE attribute
#define VARYING_OUT varying
#endif
#endif
