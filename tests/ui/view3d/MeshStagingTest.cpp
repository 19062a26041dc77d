/*
 * Checks the hand-over of meshes from a producer to a consumer through a staging object. The
 * producer gives publish a callback that fills a vertex and an index vector; take returns the
 * newest finished block, or null when nothing new has arrived. Test meshes are built from a serial
 * number that decides both their sizes and their contents, so a block mixed from two publishes can
 * be told from a whole one. The last test runs both sides at once on two threads.
 */
#include "ui/view3d/MeshStaging.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A mesh whose every vertex and index carries its serial, with a size that follows it. */
void fillNumbered (std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices, std::uint32_t serial)
{
    // Serial 100 gives 1 + 3 = 4 vertices and 3 × 10 = 30 indices. The loop appends, so the vertex
    // vector must arrive empty; leftovers would fail the size test in isComplete.
    const auto vertexCount = 1 + serial % 97;
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        vertices.push_back ({ { (float) serial, (float) i, 0 }, { 0, 0, 1 } });
    indices.assign (3 * (serial % 13 + 1), serial);
}

/** Whether the block holds the whole mesh `serial` and nothing else. */
bool isComplete (const MeshStagingBlock<StandardVertex>& block, std::uint32_t serial)
{
    if (block.vertices.size() != 1 + serial % 97 || block.indices.size() != 3 * (serial % 13 + 1)
        || block.indexCount != block.indices.size())
        return false;
    // The serials used here go up to 10000, which a float holds exactly, so comparing with == is
    // sound.
    for (const auto& v : block.vertices)
        if (v.position[0] != (float) serial)
            return false;
    for (auto index : block.indices)
        if (index != serial)
            return false;
    return true;
}
} // namespace

TEST (MeshStaging, TakesOnlyTheNewestPublishOnce)
{
    MeshStaging<StandardVertex> staging;
    EXPECT_EQ (staging.take(), nullptr);

    staging.publish ([] (auto& v, auto& i) { fillNumbered (v, i, 1); });
    staging.publish ([] (auto& v, auto& i) { fillNumbered (v, i, 2); });
    auto* block = staging.take();
    ASSERT_NE (block, nullptr);
    EXPECT_TRUE (isComplete (*block, 2));
    // A block is handed out once; without a new publish the next take has nothing.
    EXPECT_EQ (staging.take(), nullptr);

    // An empty mesh is published too, with its index count 0.
    staging.publish ([] (auto&, auto&) {});
    block = staging.take();
    // An empty mesh still gives a block, so the consumer can tell "now empty" from "nothing new".
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->indexCount, 0u);
    EXPECT_TRUE (block->vertices.empty());
}

TEST (MeshStaging, AFailedReservationPublishesNothing)
{
    MeshStaging<StandardVertex> staging;
    staging.publish ([] (auto& v, auto& i) { fillNumbered (v, i, 5); });
    // The callback throws after it has filled both vectors. The exception stays inside publish,
    // which returns false, and the half-made mesh 6 must not replace mesh 5.
    EXPECT_FALSE (staging.publish ([] (auto& v, auto& i) {
        fillNumbered (v, i, 6);
        throw std::bad_alloc();
    }));
    // The earlier publish is still the one waiting.
    auto* block = staging.take();
    ASSERT_NE (block, nullptr);
    EXPECT_TRUE (isComplete (*block, 5));

    EXPECT_FALSE (staging.publish ([] (auto&, auto&) { throw std::bad_alloc(); }));
    EXPECT_EQ (staging.take(), nullptr);
}

TEST (MeshStaging, AConsumerOnAnotherThreadOnlyEverSeesWholeMeshesAndEndsOnTheNewest)
{
    constexpr std::uint32_t meshCount = 10000;
    MeshStaging<StandardVertex> staging;
    std::atomic<bool> producerDone { false };

    std::thread producer ([&] {
        for (std::uint32_t serial = 1; serial <= meshCount; ++serial)
            staging.publish ([serial] (auto& v, auto& i) { fillNumbered (v, i, serial); });
        producerDone = true;
    });

    std::uint32_t lastTaken = 0, taken = 0, broken = 0, outOfOrder = 0;
    for (;;)
    {
        // The flag is read before the take. Read afterwards, the producer could publish its last
        // mesh and finish between the two, and the loop would end without that mesh.
        const bool finished = producerDone.load();
        if (auto* block = staging.take())
        {
            // An empty block gets serial 0, which fails both checks below, since serials start at
            // 1.
            const auto serial = block->vertices.empty() ? 0 : (std::uint32_t) block->vertices.front().position[0];
            broken += isComplete (*block, serial) ? 0u : 1u;
            // Serials must rise strictly: gaps are fine because newer meshes replace older ones,
            // but a repeat counts as an error.
            outOfOrder += serial > lastTaken ? 0u : 1u;
            lastTaken = serial;
            ++taken;
            block->freeStorage();
        }
        // A take after the producer had finished has seen its last publish.
        if (finished)
            break;
        std::this_thread::yield();
    }
    // The thread has to be joined before it is destroyed, or std::thread ends the program.
    producer.join();

    EXPECT_EQ (broken, 0u);
    EXPECT_EQ (outOfOrder, 0u);
    EXPECT_EQ (lastTaken, meshCount);
    EXPECT_GT (taken, 0u);
}
