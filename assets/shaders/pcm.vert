#version 300 es
// A slice of the overview's waveform: the mesh's texture coordinates run 0..1 across the slice
// (u, one texture column per pixel column) and down its row (v). The node's "color" is handed on
// unchanged (flat).
in vec3 vPosition;
in vec2 vTexCoord;
uniform mat4 mPV;
uniform mat4 mM;
uniform vec4 color;
out vec2 uv;
flat out vec4 nodeColor;
void main() {
    uv = vTexCoord;
    nodeColor = color;
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
