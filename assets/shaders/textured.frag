#version 300 es
precision mediump float;
// The sprite tinted by the node's colour. Near-transparent pixels are dropped so that they leave
// the depth buffer alone (transparent nodes still write depth).
uniform sampler2D tex0;
in vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    vec4 texel = texture(tex0, uv) * nodeColor;
    if (texel.a < 0.02) discard;
    fColor = texel;
}
