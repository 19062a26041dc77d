/*
 * Drives a whole lathe simulation block by block and checks what it sets up, puts out and writes
 * into its groove. A helper builds a configured and reset lathe, and a second one feeds it a
 * generated signal and collects the frames that the simulation leaves in the same block. The tests
 * then read the lathe's public state directly: counters, ring lengths, pitch, radius and groove
 * snapshots. State carries over from one run to the next on the same lathe, so consecutive
 * positions count as continued cutting and a large gap as a jump. Many expectations are exact,
 * without tolerance.
 */
#include "lathe/LatheSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// One revolution takes 60 / 33.33 = 1.8 s, which is 158760 samples at 88.2 kHz. The factor 1.8 in
// the tests below is this time.
constexpr double rpm33 = 100.0 / 3.0;
constexpr double outerRadius = 0.1463, innerRadius = 0.0532; // a 12-inch disc
constexpr double w0 = 75e-6, wMin = 50e-6, land = 25e-6;
// Peak excursion in metres of a sine is velocity / (2 pi f): 0.07 / 6283.19 = 11.14 um.
constexpr double unitDisplacement = 0.07 / 6283.185307179586; // 7 cm/s at 1 kHz

// The order matters: makeLathe treats each value below hifi as a direct lathe output. The enum is
// unscoped so that its values convert to the integer field pickupType.
enum Pickup : std::int32_t
{
    latheInput = 0,
    latheFeedback = 1,
    hifi = 2
};

// The tests fill this by position, as in { rate, hifi, true, fixedPitch }, so reordering the
// fields would silently change or break them.
struct Setup
{
    double rate = 88200.0;
    std::int32_t pickup = latheInput;
    bool freeRunning = false;
    // Metres per revolution: 1/7000 is 142.9 um, or 7 lines per mm. At 0 the pitch is computed
    // from the groove itself.
    double fixedPitch = 0.0;
    double sideSeconds = 600.0;
};

/** A lathe cutting one side of a 12-inch disc at 33 1/3 rpm, recording its groove, configured
    and reset as the engine does it. The pickup chain is designed for Hifi, defects off. */
std::unique_ptr<LatheSimulation> makeLathe (const Setup& setup)
{
    auto lathe = std::make_unique<LatheSimulation> (0.05);
    lathe->sides.push_back (std::make_unique<GrooveModel>());
    GrooveModel& side = *lathe->sides[0];
    side.configure (0, (std::int64_t) (setup.sideSeconds * setup.rate), rpm33, 0.5, setup.rate);
    side.configureWithMarkers (outerRadius, innerRadius, rpm33, w0, wMin, land, 0.001, 1.0, setup.fixedPitch, 0.0, 0.5, 1.0,
                               1.0, unitDisplacement, 1.0, 1.0);

    lathe->fixedPitch = setup.fixedPitch;
    lathe->playheadMode = setup.freeRunning ? 1 : 0;
    lathe->pickupType = setup.pickup;
    // Must agree with pickupType. It is set before the configuration and the reset because both
    // place the crossfade counter according to it.
    lathe->latheOutputSelected = setup.pickup < hifi;
    lathe->freeRadius = 0.1;
    lathe->grooveRecording = true;
    lathe->configureSimulation (setup.rate, 11);

    auto& chain = lathe->playback.chain;
    chain.fs = setup.rate;
    // The chain is designed for hifi whatever setup.pickup says, so a test can start on a lathe
    // output and switch to the pickup later.
    chain.pickupModel = hifi;
    chain.update();
    chain.applyWear (false, false, 0.0);
    chain.applyDust (false, false, 0.0, 0.0, 0.0);
    chain.applyNoise (false, false, 0.0);
    // Comes last, so that the run starts from cleared state with the crossfade already resting at
    // the end that belongs to the selected output.
    lathe->resetSimulation();
    return lathe;
}

using Signal = std::function<StereoFrame (std::int64_t)>;

