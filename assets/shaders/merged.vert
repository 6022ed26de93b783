#version 300 es
// Many quads of one kind merged into one mesh: their positions, their texture coordinates
// (already inside their sprites' rectangles) and their colours come with the vertices. Each
// vertex's normal holds the red, green and blue of the node it was taken from; alpha and
// highlight are the merged node's, the same for every quad of the mesh. Hands on the same values
// as the flat, textured and note shaders, so it pairs with their fragment stages.
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTexCoord;
uniform mat4 mPV;
uniform mat4 mM;
uniform vec4 color;
uniform float highlight;
out vec2 uv;
flat out vec4 nodeColor;
flat out float nodeHighlight;
void main() {
    uv = vTexCoord;
    nodeColor = vec4(vNormal, color.a);
    nodeHighlight = clamp(highlight, 0.0, 1.0);
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
