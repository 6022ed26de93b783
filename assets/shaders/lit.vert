#version 300 es
// A lit mesh: the normal turns with the node (mRotations is the world matrix without its
// translation).
in vec3 vPosition;
in vec3 vNormal;
uniform mat4 mPV;
uniform mat4 mM;
uniform mat4 mRotations;
out vec3 normal;
void main() {
    normal = (mRotations * vec4(vNormal, 0.0)).xyz;
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
