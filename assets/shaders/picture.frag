#version 300 es
precision mediump float;
// A picture drawn by code into a texture (premultiplied colour), laid 1:1 over whole pixels. Its
// texture samples the nearest texel, so each pixel's centre takes the texel under it whole; its
// colour is divided by its alpha again so that the pass's alpha blending lays it over what lies
// beneath as drawing its content there would. Pixels the picture leaves empty are dropped, so
// they leave the depth buffer alone.
uniform highp sampler2D tex0;
in highp vec2 uv;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    vec4 c = texture(tex0, uv);
    if (c.a <= 0.0) discard;
    fColor = vec4(c.rgb / c.a, c.a);
}