StereoFrame silence (std::int64_t) { return {}; }

/** Runs `frames` frames of `signal` (indexed from 0 at `position`) through the lathe in blocks
    of `blockSize`; returns the output frames. */
std::vector<StereoFrame> cut (LatheSimulation& lathe, std::int64_t position, std::int64_t frames, bool playing,
                              const Signal& signal = silence, int blockSize = StereoBlock::maxFrames)
{
    std::vector<StereoFrame> out;
    out.reserve ((std::size_t) frames);
    for (std::int64_t done = 0; done < frames; done += blockSize)
    {
        StereoBlock block;
        // The last block takes only what is left: 100 frames in blocks of 32 run as 32, 32, 32 and
        // 4.
        block.count = (int) std::min<std::int64_t> (blockSize, frames - done);
        for (int i = 0; i < block.count; ++i)
            block[i] = signal (done + i);
        // The block is both input and output. The signal written above is replaced in place, and
        // the copy below reads the result.
        lathe.simulateBlock (block, position + done, playing);
        out.insert (out.end(), block.frames.begin(), block.frames.begin() + block.count);
    }
    return out;
}

/** A sine of `amplitude` (full scale 1) at `frequency`, the same on both channels. */
Signal lateralTone (double frequency, double amplitude, double rate)
{
    // Captures by value, because the returned function outlives the parameters.
    return [=] (std::int64_t n) {
        const double x = amplitude * std::sin (2.0 * M_PI * frequency * (double) n / rate);
        return StereoFrame { x, x };
    };
}

/** Every length and coefficient that the configuration sets, in one list. */
std::vector<double> configurationOf (const LatheSimulation& lathe)
{
    const PitchComputer& p = lathe.pitchComputer;
    std::vector<double> values {
        (double) p.previewLength, (double) p.widthTree.getWindow(), (double) p.previewRing.getLength(),
        (double) p.edgeRing.getLength(), (double) p.spacingTree.getWindow(), (double) p.innerHistory.getLength(),
        (double) p.radiusHistory.getLength(), (double) p.landMaxTree.getWindow(), (double) p.landMinTree.getWindow(),
        (double) lathe.previewInputDelay.getLength(), (double) lathe.inputDelay.getLength(), (double) lathe.cuttingDelay.getLength(),
        (double) lathe.halfWidthDelay.getLength(), (double) lathe.latheOutputDelay.getLength(),
        (double) lathe.geometryTracker.getDelay(), (double) lathe.crossfadeLength, (double) lathe.grooveWarmupLength,
        (double) lathe.grooveBuffer.getCapacity(), lathe.widthRising.b0, lathe.widthRising.a1, lathe.widthFalling.b0,
        lathe.widthFalling.a1, lathe.ratioSmoother.b0, lathe.ratioSmoother.a1, lathe.cutterHead.heatRate,
        lathe.cutterHead.hold.a1, lathe.playback.outputEqualiser.velocitySection.b0, lathe.cutterFeedback.drive,
        lathe.cutterFeedback.channels[1].saturationSplit.b0
    };
    for (const FilterSection* section : { &lathe.subsonicFilter, &lathe.cuttingFilter, &lathe.referenceCurve, &lathe.cutCurve,
                                          &lathe.errorSmoother, &lathe.cutWeighting.sections.back() })
        for (double c : { section->b0, section->b1, section->b2, section->a1, section->a2 })
            values.push_back (c);
    for (const auto& ring : lathe.trackerHoldRings)
        values.push_back ((double) ring.getLength());
    return values;
}

// The range is [from, to), and an empty one gives 0. The caller must keep it inside the list: with
// unsigned indices, n - 2000 wraps for a smaller n, which is why the fill count is asserted first.
double peakOf (const std::vector<float>& levels, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max (peak, (double) std::abs (levels[i]));
    return peak;
}
} // namespace

