/*
 * Pins the parameter table, the factory presets and the detent steps to literal expected values,
 * so that a changed row, preset text or step spec shows up as a named failure. The fixture builds
 * a new ParamManager for every test, which lets a test set values or load presets without touching
 * the others. Numbers are looked up by ParamIndex and preset texts by parameter id, and the two id
 * lists link the views: 84 parameters, less the 17 that "Default" leaves out, less 3 more, give
 * the 64 of a partial preset. One test reads the embedded XML directly instead of going through
 * the loaded slots.
 */
#include "processor/ParameterTable.h"

#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/FrequencyParameter.h"
#include "framework/parameters/LogDistanceParameter.h"
#include "framework/parameters/LogParameter.h"
#include "framework/parameters/TimeParameter.h"
#include "framework/presets/ParamManager.h"
#include "framework/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
namespace P = ParamIndex;

/** The concrete class of a parameter, most derived first ("plain" for the base class). */
const char* classOf (const Parameter& p)
{
    // A dynamic_cast also succeeds for classes derived from its target, so the order of this chain
    // decides the answer. A class that derives from another one tested here has to stand above it,
    // or it would be reported under its base's name.
    if (dynamic_cast<const LogDistanceParameter*> (&p) != nullptr)
        return "LogDistance";
    if (dynamic_cast<const DistanceParameter*> (&p) != nullptr)
        return "Distance";
    if (dynamic_cast<const LogParameter*> (&p) != nullptr)
        return "Log";
    if (dynamic_cast<const FrequencyParameter*> (&p) != nullptr)
        return "Frequency";
    if (dynamic_cast<const TimeParameter*> (&p) != nullptr)
        return "Time";
    if (dynamic_cast<const DiscreteParameter*> (&p) != nullptr)
        return "Discrete";
    if (dynamic_cast<const DecibelParameter*> (&p) != nullptr)
        return "Decibel";
    if (dynamic_cast<const BooleanParameter*> (&p) != nullptr)
        return "Boolean";
    // Also reached by a subclass that has no test above, so a new parameter class needs its own
    // branch here before a row can name it.
    return "plain";
}

/** Values that the "Default" preset gives where it differs from the constructed default. */
const std::map<int, double> defaultPresetOverrides {
    { P::InitialGrooveWidthUM, 65.0 },
    { P::LandUM, 12.0 },
    { P::ProcessorActive, 0.0 },
    { P::EllipticalHPSlope, 3.0 }, // "18 dB/Oct"
    { P::EllipticalHPType, 0.0 }, // "Static"
    { P::InputTrim, -6.0 },
    { P::PickupDustActive, 0.0 },
    { P::PickupNoiseActive, 0.0 },
    { P::CircuitBreaker, 2.0 }, // "Action"
};

/** The ids that the "Default" preset leaves out. */
const juce::StringArray idsNotInDefault { "MarkPitchMM", "MarkLengthSec", "PreviewLookaheadR", "dBFS_for_0_dB",
                                          "cm_sec_for_0_dB", "PreviewOffsetLat", "PreviewOffsetVert",
                                          "PPMMeterCalibration", "VUMeterCalibration", "ProcessorOnly",
                                          "ExcursionThreshold", "WidthThreshold", "VelocityThreshold",
                                          "LandThreshold", "AutomatedPlayheadPosition", "ReportPreviewLatency",
                                          "MasterBypass" };

/** The ids that the "Default" preset lists but the partial factory presets leave out. */
const juce::StringArray idsOnlyInDefault { "HostPlayHeadSync", "HostPlayheadDiscPos", "CircuitBreaker" };

// GoogleTest constructs a new fixture object for each TEST_F, so the values, slots and change
// flags seen at the start of a test are those that createParamManager() left.
struct ParameterTable : ::testing::Test
{
    // Returns a writable reference although the method is const, because the constness of a
    // unique_ptr does not extend to what it points to. The index is passed on unchecked;
    // out-of-range values are left to the manager, which one of the tests relies on.
    Parameter& param (int index) const { return manager->getParameter (index); }

    std::unique_ptr<ParamManager> manager = createParamManager();
};

// Gives the raw preset XML. If the resource is not found the result is an empty string, which does
// not parse, so the caller's null check on the parsed root is what reports it.
juce::String factoryText()
{
    int size = 0;
    // The length comes back through size and is handed to fromUTF8, so the data does not need a
    // terminating zero.
    const auto* data = findEmbeddedResource (factoryPresetResourceName, size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}
} // namespace

