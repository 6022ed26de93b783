#version 300 es
precision mediump float;
// The colour of the handle's state; a hidden handle draws nothing.
flat in vec4 stateColor;
out vec4 fColor;
void main() {
    if (stateColor.a < 0.02) discard;
    fColor = stateColor;
}
