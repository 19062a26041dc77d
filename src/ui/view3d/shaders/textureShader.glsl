#vertex___
#version 330

// Lit objects with a 2D texture (the label): four point lights times the texture colour.
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;
uniform mat4 normalMatrix;
uniform vec3 lightPos;
uniform vec3 lightPos2;
uniform vec3 lightPos3;
uniform vec3 lightPos4;

out vec3 vViewPosition;
out vec3 vNormal;
out vec3 vBackNormal;
out vec2 vUV;
out vec3 vLight1;
out vec3 vLight2;
out vec3 vLight3;
out vec3 vLight4;

void main()
{
    vec4 viewPosition = viewMatrix * modelMatrix * vec4 (aPosition, 1.0);
    vViewPosition = viewPosition.xyz;
    vNormal = mat3 (normalMatrix) * aNormal;
    vBackNormal = mat3 (normalMatrix) * vec3 (0.0, 0.0, 1.0);
    vUV = aUV;
    vLight1 = (viewMatrix * vec4 (lightPos, 1.0)).xyz;
    vLight2 = (viewMatrix * vec4 (lightPos2, 1.0)).xyz;
    vLight3 = (viewMatrix * vec4 (lightPos3, 1.0)).xyz;
    vLight4 = (viewMatrix * vec4 (lightPos4, 1.0)).xyz;
    gl_Position = projectionMatrix * viewPosition;
}

#fragment___
#version 330

uniform vec2 resolution;

uniform vec3 materialAmbientColour;
uniform vec3 materialSpecularColour;
uniform float materialShininess;

uniform vec3 lightAmbientColour;
uniform vec3 lightDiffuseColour;
uniform vec3 lightSpecularColour;
uniform float lightMaxDistance;
uniform vec3 lightAmbientColour2;
uniform vec3 lightDiffuseColour2;
uniform vec3 lightSpecularColour2;
uniform float lightMaxDistance2;
uniform vec3 lightAmbientColour3;
uniform vec3 lightDiffuseColour3;
uniform vec3 lightSpecularColour3;
uniform float lightMaxDistance3;
uniform vec3 lightAmbientColour4;
uniform vec3 lightDiffuseColour4;
uniform vec3 lightSpecularColour4;
uniform float lightMaxDistance4;

uniform sampler2D materialTex;

in vec3 vViewPosition;
in vec3 vNormal;
in vec3 vBackNormal;
in vec2 vUV;
in vec3 vLight1;
in vec3 vLight2;
in vec3 vLight3;
in vec3 vLight4;

out vec4 fragColour;

vec3 vignette (vec3 colour)
{
    vec2 p = gl_FragCoord.xy / resolution;
    float v = p.x * p.y * (1.0 - p.x) * (1.0 - p.y);
    return colour * (0.5 + 0.5 * smoothstep (0.0, 0.00032, v));
}

// A point light in view space; the texture stands in for the material diffuse colour.
vec3 pointLight (vec3 lightPosition, vec3 ambientColour, vec3 diffuseColour, vec3 specularColour,
                 float maxDistance, vec3 N, vec3 V)
{
    vec3 ambient = ambientColour * materialAmbientColour;
    vec3 L = normalize (lightPosition - vViewPosition);
    vec3 diffuse = max (dot (N, L), 0.0) * diffuseColour;
    vec3 H = normalize (L + V);
    vec3 specular = specularColour * pow (max (dot (N, H), 0.0), materialShininess) * materialSpecularColour;
    float attenuation = maxDistance / distance (lightPosition, vViewPosition);
    return (ambient + diffuse + specular) * attenuation;
}

void main()
{
    vec3 N = normalize (gl_FrontFacing ? vNormal : vBackNormal);
    vec3 V = normalize (-vViewPosition);

    vec3 light = pointLight (vLight1, lightAmbientColour, lightDiffuseColour, lightSpecularColour, lightMaxDistance, N, V)
               + pointLight (vLight2, lightAmbientColour2, lightDiffuseColour2, lightSpecularColour2, lightMaxDistance2, N, V)
               + pointLight (vLight3, lightAmbientColour3, lightDiffuseColour3, lightSpecularColour3, lightMaxDistance3, N, V)
               + pointLight (vLight4, lightAmbientColour4, lightDiffuseColour4, lightSpecularColour4, lightMaxDistance4, N, V);

    vec3 colour = light * texture (materialTex, vUV).rgb;
    colour = pow (colour, vec3 (1.0 / 2.2));
    fragColour = vec4 (vignette (colour), 1.0);
}
