/*
 * Builds the parameter manager: it registers the product's parameters, seeds the preset slots and
 * loads the compiled-in factory presets. createParamManager drives this in a fixed order: table
 * first, then named values, slots filled with the table's own defaults, the factory text read over
 * them, and the result taken as the current state. Slot names and values live in the ParamManager,
 * which each step changes in place. settleSlotTable runs before and after the factory text is
 * read, because it turns whatever the slots hold into their unmodified baseline.
 * readPresetElements works on a given XML root, so it can fill slots from other preset texts too.
 * The constant arrays at the end refer to parameters by the same ParamIndex values as the table.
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
#include "framework/presets/PresetElement.h"
#include "framework/resources/EmbeddedResources.h"
#include "framework/xml/UntrustedXml.h"
#include "processor/TimeText.h"

namespace
{
namespace P = ParamIndex;
using Ptr = std::unique_ptr<Parameter>;

// Choice texts are one string split by bars, in value order, so 0 reads Off and 1 reads On.
// Reordering the texts would change what stored values mean.
constexpr const char* offOn = "Off|On";
constexpr const char* brickwall = "Brickwall|"; // the attack times show their minimum 0 as "Brickwall"
constexpr const char* staticDynamic = "Static|Dynamic";

Ptr toggle (const char* id, const char* name, double defaultValue, uint32_t flags = 0)
{
    return std::make_unique<BooleanParameter> (id, name, offOn, defaultValue, flags);
}

// The flags and labels come last here so that rows can leave them out, while the Parameter
// constructor takes both before the range. Keep this swap in mind when turning a row into a direct
// constructor call.
Ptr plain (const char* id, const char* name, const char* unit, int decimals, double minimum, double maximum,
           double defaultValue, uint32_t flags = 0, const char* labels = "")
{
    return std::make_unique<Parameter> (id, name, unit, decimals, labels, flags, minimum, maximum, defaultValue);
}

// Fixes one decimal, no labels and no flags. A level that needs a flag cannot go through this
// helper as it stands.
Ptr decibel (const char* id, const char* name, const char* unit, double minimum, double maximum, double defaultValue)
{
    return std::make_unique<DecibelParameter> (id, name, unit, 1, "", 0u, minimum, maximum, defaultValue);
}

// The stored value is a whole number from minimum to maximum, and each text belongs to one of
// them. Each list in the table therefore has maximum - minimum + 1 texts; adding a text means
// raising the maximum as well.
Ptr choice (const char* id, const char* name, const char* unit, const char* choices, int minimum, int maximum,
            int defaultValue, uint32_t flags = 0)
{
    return std::make_unique<DiscreteParameter> (id, name, unit, choices, minimum, maximum, defaultValue, flags);
}

// Takes no flags, so a frequency that must carry one, such as HPFreq with its reapply flag, is
// built with plain instead.
Ptr frequency (const char* id, const char* name, double minimum, double maximum, double defaultValue)
{
    return std::make_unique<FrequencyParameter> (id, name, "", minimum, maximum, defaultValue);
}

// Passes only a default, so the range of the release times is set inside TimeParameter and not in
// this table.
Ptr release (const char* id, const char* name, double defaultValue)
{
    return std::make_unique<TimeParameter> (id, name, "", defaultValue);
}

// Takes a unit kind where the other helpers take a unit text. Range and default are plain numbers
// that must fit the kind chosen: 75 with um, but 0.5 with mm.
Ptr distance (const char* id, const char* name, DistanceUnitKind kind, int decimals, double minimum, double maximum,
              double defaultValue)
{
    return std::make_unique<DistanceParameter> (id, name, kind, decimals, minimum, maximum, defaultValue);
}

// Passes a minimum and a default but no maximum; the upper end comes from LogDistanceParameter.
Ptr limit (const char* id, const char* name, double minimum, double defaultValue)
{
    return std::make_unique<LogDistanceParameter> (id, name, minimum, defaultValue);
}

constexpr DistanceUnitKind mm = DistanceUnits::millimetreInch;
constexpr DistanceUnitKind um = DistanceUnits::micrometreMil;
constexpr DistanceUnitKind perMm = DistanceUnits::pitchPerMillimetre;

// Carried by the disc speed, HPFreq, the three attack times and the pickup type.
constexpr uint32_t reapply = Parameter::ReapplyOnPrepare;

// Rows stand in rising index order from 0 to 83, and each id repeats the name of its constant.
// Later loops fetch a parameter for each index below getCount(), so an index without a row would
// leave a hole. A new parameter needs a constant, a higher ParamIndex::count and a row here.
void addParameters (ParamManager& m)
{
    // clang-format off
    m.add (P::HostPlayHeadSync,          toggle ("HostPlayHeadSync", "Host Playhead Sync", 1));
    m.add (P::HostPlayheadDiscPos,       plain ("HostPlayheadDiscPos", "Host Playhead Disc Pos", "%", 2, 0, 100, 0));
    // The value is the position in the list, not the size in inches: the default 2 reads 12.
    m.add (P::DiscDiameterType,          choice ("DiscDiameterType", "Disc Diameter", "\"", "7|10|12", 0, 2, 2));
    // The speeds are not in rising order: 1 reads 45 but 2 reads 16 2/3. Comparing two values
    // therefore says nothing about which disc turns faster.
    m.add (P::DiscSpeedRPM,              choice ("DiscSpeedRPM", "DiscSpeed", "RPM", "33 1/3|45|16 2/3|22.5|78", 0, 4, 0, reapply));
    m.add (P::InitialGrooveWidthUM,      distance ("InitialGrooveWidthUM", "Initial Groove Width", um, 0, 45, 100, 75));
    m.add (P::MinimalGrooveWidthUM,      distance ("MinimalGrooveWidthUM", "Minimal Groove Width", um, 0, 0, 100, 55));
    m.add (P::LandUM,                    distance ("LandUM", "Land", um, 0, 0, 300, 25));
    m.add (P::MarkPitchMM,               distance ("MarkPitchMM", "Marker Pitch", mm, 1, 0.1, 10, 0.5));
    m.add (P::MarkLengthSec,             plain ("MarkLengthSec", "Marker Length", "sec", 1, 0.5, 10, 2));
    // The value 10 reads "6/10", not 5/8: the look-ahead choices are kept as the product shows them.
    m.add (P::PreviewLookaheadR,         choice ("PreviewLookaheadR", "Preview/Lookahead", "rev.",
                                                 "1/16|1/8|3/16|1/4|5/16|3/8|7/16|1/2|9/16|6/10|11/16|3/4|13/16|7/8|15/16|1", 1, 16, 8));
    m.add (P::dBFS_for_0_dB,             decibel ("dBFS_for_0_dB", "Reference Level (peak)", "dBFS", -20, 0, -6));
    m.add (P::cm_sec_for_0_dB,           plain ("cm_sec_for_0_dB", "Velocity 0 dB (1 kHz peak lateral)", "cm/s", 1, 5, 10, 7));
    m.add (P::PreviewOffset,             decibel ("PreviewOffset", "Preview Offset", "dB", -3, 12, 0));
    m.add (P::FixedPitchR_mm,            distance ("FixedPitchR_mm", "Fixed Pitch", perMm, 1, 1, 20, 7));
    m.add (P::FixedPitchMode,            toggle ("FixedPitchMode", "Fixed Pitch Mode", 0));
    m.add (P::DynamicLandControl,        plain ("DynamicLandControl", "Dynamic Land Control", "%", 0, -100, 100, 0));
    m.add (P::ProcessorActive,           toggle ("ProcessorActive", "Preprocessors Active", 1));
    m.add (P::EllipticalHPActive,        toggle ("EllipticalHPActive", "EE Active", 0));
    m.add (P::EllipticalHPFreq,          frequency ("EllipticalHPFreq", "EE Freq", 40, 500, 100));
    // The three slope lists start at different steepness, so a value cannot be carried from one
    // filter to another: 12 dB/Oct is 2 here, 0 for HPSlope and 1 for VelocityLPSlope.
    m.add (P::EllipticalHPSlope,         choice ("EllipticalHPSlope", "EE Slope", "", "3 dB/Oct|6 dB/Oct|12 dB/Oct|18 dB/Oct|24 dB/Oct", 0, 4, 2));
    m.add (P::EllipticalHPType,          choice ("EllipticalHPType", "EE Type", "", staticDynamic, 0, 1, 1));
    m.add (P::WidthActive,               toggle ("WidthActive", "Width Active", 0));
    m.add (P::WidthLimit,                limit ("WidthLimit", "Width Limit", 45, 100));
    // The default 0 is also the minimum, so the limiter starts out with the attack text Brickwall.
    m.add (P::WidthAttack,               plain ("WidthAttack", "Width Attack", "ms", 1, 0, 10, 0, reapply, brickwall));
    m.add (P::WidthRelease,              release ("WidthRelease", "Width Release", 50));
    m.add (P::ExcursionHPActive,         toggle ("ExcursionHPActive", "HP Active", 0));
    m.add (P::HPFreq,                    plain ("HPFreq", "HP Freq", "Hz", 0, 15, 90, 30, reapply));
    m.add (P::HPSlope,                   choice ("HPSlope", "HP Slope", "", "12 dB/Oct|18 dB/Oct|24 dB/Oct|48 dB/Oct|72 dB/Oct", 0, 4, 1));
    m.add (P::HPType,                    choice ("HPType", "HP Type", "", staticDynamic, 0, 1, 0));
    m.add (P::ExcursionActive,           toggle ("ExcursionActive", "Excursion Active", 0));
    m.add (P::ExcursionLimit,            limit ("ExcursionLimit", "Excursion Limit", 5, 50));
    m.add (P::ExcursionAttack,           plain ("ExcursionAttack", "Excursion Attack", "ms", 1, 0, 10, 0, reapply, brickwall));
    m.add (P::ExcursionRelease,          release ("ExcursionRelease", "Excursion Release", 50));
    m.add (P::VelocityLPActive,          toggle ("VelocityLPActive", "LP Active", 0));
    m.add (P::VelocityLPFreq,            frequency ("VelocityLPFreq", "LP Freq", 10000, 35000, 17000));
    m.add (P::VelocityLPSlope,           choice ("VelocityLPSlope", "LP Slope", "", "6 dB/Oct|12 dB/Oct|18 dB/Oct|24 dB/Oct|48 dB/Oct|72 dB/Oct", 0, 5, 2));
    m.add (P::VelocityLPType,            choice ("VelocityLPType", "LP Type", "", staticDynamic, 0, 1, 0));
    m.add (P::VelocityActive,            toggle ("VelocityActive", "Velocity Active", 0));
    // Built directly because no helper makes a LogParameter. The arguments after the unit are
    // decimals, labels, flags, minimum, maximum and default.
    m.add (P::VelocityLimit,             std::make_unique<LogParameter> ("VelocityLimit", "Velocity Limit", "cm/s", 1, "", 0u, 2.5, 105, 40));
    m.add (P::VelocityAttack,            plain ("VelocityAttack", "Velocity Attack", "ms", 1, 0, 10, 0, reapply, brickwall));
    m.add (P::VelocityRelease,           release ("VelocityRelease", "Velocity Release", 10));
    m.add (P::InputTrim,                 decibel ("InputTrim", "Input Trim", "dB", -24, 0, 0));
    m.add (P::LatheActive,               toggle ("LatheActive", "Lathe Active", 1));
    m.add (P::LatheGain,                 decibel ("LatheGain", "Lathe Gain", "dB", -24, 24, 0));
    m.add (P::LatheWidth,                plain ("LatheWidth", "Lathe Width", "%", 1, 0, 200, 100));
    m.add (P::LatheMeterPitchType,       choice ("LatheMeterPitchType", "Meter Pitch", "", "Lines|Distance", 0, 1, 0));
    m.add (P::LatheLevelMeterType,       choice ("LatheLevelMeterType", "Meter Type", "", "Digital|Analog", 0, 1, 1));
    m.add (P::PreviewOffsetLat,          decibel ("PreviewOffsetLat", "Pitch System Trim L", "dB", -6, 6, 0));
    m.add (P::PreviewOffsetVert,         decibel ("PreviewOffsetVert", "Pitch System Trim V", "dB", -6, 6, 0));
    // This range ends at 120 and that of DiscDiameterMaxMM starts at 150, so the two settings stay
    // at least 30 mm apart and can never cross. Widening either range would lose that guarantee.
    m.add (P::DiscDiameterMinMM,         distance ("DiscDiameterMinMM", "Disc Diameter Min", mm, 1, 80, 120, 106.4));
    m.add (P::DiscDiameterMaxMM,         distance ("DiscDiameterMaxMM", "Disc Diameter Max", mm, 1, 150, 300, 292.6));
    m.add (P::PPMMeterCalibration,       decibel ("PPMMeterCalibration", "PPM Meter Calibration", "dB", -12, 12, 0));
    m.add (P::VUMeterCalibration,        decibel ("VUMeterCalibration", "VU Meter Calibration", "dB", -12, 12, 0));
    m.add (P::PickupType,                choice ("PickupType", "Pickup Type", "", "Lathe: Input|Lathe: Feedbk|Pickup: Hifi|Pickup: Club|Pickup: Midfi", 0, 4, 0, reapply));
    m.add (P::PickupDelta,               toggle ("PickupDelta", "Pickup Delta", 0));
    m.add (P::PickupWearActive,          toggle ("PickupWearActive", "Wear Active", 1));
    m.add (P::PickupWearAmount,          plain ("PickupWearAmount", "Wear Amount", "%", 0, 0, 100, 10));
    m.add (P::PickupDustActive,          toggle ("PickupDustActive", "Dust Active", 1));
    m.add (P::PickupDustLevel,           decibel ("PickupDustLevel", "Dust Level", "dB", -20, 20, 0));
    m.add (P::PickupCrackleAmount,       plain ("PickupCrackleAmount", "Crackle Amount", "%", 0, 0, 100, 10));
    m.add (P::PickupClicksAmount,        plain ("PickupClicksAmount", "Clicks Amount", "%", 0, 0, 100, 10));
    m.add (P::PickupNoiseActive,         toggle ("PickupNoiseActive", "Noise Active", 1));
    m.add (P::PickupNoiseLevel,          decibel ("PickupNoiseLevel", "Noise Level", "dB", -20, 20, 0));
    m.add (P::PickupRIAADecode,          choice ("PickupRIAADecode", "RIAA Decoder", "", "Normal|Placement|Velocity", 0, 2, 0));
    m.add (P::PickupTrackingAngleAuto,   toggle ("PickupTrackingAngleAuto", "Auto Tracking Angle", 1));
    m.add (P::PickupTrackingAngleValue,  plain ("PickupTrackingAngleValue", "Manual Tracking Angle", "deg.", 1, -6, 6, 0));
    m.add (P::PickupDefectActive,        toggle ("PickupDefectActive", "Defects Active", 1));
    m.add (P::ProcessorOnly,             toggle ("ProcessorOnly", "ProcessorOnly", 0));
    m.add (P::LimiterDelta,              toggle ("LimiterDelta", "Limiter Delta", 0));
    m.add (P::MonitorELGain,             toggle ("MonitorELGain", "EL Gain", 1));
    m.add (P::LacquerUnevenness,         plain ("LacquerUnevenness", "Lacquer Unevenness", "%", 1, 0, 100, 0));
    m.add (P::ImperialDistances,         choice ("ImperialDistances", "Imperial Distances", "", "Metric|Imperial", 0, 1, 0, Parameter::DispatchFirst));
    m.add (P::ExcursionThreshold,        distance ("ExcursionThreshold", "Excursion Threshold", um, 1, 0, 200, 100));
    m.add (P::WidthThreshold,            distance ("WidthThreshold", "Width Threshold", um, 1, 0, 200, 100));
    m.add (P::VelocityThreshold,         plain ("VelocityThreshold", "Velocity Threshold", "cm/s", 1, 0, 90, 40));
    m.add (P::LandThreshold,             distance ("LandThreshold", "Land Threshold", um, 1, 0, 100, 15));
    m.add (P::SafetyBandwidth,           toggle ("SafetyBandwidth", "Safety 19 kHz filter", 0));
    m.add (P::CircuitBreaker,            choice ("CircuitBreaker", "Virtual Circuit Breaker", "", "Off|Indication|Action", 0, 2, 0));
    m.add (P::Quality,                   choice ("Quality", "Quality", "", "Eco|Precise|Insane", 0, 2, 1, Parameter::KeepOnPresetLoad));
    // Unlike MasterBypass, this one lacks NotInPresets and HostBypass; the two bypasses share only
    // NoUndo.
    m.add (P::Bypass,                    toggle ("Bypass", "Bypass", 0, Parameter::NoUndo));
    m.add (P::AutomatedPlayhead,         toggle ("AutomatedPlayhead", "Automated Playhead", 0));
    // A fraction from 0 to 1 in a unit of 30 minutes: 0.5 stands for 15 minutes, and one step of
    // the sixth decimal is 1.8 ms, which is why so many decimals are shown.
    m.add (P::AutomatedPlayheadPosition, plain ("AutomatedPlayheadPosition", "Automated Position", "30 min.", 6, 0, 1, 0, Parameter::NotInPresets));
    m.add (P::ReportPreviewLatency,      toggle ("ReportPreviewLatency", "Report Preview Latency", 0));
    m.add (P::MasterBypass,              toggle ("MasterBypass", "MasterBypass", 0, Parameter::HostBypass | Parameter::NotInPresets | Parameter::NoUndo));
    // clang-format on
}

// Gives names for slots that no factory preset has named yet; readPresetElements replaces them
// where the text holds a preset for the slot.
juce::String initialSlotName (int slot)
{
    if (slot == 0)
        return "Default";

    if (slot < ParamManager::factorySlotCount)
        return juce::String::formatted ("PRST%03d", slot);

    // User numbering restarts at 1 after the factory slots. With Default and seven factory presets
    // the count is 8, so slot 8 becomes USER001 and slot 27 becomes USER020.
    return juce::String::formatted ("USER%03d", slot - ParamManager::factorySlotCount + 1);
}

/** Fixes the slots as read: nothing counts as modified, the values are the defaults while a
    slot is applied, and the factory copy becomes a full copy of the table. */
