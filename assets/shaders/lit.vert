#version 300 es
// A lit mesh: the normal turns with the node (mRotations is the world matrix without its
// translation). The node's "color" and "ambient" are handed on unchanged (flat).
in vec3 vPosition;
in vec3 vNormal;
uniform mat4 mPV;
uniform mat4 mM;
uniform mat4 mRotations;
uniform vec4 color;
uniform float ambient;
out vec3 normal;
flat out vec4 nodeColor;
flat out float nodeAmbient;
void main() {
    normal = (mRotations * vec4(vNormal, 0.0)).xyz;
    nodeColor = color;
    nodeAmbient = ambient;
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