//==============================================================================
TEST (LatheConfiguration, SizesTheRingsFromRateSpeedAndPreviewAndRepeatsExactly)
{
    auto lathe = std::make_unique<LatheSimulation> (0.01);
    lathe->sides.push_back (std::make_unique<GrooveModel>());
    EXPECT_EQ (lathe->crossfadeLength, 1600u);

    // 96 kHz oversampled twice, 33 1/3 rpm, half a revolution of preview.
    const double fs = 192000.0;
    lathe->configureSimulation (fs, 5);
    const PitchComputer& p = lathe->pitchComputer;
    // 192000 samples/s * 1.8 s * 0.5 = 172800. The radius history holds the full revolution,
    // 345600.
    EXPECT_EQ (p.previewLength, 172800u);
    EXPECT_EQ (p.radiusHistory.getLength(), 345600u);
    EXPECT_EQ (p.innerHistory.getLength(), 172800u);
    EXPECT_EQ (p.landMaxTree.getWindow(), 14770u); // ceil(192000 / 13)
    EXPECT_EQ (p.landMinTree.getWindow(), 14770u);
    EXPECT_EQ (lathe->previewInputDelay.getLength(), 172800u);
    // 9600 / 192000 = 50 ms of fade. The warm-up below is 57600 / 192000 = 0.3 s.
    EXPECT_EQ (lathe->crossfadeLength, 9600u);
    EXPECT_EQ (lathe->crossfadeCount, 0u); // "Lathe: Input" is selected
    EXPECT_EQ (lathe->grooveWarmupLength, 57600u);

    const auto first = configurationOf (*lathe);
    // The second call works on an object that is already configured, so any value that accumulates
    // instead of being set anew makes the lists differ.
    lathe->configureSimulation (fs, 5);
    EXPECT_EQ (configurationOf (*lathe), first);

    // The cutter feedback takes its tolerances from the seed handed over.
    CutterFeedback same, other;
    same.configure (fs, 5);
    other.configure (fs, 6);
    EXPECT_EQ (lathe->cutterFeedback.channels[0].saturationSplit.b0, same.channels[0].saturationSplit.b0);
    // The different seed has to give a different value, or the equality above would also hold for
    // a configuration that ignores its seed.
    EXPECT_NE (lathe->cutterFeedback.channels[0].saturationSplit.b0, other.channels[0].saturationSplit.b0);
}

TEST (LatheConfiguration, TrackerDelaySizesTheAlignmentLinesAndLowRatesKeepFiniteSections)
{
    struct Case
    {
        double rate;
        std::uint32_t trackerDelay;
    };
    // The delay stays near 0.89 ms and is a whole number of samples. Each doubling of the rate
    // gives twice the delay plus one: 78, 157, 315.
    for (const auto& c : { Case { 88200.0, 78 }, Case { 176400.0, 157 }, Case { 352800.0, 315 } })
    {
        auto lathe = makeLathe ({ c.rate });
        EXPECT_EQ (lathe->geometryTracker.getDelay(), c.trackerDelay) << c.rate;
        // These lines must all equal the tracker's delay so that the delayed signals stay aligned
        // with its result.
        for (std::uint32_t length : { lathe->inputDelay.getLength(), lathe->cuttingDelay.getLength(),
                                      lathe->halfWidthDelay.getLength(), lathe->trackerHoldRings[0].getLength(),
                                      lathe->trackerHoldRings[2].getLength() })
            EXPECT_EQ (length, c.trackerDelay) << c.rate;
    }

    // "Eco" at 22.05 kHz runs the lathe at 44.1 kHz: the 30 kHz "Velocity" high-pass takes its
    // fallback, whose magnitude at 1 kHz is 1, and the subsonic and cutting sections stay finite.
    auto low = makeLathe ({ 44100.0 });
    const auto& velocity = low->playback.outputEqualiser.velocitySection;
    EXPECT_EQ (velocity.b0, 0.0);
    EXPECT_EQ (velocity.b1, -1.0);
    EXPECT_EQ (velocity.a1, 0.0);
    for (double c : configurationOf (*low))
        EXPECT_TRUE (std::isfinite (c));
}

