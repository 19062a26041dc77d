/*
 * Holds the fixed light and material values and copies records into the uniforms of the lit
 * programs. Both upload methods pick the program's uniform set through litUniforms, check the
 * index, then send each field through helpers that skip absent handles. Records must be filled
 * before an upload, which sends whatever they hold at that moment.
 */
#include "ui/view3d/ViewLighting.h"

namespace
{
// The scale multiplies each channel on the way out, so the stored record keeps its full colour.
void setColour (const UniformHandle& handle, const std::array<float, 3>& colour, float scale = 1.0f)
{
    if (handle != nullptr)
        handle->set (colour[0] * scale, colour[1] * scale, colour[2] * scale);
}

void setValue (const UniformHandle& handle, float value)
{
    if (handle != nullptr)
        handle->set (value);
}

/** The uniform set of a lit program kind, or null when that program is not built. */
const LitUniforms* litUniforms (const ShaderPrograms& programs, int kind)
{
    switch (kind)
    {
        case ViewLighting::grooveKind: return programs.groove.uniforms.get();
        case ViewLighting::backgroundKind: return programs.background.uniforms.get();
        case ViewLighting::textureKind: return programs.texture.uniforms.get();
        default: return nullptr;
    }
}

std::array<float, 3> grey (float value) { return { value, value, value }; }
} // namespace

// Lights 0 and 1 and materials 0 and 2 are left untouched, so values already set there survive
// this call.
void ViewLighting::setFixedRecords()
{
    for (auto index : { 2, 3 })
    {
        auto& light = lights[(size_t) index];
        light.ambientColour = { 0.2294118f, 0.2023529f, 0.1882353f };
        light.diffuseColour = { 0.3772549f, 0.3341177f, 0.32f };
        light.specularColour = { 0.4792157f, 0.4329412f, 0.4235294f };
        light.maxDistance = 2.5f;
    }

    MaterialRecord label;
    label.ambientColour = grey (0.2f);
    label.diffuseColour = grey (0.1f);
    label.specularColour = grey (0.001f);
    label.shininess = 1.0f;
    // The whole record is replaced, so reflectivity and rim light, not set here, fall back to
    // zero.
    materials[1] = label;

    MaterialRecord room;
    room.ambientColour = grey (0.06f);
    room.diffuseColour = grey (0.06f);
    room.specularColour = grey (0.01f);
    room.shininess = 1.0f;
    materials[3] = room;
}

void ViewLighting::setLightUniforms (const ShaderPrograms& programs, int light, int kind, bool wireframe) const
{
    const auto* uniforms = litUniforms (programs, kind);
    // The range test has to come before the indexing below, as the arrays do not check their
    // bounds.
    if (uniforms == nullptr || light < 0 || light >= (int) lights.size())
        return;

    const auto& record = lights[(size_t) light];
    const auto& handles = uniforms->lights[(size_t) light];
    // The user's lights are dimmed so that the wireframe's lines stay readable.
    const float scale = wireframe && light < 2 ? 0.1f : 1.0f;
    // Only colours are scaled: in wireframe a channel of 0.5 is sent as 0.05 for light 1 but stays
    // 0.5 for light 2.
    setColour (handles.ambientColour, record.ambientColour, scale);
    setColour (handles.diffuseColour, record.diffuseColour, scale);
    setColour (handles.specularColour, record.specularColour, scale);
    setValue (handles.maxDistance, record.maxDistance);
}

void ViewLighting::setMaterialUniforms (const ShaderPrograms& programs, int material, int kind) const
{
    const auto* uniforms = litUniforms (programs, kind);
    if (uniforms == nullptr || material < 0 || material >= (int) materials.size())
        return;

    const auto& record = materials[(size_t) material];
    setColour (uniforms->materialAmbientColour, record.ambientColour);
    setColour (uniforms->materialDiffuseColour, record.diffuseColour);
    setColour (uniforms->materialSpecularColour, record.specularColour);
    setValue (uniforms->materialShininess, record.shininess);

    // The other uniform sets have no handles for these fields. The dereference below relies on
    // litUniforms having returned this same groove set as non-null above.
    if (kind == grooveKind)
    {
        const auto& groove = *programs.groove.uniforms;
        setValue (groove.materialReflectivity, record.reflectivity);
        setValue (groove.lightRimAmount, record.rimAmount);
        setValue (groove.lightRimThres, record.rimThreshold);
        setColour (groove.lightRimColour, record.rimColour);
    }
}
