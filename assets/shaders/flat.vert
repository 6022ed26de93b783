#version 300 es
// One colour: positions only.
in vec3 vPosition;
uniform mat4 mPV;
uniform mat4 mM;
void main() {
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
