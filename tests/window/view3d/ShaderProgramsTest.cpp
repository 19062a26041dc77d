// The 3D view's programs compiled by Mesa, their handles, vertex layouts and pixels.
#include "support/GuiSnapshot.h"
#include "ui/view3d/ShaderSource.h"
#include "window/view3d/QuadScene.h"

using namespace juce::gl;
using namespace quadscene;

namespace
{
using ShaderProgramsTest = ViewProgramsTest;

// Integer division picks the pixel just right of and below the middle of an even-sized image.
// There the vignette product is about 0.5^4 = 0.0625, far above 0.00032, so vignetteFactor gives 1
// and the colour comes out undimmed.
juce::Colour centre (const juce::Image& image) { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }
} // namespace

TEST_F (ShaderProgramsTest, AllFiveBuildWithTheHandlesTheirSourcesDeclare)
{
    std::cout << "context: " << view->describeContext() << std::endl;
    // These stop the test at the first slot that did not build: such a slot can hold null uniforms
    // and attributes, and the lines below dereference both.
    ASSERT_TRUE (programs->groove.isBuilt());
    ASSERT_TRUE (programs->wireframe.isBuilt());
    ASSERT_TRUE (programs->background.isBuilt());
    ASSERT_TRUE (programs->texture.isBuilt());
    ASSERT_TRUE (programs->coarseModel.isBuilt());

    // The counts are exact. A GLSL linker may drop a uniform that does not affect the output, so a
    // changed shader can alter a count even when its declarations stay the same.
    EXPECT_EQ (programs->groove.uniforms->countPresent(), 35);
    EXPECT_EQ (programs->wireframe.uniforms->countPresent(), 4);
    // Every field but diffuseTex, which the background source does not declare.
    EXPECT_EQ (programs->background.uniforms->countPresent(), 32);
    EXPECT_EQ (programs->background.uniforms->diffuseTex, nullptr);
    // The label is lit without a material diffuse colour: the texture stands in for it.
    EXPECT_EQ (programs->texture.uniforms->countPresent(), 29);
    EXPECT_EQ (programs->texture.uniforms->materialDiffuseColour, nullptr);
    EXPECT_EQ (programs->coarseModel.uniforms->countPresent(), 9);

    // The wireframe takes no normal: that input is absent and skipped.
    EXPECT_TRUE (programs->wireframe.attributes->inputs[0].location.has_value());
    EXPECT_FALSE (programs->wireframe.attributes->inputs[1].location.has_value());
}

TEST_F (ShaderProgramsTest, TheGrooveMicroscopeModeLeavesTheCoarseModelProgramAsItWas)
{
    view->runOnGlThread ([this] {
        // A second set of programs, built from nothing in microscope mode, shows which slots that
        // mode fills. The fixture's own set already holds a coarse-model program and could not
        // show this.
        ShaderPrograms microscope;
        microscope.compileShaders (view->getContext(), false);
        EXPECT_TRUE (microscope.groove.isBuilt() && microscope.texture.isBuilt());
        EXPECT_FALSE (microscope.coarseModel.isBuilt());
        // The four slots that were built are released here, while the context is current on this
        // thread. The coarse-model slot was never filled and has nothing to release.
        microscope.groove.release();
        microscope.wireframe.release();
        microscope.background.release();
        microscope.texture.release();

        // Held from the disc statistics mode: a microscope-mode build keeps it.
        const auto* held = programs->coarseModel.program.get();
        programs->compileShaders (view->getContext(), false);
        EXPECT_EQ (programs->coarseModel.program.get(), held);
    });
}

