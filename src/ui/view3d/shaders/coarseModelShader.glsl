#vertex___
#version 330

// The whole disc side as a heat map of one statistic per vertex; no lighting.
in vec3 aPosition;
in vec4 aDiscEDV;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec4 vStatistics;

void main()
{
    vStatistics = aDiscEDV;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4 (aPosition, 1.0);
}

#fragment___
#version 330

uniform int coarseViewMode;
uniform vec3 coldColour;
uniform vec3 normalColour;
uniform vec3 hotColour;
uniform vec4 coldHotThesholds;

in vec4 vStatistics;

out vec4 fragColour;

#include "vignette"

float chosenStatistic()
{
    if (coarseViewMode == 0) return vStatistics.x;
    if (coarseViewMode == 1) return vStatistics.y;
    if (coarseViewMode == 2) return vStatistics.z;
    return vStatistics.w;
}

// Cold below the first threshold, hot from the last one on; a value equal to a threshold
// belongs to the band above it.
vec3 heatColour (float t)
{
    vec4 T = coldHotThesholds;
    if (t < T.x) return coldColour;
    if (t < T.y) return mix (coldColour, normalColour, (t - T.x) / (T.y - T.x));
    if (t < T.z) return normalColour;
    if (t < T.w) return mix (normalColour, hotColour, (t - T.z) / (T.w - T.z));
    return hotColour;
}

void main()
{
    vec3 colour = vignette (heatColour (chosenStatistic()));
    fragColour = vec4 (pow (colour, vec3 (1.0 / 2.2)), 1.0);
}
