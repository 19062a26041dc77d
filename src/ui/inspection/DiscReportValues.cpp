/*
 * Turns a disc session into finished report texts, one string map per side. A copy of the session
 * is taken first; each copied side then gets a placement computed from its slots, and its
 * settings, marks, placement and levels are gathered into one input value. A set of small writers
 * then fills the map from that input, sharing only the map and a settings reader that chooses
 * between a side's stored values and the live parameters. The copy must come before the placement,
 * since later steps work on pointers into it. Placement lengths are in metres, width and land
 * settings in micrometres, so factors of a million appear where they meet.
 */
#include "ui/inspection/DiscReportValues.h"

#include "framework/parameters/DistanceUnits.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "lathe/CoarsePlacementModel.h"
#include "processor/DiscSessionCopy.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Converts both ways between seconds and record indices: marks are multiplied by it to find their
// record, hotspot positions are divided by it to get their time. Both directions must use the same
// rate, or times and diameters would no longer belong together.
constexpr double recordsPerSecond = (double) GrooveModel::slotsPerSecond;

/** The settings of a side: its entry's stored values, or the live parameters without one. */
class SideSettings
{
public:
    // Keeps a reference and a pointer, no copies, so the controller and the entry must outlive
    // this object.
    SideSettings (const ParamController& c, const DiscSideEntry* e) : controller (c), entry (e) {}

    /** The value the processing uses: a level as its gain. */
    double value (int index) const
    {
        return entry != nullptr ? getSideParameterValue (*entry, index, controller) : parameter (index).getProcessingValue();
    }

    /** A level setting in decibels. */
    double decibels (int index) const { return entry != nullptr ? stored (index) : parameter (index).getValue(); }

    // A stored switch is a number here, so 0.5 is the dividing line: 1 reads as on, 0 as off.
    bool on (int index) const { return entry != nullptr ? stored (index) >= 0.5 : parameter (index).getBoolValue(); }

    // Even for a stored value the parameter object does the formatting, so stored and live
    // settings read alike.
    juce::String text (int index) const
    {
        return entry != nullptr ? parameter (index).valueToText (stored (index)) : parameter (index).getValueText();
    }

    juce::String textWithUnit (int index) const
    {
        return entry != nullptr ? parameter (index).valueToTextWithUnit (stored (index))
                                : parameter (index).getValueTextWithUnit();
    }

    const Parameter& parameter (int index) const { return controller.getManager().getParameter (index); }

private:
    /** The entry's value in the parameter's own unit, rounded to its display precision. */
    double stored (int index) const
    {
        const auto& p = parameter (index);
        // Entries hold normalised values, so the conversion to the parameter's unit comes first;
        // rounding before it would apply the display precision to the wrong scale. The index is
        // not checked against the entry's values.
        return p.roundValue (p.normalisedToValue (entry->values[(std::size_t) index]));
    }

    const ParamController& controller;
    const DiscSideEntry* entry;
};

/** Writes a metric value under `key` and its imperial twin under `key` + "_imp" + `suffix`. */
void putDistance (ReportValueMap& map, const juce::String& key, const juce::String& suffix, DistanceUnitKind kind,
                  int decimals, double value)
{
    map[key + suffix] = formatDistanceValue (kind, decimals, false, true, value);
    // The same metric value goes in both times and the flag alone asks for imperial. The suffix
    // follows "_imp": "land" parts aside, key "min_land" with suffix "_1" gives "min_land_1" and
    // "min_land_imp_1".
    map[key + "_imp" + suffix] = formatDistanceValue (kind, decimals, true, true, value);
}

/** Decibels of a positive finite magnitude, as 20 log10. */
double toDecibels (double magnitude) { return std::log (magnitude) * (20.0 / std::log (10.0)); }

/** The groove's diameter at a record as cm and inch texts; empty texts outside the records. */
void putDiameter (ReportValueMap& map, const juce::String& key, const juce::String& suffix,
                  const CoarsePlacementModel& placement, double record)
{
    // Written as a negated range test so that a NaN also lands in this branch; converting a NaN or
    // a negative number to an index would be undefined. The keys are still written, with empty
    // texts.
    if (! (record >= 0.0 && record < (double) placement.recordCount))
    {
        map[key + suffix] = {};
        map[key + "_imp" + suffix] = {};
        return;
    }
    // Radius in metres to diameter in centimetres: 0.146 becomes 29.2. A fractional record is cut
    // down to the index below it.
    putDistance (map, key, suffix, DistanceUnits::centimetreInch, 1,
                 2.0 * 100.0 * placement.records[(std::size_t) record].radius);
}

