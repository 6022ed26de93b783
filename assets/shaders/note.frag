#version 300 es
precision mediump float;
// The tinted sprite, its colour moved toward white by the highlight; the sprite's alpha kept.
// Near-transparent pixels are dropped so that they leave the depth buffer alone.
uniform sampler2D tex0;
in vec2 uv;
flat in vec4 nodeColor;
flat in float nodeHighlight;
out vec4 fColor;
void main() {
    vec4 texel = texture(tex0, uv) * nodeColor;
    if (texel.a < 0.02) discard;
    fColor = vec4(mix(texel.rgb, vec3(1.0), nodeHighlight), texel.a);
}
