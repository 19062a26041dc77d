/*
 * Drives a prepared engine through changes of disc speed, preview fraction and side count, then
 * reads its fields to see what was rebuilt and what was kept. The speed tests plant marks first,
 * such as a warm-up count of 7 or one groove point, because a reset shows only where a value has
 * left its starting state. The side tests watch the groove models and the level recorders
 * together, since both lists have to keep the same length.
 */
#include "engine/LatheEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr double hostRate = 44100.0;
constexpr double oversampledRate = 4.0 * hostRate;
constexpr double standardRpm = 100.0 / 3.0;

// The tests pass 100/3 rpm and a preview of 0.5 as unchanged values, so they depend on a prepared
// engine already holding both.
std::unique_ptr<LatheEngine> preparedEngine()
{
    auto engine = std::make_unique<LatheEngine> (0.05);
    engine->prepareEngine (hostRate, 1);
    engine->resetEngine();
    engine->lathe.grooveBuffer.setLength (oversampledRate);
    return engine;
}

/** A groove point written at `position`, so that an emptied ring shows. */
void writeGroovePoint (LatheEngine& engine, std::int64_t position)
{
    engine.lathe.grooveBuffer.writePoint (position, true, GroovePoint {}, 0.0f, 0.0f);
}
} // namespace

TEST (DiscSpeed, AnUnchangedSpeedAndPreviewKeepTheLatheRunningButDesignThePickupAgain)
{
    auto engine = preparedEngine();
    auto& chain = engine->lathe.playback.chain;
    // A lathe reset would bring this count to 0, as the next test shows, so a surviving 7 proves
    // that none took place.
    engine->lathe.warmupCount = 7;
    chain.designSeed = 42;
    // With the angles zeroed, a first angle other than 0 after the call shows that the chain was
    // designed again.
    chain.coilAngles = { 0.0, 0.0, 0.0, 0.0 };
    writeGroovePoint (*engine, 0);
    const auto writeIndex = engine->lathe.grooveBuffer.getWriteIndex();

    engine->setDiscSpeed (standardRpm, 0.5, 1000, 50000, hostRate);

    EXPECT_EQ (engine->lathe.warmupCount, 7u) << "the lathe was reset";
    EXPECT_NE (chain.coilAngles[0], 0.0) << "the pickup chain was not designed";
    EXPECT_EQ (engine->lathe.grooveBuffer.getWriteIndex(), writeIndex);

    // The selected side is configured on every call, in oversampled samples.
    const auto& side = *engine->lathe.sides[0];
    // Host positions are multiplied by four: 1000 becomes 4000 and 50000 becomes 200000.
    EXPECT_EQ (side.beginSample, 4000);
    EXPECT_EQ (side.endSample, 200000);
    EXPECT_EQ (side.sampleRate, oversampledRate);
}

TEST (DiscSpeed, AChangedPreviewResetsTheLatheButKeepsTheGrooveRing)
{
    auto engine = preparedEngine();
    engine->lathe.warmupCount = 7;
    writeGroovePoint (*engine, 0);
    const auto writeIndex = engine->lathe.grooveBuffer.getWriteIndex();
    // Without a written point both indexes would be 0, and the comparison below would pass even
    // for an emptied ring.
    ASSERT_GT (writeIndex, 0u);

    // The speed stays the same here, which separates two effects: a new preview restarts the
    // lathe, while emptying the ring takes a new speed.
    engine->setDiscSpeed (standardRpm, 0.25, 0, 44100, hostRate);

    EXPECT_EQ (engine->lathe.previewFraction, 0.25);
    EXPECT_EQ (engine->lathe.warmupCount, 0u);
    EXPECT_EQ (engine->lathe.grooveBuffer.getWriteIndex(), writeIndex);
}

