// The lighting of the lit programs (groove, background, texture). The vertex stage declares the
// inputs and transforms that every lit program takes and places the vertex; four point lights
// are carried into view space there and added up in the fragment stage, beside the reflection
// of the environment map of the room. The fragment stage takes it before main.
#vertex___
in vec3 aPosition;
in vec3 aNormal;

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
out vec3 vLight1;
out vec3 vLight2;
out vec3 vLight3;
out vec3 vLight4;

// Places the vertex and hands the fragment stage its view-space position and normal and the
// view-space positions of the four lights.
void placeLitVertex()
{
    vec4 viewPosition = viewMatrix * modelMatrix * vec4 (aPosition, 1.0);
    vViewPosition = viewPosition.xyz;
    vNormal = mat3 (normalMatrix) * aNormal;
    vLight1 = (viewMatrix * vec4 (lightPos, 1.0)).xyz;
    vLight2 = (viewMatrix * vec4 (lightPos2, 1.0)).xyz;
    vLight3 = (viewMatrix * vec4 (lightPos3, 1.0)).xyz;
    vLight4 = (viewMatrix * vec4 (lightPos4, 1.0)).xyz;
    gl_Position = projectionMatrix * viewPosition;
}

#fragment___
uniform vec3 cameraPos;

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

in vec3 vViewPosition;
in vec3 vNormal;
in vec3 vLight1;
in vec3 vLight2;
in vec3 vLight3;
in vec3 vLight4;

// A point light in view space; its attenuation falls linearly with the distance.
vec3 pointLight (vec3 lightPosition, vec3 ambientColour, vec3 diffuseColour, vec3 specularColour,
                 float maxDistance, vec3 N, vec3 V, vec3 diffuseMaterial)
{
    vec3 ambient = ambientColour * materialAmbientColour;
    vec3 L = normalize (lightPosition - vViewPosition);
    vec3 diffuse = max (dot (N, L), 0.0) * diffuseColour * diffuseMaterial;
    vec3 H = normalize (L + V);
    vec3 specular = specularColour * pow (max (dot (N, H), 0.0), materialShininess) * materialSpecularColour;
    float attenuation = maxDistance / distance (lightPosition, vViewPosition);
    return (ambient + diffuse + specular) * attenuation;
}

// `colour` with the four point lights added one after the other; `diffuseMaterial` is the
// diffuse colour of the material, or white where a texture stands in for it.
vec3 withPointLights (vec3 colour, vec3 N, vec3 V, vec3 diffuseMaterial)
{
    colour += pointLight (vLight1, lightAmbientColour, lightDiffuseColour, lightSpecularColour, lightMaxDistance, N, V, diffuseMaterial);
    colour += pointLight (vLight2, lightAmbientColour2, lightDiffuseColour2, lightSpecularColour2, lightMaxDistance2, N, V, diffuseMaterial);
    colour += pointLight (vLight3, lightAmbientColour3, lightDiffuseColour3, lightSpecularColour3, lightMaxDistance3, N, V, diffuseMaterial);
    colour += pointLight (vLight4, lightAmbientColour4, lightDiffuseColour4, lightSpecularColour4, lightMaxDistance4, N, V, diffuseMaterial);
    return colour;
}

// Where the reflected ray leaves the room box (corners at z = +1.2 on both sides), as a
// direction from the origin at which the environment map was taken.
vec3 boxReflection (vec3 position, vec3 normal)
{
    vec3 R = reflect (position - cameraPos, normal);
    vec3 boxMax = vec3 (1.2, 1.2, 1.2);
    vec3 boxMin = vec3 (-1.2, -1.2, 1.2);
    vec3 far = max ((boxMax - position) / R, (boxMin - position) / R);
    float d = min (min (far.x, far.y), far.z);
    return position + R * d;
}