void putDiscAttributes (ReportValueMap& map, const SideSettings& settings, double duration,
                        const CoarsePlacementModel& placement, bool placed)
{
    map["disc_speed"] = settings.text (ParamIndex::DiscSpeedRPM);
    map["disc_diameter"] = settings.textWithUnit (ParamIndex::DiscDiameterType);
    map["content_duration"] = formatMinSecMs (duration);

    // A side that was never placed has no last radius: it has consumed nothing.
    const double used = (placement.endRadius - placement.outerRadius) / (placement.innerRadius - placement.outerRadius);
    // The share of the way from the outer to the inner radius: with 0.146 outer, 0.060 inner and
    // 0.103 as the end, -0.043 / -0.086 gives 50.0%. Equal outer and inner radii divide by zero,
    // which the finite test turns into 0.
    const double percent = placed && placement.recordCount > 0 && std::isfinite (used) ? used * 100.0 : 0.0;
    map["estimated_consumption"] = ParameterText::formatFixed (percent, 1) + "%";
}

// Relies on the set's ascending order without duplicates: each track is measured from the mark
// before it.
void putTrackMarks (ReportValueMap& map, const std::set<double>& marks, double duration, double markLength,
                    const CoarsePlacementModel& placement)
{
    map["markers_count"] = juce::String ((int) marks.size());

    int k = 0;
    double previous = 0.0;
    for (const double t : marks)
    {
        const auto key = "marker_" + juce::String (++k);
        map[key + "_time"] = formatMinSecMs (t);
        // The first track starts at zero and has no mark before it, so nothing is subtracted. With
        // marks at 60 s and 200 s, a mark length of 3 s and a duration of 300 s, the lengths are
        // 60, 137 and, for the last track below, 97 s.
        map[key + "_length"] = formatMinSecMs (k == 1 ? t : t - previous - markLength);
        putDiameter (map, key, {}, placement, std::floor (t * recordsPerSecond));
        previous = t;
    }

    if (! marks.empty())
        map["marker_last_length"] = formatMinSecMs (duration - *marks.rbegin() - markLength);
}

void putLatheSettings (ReportValueMap& map, const SideSettings& settings)
{
    using namespace DistanceUnits;
    // Both are in micrometres. A width of 60 and a land of 40 make 0.1 mm per revolution, hence a
    // base pitch of 10 per mm.
    const double width = settings.value (ParamIndex::InitialGrooveWidthUM);
    const double land = settings.value (ParamIndex::LandUM);

    // The two modes write different keys: fixed pitch leaves out "base_pitch" and "land", variable
    // pitch leaves out "fixed_pitch".
    if (settings.on (ParamIndex::FixedPitchMode))
    {
        putDistance (map, "fixed_pitch", {}, pitchPerMillimetre, 1, settings.value (ParamIndex::FixedPitchR_mm));
    }
    else
    {
        // Revolutions per mm of a groove and its land; no pitch without a width.
        if (width + land > 0.0)
            putDistance (map, "base_pitch", {}, pitchPerMillimetre, 1, 1.0 / ((width + land) * 1.0e-6 * 1000.0));
        else
            map["base_pitch"] = map["base_pitch_imp"] = {};

        putDistance (map, "land", {}, micrometreMil, 0, land);
    }
    putDistance (map, "groove_width", {}, micrometreMil, 0, width);
}

/** The three largest deviations of the groove width from the nominal one, either way, at
    distinct positions, largest first. */
ExtremeTracker rankWidthDeviations (const CoarsePlacementModel& placement, double nominalWidth)
{
    ExtremeTracker ranking { true };
    for (std::size_t j = 0; j < 3; ++j)
    {
        // The three narrowest and three widest places suffice, because a deviation among the top
        // three must be in one of those lists. The subtraction is turned round for narrow places
        // so that both kinds count as positive: at a nominal 60, a width of 45 scores 15 and
        // outranks a width of 70, which scores 10.
        const auto& narrow = placement.minWidth.entries[j];
        if (narrow.isFilled())
            ExtremeTracker::update (ranking, narrow.position, 0, nominalWidth - narrow.value);

        const auto& wide = placement.maxWidth.entries[j];
        if (wide.isFilled())
            ExtremeTracker::update (ranking, wide.position, 0, wide.value - nominalWidth);
    }
    return ranking;
}

