#version 300 es
precision highp float;
precision highp int;
// The waveform of one slice: texel (x, 0) holds the column's smallest sample and texel (x, 1) its
// largest, each stored as sample + 32767 least significant byte first (-32768, stored as -1,
// sets every byte to 255). The texels are fetched whole: filtering would blend the bytes. A
// pixel is lit where the row's level (+32768 at its top, -32768 at its bottom) lies within the
// column's span, widened by half a pixel so that a flat span still shows as one line; a column
// whose largest sample is below its smallest has no peaks and stays dark.
uniform highp sampler2D tex0;
in vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;

int decodeSample(vec4 texel) {
    ivec4 b = ivec4(round(texel * 255.0));
    if (b.z == 255) return -32768;
    return b.x + b.y * 256 - 32767;
}

void main() {
    int width = textureSize(tex0, 0).x;
    int column = clamp(int(floor(uv.x * float(width))), 0, width - 1);
    int lo = decodeSample(texelFetch(tex0, ivec2(column, 0), 0));
    int hi = decodeSample(texelFetch(tex0, ivec2(column, 1), 0));
    if (hi < lo) discard;
    float level = (1.0 - 2.0 * uv.y) * 32768.0;
    float halfPixel = abs(dFdy(level)) * 0.5;
    if (level + halfPixel < float(lo) || level - halfPixel > float(hi)) discard;
    fColor = nodeColor;
}
