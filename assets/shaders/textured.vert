#version 300 es
// A sprite of an atlas: the mesh's texture coordinates (0..1 over the shape) are mapped into the
// rectangle of the node's first texture. The node's "color" is handed on unchanged (flat).
in vec3 vPosition;
in vec2 vTexCoord;
uniform mat4 mPV;
uniform mat4 mM;
uniform float texUmin0;
uniform float texUrange0;
uniform float texVmin0;
uniform float texVrange0;
uniform vec4 color;
out vec2 uv;
flat out vec4 nodeColor;
void main() {
    uv = vec2(texUmin0 + vTexCoord.x * texUrange0, texVmin0 + vTexCoord.y * texVrange0);
    nodeColor = color;
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
