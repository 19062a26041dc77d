#pragma once

#include "ui/view3d/ShaderPrograms.h"

#include <array>

/** One point light. The maximum distance scales the shaders' linear attenuation: the light
    gives its full colours at that distance and proportionally more when nearer. */
struct LightRecord
{
    std::array<float, 3> ambientColour {};
    std::array<float, 3> diffuseColour {};
    std::array<float, 3> specularColour {};
    float maxDistance = 0.0f;
};

/** One material: the colours lit by the lights, the specular exponent, the factor of the
    environment reflection and the rim light. */
struct MaterialRecord
{
    std::array<float, 3> ambientColour {};
    std::array<float, 3> diffuseColour {};
    std::array<float, 3> specularColour {};
    float shininess = 0.0f;
    float reflectivity = 0.0f;
    std::array<float, 3> rimColour {};
    float rimThreshold = 0.0f;
    float rimAmount = 0.0f;
};

/** The four lights and four materials of the 3D view and their uploads to the lit programs.
    Lights 0 and 1 take the user's colours; 2 and 3 are fixed fill lights. Materials: 0 the disc
    surface and the groove, 1 the label, 2 the spindle, 3 the room.

    The records are written on the message thread and read by the frame without a lock (a
    colour change may show half applied for one frame); the uploads run on the OpenGL thread
    with the program concerned in use, for every use in every frame, since each program keeps
    its own uniform values.
*/
class ViewLighting
{
public:
    /** Program kinds of the uploads. */
    enum ProgramKind
    {
        grooveKind = 0,
        backgroundKind = 1,
        textureKind = 2
    };

    /** Gives lights 2 and 3 and materials 1 and 3 their fixed values. */
    void setFixedRecords();

    /** Uploads light `light` (0..3) to the uniforms of light light + 1 of the program `kind`.
        While `wireframe` is set lights 0 and 1 reach the shaders at a tenth of their colours,
        their maximum distance unchanged. Another light or kind, a program not built or a
        uniform absent from it: nothing (for that uniform). */
    void setLightUniforms (const ShaderPrograms& programs, int light, int kind, bool wireframe) const;

    /** Uploads material `material` (0..3): the colours and shininess to every kind, and for
        the groove kind also the reflectivity and the rim light. Another material or kind, a
        program not built or an absent uniform: nothing (for that uniform). */
    void setMaterialUniforms (const ShaderPrograms& programs, int material, int kind) const;

    std::array<LightRecord, 4> lights;
    std::array<MaterialRecord, 4> materials;
};
