#include "lathe/LatheSimulation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
constexpr double rpm33 = 100.0 / 3.0;
constexpr double outer = 0.1463, inner = 0.0532;
constexpr double w0 = 75e-6, wMin = 50e-6, land = 25e-6;
constexpr double revolution = 1.8 * rate; // 79380 samples at 33 1/3 rpm

struct Lathe
{
    explicit Lathe (double fixedPitch = 0.0, double dynamicLand = 0.0, double minimalWidth = wMin)
        : lathe (0.01)
    {
        lathe.sides.push_back (std::make_unique<GrooveModel>());
        side().configure (0, (std::int64_t) (60.0 * rate), rpm33, 0.5, rate);
        side().configureWithMarkers (outer, inner, rpm33, w0, minimalWidth, land, 0.001, 1.0, fixedPitch, dynamicLand, 0.5,
                                     1.0, 1.0, 0.07 / 6283.185307179586, 1.0, 1.0);
        lathe.fixedPitch = fixedPitch;
        lathe.pitchComputer.configure (rate, rpm33, 0.5);
        lathe.pitchComputer.resetSmoother (fixedPitch);
    }

    GrooveModel& side() { return *lathe.sides[0]; }

    // Cuts `frames` of a lateral tone (L = R) or a vertical tone (L = -R) of `amplitude` metres
    // from `position` on; returns the radius of the last frame.
    double cut (std::int64_t position, std::int64_t frames, double frequency = 0.0, double amplitude = 0.0, bool vertical = false)
    {
        double lastRadius = 0.0;
        for (std::int64_t done = 0; done < frames; done += StereoBlock::maxFrames)
        {
            StereoBlock block;
            block.count = (int) std::min<std::int64_t> (StereoBlock::maxFrames, frames - done);
            for (int i = 0; i < block.count; ++i)
            {
                const double x = amplitude * std::sin (2.0 * M_PI * frequency * (double) (position + done + i) / rate);
                block[i] = { x, vertical ? -x : x };
            }
            double halfWidths[StereoBlock::capacity], radii[StereoBlock::capacity];
            lathe.computeGeometry (block, halfWidths, radii, position + done);
            lastRadius = radii[block.count - 1];
            lastHalfWidth = halfWidths[block.count - 1];
        }
        return lastRadius;
    }

    LatheSimulation lathe;
    double lastHalfWidth = 0.0;
};
} // namespace

TEST (PitchComputer, ConfigurationSizesFromRateSpeedAndPreview)
{
    PitchComputer computer;
    computer.configure (192000.0, rpm33, 0.5);
    EXPECT_EQ (computer.previewLength, 172800u);
    EXPECT_EQ (computer.radiusHistory.getLength(), 345600u);
    EXPECT_EQ (computer.innerHistory.getLength(), 172800u);
    EXPECT_EQ (computer.spacingTree.getWindow(), 172801u);
    EXPECT_EQ (computer.landMaxTree.getWindow(), 14770u);
    EXPECT_EQ (computer.previewRing.getLength(), 172800u);

    // The fixed-pitch smoother has unit gain at 0 Hz.
    const double dc = (PitchComputer::smootherB0 + PitchComputer::smootherB1 + PitchComputer::smootherB2)
                      / (1.0 - PitchComputer::smootherA1 - PitchComputer::smootherA2);
    EXPECT_NEAR (dc, 1.0, 1e-15);

    // No preview makes the preview a pass-through.
    computer.configure (192000.0, rpm33, 0.0);
    EXPECT_EQ (computer.previewLength, 0u);
    EXPECT_EQ (computer.previewRing.getLength(), 0u);
}

