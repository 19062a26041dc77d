/*
 * Drives a processor through the test harness and compares the report's map of keys and texts with
 * figures worked out by hand. Two ways into the report are covered: fillDiscReportFields and
 * fillDiscReports read one side or the whole set from the processor, while makeDiscReportFields
 * takes a DiscSideReportInput that the test fills itself, so that placements, marks and level
 * slots can be made up. expectTexts does the comparing and also states which keys must stay out.
 * The last test keeps exporting while two threads write and resize the same sides under the
 * processor's locks.
 */
#include "ui/inspection/DiscReportValues.h"

#include "lathe/CoarsePlacementModel.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "ui/inspection/DiscReportSamples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using testsupport::ProcessorHarness;

namespace
{
using Expected = discreportsamples::KeyText;

/** Checks the listed keys; a null text means the key must be absent. */
void expectTexts (const ReportValueMap& map, std::initializer_list<Expected> expected)
{
    for (const auto& e : expected)
    {
        // An absent key is reported with ADD_FAILURE instead of being dereferenced, so one missing
        // value doesn't hide the results for the rest of the list.
        const auto found = map.find (e.key);
        if (e.text == nullptr)
            EXPECT_TRUE (found == map.end()) << e.key << " is present: " << found->second;
        else if (found == map.end())
            ADD_FAILURE() << e.key << " is absent";
        else
            EXPECT_EQ (found->second, juce::String::fromUTF8 (e.text)) << e.key;
    }
}

// Matches a part of the key, so one call covers a value together with its ranked forms:
// "max_velocity_imp" would also find "max_velocity_imp_1".
bool anyKeyContains (const ReportValueMap& map, const char* part)
{
    for (const auto& [key, value] : map)
        if (key.contains (part))
            return true;
    return false;
}

/** A placement of `seconds` of records whose radius falls 1 µm per record from 140 mm. */
CoarsePlacementModel straightPlacement (double seconds)
{
    CoarsePlacementModel placement;
    // At 195 slots per second, 180 s give 35100 records and 10 s give 1950. The time must yield at
    // least one record, since the end radius is read from the last one.
    placement.recordCount = (std::int32_t) std::floor (seconds * GrooveModel::slotsPerSecond);
    placement.records.resize ((std::size_t) placement.recordCount);
    // Record i lies at 140 mm less i µm, so a diameter can be checked by hand: record 300 is at
    // 139.7 mm, which is 27.9 cm across.
    for (std::size_t i = 0; i < placement.records.size(); ++i)
        placement.records[i].radius = 0.140 - 1.0e-6 * (double) i;
    placement.outerRadius = 0.140;
    placement.innerRadius = 0.060;
    placement.endRadius = placement.records.back().radius;
    return placement;
}

// Holds a fresh processor for each test. The members are initialised in this order: the processor
// reference needs the harness, and the controller reference needs the processor.
struct DiscReportValues : ::testing::Test
{
    ProcessorHarness harness;
    ZemOrvaneTwAudioProcessor& processor = harness.processor();
    ParamController& controller = processor.getParamController();
};
} // namespace

