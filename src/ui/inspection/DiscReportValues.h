#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

class CoarsePlacementModel;
class ParamController;
class ZemOrvaneTwAudioProcessor;
struct DiscSideEntry;
struct LevelSlot;

/** The finished texts of one disc side for the disc report, by key: disc attributes, lathe
    settings, track marks and track lengths, gains, calibration, programme levels and the
    hotspots for test cuts. Lengths, pitches and diameters are there twice: in metric units
    under their key and in imperial units under the key followed by "_imp" (before a hotspot's
    entry suffix "_1" or "_2"). A key that a side cannot give is absent. */
using ReportValueMap = std::map<juce::String, juce::String>;

/** The report value maps of every disc side, in side order: one map in single-side mode, none
    when the processor holds no side. Each side is placed anew from a copy of its slots taken
    now, so the report covers all that was cut so far. [message thread] Allocates; holds the
    audio thread out while the session is copied, and computes outside every lock. */
std::vector<ReportValueMap> fillDiscReports (ZemOrvaneTwAudioProcessor& processor);

/** The report value map of the side at `sideIndex` (0 for the first); an empty map when there
    is no such side. [message thread] Allocates. */
ReportValueMap fillDiscReportFields (ZemOrvaneTwAudioProcessor& processor, int sideIndex);

/** What the report values of one side are made of, gathered by fillDiscReportFields. */
struct DiscSideReportInput
{
    /** The side's entry; null in single-side mode, where the live parameters describe it. */
    const DiscSideEntry* entry = nullptr;
    /** The side's index for "disc_side"; -1 leaves that key out (single-side mode). */
    int sideIndex = -1;
    /** End minus begin, seconds. */
    double duration = 0.0;
    /** Track marks, seconds from the side's start. */
    std::set<double> marks;
    /** The side placed from its slots; `placed` false when it could not be (no slots, no
        settings), which leaves its radii without a groove. */
    const CoarsePlacementModel* placement = nullptr;
    bool placed = false;
    const std::vector<LevelSlot>* levels = nullptr;
};

/** The report value map of one side from its gathered parts, with the controller's parameters
    for the settings the entry does not hold (the mark length is always the live one).
    [message thread] Allocates. */
ReportValueMap makeDiscReportFields (const ParamController& controller, const DiscSideReportInput& input);