TEST (LatheConfiguration, RescalesEverySideToTheNewRateAndLeavesAnUnconfiguredSideWhereItIs)
{
    auto lathe = makeLathe ({ 88200.0 });
    GrooveModel& side = *lathe->sides[0];
    side.configure (882000, 1764000, rpm33, 0.5, 88200.0); // 10 s to 20 s
    lathe->sides.push_back (std::make_unique<GrooveModel>());

    lathe->configureSimulation (176400.0, 11);
    // Times in seconds are kept while sample positions scale: 10 s moves from 882000 to 1764000.
    EXPECT_EQ (side.beginSample, 1764000);
    EXPECT_EQ (side.endSample, 3528000);
    EXPECT_EQ (side.sampleRate, 176400.0);
    EXPECT_DOUBLE_EQ (side.samplesPerRevolution, 1.8 * 176400.0);

    // Zero bounds scale to zero, so this side takes over only the new rate.
    const GrooveModel& fresh = *lathe->sides[1];
    EXPECT_EQ (fresh.beginSample, 0);
    EXPECT_EQ (fresh.endSample, 0);
    EXPECT_EQ (fresh.sampleRate, 176400.0);
}

//==============================================================================
TEST (LatheSimulation, StoppedTransportIsSilentAndTheFirstPlayingBlockSeedsFromThePlacement)
{
    const double rate = 88200.0;
    auto lathe = makeLathe ({ rate });
    const std::int64_t start = (std::int64_t) (10.0 * rate);
    // A marker value that no cut here would produce, so the check below shows that the stopped
    // transport left the position alone.
    lathe->syncedPosition = 1234;
    const double radiusBefore = lathe->pitchComputer.radius;

    for (const auto& frame : cut (*lathe, start, 2000, false, lateralTone (1000.0, 0.5, rate)))
        EXPECT_EQ (frame, (StereoFrame { 0.0, 0.0 }));
    EXPECT_EQ (lathe->grooveBuffer.getRing().fillCount, 0u);
    EXPECT_EQ (lathe->syncedPosition, 1234);
    EXPECT_EQ (lathe->pitchComputer.radius, radiusBefore);
    EXPECT_FALSE (lathe->lastPlaying);

    // Before any placement the side is a straight groove over 1000 revolutions; the block
    // arrives at preview time, half a revolution (0.9 s) ahead of the groove being cut.
    cut (*lathe, start, 32, true);
    EXPECT_TRUE (lathe->lastPlaying);
    EXPECT_EQ (lathe->syncedPosition, start + 32);
    // 10 s minus the 0.9 s of preview is 9.1 s, or 5.056 revolutions. Of 93.1 mm spread over 1000
    // revolutions that is 0.471 mm, so the radius is 145.829 mm. The 32 frames cut move it far
    // less than the tolerance.
    const double placed = outerRadius - (outerRadius - innerRadius) * (9.1 / 1.8) / 1000.0;
    EXPECT_NEAR (lathe->pitchComputer.radius, placed, 2.0e-6);
}

