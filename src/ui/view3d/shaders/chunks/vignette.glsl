// The last step of the fragment stage of every program: the colour darkened towards the
// corners of the viewport, by half at the very corner.
#fragment___
uniform vec2 resolution;

vec3 vignette (vec3 colour)
{
    vec2 p = gl_FragCoord.xy / resolution;
    float v = p.x * p.y * (1.0 - p.x) * (1.0 - p.y);
    return colour * (0.5 + 0.5 * smoothstep (0.0, 0.00032, v));
}
