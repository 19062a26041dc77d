#vertex___
#version 330

// The room around the scene: lit walls textured by the environment map, with a reflection
// scaled by the reflectivity map.
#include "lighting"

out vec3 vObjectPosition;
out vec3 vWorldPosition;
out vec3 vWorldNormal;

void main()
{
    placeLitVertex();
    vObjectPosition = aPosition;
    vWorldPosition = (modelMatrix * vec4 (aPosition, 1.0)).xyz;
    vWorldNormal = (modelMatrix * vec4 (aNormal, 1.0)).xyz;
}

#fragment___
#version 330

uniform vec3 materialDiffuseColour;

uniform samplerCube materialTex;
uniform samplerCube reflectivityTex;

in vec3 vObjectPosition;
in vec3 vWorldPosition;
in vec3 vWorldNormal;

out vec4 fragColour;

#include "lighting"
#include "vignette"

void main()
{
    vec3 N = normalize (vNormal);
    vec3 V = normalize (-vViewPosition);

    vec3 light = withPointLights (vec3 (0.0), N, V, materialDiffuseColour);
    vec3 colour = light * texture (materialTex, vObjectPosition).rgb;
    vec3 reflected = texture (materialTex, boxReflection (vWorldPosition, normalize (vWorldNormal))).rgb;
    colour += reflected * texture (reflectivityTex, vObjectPosition).rgb;

    colour = pow (colour, vec3 (1.0 / 2.2));
    fragColour = vec4 (vignette (colour), 1.0);
}
