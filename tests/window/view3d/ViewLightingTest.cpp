// Light and material uploads read back from the programs with glGetUniformfv.
#include "ui/view3d/ViewLighting.h"
#include "window/view3d/QuadScene.h"

using namespace juce::gl;

namespace
{
// Adds the light and material records to the programs of ViewProgramsTest. Values are read back
// from GL and compared with the records, so a test sees what an upload left in the program and not
// what was asked for.
class ViewLightingTest : public ViewProgramsTest
{
protected:
    /** The value of a uniform of `program` (up to three floats), read on the OpenGL thread. */
    static std::vector<float> read (const juce::OpenGLShaderProgram& program, const UniformHandle& handle, int count)
    {
        // A gtest ASSERT cannot be used in a function that returns a value. The failure is
        // recorded here, and the empty result then also fails the caller's comparison instead of a
        // null handle being dereferenced.
        EXPECT_NE (handle, nullptr);
        if (handle == nullptr)
            return {};
        // glGetUniformfv writes as many floats as the uniform has, whatever count says, so there
        // is room for a four-component vector. A component that GL did not write stays at -1.
        std::vector<float> values (4, -1.0f);
        // The program is named by its ID, so it need not be the current one to be read.
        glGetUniformfv (program.getProgramID(), handle->uniformID, values.data());
        values.resize ((size_t) count);
        return values;
    }

    // The results are compared with == on floats. A scale of 1 leaves a value exactly as it was,
    // and a scale of 0.1f has to give the same rounded product as the upload did.
    static std::vector<float> scaled (const std::array<float, 3>& colour, float scale)
    {
        return { colour[0] * scale, colour[1] * scale, colour[2] * scale };
    }

    ViewLighting lighting;
};

// Within one light the three colours differ, so swapped handles show up. Level 0.4 gives ambient
// 0.4, 0.2, 0.1, then diffuse 0.8, 0.4, 0.2, then specular 1.2, 0.8, 0.4.
LightRecord userLight (float level, float reach)
{
    LightRecord light;
    light.ambientColour = { level, level * 0.5f, level * 0.25f };
    light.diffuseColour = { level * 2, level, level * 0.5f };
    light.specularColour = { level * 3, level * 2, level };
    light.maxDistance = reach;
    return light;
}
} // namespace

TEST_F (ViewLightingTest, TheWireframeDimsTheUserLightsOnlyAndKeepsTheirReach)
{
    lighting.setFixedRecords();
    // The user lights are written after setFixedRecords, so these values stand whatever that call
    // puts in the first two slots.
    lighting.lights[0] = userLight (0.4f, 1.5f);
    lighting.lights[1] = userLight (0.8f, 3.0f);

    // The solid pass runs first and leaves the full values in the program, so the wireframe pass
    // has to overwrite them with the dimmed ones to succeed.
    for (const bool wireframe : { false, true })
        view->runOnGlThread ([&] {
            SCOPED_TRACE (wireframe ? "wireframe" : "solid");
            const auto& program = *programs->groove.program;
            const auto& uniforms = *programs->groove.uniforms;
            program.use();
            for (int light = 0; light < 4; ++light)
                lighting.setLightUniforms (*programs, light, ViewLighting::grooveKind, wireframe);

            for (size_t light = 0; light < 4; ++light)
            {
                const auto& record = lighting.lights[light];
                const auto& handles = uniforms.lights[light];
                // Light 0's ambient red goes from 0.4 to 0.04 in the wireframe, while its reach
                // stays 1.5. Lights 2 and 3 keep a scale of 1 in both passes.
                const float scale = wireframe && light < 2 ? 0.1f : 1.0f;
                EXPECT_EQ (read (program, handles.ambientColour, 3), scaled (record.ambientColour, scale)) << light;
                EXPECT_EQ (read (program, handles.diffuseColour, 3), scaled (record.diffuseColour, scale)) << light;
                EXPECT_EQ (read (program, handles.specularColour, 3), scaled (record.specularColour, scale)) << light;
                EXPECT_EQ (read (program, handles.maxDistance, 1), std::vector<float> { record.maxDistance }) << light;
            }
        });
}