TEST_F (ShaderProgramsTest, AFailedBuildKeepsTheProgramAndSetsHeldBefore)
{
    view->runOnGlThread ([this] {
        auto& slot = programs->wireframe;
        // The GL name and the two addresses are noted before any build, so the checks in the loop
        // can tell a slot left alone from one refilled with equal contents.
        const auto programId = slot.program->getProgramID();
        const auto* uniforms = slot.uniforms.get();
        const auto* attributes = slot.attributes.get();

        const auto source = shadersource::embeddedSource ("wireframeShader");
        // Two different failures: without its markers the source cannot be split into a vertex and
        // a fragment part, and vec5 is no GLSL type, so the other source splits but does not
        // compile. If a replacement matched nothing, the source would stay good, the build would
        // succeed and the EXPECT_FALSE below would report it.
        const juce::String withoutMarkers = source.replace ("#vertex___", "").replace ("#fragment___", "");
        const juce::String brokenFragment = source.replace ("fragColour = vec4", "fragColour = vec5");
        for (const auto& bad : { withoutMarkers, brokenFragment })
        {
            EXPECT_FALSE (slot.build (view->getContext(), bad));
            EXPECT_EQ (slot.program->getProgramID(), programId);
            EXPECT_EQ (slot.uniforms.get(), uniforms);
            EXPECT_EQ (slot.attributes.get(), attributes);
            // The slot's program ID is only a number kept on the CPU side. Asking GL shows that
            // the failed build did not delete the program behind it.
            EXPECT_EQ (glIsProgram (programId), GL_TRUE);
        }

        // A first build that fails leaves the slot empty.
        ShaderProgramSlot<StandardAttributes, WireframeUniforms> fresh;
        // The slot used above already held a program, so it cannot show what a failure leaves in a
        // slot that never had one. Here all three members have to stay null.
        EXPECT_FALSE (fresh.build (view->getContext(), withoutMarkers));
        EXPECT_FALSE (fresh.isBuilt());
        EXPECT_EQ (fresh.uniforms, nullptr);
        EXPECT_EQ (fresh.attributes, nullptr);

        // A good build replaces the program and deletes the old one.
        EXPECT_TRUE (slot.build (view->getContext(), source));
        // GL may hand out a freed name again, so a differing ID is only certain when the new
        // program is created while the old one still exists.
        EXPECT_NE (slot.program->getProgramID(), programId);
        // GL merely marks a deleted program while it is current, and glIsProgram stays true until
        // another takes its place. GL_FALSE therefore also shows that the old program is no longer
        // in use.
        EXPECT_EQ (glIsProgram (programId), GL_FALSE);
    });
}