void settleSlotTable (ParamManager& manager)
{
    for (auto& slot : manager.slots)
    {
        slot.modified = false;
        // Must follow any change to the values, since the defaults are a copy and do not track
        // later edits.
        slot.defaults = slot.values;
    }

    // Element-wise assignment would keep the factory records' own partial flags; a new table
    // copies them with everything else.
    manager.factorySlots = std::vector<StateRecord> (manager.slots);
}

// Looks at direct children only and returns the first match in document order, or null if there is
// none. The result still belongs to the parent, so it must not outlive the parsed document.
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

void readFactoryPresets (ParamManager& manager)
{
    int size = 0;
    const auto* text = findEmbeddedResource (factoryPresetResourceName, size);
    jassert (text != nullptr); // the text is compiled in: without it the build is broken

    // jassert does not stop a release build, so this check is still needed. The slots then keep
    // their initial names and the table's default values.
    if (text == nullptr)
        return;

    // The size is an int and is raised to at least 0 before the cast, because a negative number
    // would turn into a huge size_t.
    const auto root = UntrustedXml::parse (text, (size_t) juce::jmax (0, size));
    jassert (root != nullptr);

    if (root != nullptr)
        readPresetElements (manager, *root);
}

// Replaces the defaults written in addParameters with those of the record. The record must have
// been settled first, or its defaults would lag behind its values.
void applyDefaultsOf (ParamManager& manager, const StateRecord& record)
{
    for (int i = 0; i < manager.getCount(); ++i)
        manager.getParameter (i).setDefault (record.defaultAt (i));
}
} // namespace