// Runs one list of expected texts against two sources, first the live parameters in single side
// mode and then the entry of side A, to show that both are written alike.
TEST_F (DiscReportValues, SettingsAreWrittenFromTheLiveParametersOrTheSideEntry)
{
    // Variable pitch, 12" at 33 1/3, calibration -6 dBFS for 7 cm/s: the parameters' defaults.
    processor.singleSideMode = true;
    harness.setValue (ParamIndex::InitialGrooveWidthUM, 75.0);
    harness.setValue (ParamIndex::LandUM, 25.0);
    auto live = fillDiscReportFields (processor, 0);

    expectTexts (live, discreportsamples::defaultSettingsTexts);
    expectTexts (live, {
        { "disc_side", nullptr },
        { "fixed_pitch", nullptr },
        { "markers_count", "0" },
        { "marker_last_length", nullptr },
        { "peak_level", nullptr },
        { "rms_level", nullptr },
    });

    // With a fixed pitch the base pitch and land keys must vanish, not merely change. The imperial
    // pitch is in hundreds of lines per inch: 7.0 x 25.4 = 177.8, written as 1.78.
    harness.setValue (ParamIndex::FixedPitchMode, 1.0);
    harness.setValue (ParamIndex::FixedPitchR_mm, 7.0);
    harness.setValue (ParamIndex::LatheGain, -3.5);
    const std::initializer_list<Expected> fixedPitch {
        { "fixed_pitch", "7.0 R/mm" },
        { "fixed_pitch_imp", "1.78 LPIx100" },
        { "base_pitch", nullptr },
        { "base_pitch_imp", nullptr },
        { "land", nullptr },
        { "groove_width", "75 μm" },
        { "input_gain", "-3.5 dB" },
    };
    expectTexts (fillDiscReportFields (processor, 0), fixedPitch);

    // The same settings stored in a side's entry and read back from it, the live ones reset.
    processor.singleSideMode = false;
    // The side must be selected before the save, because the settings are meant to land in entry
    // 0, the one read back below.
    processor.selectedSideIndex = 0;
    processor.saveSideValues();
    // Changed only after the save: if the report still took the live values, it would now show a
    // variable pitch and a gain of 0.0 dB, and the list would fail.
    harness.setValue (ParamIndex::FixedPitchMode, 0.0);
    harness.setValue (ParamIndex::LatheGain, 0.0);
    auto stored = fillDiscReportFields (processor, 0);
    expectTexts (stored, fixedPitch);
    expectTexts (stored, { { "disc_side", "A" }, { "disc_speed", "33 1/3" }, { "disc_diameter", "12 \"" } });
}

// Checks how marks are turned into track lengths. The first length runs from the start to the
// first mark; each later one runs from the previous mark to the next, less the mark length; the
// last one runs to the end of the content.
TEST_F (DiscReportValues, TrackMarksGiveTimesLengthsAndDiameters)
{
    // With 2 s per mark, the second length is 95 - 30 - 2 = 63 s and the last one 180 - 95 - 2 =
    // 83 s.
    harness.setValue (ParamIndex::MarkLengthSec, 2.0);
    const auto placement = straightPlacement (180.0);

    DiscSideReportInput input;
    input.duration = 180.0;
    input.placement = &placement;
    input.placed = true;
    input.marks = { 30.0, 95.0 };

    // Diameters at records 5850 and 18525: 2 x (140 mm - records x 1 µm).
    expectTexts (makeDiscReportFields (controller, input), {
        { "markers_count", "2" },
        { "marker_1_time", "00:30.000" },
        { "marker_2_time", "01:35.000" },
        { "marker_1_length", "00:30.000" },
        { "marker_2_length", "01:03.000" },
        { "marker_last_length", "01:23.000" },
        { "marker_1", "26.8 cm" },
        { "marker_1_imp", "10.6 inch" },
        { "marker_2", "24.3 cm" },
        { "marker_2_imp", "9.6 inch" },
        { "marker_3_time", nullptr },
    });

    // Marks closer than the mark length, and a mark beyond the records: its diameter stays
    // empty, its times are written.
    input.marks = { 30.0, 31.0, 200.0 };
    // Lengths are not clamped at zero: 31 - 30 - 2 gives -1 s and 180 - 200 - 2 gives -22 s. The
    // mark at 200 s would need record 39000 of 35100, hence the empty diameter.
    expectTexts (makeDiscReportFields (controller, input), {
        { "markers_count", "3" },
        { "marker_2_length", "-00:01.000" },
        { "marker_3_time", "03:20.000" },
        { "marker_3_length", "02:47.000" },
        { "marker_3", "" },
        { "marker_3_imp", "" },
        { "marker_last_length", "-00:22.000" },
    });
}

