#pragma once

#include "ui/view3d/GlMesh.h"
#include "ui/view3d/ShaderPrograms.h"
#include "window/GlTestView.h"

#include <cmath>

/** Full-viewport quads for the GL tests: with identity matrices a quad from (-1, -1) to
    (1, 1) covers every pixel, so the colour at a pixel is the fragment shader's output there. */
namespace quadscene
{
/** Two triangles over the viewport; wound counter-clockwise (front facing) or clockwise. */
inline void publishQuad (MeshStaging<StandardVertex>& staging, bool frontFacing = true)
{
    staging.publish ([frontFacing] (auto& vertices, auto& indices) {
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const auto& c : corners)
            vertices.push_back ({ { c[0], c[1], 0.0f }, { 0.0f, 0.0f, 1.0f } });
        if (frontFacing)
            indices = { 0, 1, 2, 0, 2, 3 };
        else
            indices = { 0, 2, 1, 0, 3, 2 };
    });
}

/** The same quad with one set of statistics on every vertex. */
inline void publishCoarseQuad (MeshStaging<CoarseVertex>& staging, const float (&statistics)[4])
{
    staging.publish ([&statistics] (auto& vertices, auto& indices) {
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const auto& c : corners)
            vertices.push_back ({ { c[0], c[1], 0.0f }, { statistics[0], statistics[1], statistics[2], statistics[3] } });
        indices = { 0, 1, 2, 0, 2, 3 };
    });
}

/** Identity model, view and projection and the viewport's size. */
inline void setIdentityTransforms (const TransformUniforms& uniforms, int width, int height)
{
    const GLfloat identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    for (const auto* matrix : { &uniforms.projectionMatrix, &uniforms.viewMatrix, &uniforms.modelMatrix })
        if (*matrix != nullptr)
            (*matrix)->setMatrix4 (identity, 1, juce::gl::GL_FALSE);
    if (uniforms.resolution != nullptr)
        uniforms.resolution->set ((GLfloat) width, (GLfloat) height);
}

inline void clear (float grey = 0.0f)
{
    using namespace juce::gl;
    glClearColor (grey, grey, grey, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
}

/** The shaders' output steps, in double precision, for expected pixel values. */
inline double applyGamma (double value) { return std::pow (value, 1.0 / 2.2); }

inline double vignetteFactor (int x, int y, int width, int height)
{
    // Fragment centres; the image's row y is GL's row height - 1 - y.
    const double px = (x + 0.5) / width;
    const double py = (height - 1 - y + 0.5) / height;
    const double v = px * py * (1.0 - px) * (1.0 - py);
    const double t = juce::jlimit (0.0, 1.0, v / 0.00032);
    return 0.5 + 0.5 * t * t * (3.0 - 2.0 * t);
}

inline int toByte (double value) { return juce::roundToInt (juce::jlimit (0.0, 1.0, value) * 255.0); }

/** Whether a pixel's red, green and blue are within `tolerance` of the expected bytes. */
inline testing::AssertionResult rgbNear (juce::Colour actual, int r, int g, int b, int tolerance = 1)
{
    if (std::abs (actual.getRed() - r) <= tolerance && std::abs (actual.getGreen() - g) <= tolerance
        && std::abs (actual.getBlue() - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << (int) actual.getRed() << ", " << (int) actual.getGreen() << ", "
                                       << (int) actual.getBlue() << ") expected (" << r << ", " << g << ", " << b << ")";
}
} // namespace quadscene

/** A GL test with the five programs built (disc statistics mode) and meshes that go with the
    view at the end of the test. */
class ViewProgramsTest : public testsupport::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (view == nullptr)
            return;
        releaseOnGlThread = [this] {
            meshes.clear();
            programs.reset();
        };
        view->runOnGlThread ([this] {
            programs = std::make_unique<ShaderPrograms>();
            programs->compileShaders (view->getContext(), true);
        });
    }

    GlMesh& makeMesh (bool isStatic, bool coarseLayout)
    {
        GlMesh* mesh = nullptr;
        view->runOnGlThread ([&] { mesh = meshes.emplace_back (std::make_unique<GlMesh> (view->getContext(), isStatic, coarseLayout)).get(); });
        return *mesh;
    }

    std::unique_ptr<ShaderPrograms> programs;
    std::vector<std::unique_ptr<GlMesh>> meshes;
};