//==============================================================================
void readPresetElements (ParamManager& manager, const juce::XmlElement& root)
{
    namespace E = PresetElement;
    // Moves on once per element read, whether or not that element had its own number. If the first
    // preset is numbered 5 and the second has no number, the second gets 2 and lands in slot 1,
    // not in slot 5.
    int runningNumber = 1;

    for (auto* element : root.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (E::presetTag) || element->getBoolAttribute (E::deletedAttribute))
            continue;

        const int number = E::numberOf (*element, runningNumber);
        const int slotIndex = E::slotOfNumber (number);

        // Catches numbers outside the table at both ends: number 0 gives slot -1, and 999 gives
        // slot 998 where only 28 exist. Leaving here also skips the increment, so the next
        // unnumbered element takes the same running number.
        if (slotIndex < 0 || slotIndex >= (int) manager.slots.size())
            continue;

        // Taken by reference, so the edits below go straight into the table. If two elements name
        // the same slot, the later one is read over the earlier.
        auto& slot = manager.slots[(size_t) slotIndex];
        const auto name = element->getStringAttribute (E::nameAttribute);

        // Reading a preset under an unchanged name sets neither flag here, so a text that differs
        // only in values does not report a changed slot list.
        if (slot.name != name)
        {
            slot.name = name;
            slot.modified = true;
            manager.slotListChanged = true;
        }

        // Accepts both layouts: values wrapped in a child element, or placed directly on the
        // preset element.
        const auto* values = findChildIgnoringCase (*element, "Quorvane");
        manager.readRecordXml (slot, values != nullptr ? *values : *element);
        ++runningNumber;
    }
}

