/*
 * Moves finished meshes from the staging exchanges into a pair of GL buffers and draws them. A
 * draw of a dynamic mesh first takes the newest block, if there is one, and otherwise reuses what
 * the buffers hold.
 */
#include "ui/view3d/GlMesh.h"

using namespace juce::gl;

GlMesh::GlMesh (juce::OpenGLContext& contextToUse, bool isStatic, bool usesCoarse)
    : context (contextToUse)
{
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);
    staticMesh = isStatic;
    coarseLayout = usesCoarse;
}

GlMesh::~GlMesh()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
}

template <typename Vertex>
void GlMesh::uploadFrom (MeshStaging<Vertex>& staging)
{
    auto* block = staging.take();
    if (block == nullptr)
        return;

    // Set before the empty check, so that an empty block makes the next draw produce nothing
    // although the old data stays in the buffers.
    indexCount = block->indexCount;
    if (block->vertices.empty())
        return;

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (block->vertices.size() * sizeof (Vertex)), block->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (block->indexCount * sizeof (std::uint32_t)), block->indices.data(), GL_STATIC_DRAW);
    // glBufferData has copied the data by now, so the block's memory can go.
    block->freeStorage();
}

void GlMesh::upload() { uploadFrom (standard); }
void GlMesh::uploadCoarse() { uploadFrom (coarse); }
void GlMesh::uploadTextured() { uploadFrom (textured); }

void GlMesh::draw (const Attributes& attributes)
{
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (! staticMesh)
    {
        if (coarseLayout)
            uploadCoarse();
        else
            upload();
    }

    // Must follow the binding above: GL ties attribute pointers to the vertex buffer bound when
    // they are set.
    attributes.enable (context);
    glDrawElements (GL_TRIANGLES, (GLsizei) indexCount, GL_UNSIGNED_INT, nullptr);
    attributes.disable (context);
}