TEST (LatheSimulation, AJumpOfMoreThan4095SamplesReseedsThePlacement)
{
    // Seeding restarts the warm-up at the tracker's delay; a block that follows on keeps it.
    for (const auto& [jump, reseeds] : { std::pair { 4095, false }, std::pair { -4095, false }, std::pair { 4096, true },
                                         std::pair { -4096, true } })
    {
        auto lathe = makeLathe ({ 88200.0 });
        cut (*lathe, 100000, 64, true);
        // A count far above anything reached here. Seeding sets it back to the tracker's delay, 78
        // at this rate, so a value below the marker afterwards proves a reseed.
        lathe->warmupCount = 1000000;
        cut (*lathe, 100064 + jump, 32, true);
        EXPECT_EQ (lathe->warmupCount < 1000000, reseeds) << jump;
        EXPECT_EQ (lathe->syncedPosition, 100064 + jump + 32);
    }

    // Another side selected reseeds too.
    auto lathe = makeLathe ({ 88200.0 });
    lathe->sides.push_back (std::make_unique<GrooveModel>());
    lathe->sides[1]->configure (0, 1000000, rpm33, 0.5, 88200.0);
    cut (*lathe, 100000, 64, true);
    lathe->selectedSide = 1;
    lathe->warmupCount = 1000000;
    // The position follows on without a gap, so only the change of side can cause the seeding.
    cut (*lathe, 100064, 32, true);
    EXPECT_EQ (lathe->extremesSide, 1);
    EXPECT_LT (lathe->warmupCount, 1000000u);
}

TEST (LatheSimulation, FreeRunningPlaysAtTheFreeRadiusWhateverThePitchComputerReached)
{
    const double rate = 88200.0;
    auto play = [&] (double fixedPitch, double freeRadius) {
        auto lathe = makeLathe ({ rate, hifi, true, fixedPitch });
        lathe->freeRadius = freeRadius;
        // Playing is false, yet the lathe cuts and sounds: in free-running mode it does not wait
        // for the transport.
        return cut (*lathe, 0, 20000, false, lateralTone (3000.0, 0.5, rate));
    };

    const auto reference = play (1.0 / 7000.0, 0.06);
    const auto otherPitch = play (1.0 / 1000.0, 0.06);
    const auto otherRadius = play (1.0 / 7000.0, 0.12);

    double energy = 0.0, pitchDifference = 0.0, radiusDifference = 0.0;
    for (std::size_t i = 10000; i < reference.size(); ++i)
    {
        energy += reference[i][0] * reference[i][0];
        pitchDifference = std::max (pitchDifference, std::abs (reference[i][0] - otherPitch[i][0]));
        radiusDifference = std::max (radiusDifference, std::abs (reference[i][0] - otherRadius[i][0]));
    }
    // Rules out that the exact equality below merely compares two silent outputs.
    EXPECT_GT (energy, 1.0);
    // No tolerance: the pitch must not enter the playback at all, whereas another free radius has
    // to change it audibly in the numbers.
    EXPECT_EQ (pitchDifference, 0.0);
    EXPECT_GT (radiusDifference, 1.0e-4);
}

TEST (LatheSimulation, SwitchingBetweenLatheAndPickupCrossfadesLinearlyOver50Milliseconds)
{
    // A constant input, and an acting breaker that silences the pickup: the fade takes the
    // lathe signal, the constant, down to silence and back up.
    const double rate = 88200.0, level = 0.5;
    auto lathe = makeLathe ({ rate, latheInput, true });
    lathe->cutterHead.setBreakerMode (CutterHead::breakerAction);
    lathe->cutterHead.breakerTripped = true;
    const Signal constant = [&] (std::int64_t) { return StereoFrame { level, level }; };
    // Fills the delay lines with the constant, so the lathe output already stands at the full
    // level when the switch comes.
    cut (*lathe, 0, 20000, false, constant);

    const std::uint32_t length = lathe->crossfadeLength;
    ASSERT_EQ (length, 4410u);

    // Both fields have to change together, as makeLathe sets them.
    lathe->pickupType = hifi;
    lathe->latheOutputSelected = false;
    // The 100 frames past the fade show that the counter stops at its full length. Blocks of 25
    // make the fade span many block borders, and the step of 7 checks frames at varying places
    // within them.
    const auto toPickup = cut (*lathe, 0, length + 100, false, constant, 25);
    for (std::size_t i = 0; i < toPickup.size(); i += 7)
    {
        // The counter is 0 on the lathe and the full length on the pickup. Halfway, at 2205 of
        // 4410, the weight is 0.5 and the output 0.25.
        const double w = std::min ((double) i / length, 1.0);
        EXPECT_NEAR (toPickup[i][0], (1.0 - w) * level, 1.0e-12) << i;
    }
    EXPECT_EQ (lathe->crossfadeCount, length);

    lathe->pickupType = latheInput;
    lathe->latheOutputSelected = true;
    // Only half the fade runs back, so the counter ends in the middle, at 4410 - 2205 = 2205, and
    // the reset below has a fade to end.
    const auto back = cut (*lathe, 0, length / 2, false, constant, 25);
    for (std::size_t i = 0; i < back.size(); i += 7)
        EXPECT_NEAR (back[i][0], (double) i / length * level, 1.0e-12) << i;
    EXPECT_EQ (lathe->crossfadeCount, length - length / 2);

    // A reset ends the fade at once.
    lathe->resetSimulation();
    // The reset picks the end of the fade from latheOutputSelected: 0 with the lathe output, the
    // full length with the pickup.
    EXPECT_EQ (lathe->crossfadeCount, 0u);
    lathe->latheOutputSelected = false;
    lathe->resetSimulation();
    EXPECT_EQ (lathe->crossfadeCount, length);
}