std::unique_ptr<ParamManager> createParamManager()
{
    auto manager = std::make_unique<ParamManager> (ParamIndex::count);
    auto& m = *manager;
    // Must come first: the step specifications, the slot records and the defaults below are all
    // taken from the registered parameters.
    addParameters (m);

    m.namedValues[NamedValueKey::projectBeginTime] = formatTimeText (0.0);
    m.namedValues[NamedValueKey::projectEndTime] = formatTimeText (1.0);
    m.namedValues[NamedValueKey::markers] = juce::String();

    // Fills in only parameters that report no steps yet, so a step specification already in place
    // is kept.
    for (int i = 0; i < m.getCount(); ++i)
        if (m.getParameter (i).getNumSteps() == 0)
            m.getParameter (i).setDefaultStepSpec();

    // The key set and the default copy below are snapshots, so a new named value has to be entered
    // above this point to appear in either.
    for (const auto& entry : m.namedValues)
        m.namedValueKeys.insert (entry.first);

    m.defaultNamedValues = m.namedValues;

    for (int slotIndex = 0; slotIndex < (int) m.slots.size(); ++slotIndex)
    {
        auto& slot = m.slots[(size_t) slotIndex];
        const auto name = initialSlotName (slotIndex);

        if (slot.name != name)
        {
            slot.name = name;
            slot.modified = true;
        }

        // No preset has been applied yet, so each slot receives the table's defaults. This gives
        // every slot a complete record before the factory text is read over it.
        m.storeCurrentInto (slot);
    }

    // Gives the slots matching values and defaults, clean flags and a factory copy before
    // readRecordXml touches them.
    settleSlotTable (m);
    m.stateA = m.slots[0];
    m.stateB = m.slots[0];

    readFactoryPresets (m);
    // Needed a second time: the read marks renamed slots as modified and changes values, while
    // defaults and factory copy still date from before it. Without this call, factory presets
    // would show as edited and the factory copy would hold the table's defaults.
    settleSlotTable (m);

    const auto& current = m.slots[(size_t) m.currentSlot];
    m.applyRecordToAll (current);
    // Replaces the A/B states set before the read, so that both sides start equal to the applied
    // preset.
    m.stateA = current;
    m.stateB = current;
    // Uses slot 0 whatever the current slot is. From here on a parameter's default is the value in
    // the Default preset, which may differ from the number in its table row.
    applyDefaultsOf (m, m.slots[0]);

    return manager;
}