TEST_F (ViewLightingTest, TheFixedLightsAndMaterialsReachTheShaders)
{
    lighting.setFixedRecords();
    view->runOnGlThread ([&] {
        const auto& program = *programs->background.program;
        const auto& uniforms = *programs->background.uniforms;
        program.use();
        // The wireframe flag is set on purpose: the full values expected below show that the fixed
        // lights are not dimmed even then.
        lighting.setLightUniforms (*programs, 2, ViewLighting::backgroundKind, true);
        lighting.setLightUniforms (*programs, 3, ViewLighting::backgroundKind, true);
        lighting.setMaterialUniforms (*programs, 3, ViewLighting::backgroundKind);

        for (const size_t light : { 2u, 3u })
        {
            EXPECT_EQ (read (program, uniforms.lights[light].ambientColour, 3), (std::vector<float> { 0.2294118f, 0.2023529f, 0.1882353f }));
            EXPECT_EQ (read (program, uniforms.lights[light].diffuseColour, 3), (std::vector<float> { 0.3772549f, 0.3341177f, 0.32f }));
            EXPECT_EQ (read (program, uniforms.lights[light].specularColour, 3), (std::vector<float> { 0.4792157f, 0.4329412f, 0.4235294f }));
            EXPECT_EQ (read (program, uniforms.lights[light].maxDistance, 1), std::vector<float> { 2.5f });
        }
        EXPECT_EQ (read (program, uniforms.materialAmbientColour, 3), (std::vector<float> { 0.06f, 0.06f, 0.06f }));
        EXPECT_EQ (read (program, uniforms.materialDiffuseColour, 3), (std::vector<float> { 0.06f, 0.06f, 0.06f }));
        EXPECT_EQ (read (program, uniforms.materialSpecularColour, 3), (std::vector<float> { 0.01f, 0.01f, 0.01f }));
        EXPECT_EQ (read (program, uniforms.materialShininess, 1), std::vector<float> { 1.0f });

        const auto& label = *programs->texture.program;
        // The background program is current until here. Without this call the label's material
        // would be uploaded while the wrong program is in use.
        label.use();
        lighting.setMaterialUniforms (*programs, 1, ViewLighting::textureKind);
        EXPECT_EQ (read (label, programs->texture.uniforms->materialAmbientColour, 3), (std::vector<float> { 0.2f, 0.2f, 0.2f }));
        EXPECT_EQ (read (label, programs->texture.uniforms->materialSpecularColour, 3), (std::vector<float> { 0.001f, 0.001f, 0.001f }));
        EXPECT_EQ (read (label, programs->texture.uniforms->materialShininess, 1), std::vector<float> { 1.0f });
    });
    // The texture program has no handle for the material's diffuse colour, so read() could only
    // fail on it. That value is checked in the record instead, as are reflectivity and rim amount,
    // which only the groove kind uploads.
    EXPECT_EQ (lighting.materials[1].diffuseColour, (std::array<float, 3> { 0.1f, 0.1f, 0.1f }));
    EXPECT_EQ (lighting.materials[1].reflectivity, 0.0f);
    EXPECT_EQ (lighting.materials[3].rimAmount, 0.0f);
}

TEST_F (ViewLightingTest, OnlyTheGrooveKindTakesReflectivityAndRim)
{
    // The two materials differ in every value set here, so a single dull value that reached the
    // groove program would show.
    MaterialRecord shiny;
    shiny.ambientColour = { 0.1f, 0.2f, 0.3f };
    shiny.reflectivity = 0.05f;
    shiny.rimColour = { 0.9f, 0.8f, 0.7f };
    shiny.rimThreshold = 0.988f;
    shiny.rimAmount = 0.02f;
    MaterialRecord dull;
    dull.ambientColour = { 0.5f, 0.5f, 0.5f };
    dull.reflectivity = 0.7f;
    dull.rimColour = { 0.1f, 0.1f, 0.1f };
    dull.rimThreshold = 0.5f;
    dull.rimAmount = 0.4f;
    lighting.materials[0] = shiny;
    lighting.materials[2] = dull;

    view->runOnGlThread ([&] {
        const auto& groove = *programs->groove.program;
        const auto& uniforms = *programs->groove.uniforms;
        groove.use();
        lighting.setMaterialUniforms (*programs, 0, ViewLighting::grooveKind);
        EXPECT_EQ (read (groove, uniforms.materialReflectivity, 1), std::vector<float> { 0.05f });
        EXPECT_EQ (read (groove, uniforms.lightRimAmount, 1), std::vector<float> { 0.02f });
        EXPECT_EQ (read (groove, uniforms.lightRimThres, 1), std::vector<float> { 0.988f });
        EXPECT_EQ (read (groove, uniforms.lightRimColour, 3), (std::vector<float> { 0.9f, 0.8f, 0.7f }));

        // The other kinds and indices outside the records change nothing in the groove program.
        programs->background.program->use();
        lighting.setMaterialUniforms (*programs, 2, ViewLighting::backgroundKind);
        programs->texture.program->use();
        lighting.setMaterialUniforms (*programs, 2, ViewLighting::textureKind);
        // The groove program is made current again before the out-of-range calls, so that a stray
        // upload would land in the program that is read afterwards.
        groove.use();
        lighting.setMaterialUniforms (*programs, 4, ViewLighting::grooveKind);
        lighting.setMaterialUniforms (*programs, -1, ViewLighting::grooveKind);
        // Material 2 is a valid record, so only the kind, 3, is out of range. Treating it as the
        // groove kind would put the dull reflectivity of 0.7 in place of 0.05.
        lighting.setMaterialUniforms (*programs, 2, 3);
        lighting.setLightUniforms (*programs, 4, ViewLighting::grooveKind, false);
        EXPECT_EQ (read (groove, uniforms.materialReflectivity, 1), std::vector<float> { 0.05f });
        EXPECT_EQ (read (groove, uniforms.lightRimAmount, 1), std::vector<float> { 0.02f });
        EXPECT_EQ (read (groove, uniforms.lightRimThres, 1), std::vector<float> { 0.988f });
        EXPECT_EQ (read (groove, uniforms.lightRimColour, 3), (std::vector<float> { 0.9f, 0.8f, 0.7f }));
        EXPECT_EQ (read (groove, uniforms.materialAmbientColour, 3), (std::vector<float> { 0.1f, 0.2f, 0.3f }));

        // The background took the dull colours.
        EXPECT_EQ (read (*programs->background.program, programs->background.uniforms->materialAmbientColour, 3),
                   (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    });
}

TEST_F (ViewLightingTest, AProgramThatWasNotBuiltTakesNoUpload)
{
    view->runOnGlThread ([&] {
        // After the release the slot has no program, and both uploads have to notice that before
        // they touch a handle.
        programs->texture.release();
        lighting.setFixedRecords();
        lighting.setLightUniforms (*programs, 2, ViewLighting::textureKind, false);
        lighting.setMaterialUniforms (*programs, 1, ViewLighting::textureKind);
        // GL keeps an error until it is asked for, so this single check covers the release and
        // both uploads.
        EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
    });
}