// Compares the manager with a hand-written copy of the table, row by row. A deliberate change to a
// parameter has to be made in both places, and a new parameter needs a row at the position of its
// index.
TEST_F (ParameterTable, EveryRowHasItsIdentityRangeAndTexts)
{
    // The escapes are UTF-8 bytes, which juce::String's plain char constructor is not meant to
    // take, hence the CharPointer_UTF8. The "m" can follow directly because it is not a hex digit
    // and so ends the escape.
    const juce::String um = juce::String (juce::CharPointer_UTF8 ("\xce\xbcm"));
    // Stands in the unitKind column for parameters that are not distances. It has to differ from
    // the kinds the distance rows use, which are 1, 2 and 3.
    constexpr int none = -1;

    struct Row
    {
        // Repeats the row's position in the array. The loop compares the two, so a row that is
        // missing, doubled or out of order is caught at the first index that shifts.
        int index;
        const char* id;
        const char* name;
        // One of the strings that classOf() returns; the spelling must match exactly.
        const char* cls;
        juce::String unit;
        // In the rows below 1 goes with "mm", 2 with micrometres and 3 with "R/mm".
        int unitKind;
        // For discrete parameters these are label positions, not physical values: "DiscSpeedRPM"
        // runs from 0 to 4 over five labels. "PreviewLookaheadR" counts from 1 instead, so its
        // default of 8 is the eighth label, "1/2".
        double minimum, maximum, defaultValue;
        int decimals;
        // Compared as a whole, so a bit that is added or lost on a parameter fails its row.
        uint32_t flags;
        // The labels joined with "|". A trailing separator means one more, empty label:
        // "Brickwall|" is a list of two, with text for the first position only.
        const char* labels;
    };

    const char* offOn = "Off|On";
    // Five labels for the range 0 to 4. The constructed default 2 reads "12 dB/Oct", and the 3
    // that the "Default" preset sets reads "18 dB/Oct".
    const char* slopes5 = "3 dB/Oct|6 dB/Oct|12 dB/Oct|18 dB/Oct|24 dB/Oct";

    // clang-format off
    const Row rows[] = {
        { 0, "HostPlayHeadSync", "Host Playhead Sync", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 1, "HostPlayheadDiscPos", "Host Playhead Disc Pos", "plain", "%", none, 0, 100, 0, 2, 0, "" },
        { 2, "DiscDiameterType", "Disc Diameter", "Discrete", "\"", none, 0, 2, 2, 0, 0, "7|10|12" },
        { 3, "DiscSpeedRPM", "DiscSpeed", "Discrete", "RPM", none, 0, 4, 0, 0, 0x8, "33 1/3|45|16 2/3|22.5|78" },
        { 4, "InitialGrooveWidthUM", "Initial Groove Width", "Distance", um, 2, 45, 100, 75, 0, 0, "" },
        { 5, "MinimalGrooveWidthUM", "Minimal Groove Width", "Distance", um, 2, 0, 100, 55, 0, 0, "" },
        { 6, "LandUM", "Land", "Distance", um, 2, 0, 300, 25, 0, 0, "" },
        { 7, "MarkPitchMM", "Marker Pitch", "Distance", "mm", 1, 0.1, 10, 0.5, 1, 0, "" },
        { 8, "MarkLengthSec", "Marker Length", "plain", "sec", none, 0.5, 10, 2, 1, 0, "" },
        { 9, "PreviewLookaheadR", "Preview/Lookahead", "Discrete", "rev.", none, 1, 16, 8, 0, 0, "1/16|1/8|3/16|1/4|5/16|3/8|7/16|1/2|9/16|6/10|11/16|3/4|13/16|7/8|15/16|1" },
        { 10, "dBFS_for_0_dB", "Reference Level (peak)", "Decibel", "dBFS", none, -20, 0, -6, 1, 0, "" },
        { 11, "cm_sec_for_0_dB", "Velocity 0 dB (1 kHz peak lateral)", "plain", "cm/s", none, 5, 10, 7, 1, 0, "" },
        { 12, "PreviewOffset", "Preview Offset", "Decibel", "dB", none, -3, 12, 0, 1, 0, "" },
        { 13, "FixedPitchR_mm", "Fixed Pitch", "Distance", "R/mm", 3, 1, 20, 7, 1, 0, "" },
        { 14, "FixedPitchMode", "Fixed Pitch Mode", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 15, "DynamicLandControl", "Dynamic Land Control", "plain", "%", none, -100, 100, 0, 0, 0, "" },
        { 16, "ProcessorActive", "Preprocessors Active", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 17, "EllipticalHPActive", "EE Active", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 18, "EllipticalHPFreq", "EE Freq", "Frequency", "Hz", none, 40, 500, 100, 1, 0x8, "" },
        { 19, "EllipticalHPSlope", "EE Slope", "Discrete", "", none, 0, 4, 2, 0, 0, slopes5 },
        { 20, "EllipticalHPType", "EE Type", "Discrete", "", none, 0, 1, 1, 0, 0, "Static|Dynamic" },
        { 21, "WidthActive", "Width Active", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 22, "WidthLimit", "Width Limit", "LogDistance", um, 2, 45, 150, 100, 0, 0, "" },
        { 23, "WidthAttack", "Width Attack", "plain", "ms", none, 0, 10, 0, 1, 0x8, "Brickwall|" },
        { 24, "WidthRelease", "Width Release", "Time", "ms", none, 1, 2000, 50, 2, 0x8, "" },
        { 25, "ExcursionHPActive", "HP Active", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 26, "HPFreq", "HP Freq", "plain", "Hz", none, 15, 90, 30, 0, 0x8, "" },
        { 27, "HPSlope", "HP Slope", "Discrete", "", none, 0, 4, 1, 0, 0, "12 dB/Oct|18 dB/Oct|24 dB/Oct|48 dB/Oct|72 dB/Oct" },
        { 28, "HPType", "HP Type", "Discrete", "", none, 0, 1, 0, 0, 0, "Static|Dynamic" },
        { 29, "ExcursionActive", "Excursion Active", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 30, "ExcursionLimit", "Excursion Limit", "LogDistance", um, 2, 5, 150, 50, 0, 0, "" },
        { 31, "ExcursionAttack", "Excursion Attack", "plain", "ms", none, 0, 10, 0, 1, 0x8, "Brickwall|" },
        { 32, "ExcursionRelease", "Excursion Release", "Time", "ms", none, 1, 2000, 50, 2, 0x8, "" },
        { 33, "VelocityLPActive", "LP Active", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 34, "VelocityLPFreq", "LP Freq", "Frequency", "Hz", none, 10000, 35000, 17000, 1, 0x8, "" },
        { 35, "VelocityLPSlope", "LP Slope", "Discrete", "", none, 0, 5, 2, 0, 0, "6 dB/Oct|12 dB/Oct|18 dB/Oct|24 dB/Oct|48 dB/Oct|72 dB/Oct" },
        { 36, "VelocityLPType", "LP Type", "Discrete", "", none, 0, 1, 0, 0, 0, "Static|Dynamic" },
        { 37, "VelocityActive", "Velocity Active", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 38, "VelocityLimit", "Velocity Limit", "Log", "cm/s", none, 2.5, 105, 40, 1, 0, "" },
        { 39, "VelocityAttack", "Velocity Attack", "plain", "ms", none, 0, 10, 0, 1, 0x8, "Brickwall|" },
        { 40, "VelocityRelease", "Velocity Release", "Time", "ms", none, 1, 2000, 10, 2, 0x8, "" },
        { 41, "InputTrim", "Input Trim", "Decibel", "dB", none, -24, 0, 0, 1, 0, "" },
        { 42, "LatheActive", "Lathe Active", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 43, "LatheGain", "Lathe Gain", "Decibel", "dB", none, -24, 24, 0, 1, 0, "" },
        { 44, "LatheWidth", "Lathe Width", "plain", "%", none, 0, 200, 100, 1, 0, "" },
        { 45, "LatheMeterPitchType", "Meter Pitch", "Discrete", "", none, 0, 1, 0, 0, 0, "Lines|Distance" },
        { 46, "LatheLevelMeterType", "Meter Type", "Discrete", "", none, 0, 1, 1, 0, 0, "Digital|Analog" },
        { 47, "PreviewOffsetLat", "Pitch System Trim L", "Decibel", "dB", none, -6, 6, 0, 1, 0, "" },
        { 48, "PreviewOffsetVert", "Pitch System Trim V", "Decibel", "dB", none, -6, 6, 0, 1, 0, "" },
        { 49, "DiscDiameterMinMM", "Disc Diameter Min", "Distance", "mm", 1, 80, 120, 106.4, 1, 0, "" },
        { 50, "DiscDiameterMaxMM", "Disc Diameter Max", "Distance", "mm", 1, 150, 300, 292.6, 1, 0, "" },
        { 51, "PPMMeterCalibration", "PPM Meter Calibration", "Decibel", "dB", none, -12, 12, 0, 1, 0, "" },
        { 52, "VUMeterCalibration", "VU Meter Calibration", "Decibel", "dB", none, -12, 12, 0, 1, 0, "" },
        { 53, "PickupType", "Pickup Type", "Discrete", "", none, 0, 4, 0, 0, 0x8, "Lathe: Input|Lathe: Feedbk|Pickup: Hifi|Pickup: Club|Pickup: Midfi" },
        { 54, "PickupDelta", "Pickup Delta", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 55, "PickupWearActive", "Wear Active", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 56, "PickupWearAmount", "Wear Amount", "plain", "%", none, 0, 100, 10, 0, 0, "" },
        { 57, "PickupDustActive", "Dust Active", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 58, "PickupDustLevel", "Dust Level", "Decibel", "dB", none, -20, 20, 0, 1, 0, "" },
        { 59, "PickupCrackleAmount", "Crackle Amount", "plain", "%", none, 0, 100, 10, 0, 0, "" },
        { 60, "PickupClicksAmount", "Clicks Amount", "plain", "%", none, 0, 100, 10, 0, 0, "" },
        { 61, "PickupNoiseActive", "Noise Active", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 62, "PickupNoiseLevel", "Noise Level", "Decibel", "dB", none, -20, 20, 0, 1, 0, "" },
        { 63, "PickupRIAADecode", "RIAA Decoder", "Discrete", "", none, 0, 2, 0, 0, 0, "Normal|Placement|Velocity" },
        { 64, "PickupTrackingAngleAuto", "Auto Tracking Angle", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 65, "PickupTrackingAngleValue", "Manual Tracking Angle", "plain", "deg.", none, -6, 6, 0, 1, 0, "" },
        { 66, "PickupDefectActive", "Defects Active", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 67, "ProcessorOnly", "ProcessorOnly", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 68, "LimiterDelta", "Limiter Delta", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 69, "MonitorELGain", "EL Gain", "Boolean", "", none, 0, 1, 1, 0, 0, offOn },
        { 70, "LacquerUnevenness", "Lacquer Unevenness", "plain", "%", none, 0, 100, 0, 1, 0, "" },
        { 71, "ImperialDistances", "Imperial Distances", "Discrete", "", none, 0, 1, 0, 0, 0x200, "Metric|Imperial" },
        { 72, "ExcursionThreshold", "Excursion Threshold", "Distance", um, 2, 0, 200, 100, 1, 0, "" },
        { 73, "WidthThreshold", "Width Threshold", "Distance", um, 2, 0, 200, 100, 1, 0, "" },
        { 74, "VelocityThreshold", "Velocity Threshold", "plain", "cm/s", none, 0, 90, 40, 1, 0, "" },
        { 75, "LandThreshold", "Land Threshold", "Distance", um, 2, 0, 100, 15, 1, 0, "" },
        { 76, "SafetyBandwidth", "Safety 19 kHz filter", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 77, "CircuitBreaker", "Virtual Circuit Breaker", "Discrete", "", none, 0, 2, 0, 0, 0, "Off|Indication|Action" },
        { 78, "Quality", "Quality", "Discrete", "", none, 0, 2, 1, 0, 0x100, "Eco|Precise|Insane" },
        { 79, "Bypass", "Bypass", "Boolean", "", none, 0, 1, 0, 0, 0x10, offOn },
        { 80, "AutomatedPlayhead", "Automated Playhead", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 81, "AutomatedPlayheadPosition", "Automated Position", "plain", "30 min.", none, 0, 1, 0, 6, 0x400, "" },
        { 82, "ReportPreviewLatency", "Report Preview Latency", "Boolean", "", none, 0, 1, 0, 0, 0, offOn },
        { 83, "MasterBypass", "MasterBypass", "Boolean", "", none, 0, 1, 0, 0, 0x1410, offOn },
    };
    // clang-format on

    ASSERT_EQ (manager->getCount(), ParamIndex::count);
    // Has to stop the test rather than just record a failure, because the loop reads rows[i] up to
    // count and would run past the end of a shorter table.
    ASSERT_EQ ((int) std::size (rows), ParamIndex::count);

    for (int i = 0; i < ParamIndex::count; ++i)
    {
        const auto& row = rows[i];
        const auto& p = param (i);
        SCOPED_TRACE (juce::String (i) + " " + row.id);

        EXPECT_EQ (row.index, i);
        EXPECT_EQ (p.getId(), row.id);
        EXPECT_FALSE (p.hasAltId());
        EXPECT_EQ (p.getName(), row.name);
        // Both sides are plain C strings, so this compares their characters; EXPECT_EQ would
        // compare the pointers.
        EXPECT_STREQ (classOf (p), row.cls);
        EXPECT_EQ (p.getUnit(), row.unit);
        // Bounds and defaults are compared exactly, without tolerance. A value that passed through
        // float on its way would fail, for example the minimum 0.1 of "MarkPitchMM".
        EXPECT_EQ (p.getMinimum(), row.minimum);
        EXPECT_EQ (p.getMaximum(), row.maximum);
        // getDefault() would not do here, since the manager has already loaded the "Default"
        // preset and that moves it: for "InputTrim" it gives -6, while the row holds the
        // constructed 0.
        EXPECT_EQ (p.getRangeDefault(), row.defaultValue); // the default as constructed
        EXPECT_EQ (p.getDecimals(), row.decimals);
        EXPECT_EQ (p.getFlags(), row.flags);
        EXPECT_EQ (p.getLabels().joinIntoString ("|"), row.labels);

        // Casts to the common base, so both the "Distance" and the "LogDistance" rows yield a unit
        // kind; for the rest the pointer is null and none is expected.
        const auto* distance = dynamic_cast<const BaseDistanceParameter*> (&p);
        EXPECT_EQ (distance != nullptr ? distance->getUnitKind() : none, row.unitKind);
        // Distances start out metric. For other parameters the condition is false at the null
        // check, so isImperial() is not called on them.
        EXPECT_FALSE (distance != nullptr && distance->isImperial());
    }
}