// Checks the ranking and the key suffixes. Narrow and wide extremes are merged into one deviation
// list, ordered by distance from the nominal width; the largest has no suffix and the following
// ones get _1 and _2.
TEST_F (DiscReportValues, HotspotsRankWidthDeviationsAndWriteNoVelocityTwin)
{
    // Each entry is a value in SI units with its record number. The record gives the time, as in
    // 300 / 195 = 1.538 s, and the diameter.
    auto placement = straightPlacement (10.0);
    placement.minWidth.entries[0] = { 60.0e-6, 100 };
    placement.minWidth.entries[1] = { 70.0e-6, 500 };
    placement.maxWidth.entries[0] = { 95.0e-6, 300 };
    placement.maxVelocity.entries[0] = { 0.123, 390 };
    placement.maxVelocity.entries[1] = { 0.1, 1000 };
    placement.maxExcursion.entries[0] = { 41.3e-6, 195 };
    // Entries 0 and 1 are left unset on purpose: the suffix follows the entry's index, so the
    // value must appear as min_land_2 and not move up to min_land.
    placement.minLand.entries[2] = { 3.0e-6, 1950 };

    DiscSideReportInput input;
    input.duration = 10.0;
    input.placement = &placement;
    input.placed = true;
    const auto map = makeDiscReportFields (controller, input);

    // Nominal 75 µm: deviations 20 (at 300), 15 (at 100), 5 (at 500) µm, each shown as its width.
    expectTexts (map, {
        { "max_deviation", "95.0 μm" },
        { "max_deviation_1", "60.0 μm" },
        { "max_deviation_2", "70.0 μm" },
        { "max_deviation_imp", "3.74 mil" },
        { "max_deviation_time", "00:01.538" },
        { "max_deviation_time_1", "00:00.513" },
        { "max_deviation_diameter", "27.9 cm" },
        { "max_deviation_diameter_imp", "11.0 inch" },
        { "max_velocity", "12.3 cm/s" },
        { "max_velocity_1", "10.0 cm/s" },
        { "max_velocity_time", "00:02.000" },
        { "max_velocity_diameter_1", "27.8 cm" },
        { "max_velocity_2", nullptr },
        { "max_velocity_time_2", nullptr },
        { "max_excursion", "41.3 μm" },
        { "max_excursion_imp", "1.63 mil" },
        { "max_excursion_time", "00:01.000" },
        { "max_excursion_1", nullptr },
        { "min_land", nullptr },
        { "min_land_2", "3.0 μm" },
        { "min_land_imp_2", "0.12 mil" },
        { "min_land_time_2", "00:10.000" },
        { "min_land_diameter_2", "" }, // record 1950 lies beyond the side's 1950 records
        { "min_land_diameter_imp_2", "" },
    });
    // Velocity has no imperial form, unlike its diameter. The second check makes sure that the
    // unset third velocity entry leaves no diameter key behind.
    EXPECT_FALSE (anyKeyContains (map, "max_velocity_imp"));
    EXPECT_FALSE (anyKeyContains (map, "max_velocity_diameter_imp_2"));
}

TEST_F (DiscReportValues, ProgrammeLevelsSkipUnmeasuredSlots)
{
    DiscSideReportInput input;
    // The peak comes from 0.5, which is -6.0 dBFS. The RMS level comes from the mean of 0.0625 and
    // 0.015625: 10 log10 (0.0390625) = -14.1 dB. The slot of -1 must not enter that mean.
    const std::vector<LevelSlot> measured { { 0.5, 0.25, 0.0625, 0.015625 }, { -1.0, -1.0, -1.0, -1.0 } };
    input.levels = &measured;
    expectTexts (makeDiscReportFields (controller, input), { { "peak_level", "-6.0 dBFS" }, { "rms_level", "-14.1 dB" } });

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No slots, unmeasured slots and non-finite slots all have to end without a level key. NaN
    // needs its own case, because every ordered comparison with it is false and a plain range test
    // can let it through.
    for (const auto& levels : { std::vector<LevelSlot> {}, std::vector<LevelSlot> (3, { -1.0, -1.0, -1.0, -1.0 }),
                                std::vector<LevelSlot> { { nan, nan, nan, nan }, { inf, inf, inf, inf } } })
    {
        input.levels = &levels;
        expectTexts (makeDiscReportFields (controller, input), { { "peak_level", nullptr }, { "rms_level", nullptr } });
    }
}