TEST (PitchComputer, ClearExtremesSeedsASilentGrooveAtRadiusZero)
{
    Lathe l;
    l.lathe.warmupCount = 5;
    l.lathe.freePosition = 1234;
    l.lathe.clearExtremes();
    PitchComputer& p = l.lathe.pitchComputer;
    EXPECT_NEAR (p.pitch, 100e-6, 1e-18);
    EXPECT_EQ (p.radius, 0.0);
    EXPECT_EQ (p.previewFill, 0u);
    EXPECT_NEAR (p.radiusHistory.getSamples()[0], 100e-6, 1e-18);
    EXPECT_NEAR (p.radiusHistory.getSamples()[p.radiusHistory.getLength() - 1], 0.0, 100e-6 / revolution * 1.01);
    EXPECT_EQ (p.widthTree.extremum(), -37.5e-6);
    EXPECT_NEAR (p.widthAverage.process (-37.5e-6), -37.5e-6, 1e-18);
    EXPECT_EQ (p.innerHistory.getSamples()[100], -37.5e-6);
    EXPECT_EQ (p.spacingTree.extremum(), 62.5e-6);
    EXPECT_EQ (l.lathe.freePosition, 0);
    EXPECT_EQ (l.lathe.warmupCount, l.lathe.geometryTracker.getDelay() + 0u);
}

TEST (PitchComputer, FixedPitchMovesOnePitchPerRevolutionAndRisesToTheMarkPitch)
{
    const double pitch = 0.001 / 7.0;
    for (int mode : { 0, 1 })
    {
        Lathe l (pitch);
        l.lathe.playheadMode = mode;
        l.lathe.pitchComputer.radius = outer;
        l.cut (0, (std::int64_t) revolution);
        EXPECT_NEAR (outer - l.lathe.pitchComputer.radius, 142.857e-6, 0.001e-6) << mode;
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, pitch, 1e-18);
        EXPECT_EQ (l.lathe.pitchComputer.previewFill, l.lathe.pitchComputer.previewLength);
    }

    // A mark from 1 s to 2 s: synchronised, the pitch goes smoothly to the mark pitch and back;
    // free running, marks are ignored.
    for (int mode : { 0, 1 })
    {
        Lathe l (pitch);
        l.lathe.playheadMode = mode;
        l.side().setMarkers ({ 1.0 }, false);
        l.cut (0, (std::int64_t) (1.5 * rate));
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, mode == 0 ? 0.001 : pitch, 1e-12) << mode;
        l.cut ((std::int64_t) (1.5 * rate), (std::int64_t) (1.5 * rate));
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, pitch, 1e-12) << mode;
    }
}

TEST (PitchComputer, SilentDynamicPitchIsTheWidestGrooveAndTheLand)
{
    for (double minimal : { wMin, 90e-6 })
    {
        Lathe l (0.0, 0.0, minimal);
        l.lathe.playheadMode = 1;
        l.lathe.clearExtremes();
        l.cut (0, (std::int64_t) (2 * revolution));
        const double widest = std::max (w0, minimal);
        EXPECT_NEAR (l.lastHalfWidth, -widest / 2.0, 1e-15) << minimal;
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, widest + land, 1e-15) << minimal;
        const double before = l.lathe.pitchComputer.radius;
        l.cut (0, (std::int64_t) revolution);
        EXPECT_NEAR (before - l.lathe.pitchComputer.radius, widest + land, 1e-12) << minimal;
        EXPECT_EQ (l.lathe.pitchComputer.previewFill, l.lathe.pitchComputer.previewLength);
    }
}

TEST (PitchComputer, NeighbouringTurnsInPhaseKeepThePitchAgainstEachOtherWidenIt)
{
    // 11.14 µm lateral excursion (a 7 cm/s tone at 1 kHz). At 1 kHz a turn holds 1800 cycles:
    // neighbouring turns swing together. At 1000.2778 Hz (1800.5 cycles) they swing against each
    // other and the pitch grows by twice the excursion.
    const double excursion = 0.07 / (2.0 * M_PI * 1000.0);
    struct Case
    {
        double frequency, expected, tolerance;
    };
    for (const Case& c : { Case { 1000.0, w0 + land, 1e-3 }, Case { 1800.5 / 1.8, 122.3e-6, 1e-2 } })
    {
        Lathe l;
        l.lathe.playheadMode = 1;
        l.lathe.clearExtremes();
        l.cut (0, (std::int64_t) (3 * revolution), c.frequency, excursion);
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, c.expected, c.expected * c.tolerance) << c.frequency;
    }
}