// A new manager must already show the "Default" preset. Parameters that the preset omits or sets
// to the same number are expected at their constructed default, so the override map has to list
// just the differences.
TEST_F (ParameterTable, StartsFromTheDefaultPreset)
{
    for (int i = 0; i < ParamIndex::count; ++i)
    {
        const auto& p = param (i);
        const auto found = defaultPresetOverrides.find (i);
        // "LandUM" is in the map, so 12 is expected in place of the constructed 25; "HPFreq" is
        // not, so its constructed 30 stands.
        const double expected = found != defaultPresetOverrides.end() ? found->second : p.getRangeDefault();
        SCOPED_TRACE (p.getId());

        EXPECT_EQ (p.getValue(), expected);
        // Loading the preset moves the default along with the value, so both are held to the same
        // number.
        EXPECT_EQ (p.getDefault(), expected);
    }

    // These repeat a few results as literals, so they do not depend on the override map that the
    // loop above takes its expectations from.
    EXPECT_EQ (param (P::InputTrim).getValue(), -6.0);
    EXPECT_EQ (param (P::InputTrim).getDefault(), -6.0);
    EXPECT_EQ (param (P::CircuitBreaker).getIntValue(), 2);
    // Value 2 picks the third label of "Off|Indication|Action".
    EXPECT_EQ (param (P::CircuitBreaker).getValueText(), "Action");
    EXPECT_EQ (param (P::InitialGrooveWidthUM).getValue(), 65.0);
    EXPECT_EQ (param (P::dBFS_for_0_dB).getValue(), -6.0); // not in "Default": keeps its own default
}

