#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

/** Vertex layouts of the 3D view's meshes: packed 32-bit floats, matching the attribute sets. */
struct StandardVertex
{
    float position[3];
    float normal[3];
};

struct CoarseVertex
{
    float position[3];
    float statistics[4]; ///< excursion, groove width, velocity, land
};

struct TexturedVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

static_assert (sizeof (StandardVertex) == 24 && sizeof (CoarseVertex) == 28 && sizeof (TexturedVertex) == 32,
               "vertex layouts are packed floats");

/** One finished mesh on its way to the OpenGL thread: vertices, indices of independent
    triangles, the index count that travels with them, and whether it is new. */
template <typename Vertex>
struct MeshStagingBlock
{
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint32_t indexCount = 0;
    bool fresh = false;

    /** Empties both arrays and gives their storage back. */
    void freeStorage()
    {
        std::vector<Vertex>().swap (vertices);
        std::vector<std::uint32_t>().swap (indices);
    }
};

/** Hands finished meshes from one building thread to the OpenGL thread without a lock or a
    copy: a triple buffer of staging blocks. The builder fills its own block in place and
    publishes it; the OpenGL thread takes the newest published block and uploads from it in
    place. Each of the three blocks is held by exactly one of: the producer, the published slot,
    the consumer. A publish that the consumer has not taken yet is replaced by a newer one and
    never drawn.
    [publish: one building thread at a time; take: the OpenGL thread]
*/
template <typename Vertex>
class MeshStaging
{
public:
    using Block = MeshStagingBlock<Vertex>;

    MeshStaging() = default;
    MeshStaging (const MeshStaging&) = delete;
    MeshStaging& operator= (const MeshStaging&) = delete;

    /** Empties the producer's block, lets `fill (vertices, indices)` append the mesh, and
        publishes it with its index count. When `fill` throws std::bad_alloc the block is
        emptied and nothing is published: the consumer keeps what it has. Returns whether a
        mesh was published. [building thread] */
    template <typename Fill>
    bool publish (Fill&& fill)
    {
        Block* block = producer;
        block->vertices.clear();
        block->indices.clear();
        try
        {
            fill (block->vertices, block->indices);
        }
        catch (const std::bad_alloc&)
        {
            block->freeStorage();
            return false;
        }
        block->indexCount = (std::uint32_t) block->indices.size();
        block->fresh = true;
        producer = published.exchange (block);
        return true;
    }

    /** The newest published block when one arrived since the last take, else null. The block
        stays the consumer's until the next take. [OpenGL thread] */
    Block* take()
    {
        consumer->fresh = false;
        consumer = published.exchange (consumer);
        return consumer->fresh ? consumer : nullptr;
    }

private:
    std::array<Block, 3> blocks;
    Block* producer = &blocks[0];
    std::atomic<Block*> published { &blocks[1] };
    Block* consumer = &blocks[2];
};
