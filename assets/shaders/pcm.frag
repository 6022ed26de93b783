#version 300 es
precision mediump float;
// A row of the overview's waveform: one texel per pixel, opaque where the waveform lights it. The
// texel under the pixel is fetched whole (no filtering, so a row placed at a fraction of a pixel
// still lights whole pixels); lit pixels take the node's colour, the others are dropped.
uniform highp sampler2D tex0;
in highp vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    ivec2 size = textureSize(tex0, 0);
    ivec2 texel = clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);
    if (texelFetch(tex0, texel, 0).a < 0.5) discard;
    fColor = nodeColor;
}
