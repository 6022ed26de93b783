#version 300 es
// A sprite of an atlas faded by the node's "alpha" (a fret flare fading out): "color" and "alpha"
// are read here and handed on as one flat colour, so that the fragment stage reads only its sampler.
in vec3 vPosition;
in vec2 vTexCoord;
uniform mat4 mPV;
uniform mat4 mM;
uniform float texUmin0;
uniform float texUrange0;
uniform float texVmin0;
uniform float texVrange0;
uniform vec4 color;
uniform float alpha;
out vec2 uv;
flat out vec4 nodeColor;
void main() {
    uv = vec2(texUmin0 + vTexCoord.x * texUrange0, texVmin0 + vTexCoord.y * texVrange0);
    nodeColor = vec4(color.rgb, color.a * alpha);
    gl_Position = mPV * mM * vec4(vPosition, 1.0);
}