TEST (LatheSimulation, GroovePointsStopAtTheInnerRadius)
{
    // A fixed pitch of 2 mm per revolution near the end of the placed groove: the radius crosses
    // the inner radius within a few thousand samples.
    const double rate = 88200.0;
    auto lathe = makeLathe ({ rate, latheInput, false, 0.002 });
    // With the preview taken off, cutting starts at 1798.1 s, 98 um outside the inner radius. At 2
    // mm per revolution that distance takes about 7800 samples.
    const auto start = (std::int64_t) (1799.0 * rate);
    cut (*lathe, start, 40000, true, lateralTone (1000.0, 0.1, rate));

    const auto& ring = lathe->grooveBuffer.getRing();
    ASSERT_GT (ring.fillCount, 100u);
    // Writing must have stopped well before the run ended, or the bound on the points below would
    // prove nothing about the stop.
    ASSERT_LT (ring.lastPosition, start + 40000 - 1000);

    const auto snapshot = lathe->grooveBuffer.takeSnapshot (0);
    for (std::uint64_t i = 0; i < snapshot->fillCount; ++i)
        ASSERT_GE (snapshot->points[i].centre, innerRadius) << i;
    // The last point lies within 64 samples of travel, about 0.8 um, of the limit, so writing does
    // not stop too early either.
    EXPECT_LT (snapshot->points[snapshot->fillCount - 1].centre, innerRadius + 0.002 / (1.8 * rate) * 64);
}

TEST (LatheSimulation, AnActingBreakerWritesNoPointAndSilencesThePickupButNotTheLathe)
{
    const double rate = 88200.0;
    for (std::int32_t pickup : { latheInput, latheFeedback, hifi })
    {
        auto lathe = makeLathe ({ rate, pickup, true, 1.0 / 7000.0 });
        lathe->cutterHead.setBreakerMode (CutterHead::breakerAction);
        lathe->cutterHead.breakerTripped = true;
        const auto out = cut (*lathe, 0, 20000, false, lateralTone (1000.0, 0.5, rate));

        double energy = 0.0;
        for (std::size_t i = 10000; i < out.size(); ++i)
            energy += out[i][0] * out[i][0];
        // Holds for each of the three pickups, since the breaker acts on the groove whichever
        // output is selected.
        EXPECT_EQ (lathe->grooveBuffer.getRing().fillCount, 0u) << pickup;
        if (pickup == hifi)
            EXPECT_EQ (energy, 0.0);
        else
            EXPECT_GT (energy, 1.0) << pickup;
    }
}

