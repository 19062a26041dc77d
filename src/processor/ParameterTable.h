#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

class ParamManager;

/** The product's parameter indices, named after the parameter ids.

    The index is the key that presets, A/B states, undo records, per-side parameter sets, step
    specifications, the controls and the host's parameter list share, so code names a parameter
    by these constants and never by a bare number.
*/
namespace ParamIndex
{
enum Index : int
{
    HostPlayHeadSync = 0,
    HostPlayheadDiscPos = 1,
    DiscDiameterType = 2,
    DiscSpeedRPM = 3,
    InitialGrooveWidthUM = 4,
    MinimalGrooveWidthUM = 5,
    LandUM = 6,
    MarkPitchMM = 7,
    MarkLengthSec = 8,
    PreviewLookaheadR = 9,
    dBFS_for_0_dB = 10,
    cm_sec_for_0_dB = 11,
    PreviewOffset = 12,
    FixedPitchR_mm = 13,
    FixedPitchMode = 14,
    DynamicLandControl = 15,
    ProcessorActive = 16,
    EllipticalHPActive = 17,
    EllipticalHPFreq = 18,
    EllipticalHPSlope = 19,
    EllipticalHPType = 20,
    WidthActive = 21,
    WidthLimit = 22,
    WidthAttack = 23,
    WidthRelease = 24,
    ExcursionHPActive = 25,
    HPFreq = 26,
    HPSlope = 27,
    HPType = 28,
    ExcursionActive = 29,
    ExcursionLimit = 30,
    ExcursionAttack = 31,
    ExcursionRelease = 32,
    VelocityLPActive = 33,
    VelocityLPFreq = 34,
    VelocityLPSlope = 35,
    VelocityLPType = 36,
    VelocityActive = 37,
    VelocityLimit = 38,
    VelocityAttack = 39,
    VelocityRelease = 40,
    InputTrim = 41,
    LatheActive = 42,
    LatheGain = 43,
    LatheWidth = 44,
    LatheMeterPitchType = 45,
    LatheLevelMeterType = 46,
    PreviewOffsetLat = 47,
    PreviewOffsetVert = 48,
    DiscDiameterMinMM = 49,
    DiscDiameterMaxMM = 50,
    PPMMeterCalibration = 51,
    VUMeterCalibration = 52,
    PickupType = 53,
    PickupDelta = 54,
    PickupWearActive = 55,
    PickupWearAmount = 56,
    PickupDustActive = 57,
    PickupDustLevel = 58,
    PickupCrackleAmount = 59,
    PickupClicksAmount = 60,
    PickupNoiseActive = 61,
    PickupNoiseLevel = 62,
    PickupRIAADecode = 63,
    PickupTrackingAngleAuto = 64,
    PickupTrackingAngleValue = 65,
    PickupDefectActive = 66,
    ProcessorOnly = 67,
    LimiterDelta = 68,
    MonitorELGain = 69,
    LacquerUnevenness = 70,
    ImperialDistances = 71,
    ExcursionThreshold = 72,
    WidthThreshold = 73,
    VelocityThreshold = 74,
    LandThreshold = 75,
    SafetyBandwidth = 76,
    CircuitBreaker = 77,
    Quality = 78,
    Bypass = 79,
    AutomatedPlayhead = 80,
    AutomatedPlayheadPosition = 81,
    ReportPreviewLatency = 82,
    MasterBypass = 83
};

/** The number of product parameters. */
constexpr int count = 84;
} // namespace ParamIndex

/** The parameters that every disc side keeps for itself, in the order in which a side stores
    them: the settings of the cut (disc, groove, levels, lathe gain and width, disc diameters,
    and the excursion, equaliser and velocity stages with their limiters). Every other parameter
    is shared by all sides. */
extern const std::array<int, 42> perSideParameterIndices;

/** Keys of the manager's named text values. */
namespace NamedValueKey
{
constexpr const char* projectBeginTime = "project_begin_time_sec"; ///< stored time text of the side start
constexpr const char* projectEndTime = "project_end_time_sec"; ///< stored time text of the side end
constexpr const char* markers = "markers"; ///< the track marks as a list of time texts
} // namespace NamedValueKey

/** Name of the compiled-in factory preset text (an XML text with the root "presets"). */
constexpr const char* factoryPresetResourceName = "factoryPresets_xml";

/** Builds the product's parameter manager: the 84 parameters at their indices, the named values
    (project begin 0 s, end 1 s, no markers), the 28 preset slots ("Default", the seven factory
    presets, USER001..USER020) read from the compiled-in factory text, with the "Default" preset
    applied as the current values and defaults and copied into the factory slots and both A/B
    states. The caller owns the result. [message thread] Allocates; never fails.
*/
std::unique_ptr<ParamManager> createParamManager();

/** Reads preset elements into the manager's slots: every child "preset" (any case) of `root`
    that is not deleted, numbered by "_No_" or else by a running number from 1 that counts only
    the elements read; a number up to 999 gives slot number - 1, a larger one a user slot
    (1000 is the first). Elements whose slot is out of range are skipped. A changed name marks
    the slot modified and sets slotListChanged. The values come from the element's first child
    "Quorvane" (any case), or from the element itself.
    [message thread] Allocates.
*/
void readPresetElements (ParamManager& manager, const juce::XmlElement& root);

/** A detent specification that the processor gives a control. */
struct IndexedStepSpec
{
    int index; ///< the parameter index
    const char* spec; ///< the step specification text
};

/** The product's explicit detent specifications in the order in which the processor sets them.
    ExcursionThreshold appears twice and keeps the second; the two LogDistance limits carry a
    metric and an imperial zone separated by "/". */
extern const std::array<IndexedStepSpec, 25> productStepSpecs;
