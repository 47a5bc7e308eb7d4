#version 330
in vec2 v_texcoord;

uniform sampler2D texture_sample;

out vec4 fragColor;

void main()
{
    fragColor = texture(texture_sample, v_texcoord);
}
