#vertex___
#version 330

// Groove mesh drawn as lines: flat colours, no lighting.
in vec3 aPosition;
in vec3 aNormal;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

void main()
{
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4 (aPosition, 1.0);
}

#fragment___
#version 330

out vec4 fragColour;

#include "vignette"

void main()
{
    vec3 colour = gl_FrontFacing ? vec3 (0.8, 0.8, 0.8) : vec3 (1.0, 0.5, 0.5);
    colour = pow (colour, vec3 (1.0 / 2.2));
    fragColour = vec4 (vignette (colour), 1.0);
}