// The names count without a zero digit, so AA follows Z directly. Index 63 is 2 x 26 + 11, which
// gives B for the second round of pairs and L for the remainder; 701 is the last pair. A negative
// index gives an empty name.
TEST (DiscSideNames, LettersContinueAfterZWithTwoLetters)
{
    const std::pair<int, const char*> cases[] = { { 0, "A" },   { 2, "C" },    { 25, "Z" },   { 26, "AA" },  { 27, "AB" },
                                                  { 51, "AZ" }, { 52, "BA" },  { 63, "BL" },  { 701, "ZZ" }, { 702, "AAA" },
                                                  { -1, "" } };
    for (const auto& [index, name] : cases)
        EXPECT_EQ (discSideName (index), juce::String (name)) << index;
}

TEST_F (DiscReportValues, OneMapPerSideInSideOrder)
{
    processor.singleSideMode = false;
    // The entries and the engine's sides are resized separately and must be given the same count.
    processor.discSides.resize (3);
    harness.setNumSides (3);
    const auto maps = fillDiscReports (processor);
    ASSERT_EQ (maps.size(), 3u);
    EXPECT_EQ (maps[0].at ("disc_side"), "A");
    EXPECT_EQ (maps[1].at ("disc_side"), "B");
    EXPECT_EQ (maps[2].at ("disc_side"), "C");
    EXPECT_EQ (fillDiscReportFields (processor, 2).at ("disc_side"), "C");
    // An index one past the last side gives an empty map, not the values of another side.
    EXPECT_TRUE (fillDiscReportFields (processor, 3).empty());

    // The three entries still exist here, yet single side mode reports one map, and that map
    // carries no side letter.
    processor.singleSideMode = true;
    const auto single = fillDiscReports (processor);
    ASSERT_EQ (single.size(), 1u);
    EXPECT_EQ (single[0].count ("disc_side"), 0u);

    processor.singleSideMode = false;
    processor.discSides.clear();
    EXPECT_TRUE (fillDiscReports (processor).empty());
}

TEST_F (DiscReportValues, ConsumptionOfAMinuteCutAtSevenRevolutionsPerMillimetre)
{
    // Two sides: the first spans a minute and is cut, the second was never written.
    processor.singleSideMode = false;
    processor.discSides.resize (2);
    processor.discSides[0].begin = 0.0;
    processor.discSides[0].end = 60.0;
    harness.setValue (ParamIndex::FixedPitchMode, 1.0);
    harness.setValue (ParamIndex::FixedPitchR_mm, 7.0);
    processor.selectedSideIndex = 0;
    processor.saveSideValues();
    // Set again after saveSideValues, so that the entry spans the minute whatever the save has put
    // there.
    processor.discSides[0].begin = 0.0;
    processor.discSides[0].end = 60.0;
    harness.setNumSides (2);

    // The 12" band, 33 1/3 rpm, 1/7 mm per revolution; the model's own rate keeps the cut short.
    const double rate = 195.0 * 8.0;
    const double rpm = 100.0 / 3.0;
    // Taken after setNumSides, because the side has to exist before it is dereferenced.
    auto& model = *processor.engine.lathe.sides[0];
    // At 1560 samples per second the minute has 93600 samples, eight for each slot. configure
    // comes first, since the next call reads the model's unitDisplacement, and both come before
    // the first sample is written.
    model.configure (0, (std::int64_t) (60.0 * rate), rpm, 0.5, rate);
    model.configureWithMarkers (0.1463, 0.0532, rpm, 75.0e-6, 45.0e-6, 25.0e-6, 0.5e-3, 2.0, 1.0e-3 / 7.0, 0.0, 0.5, 1.0,
                                1.0, model.unitDisplacement, 1.0, 1.0);
    for (std::int64_t i = 0; i < (std::int64_t) (60.0 * rate); ++i)
        model.writeSample (i, 0.1 * std::sin ((double) i * 0.3), 0.05 * std::cos ((double) i * 0.2));

    const auto maps = fillDiscReports (processor);
    ASSERT_EQ (maps.size(), 2u);
    // 33.33 turns of 1/7 mm = 4.76 mm of the band's 93.1 mm.
    expectTexts (maps[0], { { "estimated_consumption", "5.1%" }, { "content_duration", "01:00.000" },
                            { "fixed_pitch", "7.0 R/mm" } });
    expectTexts (maps[1], { { "estimated_consumption", "0.0%" }, { "content_duration", "00:00.000" } });
}

