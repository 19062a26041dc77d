/*
 * Looks up the vertex inputs and uniforms of a linked program by name and keeps what it finds.
 * Attribute sets store a location, component count and byte offset for each input, then switch the
 * inputs on and off around a draw. Uniform sets store one handle for each name, null where the
 * program has no such active uniform, and build on each other: the transform set is the base of
 * the lit set, which the groove, background and texture sets extend. A name that is not found is
 * skipped and raises no error.
 */
#include "ui/view3d/ShaderSets.h"

using namespace juce::gl;

namespace
{
int present (const UniformHandle& handle) { return handle != nullptr ? 1 : 0; }

// Adds up the handles that are not null. The fold has no value for an empty pack, so at least one
// handle must be passed.
template <typename... Handles>
int countHandles (const Handles&... handles)
{
    return (present (handles) + ...);
}

// The first light's uniforms carry no number and the others count from 2: index 0 gives
// "lightPos", index 1 gives "lightPos2". The index must be below 4, the length of the table.
const char* lightSuffix (size_t light)
{
    static constexpr const char* suffixes[] = { "", "2", "3", "4" };
    return suffixes[light];
}

UniformHandle findNumberedUniform (const juce::OpenGLShaderProgram& program, const char* name, size_t light)
{
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // the lookup by name.
    return findUniform (program, (juce::String (name) + lightSuffix (light)).toRawUTF8());
}
} // namespace

//==============================================================================
Attributes::Input Attributes::findInput (const juce::OpenGLShaderProgram& program, const char* name, GLint components, int offset)
{
    Input input;
    input.components = components;
    input.offset = offset;
    const GLint location = glGetAttribLocation (program.getProgramID(), name);
    // GL returns -1 for an input that is not active, for instance one the linker removed as
    // unused. The location is then left unset, and the enable and disable loops pass over the
    // input.
    if (location >= 0)
        input.location = (GLuint) location;
    return input;
}

void Attributes::enableInputs (const Input* inputs, size_t count, int stride)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& input = inputs[i];
        // Tests whether a location was stored, not its value, since 0 is a valid location.
        if (! input.location)
            continue;
        // The last argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER, so the
        // vertex buffer must be bound before the inputs are enabled.
        glVertexAttribPointer (*input.location, input.components, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*> ((size_t) input.offset));
        glEnableVertexAttribArray (*input.location);
    }
}

// Makes the same test as enableInputs, so exactly the inputs enabled there are disabled again,
// provided the same array is passed.
void Attributes::disableInputs (const Input* inputs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (inputs[i].location)
            glDisableVertexAttribArray (*inputs[i].location);
}

// The offsets are bytes into one vertex: three position floats fill bytes 0 to 11, so the normal
// starts at 12. They must follow the vertex layout in the buffer.
StandardAttributes::StandardAttributes (const juce::OpenGLShaderProgram& program)
    : inputs { findInput (program, "aPosition", 3, 0), findInput (program, "aNormal", 3, 12) }
{
}

void StandardAttributes::enable (juce::OpenGLContext&) const { enableInputs (inputs.data(), inputs.size(), stride); }
void StandardAttributes::disable (juce::OpenGLContext&) const { disableInputs (inputs.data(), inputs.size()); }

// The same start as the standard layout; the texture coordinates follow position and normal, 6
// floats x 4 bytes = 24.
TextureAttributes::TextureAttributes (const juce::OpenGLShaderProgram& program)
    : inputs { findInput (program, "aPosition", 3, 0), findInput (program, "aNormal", 3, 12), findInput (program, "aUV", 2, 24) }
{
}

void TextureAttributes::enable (juce::OpenGLContext&) const { enableInputs (inputs.data(), inputs.size(), stride); }
void TextureAttributes::disable (juce::OpenGLContext&) const { disableInputs (inputs.data(), inputs.size()); }

// Here four floats follow the position at byte 12 in place of a normal, so these vertices cannot
// be drawn with the other two sets.
CoarseModelAttributes::CoarseModelAttributes (const juce::OpenGLShaderProgram& program)
    : inputs { findInput (program, "aPosition", 3, 0), findInput (program, "aDiscEDV", 4, 12) }
{
}

void CoarseModelAttributes::enable (juce::OpenGLContext&) const { enableInputs (inputs.data(), inputs.size(), stride); }
void CoarseModelAttributes::disable (juce::OpenGLContext&) const { disableInputs (inputs.data(), inputs.size()); }

//==============================================================================
UniformHandle findUniform (const juce::OpenGLShaderProgram& program, const char* name)
{
    auto handle = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
    // A negative ID means that the linked program has no active uniform of this name. Returning
    // null lets callers test the handle before they set a value.
    if (handle->uniformID < 0)
        return nullptr;
    return handle;
}

