#version 300 es
precision mediump float;
// A row of the overview's waveform: one texel per pixel, opaque where the waveform lights it. The
// texture samples the nearest texel (no filtering, so a row placed at a fraction of a pixel still
// lights whole pixels); lit pixels take the node's colour, the others are dropped.
uniform highp sampler2D tex0;
in highp vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    if (texture(tex0, uv).a < 0.5) discard;
    fColor = nodeColor;
}