TEST_F (ParameterTable, IndicesOutsideTheTableGiveTheInvalidParameter)
{
    // The first index past the table and the one just before it.
    for (int index : { ParamIndex::count, -1 })
    {
        auto& p = param (index);
        // Compares addresses: the manager must hand out the shared fallback object itself, not a
        // copy of it.
        EXPECT_EQ (&p, &invalidParameter);
        EXPECT_EQ (p.getId(), "invalid");
        EXPECT_EQ (p.getValue(), 0.0);
    }
}

TEST_F (ParameterTable, NamedValuesSlotsAndStatesAsCreated)
{
    // Serves as the expected current values, the expected defaults and, further down, the named
    // values of the slots that are not partial.
    const NamedValues named { { "project_begin_time_sec", "0:00:00.000" },
                              { "project_end_time_sec", "0:00:01.000" },
                              { "markers", "" } };
    EXPECT_EQ (manager->namedValues, named);
    EXPECT_EQ (manager->defaultNamedValues, named);
    EXPECT_EQ (manager->namedValueKeys, (std::set<juce::String> { "markers", "project_begin_time_sec", "project_end_time_sec" }));

    // Order matters, since a name's position is its slot number: "Default" is slot 0 and the seven
    // partial presets are slots 1 to 7.
    juce::StringArray expectedNames { "Default",
                                      "01 Hot 12\" 45rpm Maxi <9min",
                                      "02 Hot 12\" 33rpm Maxi <14min",
                                      "03 Nice 7\" 45rpm <4:30 min",
                                      "04 Punk 7\" 33rpm <6min",
                                      "05 Pop 12\" LP 33rpm <20min",
                                      "06 Super HiFi 12\" 45rpm <14min",
                                      "07 Classic 12\" 33rpm <18min" };
    // User names count from 1 but follow eight factory names, so "USER001" belongs to slot 8 and
    // "USER020" to slot 27.
    for (int user = 1; user <= ParamManager::userSlotCount; ++user)
        expectedNames.add (juce::String::formatted ("USER%03d", user));

    // Both size checks must stop the test on failure, because the loop uses one index for slots,
    // factorySlots and expectedNames.
    ASSERT_EQ (manager->slots.size(), (size_t) expectedNames.size());
    ASSERT_EQ (manager->factorySlots.size(), manager->slots.size());

    for (size_t s = 0; s < manager->slots.size(); ++s)
    {
        const auto& slot = manager->slots[s];
        const auto& factory = manager->factorySlots[s];
        SCOPED_TRACE (s);

        EXPECT_EQ (slot.name, expectedNames[(int) s]);
        EXPECT_FALSE (slot.modified);
        EXPECT_EQ (slot.inUse, s < (size_t) ParamManager::factorySlotCount);
        // Slot 0 is a factory slot but a complete one, so the partial range starts at 1.
        EXPECT_EQ (slot.partial, s >= 1 && s < (size_t) ParamManager::factorySlotCount);
        EXPECT_EQ (slot.values, slot.defaults);
        // Partial presets carry no named values; applying one keeps the current ones.
        EXPECT_EQ (slot.namedValues, slot.partial ? NamedValues() : named);

        // On creation the factory copy must match the working slot field by field. A field added
        // to the slot type needs its own line here to be covered.
        EXPECT_EQ (factory.name, slot.name);
        EXPECT_EQ (factory.values, slot.values);
        EXPECT_EQ (factory.defaults, slot.defaults);
        EXPECT_EQ (factory.present, slot.present);
        EXPECT_EQ (factory.namedValues, slot.namedValues);
        EXPECT_EQ (factory.partial, slot.partial);
        EXPECT_EQ (factory.inUse, slot.inUse);
        EXPECT_EQ (factory.modified, slot.modified);
    }

    // User slots hold the constructed values, slot 0 the "Default" preset.
    EXPECT_EQ (manager->slots[8].values[P::InputTrim], 0.0);
    // Together with the line above this separates two starting points: the same parameter is 0 in
    // a user slot, as constructed, and -6 in slot 0, from the preset.
    EXPECT_EQ (manager->slots[0].values[P::InputTrim], -6.0);

    // Both flags are already raised after creation, so a test that wants to see a later change has
    // to clear them first.
    EXPECT_TRUE (manager->slotListChanged);
    EXPECT_TRUE (manager->currentSlotChanged);
    EXPECT_EQ (manager->currentSlot, 0);
    EXPECT_FALSE (manager->isModified());
    // Both A/B states start as copies of slot 0's values, which is why the comparison of the two
    // at the end holds.
    EXPECT_EQ (manager->stateA.values, manager->slots[0].values);
    EXPECT_EQ (manager->stateB.values, manager->slots[0].values);
    EXPECT_EQ (manager->stateA.namedValues, named);
    EXPECT_TRUE (manager->abLinked);
    EXPECT_TRUE (manager->equalsOtherABState());
}