TEST_F (ShaderProgramsTest, AttributeSetsBindTheirStridesAndOffsets)
{
    // The layout expected of one attribute set. Offsets and stride are in bytes: position and
    // normal take 3 + 3 floats, so the second input starts at 12 and the stride is 24. Two texture
    // coordinates make it 32, and four statistics in place of the normal make it 28.
    struct Expected
    {
        const Attributes* set;
        std::vector<std::pair<GLuint, int>> locationsAndOffsets;
        // Parallel to locationsAndOffsets. A set with two inputs leaves the third entry at zero,
        // and the loop, which runs over the locations, does not reach it.
        int components[3];
        int stride;
    };

    view->runOnGlThread ([this] {
        // Dereferences the optional without a check, so it may only be given inputs that the
        // program has. The wireframe set is left out of the cases because its second input has no
        // location.
        const auto locationOf = [] (const auto& input) { return *input.location; };
        const auto& groove = *programs->groove.attributes;
        const auto& texture = *programs->texture.attributes;
        const auto& coarse = *programs->coarseModel.attributes;
        const std::vector<Expected> cases {
            { &groove, { { locationOf (groove.inputs[0]), 0 }, { locationOf (groove.inputs[1]), 12 } }, { 3, 3 }, 24 },
            { &texture, { { locationOf (texture.inputs[0]), 0 }, { locationOf (texture.inputs[1]), 12 }, { locationOf (texture.inputs[2]), 24 } }, { 3, 3, 2 }, 32 },
            { &coarse, { { locationOf (coarse.inputs[0]), 0 }, { locationOf (coarse.inputs[1]), 12 } }, { 3, 4 }, 28 },
        };

        GLuint buffer = 0;
        glGenBuffers (1, &buffer);
        // A buffer has to be bound before enable() runs: attribute pointers are recorded against
        // the bound array buffer, and only then is the pointer value a byte offset. Nothing is
        // drawn, so the 64 bytes are never read and need no contents.
        glBindBuffer (GL_ARRAY_BUFFER, buffer);
        glBufferData (GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        for (const auto& c : cases)
        {
            c.set->enable (view->getContext());
            for (size_t i = 0; i < c.locationsAndOffsets.size(); ++i)
            {
                const auto [location, offset] = c.locationsAndOffsets[i];
                // Each integer starts at a value its check rejects, such as 0 for enabled and 1
                // for normalised, so a query that wrote nothing could not pass.
                GLint enabled = 0, size = 0, stride = 0, type = 0, normalised = 1;
                void* pointer = nullptr;
                glGetVertexAttribiv (location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
                glGetVertexAttribiv (location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
                glGetVertexAttribiv (location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
                glGetVertexAttribiv (location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
                glGetVertexAttribiv (location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalised);
                glGetVertexAttribPointerv (location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
                EXPECT_EQ (enabled, GL_TRUE);
                EXPECT_EQ (size, c.components[i]);
                EXPECT_EQ (stride, c.stride);
                EXPECT_EQ (type, (GLint) GL_FLOAT);
                EXPECT_EQ (normalised, GL_FALSE);
                // With a buffer bound, GL gives the offset back as a pointer. For the second input
                // of the groove set that is the number 12 and not an address.
                EXPECT_EQ (reinterpret_cast<size_t> (pointer), (size_t) offset);
            }
            c.set->disable (view->getContext());
            for (const auto& locationAndOffset : c.locationsAndOffsets)
            {
                // Starts at 1 for the same reason as above: only an answer from GL can turn it
                // into GL_FALSE.
                GLint enabled = 1;
                glGetVertexAttribiv (locationAndOffset.first, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
                EXPECT_EQ (enabled, GL_FALSE);
            }
        }
        glDeleteBuffers (1, &buffer);
    });
}

TEST_F (ShaderProgramsTest, WireframeFacesAreGreyInFrontAndPinkBehind)
{
    auto& front = makeMesh (false, false);
    auto& back = makeMesh (false, false);
    // The two quads cover the same pixels and differ only in winding, so any difference between
    // the images comes from the shader telling front faces from back faces.
    publishQuad (front.standardStaging(), true);
    publishQuad (back.standardStaging(), false);

    // clear() turns face culling off, without which the clockwise quad could be discarded before
    // it is shaded. use() comes before the uniforms are set because uploads go to the current
    // program.
    const auto drawWith = [this] (GlMesh& mesh) {
        return view->drawAndRead ([this, &mesh] {
            clear();
            programs->wireframe.program->use();
            setIdentityTransforms (*programs->wireframe.uniforms, viewWidth, viewHeight);
            mesh.draw (*programs->wireframe.attributes);
        });
    };

    const auto frontImage = drawWith (front);
    const auto backImage = drawWith (back);
    testsupport::writeArtefact (frontImage, {}, "front");
    testsupport::writeArtefact (backImage, {}, "back");

    // 0.8 and 0.5 through the gamma step; the vignette leaves the centre alone.
    EXPECT_TRUE (rgbNear (centre (frontImage), 230, 230, 230, 0));
    EXPECT_TRUE (rgbNear (centre (backImage), 255, 186, 186, 0));

    // At the corner the vignette scales the colour after the gamma step.
    const int corner = toByte (applyGamma (0.8) * vignetteFactor (0, viewHeight - 1, viewWidth, viewHeight));
    EXPECT_TRUE (rgbNear (frontImage.getPixelAt (0, viewHeight - 1), corner, corner, corner));
    // Guards the expected value itself: it would be 230 if the factor were 1, and staying below
    // 150 needs a factor under about 0.65. The comparison above therefore cannot pass without
    // visible dimming.
    EXPECT_LT (corner, 150);
}

TEST_F (ShaderProgramsTest, CoarseModelColoursByThresholdBands)
{
    const juce::Colour cold (0, 0, 255), normal (0, 255, 0), hot (255, 0, 0);
    // Below 0.1 is cold, 0.3 to 0.6 is normal and 0.8 or more is hot, with a linear blend between
    // the bands. For 0.2 the blend is (0.2 - 0.1) / (0.3 - 0.1) = 0.5, and for 0.7 it is (0.7 -
    // 0.6) / (0.8 - 0.6) = 0.5.
    const float thresholds[4] = { 0.1f, 0.3f, 0.6f, 0.8f };

    struct Case
    {
        int viewMode;
        float value;
        double coldWeight, normalWeight, hotWeight;
    };
    // Values at a threshold take the upper band; mode 3 and any other read the land channel.
    const Case cases[] = {
        { 0, 0.05f, 1, 0, 0 },   { 0, 0.2f, 0.5, 0.5, 0 }, { 1, 0.3f, 0, 1, 0 }, { 1, 0.45f, 0, 1, 0 },
        { 2, 0.7f, 0, 0.5, 0.5 }, { 2, 0.8f, 0, 0, 1 },   { 3, 0.9f, 0, 0, 1 }, { 7, 0.3f, 0, 1, 0 },
    };

    auto& mesh = makeMesh (false, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.viewMode) + ", value " + std::to_string (c.value));
        // The channels not under test hold -1, which lies below the lowest threshold. Reading the
        // wrong one would give pure cold, which every case but the first tells apart from its
        // expected colour.
        float statistics[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
        // View mode 7 is clamped to channel 3 here, while the shader still receives 7 and has to
        // make the same choice itself.
        statistics[juce::jlimit (0, 3, c.viewMode)] = c.value;
        publishCoarseQuad (mesh.coarseStaging(), statistics);

        const auto image = view->drawAndRead ([&] {
            clear();
            const auto& uniforms = *programs->coarseModel.uniforms;
            programs->coarseModel.program->use();
            setIdentityTransforms (uniforms, viewWidth, viewHeight);
            // These five handles are used without the null check that setIdentityTransforms makes,
            // so the built program must have them all.
            uniforms.coarseViewMode->set ((GLint) c.viewMode);
            uniforms.coldColour->set (cold.getFloatRed(), cold.getFloatGreen(), cold.getFloatBlue());
            uniforms.normalColour->set (normal.getFloatRed(), normal.getFloatGreen(), normal.getFloatBlue());
            uniforms.hotColour->set (hot.getFloatRed(), hot.getFloatGreen(), hot.getFloatBlue());
            uniforms.coldHotThesholds->set (thresholds[0], thresholds[1], thresholds[2], thresholds[3]);
            mesh.draw (*programs->coarseModel.attributes);
        });

        // For value 0.2 the blue weight is 0.5, which gives 186 at the centre. With a vignette
        // factor of 0.5 it would be 0.25^(1/2.2), or 136, whereas scaling after the gamma step
        // would give 93. The corner check thus tells the two orders apart.
        const auto expected = [&] (double factor, auto channel) {
            const double linear = c.coldWeight * channel (cold) + c.normalWeight * channel (normal) + c.hotWeight * channel (hot);
            // The coarse-model program applies the vignette before the gamma step.
            return toByte (applyGamma (linear * factor));
        };
        const auto red = [] (juce::Colour k) { return (double) k.getFloatRed(); };
        const auto green = [] (juce::Colour k) { return (double) k.getFloatGreen(); };
        const auto blue = [] (juce::Colour k) { return (double) k.getFloatBlue(); };
        EXPECT_TRUE (rgbNear (centre (image), expected (1.0, red), expected (1.0, green), expected (1.0, blue)));

        const double cornerFactor = vignetteFactor (0, viewHeight - 1, viewWidth, viewHeight);
        EXPECT_TRUE (rgbNear (image.getPixelAt (0, viewHeight - 1), expected (cornerFactor, red), expected (cornerFactor, green),
                              expected (cornerFactor, blue)));
    }
}