// Stresses the locking, not the figures: one thread plays the audio callback, another changes the
// number of sides, and this one exports without taking a lock itself.
TEST_F (DiscReportValues, ExportWhileAudioRunsAndSidesComeAndGo)
{
    harness.prepare (44100.0, 64);
    processor.singleSideMode = false;

    std::atomic<bool> stop { false };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 64);
                           std::int64_t position = 0;
                           while (! stop.load())
                           {
                               buffer.clear();
                               // The cut's data is written under the callback lock, which the
                               // other thread also holds while it replaces the sides, so the
                               // pointer fetched below stays valid during the loop.
                               harness.process (buffer);
                               // What the cut leaves behind: the side's slots and level slots.
                               const juce::ScopedLock lock (processor.getCallbackLock());
                               if (auto* side = processor.engine.lathe.selectedModel())
                                   for (int i = 0; i < 64; ++i, ++position)
                                       side->writeSample (position, 0.1, 0.0);
                               for (auto& track : processor.engine.levelRecorders)
                                   if (! track.slots.empty())
                                       track.slots[0] = { 0.5, 0.5, 0.1, 0.1 };
                           }
                       });
    std::thread sides ([&]
                       {
                           for (int round = 0; ! stop.load(); ++round)
                           {
                               // Runs through 1, 2, 3, 4, 5 and starts again, so sides are both
                               // added and removed. It never reaches 0, which keeps side 0
                               // selectable.
                               const int count = 1 + round % 5;
                               // Both locks are held over the whole change, so entries, engine
                               // sides and recorder slots alter together. The callback lock is
                               // taken first, then the processor's mutex.
                               const juce::ScopedLock lock (processor.getCallbackLock());
                               const juce::ScopedLock processorLock (processor.getProcessorMutex());
                               processor.discSides.resize ((std::size_t) count, DiscSideEntry { 0.0, 30.0, { 5.0 }, {} });
                               processor.engine.setNumSides (count);
                               for (auto& track : processor.engine.levelRecorders)
                                   track.slots.resize (10, { -1.0, -1.0, -1.0, -1.0 });
                               processor.engine.lathe.selectedSide = 0;
                               if (auto* side = processor.engine.lathe.selectedModel())
                                   side->configure (0, 44100 * 30, 100.0 / 3.0, 0.5, 44100.0);
                           }
                       });

    int exports = 0;
    for (const auto until = juce::Time::getMillisecondCounter() + 700; juce::Time::getMillisecondCounter() < until; ++exports)
    {
        // Inside this loop only EXPECT checks are used: an ASSERT would return while the threads
        // are still joinable, and destroying a joinable std::thread terminates the program.
        const auto maps = fillDiscReports (processor);
        EXPECT_LE (maps.size(), 5u);
        for (const auto& map : maps)
            EXPECT_EQ (map.count ("estimated_consumption"), 1u);
    }
    // Must come before the joins, because both threads loop until they see it.
    stop = true;
    audio.join();
    sides.join();
    EXPECT_GT (exports, 0);
}