// Checks the loaded slots 1 to 7 against three sources in turn: the table of differences, the
// settings that all seven share, and slot 0 for whatever else a preset lists.
TEST_F (ParameterTable, FactoryPresetsHoldTheirSettings)
{
    // Per partial preset 1..7: what differs from "Default", on top of the settings all seven share.
    const std::map<juce::String, std::array<const char*, 7>> differences {
        { "DiscDiameterType", { "12", "12", "7", "7", "12", "12", "12" } },
        { "DiscSpeedRPM", { "45", "33 1/3", "45", "33 1/3", "33 1/3", "45", "33 1/3" } },
        { "InitialGrooveWidthUM", { "75", "75", "75", "65", "65", "60", "65" } },
        { "LandUM", { "25", "25", "25", "12", "12", "10", "12" } },
        { "FixedPitchR_mm", { "6.0", "6.0", "6.0", "7.0", "7.0", "7.0", "7.0" } },
        { "EllipticalHPFreq", { "500", "80", "150", "200", "50", "50", "45" } },
        { "WidthLimit", { "100", "100", "85", "80", "100", "100", "100" } },
        { "HPFreq", { "30", "30", "40", "50", "30", "25", "20" } },
        { "HPType", { "Static", "Dynamic", "Static", "Dynamic", "Dynamic", "Dynamic", "Dynamic" } },
        { "ExcursionLimit", { "100", "100", "50", "40", "50", "50", "50" } },
        { "VelocityLPFreq", { "10000", "10000", "10000", "10000", "13000", "18000", "19000" } },
        { "VelocityLimit", { "80.0", "60.0", "40.0", "30.0", "40.0", "60.0", "40.0" } },
        { "LatheGain", { "12.0", "10.0", "6.0", "7.0", "4.0", "4.5", "3.0" } },
        { "DiscDiameterMinMM", { "106.4", "106.4", "97.4", "97.4", "106.4", "106.4", "106.4" } },
        { "DiscDiameterMaxMM", { "292.6", "292.6", "168.3", "168.3", "292.6", "292.6", "292.6" } },
        { "PickupType", { "Lathe: Input", "Lathe: Input", "Lathe: Input", "Lathe: Input", "Pickup: Midfi", "Lathe: Input", "Lathe: Input" } },
    };
    // Settings with the same text in all seven partial presets. An id must not be in both maps,
    // since differences is searched first and would hide the entry here.
    const std::map<juce::String, const char*> shared {
        { "ProcessorActive", "On" },
        { "EllipticalHPActive", "On" },
        { "WidthActive", "On" },
        { "ExcursionHPActive", "On" },
        { "ExcursionActive", "On" },
        { "VelocityLPActive", "On" },
        { "VelocityActive", "On" },
        { "EllipticalHPType", "Dynamic" },
        { "VelocityLPType", "Dynamic" },
    };

    const auto& defaults = manager->slots[0];
    EXPECT_FALSE (defaults.partial);

    for (int s = 1; s < ParamManager::factorySlotCount; ++s)
    {
        const auto& slot = manager->slots[(size_t) s];
        int presentCount = 0;

        for (int i = 0; i < ParamIndex::count; ++i)
        {
            const auto& p = param (i);
            const auto id = p.getId();
            SCOPED_TRACE (juce::String (s) + " " + id);

            // A partial preset lists what is in neither id list. Presence is checked for all
            // parameters, while values are checked only where one of the three branches below
            // applies.
            const bool listed = ! idsNotInDefault.contains (id) && ! idsOnlyInDefault.contains (id);
            EXPECT_EQ (slot.isPresent (i), listed);
            presentCount += slot.isPresent (i) ? 1 : 0;

            if (const auto diff = differences.find (id); diff != differences.end())
            {
                // The expectation is display text, so the stored number is formatted first. The
                // arrays start at preset 1, hence the minus one: for slot 3 "DiscDiameterType" is
                // element 2, "7", which is stored as position 0.
                EXPECT_EQ (p.valueToText (slot.values[(size_t) i]), diff->second[(size_t) s - 1]);
            }
            else if (const auto common = shared.find (id); common != shared.end())
            {
                EXPECT_EQ (p.valueToText (slot.values[(size_t) i]), common->second);
            }
            else if (listed)
            {
                EXPECT_EQ (slot.values[(size_t) i], defaults.values[(size_t) i]);
            }
        }

        // 84 parameters less 17 that are not in "Default" and 3 that only "Default" lists.
        EXPECT_EQ (presentCount, 64);
    }
}

