#vertex___
#version 330

// Lit objects with a 2D texture (the label): four point lights times the texture colour.
#include "lighting"

in vec2 aUV;

out vec3 vBackNormal;
out vec2 vUV;

void main()
{
    placeLitVertex();
    vBackNormal = mat3 (normalMatrix) * vec3 (0.0, 0.0, 1.0);
    vUV = aUV;
}

#fragment___
#version 330

uniform sampler2D materialTex;

in vec3 vBackNormal;
in vec2 vUV;

out vec4 fragColour;

#include "lighting"
#include "vignette"

void main()
{
    vec3 N = normalize (gl_FrontFacing ? vNormal : vBackNormal);
    vec3 V = normalize (-vViewPosition);

    // The texture stands in for the diffuse colour of the material.
    vec3 light = withPointLights (vec3 (0.0), N, V, vec3 (1.0));
    vec3 colour = light * texture (materialTex, vUV).rgb;
    colour = pow (colour, vec3 (1.0 / 2.2));
    fragColour = vec4 (vignette (colour), 1.0);
}
