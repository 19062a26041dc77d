#vertex___
#version 330

// The cut groove, the disc body and the centre plate: four point lights, a rim light and the
// reflection of the environment map of the room.
#include "lighting"

out vec3 vBackNormal;
out vec3 vWorldPosition;
out vec3 vWorldNormal;
out vec3 vWorldBackNormal;

void main()
{
    placeLitVertex();
    vBackNormal = mat3 (normalMatrix) * vec3 (0.0, 0.0, 1.0);
    vWorldPosition = (modelMatrix * vec4 (aPosition, 1.0)).xyz;
    vWorldNormal = (modelMatrix * vec4 (aNormal, 1.0)).xyz;
    vWorldBackNormal = (modelMatrix * vec4 (0.0, 0.0, 1.0, 1.0)).xyz;
}

#fragment___
#version 330

uniform vec2 isGroove;

uniform vec3 materialDiffuseColour;
uniform float materialReflectivity;

uniform vec3 lightRimColour;
uniform float lightRimThres;
uniform float lightRimAmount;

// The environment as seen from the origin; always on texture unit 0.
uniform samplerCube reflectionTex;

in vec3 vBackNormal;
in vec3 vWorldPosition;
in vec3 vWorldNormal;
in vec3 vWorldBackNormal;

out vec4 fragColour;

#include "lighting"
#include "vignette"

float linearstep (float a, float b, float x)
{
    return clamp ((x - a) / (b - a), 0.0, 1.0);
}

void main()
{
    vec3 N = normalize (gl_FrontFacing ? vNormal : vBackNormal);
    vec3 V = normalize (-vViewPosition);

    bool backOfGroove = ! gl_FrontFacing && isGroove.x > 0.0;
    vec3 worldNormal = normalize (backOfGroove ? vWorldBackNormal : vWorldNormal);
    vec3 colour = texture (reflectionTex, boxReflection (vWorldPosition, worldNormal)).rgb * materialReflectivity;
    colour = withPointLights (colour, N, V, materialDiffuseColour);

    if (gl_FrontFacing)
    {
        float k = smoothstep (lightRimThres, 1.0, max (0.0, 1.0 - max (dot (V, N), 0.0)));
        float depth = gl_FragCoord.z / gl_FragCoord.w;
        colour += (1.0 - linearstep (0.0015, 0.008, depth)) * lightRimAmount * k * lightRimColour;
    }

    colour = pow (colour, vec3 (1.0 / 2.2));
    fragColour = vec4 (vignette (colour), 1.0);
}