//==============================================================================
TEST (LatheReset, DropsAPendingModelChangeAndClearsTheRingOnlyWhileFreeRunning)
{
    for (const bool freeRunning : { false, true })
    {
        auto lathe = makeLathe ({ 88200.0, hifi, freeRunning, 1.0 / 7000.0 });
        const std::int64_t start = 500000;
        cut (*lathe, start, 10000, true, lateralTone (1000.0, 0.3, 88200.0));
        ASSERT_GT (lathe->grooveBuffer.getRing().fillCount, 0u);

        lathe->playback.chain.updatePending = true;
        lathe->resetSimulation();
        EXPECT_FALSE (lathe->playback.chain.updatePending);
        // Synchronised, the ring's points belong to programme positions and survive the reset.
        // Free running, they are dropped.
        EXPECT_EQ (lathe->grooveBuffer.getRing().fillCount == 0, freeRunning);
        // A reset starts the warm-up from 0, unlike seeding, which starts it at the tracker's
        // delay.
        EXPECT_EQ (lathe->warmupCount, 0u);
        EXPECT_EQ (lathe->cutDistortion, 0.0);
    }
}

TEST (LatheReset, AFixedPitchSideStartsAtItsPitchWithoutATransient)
{
    const double pitch = 1.0 / 7000.0; // 7 lines per mm
    auto lathe = makeLathe ({ 88200.0, latheInput, false, pitch });
    const std::int64_t start = 441000;
    cut (*lathe, start, 32, true);
    EXPECT_NEAR (lathe->pitchComputer.pitch, 142.857e-6, 1.0e-9);
    for (int block = 0; block < 20; ++block)
    {
        cut (*lathe, start + 32 + 32 * block, 32, true);
        // Twenty further blocks must hold the pitch to rounding error, so a smoother still
        // settling after the seed would fail here.
        EXPECT_NEAR (lathe->pitchComputer.pitch, pitch, 1.0e-15) << block;
    }

    // The width follower starts at rest on the initial width.
    EXPECT_NEAR (lathe->widthFollower, -w0 / 2.0, 1.0e-12);
}

//==============================================================================
TEST (LatheSimulation, FreeRunningFixedPitchSpansTheSideInTheTimeOfItsRevolutions)
{
    // 93.1 mm of radius at 7 lines per mm and 33 1/3 rpm: 651.7 revolutions, 19.55 minutes.
    const double rate = 88200.0, sideMinutes = 10.0;
    auto lathe = makeLathe ({ rate, latheInput, true, 1.0 / 7000.0, sideMinutes * 60.0 });
    // Two and a half revolutions, 4.5 s, run before the statistics are read.
    cut (*lathe, 0, (std::int64_t) (2.5 * 1.8 * rate), false);

    const double minutes = (outerRadius - innerRadius) * 1000.0 * 7.0 / rpm33;
    EXPECT_NEAR (minutes, 19.55, 0.01);
    EXPECT_NEAR (lathe->spanSeconds / 60.0, minutes, 0.005 * minutes);
    // Usage is the side's length over the time the disc holds: 10 / 19.55 = 0.51.
    EXPECT_NEAR (lathe->sideUsage, sideMinutes / minutes, 0.005 * sideMinutes / minutes);
}

TEST (LatheSimulation, ANeverConfiguredSideLetsTheFreePositionRunWithoutStatistics)
{
    auto lathe = makeLathe ({ 88200.0, latheInput, true });
    lathe->sides.push_back (std::make_unique<GrooveModel>());
    lathe->selectedSide = 1;
    cut (*lathe, 0, 3200, false, lateralTone (1000.0, 0.3, 88200.0));
    EXPECT_EQ (lathe->freePosition, 3200);
    EXPECT_EQ (lathe->spanSeconds, 0.0);
    EXPECT_EQ (lathe->sideUsage, 0.0);
}

