#version 300 es
precision mediump float;
// Glyphs of a font atlas (white, coverage in alpha) in "color". Pixels between the strokes are
// dropped so that they leave the depth buffer alone.
uniform sampler2D tex0;
uniform vec4 color;
in vec2 uv;
out vec4 fColor;
void main() {
    float coverage = texture(tex0, uv).a * color.a;
    if (coverage < 0.02) discard;
    fColor = vec4(color.rgb, coverage);
}