TEST (PitchComputer, DynamicLandNarrowsOrWidensTheLandWhereBothWallsSwing)
{
    // In-phase turns with 11 µm swing: both wall extents pass 4.44 µm.
    for (auto [amount, expected] : { std::pair { 0.0, w0 + land }, { 1.0, w0 }, { -1.0, w0 + 2.0 * land } })
    {
        Lathe l (0.0, amount);
        l.lathe.playheadMode = 1;
        l.lathe.clearExtremes();
        l.cut (0, (std::int64_t) (3 * revolution), 1000.0, 11e-6);
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, expected, 1e-9) << amount;
    }
}

TEST (PitchComputer, ALoudVerticalPassageWidensTheGrooveAheadAndTheRadiusNeverRises)
{
    Lathe l;
    l.lathe.playheadMode = 1;
    l.lathe.clearExtremes();
    l.cut (0, (std::int64_t) revolution);
    EXPECT_NEAR (l.lastHalfWidth, -w0 / 2.0, 1e-15);

    // Quiet, then a loud vertical burst: the half width grows before the burst leaves the
    // preview (the block coming out is still silent), and the radius never moves outward.
    double previous = l.lathe.pitchComputer.radius;
    const auto start = (std::int64_t) revolution;
    bool widenedAhead = false;
    for (std::int64_t p = start; p < start + (std::int64_t) revolution; p += 32)
    {
        const bool loud = p >= start + 10000 && p < start + 20000;
        StereoBlock block;
        block.count = 32;
        for (int i = 0; i < 32; ++i)
        {
            const double x = loud ? 20e-6 * std::sin (0.3 * (double) (p + i)) : 0.0;
            block[i] = { x, -x };
        }
        double halfWidths[StereoBlock::capacity], radii[StereoBlock::capacity];
        l.lathe.computeGeometry (block, halfWidths, radii, p);
        for (int i = 0; i < 32; ++i)
        {
            ASSERT_LE (radii[i], previous);
            previous = radii[i];
        }
        const bool burstStillInPreview = p + 31 < start + 10000 + (std::int64_t) l.lathe.pitchComputer.previewLength;
        if (burstStillInPreview)
        {
            ASSERT_EQ (block[31][0], 0.0); // the cut at programme time is still silent
            widenedAhead = widenedAhead || halfWidths[31] < -w0 / 2.0 - 5e-6;
        }
    }
    EXPECT_TRUE (widenedAhead);
}

TEST (PitchComputer, UpdateExtremesContinuesThePlacementInsideAndBeforeIt)
{
    Lathe l;
    l.side().refresh();
    ASSERT_NE (l.side().publishPlacement (nullptr), nullptr);
    const double n = (double) l.lathe.pitchComputer.previewLength;

    // The unrecorded side is placed at width + land per revolution from the outer radius on,
    // and extrapolated outward before it.
    for (double seconds : { 20.0, 0.0 })
    {
        const auto position = (std::int64_t) (seconds * rate);
        l.lathe.updateExtremes (position);
        const double lastSeeded = (double) position - n - 2.0;
        EXPECT_NEAR (l.lathe.pitchComputer.radius, outer - (w0 + land) * lastSeeded / revolution, 1e-12) << seconds;
        EXPECT_NEAR (l.lathe.pitchComputer.pitch, w0 + land, 1e-12) << seconds;
        EXPECT_EQ (l.lathe.extremesSide, 0);

        // Cutting on, silent, continues the same straight groove.
        const double radius = l.cut (position, 1000);
        EXPECT_NEAR (radius, outer - (w0 + land) * (lastSeeded + 1000.0) / revolution, 1e-9) << seconds;
    }
}