// Works on the XML text itself and uses the manager just to find the parameters and convert their
// texts. It therefore covers spellings that the loaded slots no longer show.
TEST (FactoryPresetText, EveryValueTextReadsBackToItself)
{
    auto manager = createParamManager();
    std::map<juce::String, int> indexOfId;
    for (int i = 0; i < manager->getCount(); ++i)
        indexOfId[manager->getParameter (i).getId()] = i;

    // parseXML gives a null pointer for text that is not well-formed, so the check that follows
    // has to come before root is used.
    const auto root = juce::parseXML (factoryText());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "presets");
    EXPECT_EQ (root->getNumChildElements(), ParamManager::factorySlotCount);

    for (auto* preset : root->getChildIterator())
    {
        SCOPED_TRACE (preset->getStringAttribute ("_Name_"));
        // Factory presets carry no number, so their place in the document decides their slot;
        // reordering them would shift the slots.
        EXPECT_FALSE (preset->hasAttribute ("_No_"));
        const auto* values = preset->getChildByName ("Quorvane");
        ASSERT_NE (values, nullptr);

        const bool partial = values->getBoolAttribute ("_Partial_");
        // The complete preset must be the first child, and the ones after it must be marked
        // partial.
        EXPECT_EQ (partial, preset != root->getFirstChildElement());
        // The partial marker is itself an attribute, hence 64 ids plus 1. "Default" has no marker
        // and lists 84 - 17 = 67 ids.
        EXPECT_EQ (values->getNumAttributes(), partial ? 64 + 1 : 67);

        for (int a = 0; a < values->getNumAttributes(); ++a)
        {
            const auto id = values->getAttributeName (a);
            const auto text = values->getAttributeValue (a);
            if (id == "_Partial_")
                continue;

            SCOPED_TRACE (id);
            // Must stop the test for an unknown id, because indexOfId[id] below would insert it
            // with index 0 and the text would be tested against the wrong parameter.
            ASSERT_EQ (indexOfId.count (id), 1u);
            EXPECT_FALSE (idsNotInDefault.contains (id));
            EXPECT_FALSE (partial && idsOnlyInDefault.contains (id));

            const auto& p = manager->getParameter (indexOfId[id]);
            double value = 0.0;
            EXPECT_TRUE (p.textToValue (text, value));
            // Demands the exact form that the parameter prints. For a parameter shown with one
            // decimal, "6.0" passes, while "6" would come back as "6.0" and fail.
            EXPECT_EQ (p.valueToText (value), text);
            EXPECT_GE (value, p.getMinimum());
            EXPECT_LE (value, p.getMaximum());
        }
    }
}

