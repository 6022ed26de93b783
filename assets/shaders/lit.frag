#version 300 es
precision mediump float;
// "color" lit by the view's light direction "vLight" over an "ambient" floor. Mesh files do not
// agree on which way their normals point, so both sides of a face take the light alike.
uniform vec4 color;
uniform vec4 vLight;
uniform float ambient;
in vec3 normal;
out vec4 fColor;
void main() {
    float diffuse = 0.0;
    if (length(normal) > 0.0 && length(vLight.xyz) > 0.0)
        diffuse = abs(dot(normalize(normal), normalize(vLight.xyz)));
    fColor = vec4(color.rgb * (ambient + (1.0 - ambient) * diffuse), color.a);
}
