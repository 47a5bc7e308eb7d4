#version 330
in vec2 v_coord;

uniform vec4 top_color;
uniform vec4 bot_color;

out vec4 frag_color;

void main()
{
    frag_color = bot_color * (1.0 - v_coord.y) + top_color * v_coord.y;
}