//==============================================================================
const std::array<IndexedStepSpec, 25> productStepSpecs { {
    { ParamIndex::HPFreq, "15,30,40,50,60,70,80,90" },
    { ParamIndex::EllipticalHPFreq, "40,60,80,120,160,240,320" },
    { ParamIndex::VelocityLPFreq, ":::1000L" },
    { ParamIndex::ExcursionThreshold, ":::10" },
    { ParamIndex::LatheGain, ":::0.5" },
    { ParamIndex::InputTrim, ":::0.5" },
    { ParamIndex::LatheWidth, ":::5" },
    { ParamIndex::PreviewOffset, ":::0.5" },
    { ParamIndex::HostPlayheadDiscPos, ":::5" },
    { ParamIndex::PickupDustLevel, ":::1" },
    { ParamIndex::PickupCrackleAmount, ":::5" },
    { ParamIndex::PickupClicksAmount, ":::5" },
    { ParamIndex::PickupWearAmount, ":::5" },
    { ParamIndex::PickupNoiseLevel, ":::1" },
    { ParamIndex::ExcursionLimit, ":10::10L/:0.5::0.5L" },
    { ParamIndex::WidthLimit, ":50::10L/:0.5::0.5L" },
    { ParamIndex::VelocityLimit, ":10::10L" },
    { ParamIndex::LandUM, ":::5" },
    { ParamIndex::dBFS_for_0_dB, ":::0.5" },
    { ParamIndex::cm_sec_for_0_dB, "5,7,8,10" },
    { ParamIndex::MarkPitchMM, ":::0.1" },
    { ParamIndex::ExcursionThreshold, ":::0.1" },
    { ParamIndex::WidthThreshold, ":::0.1" },
    { ParamIndex::VelocityThreshold, ":::0.01" },
    { ParamIndex::LandThreshold, ":::0.1" },
} };

