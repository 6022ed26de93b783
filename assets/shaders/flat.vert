#version 300 es
// One colour: positions only. The node's "color" is read here and handed on unchanged (flat), so
// that the fragment stage reads no value that changes from node to node.
in vec3 vPosition;
uniform mat4 mPV;
uniform mat4 mM;
uniform vec4 color;
flat out vec4 nodeColor;
void main() {
    nodeColor = color;
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
