// Uploads and draws of the 3D view's meshes, read back from the GL buffers and the frame.
#include "window/view3d/QuadScene.h"

using namespace juce::gl;
using namespace quadscene;

namespace
{
// Fixture that checks a mesh from two sides: the sizes and contents of its GL buffers, and the
// pixel it leaves at the centre of a frame. Tests publish geometry to the mesh's staging; a
// non-static mesh uploads it in its next draw, a static one only in upload().
class GlMeshTest : public ViewProgramsTest
{
protected:
    /** The byte sizes of the mesh's vertex and index buffers. */
    std::pair<GLint, GLint> bufferSizes (const GlMesh& mesh)
    {
        // A failed query leaves its output untouched, so -1 tells "no buffer bound" from a buffer
        // that exists with size 0.
        GLint vertexBytes = -1, indexBytes = -1;
        view->runOnGlThread ([&] {
            glBindBuffer (GL_ARRAY_BUFFER, mesh.getVertexBuffer());
            glGetBufferParameteriv (GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &vertexBytes);
            glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, mesh.getIndexBuffer());
            glGetBufferParameteriv (GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &indexBytes);
        });
        return { vertexBytes, indexBytes };
    }

    /** Draws the mesh with the wireframe program over a black frame; returns the centre pixel. */
    juce::Colour drawCentre (GlMesh& mesh)
    {
        const auto image = view->drawAndRead ([&] {
            clear();
            programs->wireframe.program->use();
            setIdentityTransforms (*programs->wireframe.uniforms, viewWidth, viewHeight);
            mesh.draw (*programs->wireframe.attributes);
        });
        return image.getPixelAt (viewWidth / 2, viewHeight / 2);
    }
};

/** A fan of `triangles` triangles around the centre, large enough to cover the centre pixel. */
void publishFan (MeshStaging<StandardVertex>& staging, int triangles)
{
    // Publishes triangles + 2 vertices and 3 * triangles indices; the size checks below rest on
    // these counts.
    staging.publish ([triangles] (auto& vertices, auto& indices) {
        vertices.push_back ({ { 0, 0, 0 }, { 0, 0, 1 } });
        // The loop includes i == triangles, which repeats the first rim point at a full turn, so
        // the last triangle needs no wrapped index. With 4 triangles the last one is 0, 4, 5, and
        // vertex 5 lies on vertex 1.
        for (int i = 0; i <= triangles; ++i)
        {
            const float angle = juce::MathConstants<float>::twoPi * (float) i / (float) triangles;
            vertices.push_back ({ { 2 * std::cos (angle), 2 * std::sin (angle), 0 }, { 0, 0, 1 } });
        }
        for (std::uint32_t i = 1; i <= (std::uint32_t) triangles; ++i)
            indices.insert (indices.end(), { 0u, i, i + 1 });
    });
}

// Red of the centre pixel when the fan was drawn; a frame without it reads 0 there.
constexpr juce::uint8 wireframeFront = 230;
} // namespace

TEST_F (GlMeshTest, TwoPublishesBeforeADrawUploadOnlyTheSecond)
{
    auto& mesh = makeMesh (false, false);
    publishFan (mesh.standardStaging(), 3);
    publishFan (mesh.standardStaging(), 5);

    EXPECT_EQ (drawCentre (mesh).getRed(), wireframeFront);
    // Five triangles give 7 vertices of 24 bytes (six floats) and 15 four-byte indices. The first
    // fan would have left 5 vertices and 9 indices, and appending to it would have left more than
    // 7.
    EXPECT_EQ (bufferSizes (mesh), std::make_pair (7 * 24, 5 * 3 * 4));
    EXPECT_EQ (mesh.getIndexCount(), 15u);
}

TEST_F (GlMeshTest, ADrawWithoutAPublishUploadsNothing)
{
    auto& mesh = makeMesh (false, false);
    publishFan (mesh.standardStaging(), 4);
    EXPECT_EQ (drawCentre (mesh).getRed(), wireframeFront);

    // Mark the uploaded vertex buffer: a second upload would overwrite the mark.
    const float mark[3] = { 9.0f, 8.0f, 7.0f };
    view->runOnGlThread ([&] {
        // Offset 24 skips the hub, so the mark replaces the position of the first rim vertex.
        glBindBuffer (GL_ARRAY_BUFFER, mesh.getVertexBuffer());
        glBufferSubData (GL_ARRAY_BUFFER, 24, sizeof (mark), mark);
    });

    // The picture is ignored because the mark has moved a vertex; only the buffer's contents
    // count.
    drawCentre (mesh);
    float readBack[3] = {};
    view->runOnGlThread ([&] {
        glBindBuffer (GL_ARRAY_BUFFER, mesh.getVertexBuffer());
        glGetBufferSubData (GL_ARRAY_BUFFER, 24, sizeof (readBack), readBack);
    });
    EXPECT_EQ (std::vector<float> (readBack, readBack + 3), std::vector<float> (mark, mark + 3));
    EXPECT_EQ (bufferSizes (mesh), std::make_pair (6 * 24, 4 * 3 * 4));
}

TEST_F (GlMeshTest, AStaticMeshIsNeverUploadedByADraw)
{
    auto& mesh = makeMesh (true, false);
    publishFan (mesh.standardStaging(), 4);

    EXPECT_EQ (drawCentre (mesh).getRed(), 0);
    // The buffers already exist but hold no storage until upload().
    EXPECT_EQ (bufferSizes (mesh), std::make_pair (0, 0));

    // Its explicit upload takes the published data.
    view->runOnGlThread ([&] { mesh.upload(); });
    EXPECT_EQ (bufferSizes (mesh), std::make_pair (6 * 24, 4 * 3 * 4));
    EXPECT_EQ (drawCentre (mesh).getRed(), wireframeFront);
}

TEST_F (GlMeshTest, AnEmptyPublishDrawsNothingAndKeepsTheBuffers)
{
    auto& mesh = makeMesh (false, false);
    publishFan (mesh.standardStaging(), 4);
    EXPECT_EQ (drawCentre (mesh).getRed(), wireframeFront);

    mesh.standardStaging().publish ([] (auto&, auto&) {});
    EXPECT_EQ (drawCentre (mesh).getRed(), 0);
    EXPECT_EQ (mesh.getIndexCount(), 0u);
    // The old data stays in the buffers, so the draw has to go by the index count of 0, not by the
    // buffer sizes.
    EXPECT_EQ (bufferSizes (mesh), std::make_pair (6 * 24, 4 * 3 * 4));
}

TEST_F (GlMeshTest, AFailedBuildLeavesTheLastMeshDrawn)
{
    auto& mesh = makeMesh (false, false);
    publishFan (mesh.standardStaging(), 4);
    EXPECT_EQ (drawCentre (mesh).getRed(), wireframeFront);

    // publish() catches the exception and returns false; the three half-built vertices never reach
    // the mesh.
    EXPECT_FALSE (mesh.standardStaging().publish ([] (auto& vertices, auto&) {
        vertices.resize (3);
        throw std::bad_alloc();
    }));
    EXPECT_EQ (drawCentre (mesh).getRed(), wireframeFront);
    EXPECT_EQ (mesh.getIndexCount(), 12u);
}