// Covers two ways for a partial preset to leave something out, and one parameter that stays
// although the preset lists it.
TEST_F (ParameterTable, SelectingAPartialPresetKeepsWhatItLeavesOut)
{
    // The three numbers differ from what "Default" gives (-6, 2 and 1), so a load that reset them
    // would show.
    param (P::dBFS_for_0_dB).setValue (-12.0);
    param (P::CircuitBreaker).setValue (0.0);
    param (P::Quality).setValue (2.0);

    manager->applySlot (manager->slots[1]);

    EXPECT_EQ (param (P::dBFS_for_0_dB).getValue(), -12.0);
    EXPECT_EQ (param (P::CircuitBreaker).getValue(), 0.0);
    // "Quality" is in neither id list, so preset 1 does hold a value for it; it is the loading
    // that leaves it alone, not a gap in the preset.
    EXPECT_EQ (param (P::Quality).getValue(), 2.0); // kept on preset load
    EXPECT_EQ (param (P::DiscSpeedRPM).getValueText(), "45");
    EXPECT_EQ (param (P::LatheGain).getValue(), 12.0);
    // The default follows the preset as well, from the constructed 0 to 12.
    EXPECT_EQ (param (P::LatheGain).getDefault(), 12.0);
}

// Numbers from 1000 address the user slots, which start at slot 8, so 1003 lands in 8 + 3 = 11.
// The XML also mixes the case of tag names, puts values on a child or on the element itself, and
// has a space in the "_Deleted_" text; the reader has to cope with all of these.
TEST_F (ParameterTable, PresetElementsFindTheirSlotsByNumber)
{
    // Creation leaves this flag raised, so without clearing it the check at the end would pass
    // even if reading changed nothing.
    manager->slotListChanged = false;
    const auto root = juce::parseXML (R"(<presets>
        <preset _No_="1003" _Name_="Eleven"><quorvane DiscSpeedRPM="45"/></preset>
        <preset _No_="0" _Name_="Zero"/>
        <preset _No_="1020" _Name_="Beyond"/>
        <preset _Name_="Deleted" _Deleted_=" yes"/>
        <other _Name_="Other"/>
        <PRESET _Name_="Second" DiscSpeedRPM="78"/>
    </presets>)");
    ASSERT_NE (root, nullptr);

    readPresetElements (*manager, *root);

    // Skipped elements do not count, so the unnumbered one is the second read: slot 1.
    EXPECT_EQ (manager->slots[11].name, "Eleven");
    EXPECT_TRUE (manager->slots[11].modified);
    // Texts are stored as label positions: "45" is the second speed, position 1, and "78" the
    // fifth, position 4.
    EXPECT_EQ (manager->slots[11].values[P::DiscSpeedRPM], 1.0);
    EXPECT_EQ (manager->slots[1].name, "Second");
    EXPECT_EQ (manager->slots[1].values[P::DiscSpeedRPM], 4.0);
    EXPECT_EQ (manager->slots[0].name, "Default");
    // Slot 27 is the one that 1019 would reach, so 1020 lies one past it and must not be squeezed
    // into the last name.
    EXPECT_EQ (manager->slots[27].name, "USER020");
    EXPECT_TRUE (manager->slotListChanged);

    // Searches all slots, because a skipped element could also have ended up in a slot that is not
    // checked by number above.
    for (const auto& slot : manager->slots)
        for (const char* name : { "Zero", "Beyond", "Deleted", "Other" })
            EXPECT_NE (slot.name, name);
}