TEST (PitchComputer, UpdateExtremesSeedsTheLandTreesFromTheRecordedWalls)
{
    // Recorded: silence, with a lateral swing of 0.5 full scale in the last 1/13 s before the
    // position (the outer wall of the groove being cut, at preview time) and an inward swing in
    // the 1/13 s that ends a revolution earlier (the inner wall of the previous turn).
    Lathe l (0.0, 0.5);
    const auto position = (std::int64_t) (20.0 * rate);
    const auto previousTurn = position - (std::int64_t) revolution - 1;
    const auto window = (std::int64_t) l.lathe.pitchComputer.landMaxTree.getWindow();
    for (std::int64_t p = 0; p < position + 1000; ++p)
    {
        const bool outerSwing = p >= position - window && p < position;
        const bool innerSwing = p >= previousTurn - window && p < previousTurn;
        l.side().writeSample (p, outerSwing ? 0.5 * (p % 2 == 0 ? 1.0 : -1.0) : innerSwing ? -0.25 : 0.0, 0.0);
    }
    l.side().refresh();
    ASSERT_NE (l.side().publishPlacement (nullptr), nullptr);

    l.lathe.updateExtremes (position);
    const double u = l.side().unitDisplacement;
    EXPECT_NEAR (l.lathe.pitchComputer.landMaxTree.extremum(), 0.5 * u, 1e-12);
    EXPECT_NEAR (l.lathe.pitchComputer.landMinTree.extremum(), -0.25 * u, 1e-12);
}

TEST (PitchComputer, SeedingAfterAJumpMatchesALookupPerSampleWithinAPicometre)
{
    // A recorded programme whose swing changes every few slots, so that the placed radii bend
    // and the walls move from slot to slot. The seeding writes its rings slot by slot; here each
    // sample looks up its slot and interpolates on its own, as a plain reading of the placement
    // does. Tolerance: 1e-12 m, far below anything a groove geometry resolves.
    constexpr double tolerance = 1e-12;
    Lathe l (0.0, 0.5);
    const auto position = (std::int64_t) (20.0 * rate) + 123;
    for (std::int64_t p = 0; p < position + 1000; ++p)
    {
        const double swing = 0.1 + 0.4 * (double) ((p / 3000) % 5) / 4.0;
        l.side().writeSample (p, swing * std::sin (0.05 * (double) p), 0.3 * swing * std::cos (0.031 * (double) p));
    }
    l.side().refresh();
    ASSERT_NE (l.side().publishPlacement (nullptr), nullptr);

    auto& computer = l.lathe.pitchComputer;
    const double trimLat = 0.9, trimVert = 1.1;
    computer.seedFromPlacement (l.side(), position, trimLat, trimVert);
    computer.finishSeeding();

    const std::int64_t n = computer.previewLength;
    const std::int64_t turn = computer.radiusHistory.getLength();
    const std::int64_t innerLength = computer.innerHistory.getLength();
    const std::int64_t t0 = position - (n + 1), t1 = t0 - turn;
    const double perSlot = l.side().samplesPerSlot;
    const auto first = (std::int32_t) std::floor ((double) std::min (t1, t0 - innerLength - 4000) / perSlot) - 4;
    std::vector<GrooveRecord> records ((std::size_t) ((position - first * perSlot) / perSlot) + 8);
    l.side().readRecords (first, records);
    auto record = [&] (double slot) -> const GrooveRecord& { return records[(std::size_t) (slot - first)]; };

    // Oldest first, from each ring's write index on.
    auto entry = [] (const DelayLine& line, std::int64_t i)
    { return line.getSamples()[(line.getWriteIndex() + (std::uint32_t) i) % line.getLength()]; };

    double worstRadius = 0.0, worstInner = 0.0;
    for (std::int64_t p = t1; p < t0; ++p)
    {
        const double x = (double) p / perSlot, k = std::floor (x), f = x - k;
        const double ym = record (k - 1.0).radius, y0 = record (k).radius, y1 = record (k + 1.0).radius, y2 = record (k + 2.0).radius;
        const double m0 = (y1 - ym) / 2.0, m1 = (y2 - y0) / 2.0;
        const double expected = y0 + f * m0 + f * f * (-3.0 * y0 + 3.0 * y1 - 2.0 * m0 - m1)
                              + f * f * f * (2.0 * y0 - 2.0 * y1 + m0 + m1);
        worstRadius = std::max (worstRadius, std::abs (entry (computer.radiusHistory, p - t1) - expected));
    }
    for (std::int64_t p = t0 - innerLength; p < t0; ++p)
    {
        const auto& g = record (std::floor ((double) p / perSlot));
        const double expected = g.verticalMin * trimVert + g.negHalfWidth + g.lateralMin * trimLat;
        worstInner = std::max (worstInner, std::abs (entry (computer.innerHistory, p - (t0 - innerLength)) - expected));
    }
    EXPECT_LE (worstRadius, tolerance);
    EXPECT_LE (worstInner, tolerance);
    EXPECT_NEAR (computer.radius, entry (computer.radiusHistory, turn - 1), tolerance);

    // The preview's edges: the last n samples before t0.
    for (std::int64_t p = t0 - n; p < t0; p += 997)
    {
        const auto& g = record (std::floor ((double) p / perSlot));
        const auto edges = computer.edgeRing.getSamples()[(computer.edgeRing.getWriteIndex() + (std::uint32_t) (p - (t0 - n))) % (std::uint32_t) n];
        EXPECT_NEAR (edges[0], g.verticalMin * trimVert + g.lateralMin * trimLat, tolerance) << p;
        EXPECT_NEAR (edges[1], g.lateralMax * trimLat - g.verticalMin * trimVert, tolerance) << p;
    }

    // The radii vary, or the comparison says little.
    EXPECT_GT (std::abs (entry (computer.radiusHistory, 0) - entry (computer.radiusHistory, turn - 1)), 1e-5);
}