//==============================================================================
const std::array<int, 42> perSideParameterIndices { {
    ParamIndex::DiscDiameterType, ParamIndex::DiscSpeedRPM, ParamIndex::InitialGrooveWidthUM,
    ParamIndex::MinimalGrooveWidthUM, ParamIndex::LandUM, ParamIndex::MarkPitchMM, ParamIndex::MarkLengthSec,
    ParamIndex::PreviewLookaheadR, ParamIndex::dBFS_for_0_dB, ParamIndex::cm_sec_for_0_dB, ParamIndex::PreviewOffset,
    ParamIndex::FixedPitchR_mm, ParamIndex::FixedPitchMode, ParamIndex::DynamicLandControl,
    ParamIndex::LatheGain, ParamIndex::LatheWidth, ParamIndex::DiscDiameterMinMM, ParamIndex::DiscDiameterMaxMM,
    ParamIndex::ExcursionHPActive, ParamIndex::HPFreq, ParamIndex::HPSlope, ParamIndex::HPType,
    ParamIndex::ExcursionActive, ParamIndex::ExcursionLimit, ParamIndex::ExcursionAttack, ParamIndex::ExcursionRelease,
    ParamIndex::EllipticalHPActive, ParamIndex::EllipticalHPFreq, ParamIndex::EllipticalHPSlope,
    ParamIndex::EllipticalHPType, ParamIndex::WidthActive, ParamIndex::WidthLimit, ParamIndex::WidthAttack,
    ParamIndex::WidthRelease,
    ParamIndex::VelocityLPActive, ParamIndex::VelocityLPFreq, ParamIndex::VelocityLPSlope, ParamIndex::VelocityLPType,
    ParamIndex::VelocityActive, ParamIndex::VelocityLimit, ParamIndex::VelocityAttack, ParamIndex::VelocityRelease,
} };
