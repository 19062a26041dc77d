#pragma once

#include "ui/view3d/MeshStaging.h"
#include "ui/view3d/ShaderSets.h"

/** One drawable triangle mesh of the 3D view: a GL vertex buffer and index buffer, and three
    staging exchanges (one per vertex layout) through which building threads hand finished
    meshes to the OpenGL thread. A dynamic mesh uploads the newest published data when it is
    drawn; a static mesh is uploaded explicitly and never by a draw. Between uploads the buffers
    keep the last data. The index count reaches the mesh only with the data it belongs to.
    Creation, uploads, draws and destruction run on the OpenGL thread with the context current;
    the staging exchanges are published to from the building thread.
*/
class GlMesh
{
public:
    /** Generates the vertex buffer, then the index buffer. */
    GlMesh (juce::OpenGLContext& context, bool isStatic, bool coarseLayout);

    /** Deletes the vertex buffer, then the index buffer; the staging storage goes with it. */
    ~GlMesh();

    GlMesh (const GlMesh&) = delete;
    GlMesh& operator= (const GlMesh&) = delete;

    MeshStaging<StandardVertex>& standardStaging() noexcept { return standard; }
    MeshStaging<CoarseVertex>& coarseStaging() noexcept { return coarse; }
    MeshStaging<TexturedVertex>& texturedStaging() noexcept { return textured; }

    /** Uploads the newest published data of one layout, when a new block arrived. A new empty
        block takes over its index count 0 and leaves the buffers alone. */
    void upload();
    void uploadCoarse();
    void uploadTextured();

    /** Binds the buffers, uploads first when the mesh is dynamic (from the coarse or the
        standard staging by its layout flag), enables the attribute set, draws the triangles and
        disables the set. The matching program must be in use. */
    void draw (const Attributes& attributes);

    bool isStatic() const noexcept { return staticMesh; }
    bool usesCoarseLayout() const noexcept { return coarseLayout; }
    GLuint getVertexBuffer() const noexcept { return vertexBuffer; }
    GLuint getIndexBuffer() const noexcept { return indexBuffer; }
    std::uint32_t getIndexCount() const noexcept { return indexCount; }

private:
    template <typename Vertex>
    void uploadFrom (MeshStaging<Vertex>& staging);

    bool staticMesh = false;
    bool coarseLayout = false;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::uint32_t indexCount = 0;
    MeshStaging<StandardVertex> standard;
    MeshStaging<CoarseVertex> coarse;
    MeshStaging<TexturedVertex> textured;
    juce::OpenGLContext& context;
};
