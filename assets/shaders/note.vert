#version 300 es
// A note's duration bar: a sprite of an atlas tinted by the node's "color" and lifted toward white
// by its "highlight" (0..1, set while the note plays). Both per-node values are read here and
// handed on unchanged (flat), so that the fragment stage reads no value that changes per node.
in vec3 vPosition;
in vec2 vTexCoord;
uniform mat4 mPV;
uniform mat4 mM;
uniform float texUmin0;
uniform float texUrange0;
uniform float texVmin0;
uniform float texVrange0;
uniform vec4 color;
uniform float highlight;
out vec2 uv;
flat out vec4 nodeColor;
flat out float nodeHighlight;
void main() {
    uv = vec2(texUmin0 + vTexCoord.x * texUrange0, texVmin0 + vTexCoord.y * texVrange0);
    nodeColor = color;
    nodeHighlight = clamp(highlight, 0.0, 1.0);
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