/** The groove width at a ranked position: the widest entry there, else the narrowest. */
double widthAt (const CoarsePlacementModel& placement, std::int64_t position)
{
    for (const auto* tracker : { &placement.maxWidth, &placement.minWidth })
        for (const auto& entry : tracker->entries)
            if (entry.position == position)
                return entry.value;
    return 0.0;
}

void putHotspots (ReportValueMap& map, const CoarsePlacementModel& placement, double nominalWidth)
{
    using namespace DistanceUnits;
    const ExtremeTracker deviations = rankWidthDeviations (placement, nominalWidth);

    for (std::size_t e = 0; e < 3; ++e)
    {
        // Suffixes run "", "_1", "_2", so the largest hotspot has the plain key.
        const juce::String suffix = e == 0 ? juce::String() : "_" + juce::String ((int) e);

        // The suffix goes last here too, giving "max_excursion_time_1" and
        // "max_excursion_diameter_imp_1".
        const auto putPlace = [&] (const juce::String& key, std::int64_t position)
        {
            map[key + "_time" + suffix] = formatMinSecMs ((double) position / recordsPerSecond);
            putDiameter (map, key + "_diameter", suffix, placement, (double) position);
        };

        // An unfilled entry writes no key at all, unlike a diameter outside the records, which
        // leaves an empty text.
        if (const auto& entry = placement.maxExcursion.entries[e]; entry.isFilled())
        {
            putDistance (map, "max_excursion", suffix, micrometreMil, 1, entry.value * 1.0e6);
            putPlace ("max_excursion", entry.position);
        }

        if (const auto& entry = placement.maxVelocity.entries[e]; entry.isFilled())
        {
            map["max_velocity" + suffix] = formatDistanceValue (speedCentimetres, 1, false, true, entry.value * 100.0);
            putPlace ("max_velocity", entry.position);
        }

        if (const auto& entry = deviations.entries[e]; entry.isFilled())
        {
            // The ranking holds deviations, but the report shows the width itself, so it is looked
            // up again by position.
            putDistance (map, "max_deviation", suffix, micrometreMil, 1, widthAt (placement, entry.position) * 1.0e6);
            putPlace ("max_deviation", entry.position);
        }

        if (const auto& entry = placement.minLand.entries[e]; entry.isFilled())
        {
            putDistance (map, "min_land", suffix, micrometreMil, 1, entry.value * 1.0e6);
            putPlace ("min_land", entry.position);
        }
    }
}

void putGainsAndCalibration (ReportValueMap& map, const SideSettings& settings)
{
    // Read through decibels(), because value() would return the gain.
    map["input_gain"] = ParameterText::formatFixed (settings.decibels (ParamIndex::LatheGain), 1) + " dB";
    map["preview_offset"] = ParameterText::formatFixed (settings.decibels (ParamIndex::PreviewOffset), 1) + " dB";

    // The reference level stands for the reference velocity: the levels of three test velocities.
    const double referenceGain = settings.value (ParamIndex::dBFS_for_0_dB);
    const double referenceVelocity = settings.value (ParamIndex::cm_sec_for_0_dB);
    const double velocities[3] = { 10.0, 7.0, 5.0 };

    for (int k = 0; k < 3; ++k)
    {
        // Scales the reference gain by velocity: with a gain of 0.1 at 7 cm/s, the three levels
        // are -16.9, -20.0 and -22.9 dBFS. A reference velocity of zero gives no finite ratio, and
        // the key then holds an empty text.
        const double ratio = velocities[k] * referenceGain / referenceVelocity;
        map["calibration_cm_sec_" + juce::String (k)] = ParameterText::formatFixed (velocities[k], 0) + " cm/s";
        map["calibration_dBFS_" + juce::String (k)] =
            ratio > 0.0 && std::isfinite (ratio) ? ParameterText::formatFixed (toDecibels (ratio), 1) + " dBFS" : juce::String();
    }
}

