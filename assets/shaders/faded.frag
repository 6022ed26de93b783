#version 300 es
precision mediump float;
// The sprite times the node's faded colour; near-transparent pixels leave the depth buffer alone.
uniform sampler2D tex0;
in vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    vec4 texel = texture(tex0, uv) * nodeColor;
    if (texel.a < 0.02) discard;
    fColor = texel;
}
