#version 300 es
precision mediump float;
// The node's colour lit by the view's light direction "vLight" over the node's ambient floor. Mesh
// files do not agree on which way their normals point, so both sides of a face take the light
// alike.
uniform vec4 vLight;
in vec3 normal;
flat in vec4 nodeColor;
flat in float nodeAmbient;
out vec4 fColor;
void main() {
    float diffuse = 0.0;
    if (length(normal) > 0.0 && length(vLight.xyz) > 0.0)
        diffuse = abs(dot(normalize(normal), normalize(vLight.xyz)));
    fColor = vec4(nodeColor.rgb * (nodeAmbient + (1.0 - nodeAmbient) * diffuse), nodeColor.a);
}