void putProgrammeLevels (ReportValueMap& map, const std::vector<LevelSlot>& levels)
{
    double peak[2] = { 0.0, 0.0 };
    double sum[2] = { 0.0, 0.0 };
    int counted = 0;

    for (const auto& slot : levels)
    {
        // Comparisons that a NaN fails: a damaged slot raises nothing and counts nowhere.
        if (slot.peakLeft > peak[0])
            peak[0] = slot.peakLeft;
        if (slot.peakRight > peak[1])
            peak[1] = slot.peakRight;

        // Both channels must pass together, since the two sums share one count.
        if (slot.meanSquareLeft >= 0.0 && slot.meanSquareRight >= 0.0)
        {
            sum[0] += slot.meanSquareLeft;
            sum[1] += slot.meanSquareRight;
            ++counted;
        }
    }

    // The louder channel gives the one peak figure. Silence leaves it at zero, whose logarithm is
    // not finite, so the key is left out.
    const double highest = std::max (peak[0], peak[1]);
    if (highest > 0.0 && std::isfinite (highest))
        map["peak_level"] = ParameterText::formatFixed (toDecibels (highest), 1) + " dBFS";

    if (counted > 0)
    {
        // The mean of the two channels' mean squares: the power of the whole programme.
        const double rms = std::sqrt ((sum[0] / counted + sum[1] / counted) * 0.5);
        // Channel mean squares of 0.02 and 0.08 average to 0.05, which reads as -13.0 dB.
        if (rms > 0.0 && std::isfinite (rms))
            map["rms_level"] = ParameterText::formatFixed (toDecibels (rms), 1) + " dB";
    }
}
/** One side of a session copy, placed from its copied slots outside every lock. */
ReportValueMap reportOfCopiedSide (ZemOrvaneTwAudioProcessor& processor, const DiscSessionCopy& session,
                                   const DiscSideCopy& side, int sideIndex)
{
    // Holds raw pointers to the local placement and to the copied side, which is enough because
    // the finished map contains texts only.
    DiscSideReportInput input;
    input.entry = session.singleSideMode ? nullptr : &side.entry;
    input.sideIndex = session.singleSideMode ? -1 : sideIndex;

    CoarsePlacementModel placement;
    if (side.model != nullptr)
    {
        // Without a model this is skipped: the placement stays as constructed and `placed` stays
        // false, so consumption reads 0.0%.
        GrooveModel::computeDiscStatistics (*side.model, placement, side.model->live);
        input.placed = side.model->configured;
    }
    input.placement = &placement;
    input.levels = &side.levels;

    input.duration = parseEndTimeText (processor, input.entry) - parseTimeText (processor, input.entry);
    input.marks = parseMarkers (processor, input.entry);

    return makeDiscReportFields (processor.getParamController(), input);
}
} // namespace

ReportValueMap makeDiscReportFields (const ParamController& controller, const DiscSideReportInput& input)
{
    ReportValueMap map;
    const SideSettings settings (controller, input.entry);
    const CoarsePlacementModel empty;
    const CoarsePlacementModel& placement = input.placement != nullptr ? *input.placement : empty;

    if (input.sideIndex >= 0)
        map["disc_side"] = discSideName (input.sideIndex);

    // Goes to the parameter directly, past the entry, so sides with different stored settings
    // still share one mark length.
    const double markLength = settings.parameter (ParamIndex::MarkLengthSec).getProcessingValue();

    putDiscAttributes (map, settings, input.duration, placement, input.placed);
    putTrackMarks (map, input.marks, input.duration, markLength, placement);
    putLatheSettings (map, settings);
    // Brings the nominal width to metres, the unit of the placement's widths it is subtracted
    // from.
    putHotspots (map, placement, settings.value (ParamIndex::InitialGrooveWidthUM) * 1.0e-6);
    putGainsAndCalibration (map, settings);
    if (input.levels != nullptr)
        putProgrammeLevels (map, *input.levels);
    return map;
}

ReportValueMap fillDiscReportFields (ZemOrvaneTwAudioProcessor& processor, int sideIndex)
{
    if (sideIndex < 0)
        return {};

    const DiscSessionCopy session = copyDiscSession (processor, sideIndex);
    if (session.sides.empty())
        return {};
    // The copy was requested for this one side, so it is at the front whatever its index;
    // `sideIndex` serves just to name it.
    return reportOfCopiedSide (processor, session, session.sides.front(), sideIndex);
}

std::vector<ReportValueMap> fillDiscReports (ZemOrvaneTwAudioProcessor& processor)
{
    // One copy serves the whole report, so the sides all come from the same call rather than from
    // separate copies.
    const DiscSessionCopy session = copyDiscSession (processor);

    std::vector<ReportValueMap> reports;
    reports.reserve (session.sides.size());
    for (std::size_t i = 0; i < session.sides.size(); ++i)
        reports.push_back (reportOfCopiedSide (processor, session, session.sides[i], (int) i));
    return reports;
}