TEST (DiscSpeed, EveryRevolutionTimeFollowsTheSpeedAndOnlyTheTracersStopAtTheSlowestTracedSpeed)
{
    struct Case
    {
        double rpm;
        double tracedRpm;
    };
    // At 10 rpm the tracers use 100/6 rpm, a revolution of 3.6 s instead of 6 s, while the other
    // fields follow the true speed.
    for (const auto c : { Case { 100.0 / 6.0, 100.0 / 6.0 }, Case { 45.0, 45.0 }, Case { 10.0, 100.0 / 6.0 } })
    {
        auto engine = preparedEngine();
        writeGroovePoint (*engine, 0);
        engine->setDiscSpeed (c.rpm, 0.5, 0, 44100, hostRate);

        const auto& lathe = engine->lathe;
        EXPECT_EQ (lathe.rpm, c.rpm);
        EXPECT_EQ (lathe.playback.chain.rpm, c.rpm);
        for (const auto& generator : lathe.playback.chain.crackleGenerators)
            EXPECT_EQ (generator.rpm, c.rpm);
        for (const auto& generator : lathe.playback.chain.clickGenerators)
            EXPECT_EQ (generator.rpm, c.rpm);
        EXPECT_EQ (lathe.sides[0]->rpm, c.rpm);

        // A new speed empties the groove ring and sets its revolution.
        EXPECT_EQ (lathe.grooveBuffer.getWriteIndex(), 0u);
        EXPECT_DOUBLE_EQ (lathe.grooveBuffer.samplesPerRevolution, 60.0 / c.rpm * lathe.grooveBuffer.rate);

        // The held excursion peak falls 0.2 mm per half revolution of host samples.
        EXPECT_DOUBLE_EQ (engine->excursionHighPassDetector.decayStep, 0.0002 / (60.0 / c.rpm * hostRate * 0.5));

        // The stylus tracers run at twice the lathe rate.
        for (const auto& tracer : lathe.playback.chain.tracers)
            EXPECT_DOUBLE_EQ (tracer.getSamplesPerRevolution(), 60.0 / c.tracedRpm * 2.0 * oversampledRate) << c.rpm;
    }

    // A fixed number guards the formula itself: at 100/6 rpm half a revolution lasts 1.8 s or
    // 79380 host samples, and 0.0002 / 79380 gives about 2.5195e-9.
    auto engine = preparedEngine();
    engine->setDiscSpeed (100.0 / 6.0, 0.5, 0, 44100, hostRate);
    EXPECT_NEAR (engine->excursionHighPassDetector.decayStep, 2.5195263290501393e-09, 1.0e-24);
}

TEST (DiscSides, SpansAreTheSidesInSeconds)
{
    auto engine = preparedEngine();
    engine->setNumSides (2);
    engine->lathe.sides[0]->configure (0, (std::int64_t) (10.0 * oversampledRate), standardRpm, 0.5, oversampledRate);
    engine->lathe.sides[1]->configure ((std::int64_t) (10.0 * oversampledRate), (std::int64_t) (20.0 * oversampledRate),
                                       standardRpm, 0.5, oversampledRate);

    // Three stale entries go in and two must come out, so the call has to replace the contents,
    // not append to them.
    std::vector<std::pair<double, double>> spans { { 1.0, 2.0 }, { 3.0, 4.0 }, { 5.0, 6.0 } };
    engine->getSideSpans (spans);
    ASSERT_EQ (spans.size(), 2u);
    EXPECT_EQ (spans[0], std::make_pair (0.0, 10.0));
    EXPECT_EQ (spans[1], std::make_pair (10.0, 20.0));
}

TEST (DiscSides, SidesGrowWithEmptyModelsAndTracksAndShrinkFromTheEnd)
{
    auto engine = preparedEngine();
    auto& sides = engine->lathe.sides;
    // The address marks the first model and the five slots mark the first recorder, so a rebuild
    // of either during growing or shrinking would show.
    const GrooveModel* first = sides[0].get();
    engine->levelRecorders[0].slots.resize (5);

    engine->setNumSides (3);
    ASSERT_EQ (sides.size(), 3u);
    ASSERT_EQ (engine->levelRecorders.size(), 3u);
    EXPECT_EQ (sides[0].get(), first);
    EXPECT_EQ (engine->levelRecorders[0].slots.size(), 5u);
    for (std::size_t i = 1; i < 3; ++i)
    {
        ASSERT_NE (sides[i], nullptr);
        EXPECT_EQ (sides[i]->beginSample, 0);
        EXPECT_EQ (sides[i]->endSample, 0);
        EXPECT_EQ (engine->levelRecorders[i].slotLength, 132300);
        EXPECT_EQ (engine->levelRecorders[i].lastSample, -1);
    }

    engine->setNumSides (1);
    ASSERT_EQ (sides.size(), 1u);
    EXPECT_EQ (sides[0].get(), first);
    EXPECT_EQ (engine->levelRecorders.size(), 1u);
    EXPECT_EQ (engine->levelRecorders[0].slots.size(), 5u);

    // A corrupt count never builds thousands of models.
    engine->setNumSides (100000);
    EXPECT_EQ (sides.size(), (std::size_t) LatheEngine::maximumSides);
    EXPECT_EQ (engine->levelRecorders.size(), (std::size_t) LatheEngine::maximumSides);
    // A negative count is treated as 0, which removes even the first side.
    engine->setNumSides (-3);
    EXPECT_TRUE (sides.empty());
    EXPECT_TRUE (engine->levelRecorders.empty());
}