// Each string must match the GLSL name exactly; a misspelt one gives a null handle, not a failed
// build.
TransformUniforms::TransformUniforms (const juce::OpenGLShaderProgram& program)
    : projectionMatrix (findUniform (program, "projectionMatrix"))
    , viewMatrix (findUniform (program, "viewMatrix"))
    , modelMatrix (findUniform (program, "modelMatrix"))
    , resolution (findUniform (program, "resolution"))
{
}

int TransformUniforms::countPresent() const
{
    return countHandles (projectionMatrix, viewMatrix, modelMatrix, resolution);
}

LitUniforms::LitUniforms (const juce::OpenGLShaderProgram& program)
    : TransformUniforms (program)
    , normalMatrix (findUniform (program, "normalMatrix"))
    , materialAmbientColour (findUniform (program, "materialAmbientColour"))
    , materialDiffuseColour (findUniform (program, "materialDiffuseColour"))
    , materialSpecularColour (findUniform (program, "materialSpecularColour"))
    , materialShininess (findUniform (program, "materialShininess"))
{
    // Positions and colours sit in two arrays under the same index, so lightPositions needs at
    // least as many entries as lights.
    for (size_t i = 0; i < lights.size(); ++i)
    {
        lightPositions[i] = findNumberedUniform (program, "lightPos", i);
        lights[i].ambientColour = findNumberedUniform (program, "lightAmbientColour", i);
        lights[i].diffuseColour = findNumberedUniform (program, "lightDiffuseColour", i);
        lights[i].specularColour = findNumberedUniform (program, "lightSpecularColour", i);
        lights[i].maxDistance = findNumberedUniform (program, "lightMaxDistance", i);
    }
}

int LitUniforms::countPresent() const
{
    // The base count is called by its qualified name; without it the call would find this method
    // again and never return. Each derived set adds only its own handles, so none is counted
    // twice.
    int count = TransformUniforms::countPresent()
              + countHandles (normalMatrix, materialAmbientColour, materialDiffuseColour, materialSpecularColour, materialShininess);
    for (size_t i = 0; i < lights.size(); ++i)
        count += countHandles (lightPositions[i], lights[i].ambientColour, lights[i].diffuseColour,
                               lights[i].specularColour, lights[i].maxDistance);
    return count;
}

GrooveUniforms::GrooveUniforms (const juce::OpenGLShaderProgram& program)
    : LitUniforms (program)
    , cameraPos (findUniform (program, "cameraPos"))
    , isGroove (findUniform (program, "isGroove"))
    , materialReflectivity (findUniform (program, "materialReflectivity"))
    , lightRimColour (findUniform (program, "lightRimColour"))
    , lightRimThres (findUniform (program, "lightRimThres"))
    , lightRimAmount (findUniform (program, "lightRimAmount"))
{
}

int GrooveUniforms::countPresent() const
{
    return LitUniforms::countPresent()
         + countHandles (cameraPos, isGroove, materialReflectivity, lightRimColour, lightRimThres, lightRimAmount);
}

// The three texture uniforms are looked up like the others; binding textures and setting units is
// left to the code that draws.
BackgroundUniforms::BackgroundUniforms (const juce::OpenGLShaderProgram& program)
    : LitUniforms (program)
    , cameraPos (findUniform (program, "cameraPos"))
    , materialTex (findUniform (program, "materialTex"))
    , reflectivityTex (findUniform (program, "reflectivityTex"))
    , diffuseTex (findUniform (program, "diffuseTex"))
{
}

int BackgroundUniforms::countPresent() const
{
    return LitUniforms::countPresent() + countHandles (cameraPos, materialTex, reflectivityTex, diffuseTex);
}

TextureUniforms::TextureUniforms (const juce::OpenGLShaderProgram& program)
    : LitUniforms (program)
    , materialTex (findUniform (program, "materialTex"))
{
}

int TextureUniforms::countPresent() const
{
    return LitUniforms::countPresent() + countHandles (materialTex);
}

// Extends the transform set directly, so it has no light, material or normal matrix handles.
CoarseModelUniforms::CoarseModelUniforms (const juce::OpenGLShaderProgram& program)
    : TransformUniforms (program)
    , coarseViewMode (findUniform (program, "coarseViewMode"))
    , coldColour (findUniform (program, "coldColour"))
    , normalColour (findUniform (program, "normalColour"))
    , hotColour (findUniform (program, "hotColour"))
    , coldHotThesholds (findUniform (program, "coldHotThesholds"))
{
}

int CoarseModelUniforms::countPresent() const
{
    return TransformUniforms::countPresent()
         + countHandles (coarseViewMode, coldColour, normalColour, hotColour, coldHotThesholds);
}
