#version 300 es
// A draggable handle. The node hands its state in "draggableState" (0 idle, 1 hidden, 2 hovered,
// 3 dragged); the colour of that state is chosen here, once per vertex, and passed on flat. A
// hidden handle gets a transparent colour, which the fragment shader drops.
in vec3 vPosition;
uniform mat4 mPV;
uniform mat4 mM;
uniform int draggableState;
uniform vec4 color;
uniform vec4 hoverColor;
uniform vec4 dragColor;
flat out vec4 stateColor;
void main() {
    stateColor = color;
    if (draggableState == 1) stateColor = vec4(0.0);
    if (draggableState == 2) stateColor = hoverColor;
    if (draggableState == 3) stateColor = dragColor;
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