TEST (PitchComputer, ASeedWrittenAheadOfTheStageCutsExactlyAsASeedWrittenWhole)
{
    // After a jump the seed writes its histories a few entries per frame ahead of the stage that
    // reads them. Cut on for more than a revolution from the seed, with the dynamic land and a
    // tone whose swing changes, it gives the very radii and half widths of a seed written whole
    // at once: tolerance 0. The blocks vary in length, down to one frame.
    const auto cutAfterSeed = [] (bool wholeAtOnce)
    {
        auto l = std::make_unique<Lathe> (0.0, 0.5);
        const auto position = (std::int64_t) (20.0 * rate) + 77;
        for (std::int64_t p = 0; p < position; ++p)
        {
            const double swing = 0.1 + 0.4 * (double) ((p / 3000) % 5) / 4.0;
            l->side().writeSample (p, swing * std::sin (0.05 * (double) p), 0.3 * swing * std::cos (0.031 * (double) p));
        }
        l->side().refresh();
        l->side().publishPlacement (nullptr);

        auto& computer = l->lathe.pitchComputer;
        computer.seedFromPlacement (l->side(), position, 0.9, 1.1);
        if (wholeAtOnce)
            computer.finishSeeding();

        std::vector<double> trace;
        std::int64_t p = position;
        for (int block = 0; p < position + (std::int64_t) (1.3 * revolution); ++block)
        {
            StereoBlock cut;
            cut.count = 1 + (block * 7) % StereoBlock::maxFrames;
            for (int i = 0; i < cut.count; ++i)
            {
                const double x = 2e-5 * std::sin (2.0 * M_PI * 300.0 * (double) (p + i) / rate) * (1.0 + (double) ((p / 5000) % 3));
                cut[i] = { x, 0.4 * x };
            }
            double halfWidths[StereoBlock::capacity], radii[StereoBlock::capacity];
            l->lathe.computeGeometry (cut, halfWidths, radii, p);
            trace.insert (trace.end(), radii, radii + cut.count);
            trace.insert (trace.end(), halfWidths, halfWidths + cut.count);
            p += cut.count;
        }
        return trace;
    };

    const auto lazy = cutAfterSeed (false);
    const auto whole = cutAfterSeed (true);
    ASSERT_EQ (lazy.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ (lazy[i], whole[i]) << i;
    EXPECT_GT (std::abs (whole.front() - whole[whole.size() / 2]), 1e-6);
}
