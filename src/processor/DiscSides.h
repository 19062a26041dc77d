#pragma once

#include "framework/presets/StateRecord.h"
#include "processor/DiscSideEntry.h"

#include <juce_core/juce_core.h>

#include <set>
#include <utility>
#include <vector>

class ParamController;
class ParamManager;
class ZemOrvaneTwAudioProcessor;

// Reading a disc side: its span, its track marks and its own parameter values, from a side
// entry or, without one, from the live named texts of the parameter manager (single-side mode,
// or the side the parameters show). The editor and the disc report read sides through these.

/** The side's begin in seconds: the entry's, or without one the named text
    "project_begin_time_sec" read as a time text (0 when missing or unreadable).
    [any thread but the audio thread; takes the controller's mutex] Allocates. */
double parseTimeText (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry);

/** The same for the side's end and "project_end_time_sec". */
double parseEndTimeText (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry);

/** The side's track marks: a copy of the entry's, or without one the named text "markers" read
    as a mark list. [any thread but the audio thread; takes the controller's mutex] Allocates. */
std::set<double> parseMarkers (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry);

/** The track marks of the controller's named text "markers". [takes the controller's mutex]
    Allocates. */
std::set<double> readMarkerList (const ParamController& controller);

/** Stores track marks as the named text "markers" (their time texts, ascending, one blank
    apart; empty without marks), recorded as one undo step. [message thread; takes the
    controller's mutex] Allocates. */
void formatMarkerTimes (const std::set<double>& marks, ParamController& controller);

/** The name of the side at `index` (0 for the first): "A" to "Z", then "AA", "AB", ... "AZ",
    "BA" and so on; a negative index gives an empty text. [any thread] Allocates. */
juce::String discSideName (int index);

/** The entry's stored value of a parameter in processing terms: the normalised value mapped to
    the parameter's range and rounded to its display precision; for a level in decibels the
    linear gain of that rounded level. An index outside the list reads the dummy parameter.
    [any thread] Never allocates. */
double getSideParameterValue (const DiscSideEntry& entry, int index, const ParamController& controller);

/** A side with every per-side parameter at its initial default (normalised), no span and no
    marks: what a new processor's first side holds, and a restored side that the session does not
    describe. [any thread] */
DiscSideEntry defaultSideEntry (const ParamManager& manager);

/** The three named texts that carry a side: "project_begin_time_sec", "project_end_time_sec"
    and "markers". [any thread] Allocates. */
NamedValues sideNamedTexts (const DiscSideEntry& entry);

/** Applies one named text to an entry: begin, end (time texts) or the mark list (replacing the
    marks); other keys are ignored. The text is untrusted: unreadable fields read as 0.
    [any thread] Allocates. */
void applyNamedTextToSide (DiscSideEntry& entry, const juce::String& key, const juce::String& text);

/** The longest side the editor sets from the play head (seconds). */
constexpr double longestEditedSideSeconds = 2100.0;

/** The recorded span a restored session may hold in all its sides together (seconds): what
    the editor can create, two sides of the longest length. A host session is untrusted, and
    each second of a side costs slots, level slots and placement records. */
constexpr double longestRestoredSessionSeconds = 2.0 * longestEditedSideSeconds;

/** Holds every side's span to what a session keeps: each side's times as boundedSideSpan() gives
    them, each side at most longestEditedSideSeconds, all together at most
    longestRestoredSessionSeconds, a later side getting what the earlier ones left (possibly
    nothing); a side beyond its share ends where the share does. A session that the commands
    built within longestSpanFor() keeps every span. [any thread] */
void limitSessionSpans (std::vector<DiscSideEntry>& sides) noexcept;

/** The longest span side `index` may take with the other sides as they are, so that the session
    keeps it: the longest side, or what the others leave of the session's recorded span.
    [any thread] */
double longestSpanFor (const std::vector<DiscSideEntry>& sides, size_t index) noexcept;

/** The latest begin of a side in seconds (about 116 days). */
constexpr double longestProjectSeconds = 1.0e7;

/** A side's span as the engine takes it: the begin from 0 to longestProjectSeconds (0 when not
    a number), the end from the begin to the longest side after it, and no later than
    longestProjectSeconds either. [any thread] */
std::pair<double, double> boundedSideSpan (double begin, double end) noexcept;

/** The span side `index` of `sides` takes when its times are set (typed, or an analysed file's
    length; `sides` is empty in single-side mode): bounded as boundedSideSpan() gives it, held to
    longestSpanFor() beside the other sides, and on the milliseconds its time texts keep, so that
    a restore of the session gives the same span. [any thread] Allocates. */
std::pair<double, double> spanToSet (const std::vector<DiscSideEntry>& sides, size_t index, double begin, double end);

/** An empty side list: the others of the one side in single-side mode. [any thread] */
const std::vector<DiscSideEntry>& noOtherSides() noexcept;
