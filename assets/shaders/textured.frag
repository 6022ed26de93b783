#version 300 es
precision mediump float;
// The sprite tinted by "color". Near-transparent pixels are dropped so that they leave the depth
// buffer alone (transparent nodes still write depth).
uniform sampler2D tex0;
uniform vec4 color;
in vec2 uv;
out vec4 fColor;
void main() {
    vec4 texel = texture(tex0, uv) * color;
    if (texel.a < 0.02) discard;
    fColor = texel;
}
