#version 300 es
precision mediump float;
flat in vec4 nodeColor;
out vec4 fColor;
void main() {
    fColor = nodeColor;
}
