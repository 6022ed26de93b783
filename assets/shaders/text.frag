#version 300 es
precision mediump float;
// Glyphs of a font atlas (white, coverage in alpha) in the node's colour. Pixels between the
// strokes are dropped so that they leave the depth buffer alone.
uniform sampler2D tex0;
in vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    float coverage = texture(tex0, uv).a * nodeColor.a;
    if (coverage < 0.02) discard;
    fColor = vec4(nodeColor.rgb, coverage);
}