// Applies the product's step specs and compares the number of detents and both ends, not the
// positions between them.
TEST_F (ParameterTable, ProductStepSpecsGiveTheirDetents)
{
    struct Expected
    {
        int index, count;
        // The ends need not be the range limits. "LatheGain" goes up to 24, but its 96 detents end
        // at 23.5, and "ExcursionLimit" starts at 5, but its first detent is 10.
        double first, last;
    };

    // clang-format off
    const Expected expected[] = {
        { P::HPFreq, 8, 15, 90 },
        { P::EllipticalHPFreq, 8, 40, 500 },
        { P::VelocityLPFreq, 26, 10000, 35000 },
        { P::LatheGain, 96, -24, 23.5 },
        { P::InputTrim, 49, -24, 0 },
        { P::LatheWidth, 41, 0, 200 },
        { P::PreviewOffset, 30, -3, 11.5 },
        { P::HostPlayheadDiscPos, 21, 0, 100 },
        { P::PickupDustLevel, 41, -20, 20 },
        { P::PickupCrackleAmount, 21, 0, 100 },
        { P::PickupClicksAmount, 21, 0, 100 },
        { P::PickupWearAmount, 21, 0, 100 },
        { P::PickupNoiseLevel, 41, -20, 20 },
        { P::ExcursionLimit, 15, 10, 150 },
        { P::WidthLimit, 11, 50, 150 },
        { P::VelocityLimit, 10, 10, 100 },
        { P::LandUM, 61, 0, 300 },
        { P::dBFS_for_0_dB, 41, -20, 0 },
        { P::cm_sec_for_0_dB, 4, 5, 10 },
        { P::MarkPitchMM, 100, 0.1, 10 },
        { P::ExcursionThreshold, 2001, 0, 200 },
        { P::WidthThreshold, 2001, 0, 200 },
        { P::VelocityThreshold, 9000, 0, 89.99 },
        { P::LandThreshold, 1001, 0, 100 },
    };
    // clang-format on

    for (const auto& spec : productStepSpecs)
        param (spec.index).setStepSpec (spec.spec);

    for (const auto& e : expected)
    {
        const auto& detents = param (e.index).getDetents();
        SCOPED_TRACE (param (e.index).getId());
        // Stops the test on a wrong count, so the first and last detents are not read from a list
        // that may be empty.
        ASSERT_EQ (detents.size(), e.count);
        EXPECT_NEAR (detents.getFirst(), e.first, 1e-6);
        // The tolerance is still far below the finest spacing expected here, about 0.01 for
        // "VelocityThreshold" (89.99 over 8999 gaps), so a last detent that is one step off cannot
        // pass.
        EXPECT_NEAR (detents.getLast(), e.last, 1e-4);
    }

    // The limits carry an imperial zone of 0.5 mil steps that differs from the metric one.
    auto& excursion = dynamic_cast<LogDistanceParameter&> (param (P::ExcursionLimit));
    // The detents depend on the unit system, so they are fetched again after the switch instead of
    // reusing the earlier reference.
    excursion.setImperial (true);
    // One mil is 25.4 micrometres, so the first imperial detent is 12.7, still expressed in
    // micrometres, where the metric list begins at 10.
    EXPECT_NEAR (excursion.getDetents().getFirst(), 0.5 * 25.4, 1e-9);
}