TEST (LatheSimulation, AReferenceToneCutsItsPeakExcursionAndVelocity)
{
    // -6 dBFS is the reference level of 7 cm/s: a 1 kHz tone there swings the cutter by
    // 0.07 / (2 pi 1000) = 11.14 um, laterally only for the same signal on both channels.
    const double rate = 88200.0, reference = std::pow (10.0, -6.0 / 20.0);
    auto lathe = makeLathe ({ rate, latheInput, true });
    lathe->inverseReference = 1.0 / reference;
    // A full-scale sample now means 11.14 um / 0.501 = 22.2 um, so the tone at amplitude 0.501
    // swings by 11.14 um again.
    lathe->displacementPerUnit = unitDisplacement * lathe->inverseReference;
    cut (*lathe, 0, (std::int64_t) (1.5 * rate), false, lateralTone (1000.0, reference, rate));

    const auto snapshot = lathe->grooveBuffer.takeSnapshot (0);
    const std::size_t n = snapshot->fillCount;
    ASSERT_GT (n, 2000u);
    // The stored levels are scaled, and dividing by the scale gives metres. Only the last 2000
    // points count, after the start has settled.
    const double lateral = peakOf (snapshot->lateralLevel, n - 2000, n) / GrooveBuffer::Buffer::lateralScale;
    const double vertical = peakOf (snapshot->verticalLevel, n - 2000, n) / GrooveBuffer::Buffer::verticalScale;
    EXPECT_NEAR (lateral, 11.14e-6, 0.02e-6);
    EXPECT_LT (vertical, 1.0e-12);

    for (double held : lathe->cutterHead.heldVelocity)
        EXPECT_NEAR (held * std::sqrt (2.0), 0.070, 0.0007);
}

TEST (LatheSimulation, LatheInputLeavesAfterTheAlignmentRingAndTheTrackerDelay)
{
    for (const double rate : { 88200.0, 176400.0, 352800.0 })
    {
        auto lathe = makeLathe ({ rate, latheInput, true });
        const std::uint32_t latency = lathe->latheOutputDelay.getLength() + lathe->geometryTracker.getDelay();
        const auto out = cut (*lathe, 0, latency + 64, false, [] (std::int64_t n) {
            // Different values on the two channels would reveal a swap, and exact comparison any
            // change of gain or spread over neighbouring frames.
            return n == 0 ? StereoFrame { 1.0, -0.5 } : StereoFrame {};
        });

        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const StereoFrame expected = i == latency ? StereoFrame { 1.0, -0.5 } : StereoFrame {};
            EXPECT_EQ (out[i], expected) << rate << " at " << i;
        }
    }
}

TEST (LatheSimulation, CuttingDistortionGrowsWithTheFootprintAndTheEdgeLimit)
{
    // A 1 kHz tone at a radius of 10 cm: at the reference excursion the cut is exact; at 0.1 mm
    // the slopes are so steep that the cutter's footprint rounds the walls; at 1 mm the edges
    // are clipped at 0.5 mm as well.
    const double rate = 88200.0;
    // The steepness is the cutter's peak velocity over the groove speed, 2 pi * 0.1 / 1.8 = 0.349
    // m/s. At 11 um it is 0.069 / 0.349 = 0.2, at 0.1 mm 1.8 and at 1 mm 18.
    auto distortionAt = [&] (double peakExcursion) {
        auto lathe = makeLathe ({ rate, latheInput, true, 1.0 / 7000.0 });
        lathe->displacementPerUnit = peakExcursion;
        cut (*lathe, 0, (std::int64_t) (0.8 * rate), false, lateralTone (1000.0, 1.0, rate));
        return lathe->cutDistortion;
    };

    EXPECT_LT (distortionAt (11.0e-6), 1.0e-12);
    const double rounded = distortionAt (100.0e-6);
    EXPECT_GT (rounded, 0.01);
    EXPECT_LT (rounded, 0.1);
    EXPECT_GT (distortionAt (1.0e-3), 0.5);
}
