#pragma once

#include "engine/LatheEngine.h"
#include "engine/SideLevelTrack.h"
#include "processor/ParameterTable.h"
#include "framework/processor/SessionState.h"
#include "lathe/GrooveModel.h"
#include "processor/DiscSides.h"
#include "processor/TimeText.h"

#include <cstddef>

/** What a saved disc session holds at most, and from that the largest state a save can write:
    below what the session reader takes, so that whatever a save writes, a restore of the same
    build reads back whole.

    Every part of the state is bounded: the sides by their number and spans (DiscSides.h), the
    slots and level slots by the spans, the track marks by their number, the project name by its
    length, each value text by the parameter's form, and what the session element holds that this
    version does not know (a later version's attributes and elements, kept for it) by a budget.
*/
namespace SessionBounds
{
/** Characters of the project name: what the editor's field takes. */
constexpr int longestProjectName = 150;

/** Bytes, as the state writes them, of the session element's attributes and elements that this
    version does not know. A restore keeps them in their order while they fit. */
constexpr std::size_t unknownContentBytes = std::size_t (1) << 20;

//==============================================================================
// The largest piece of each kind, as written (attribute names and values escaped as JUCE's writer
// escapes them: at most ten bytes for one character, "&#1114111;").

/** A character of a text that comes from outside, escaped. */
constexpr std::size_t escapedCharacterBytes = 10;
/** A parameter id, or any attribute name the product writes. */
constexpr std::size_t longestName = 32;
/** A parameter's value text (its number and unit), escaped. */
constexpr std::size_t longestValueText = 64;
/** A number the state writes: a normalised float, a double in a parameter's unit, an integer. */
constexpr std::size_t longestNumber = 24;
/** A time text ("-2777:46:40.000" for the latest begin; hours beyond it are clamped to int). */
constexpr std::size_t longestTimeText = 24;
/** ` name="` and `"` around a value. */
constexpr std::size_t attributeOverhead = longestName + 4;

/** The base-64 text of `bytes` bytes (JUCE's form: count, ".", characters). */
constexpr std::size_t base64Bytes (std::size_t bytes) { return 20 + 1 + (bytes * 8 + 5) / 6; }

/** Every side's slots and level slots together, at most: the recorded span a session holds,
    with a slot more per side where a span ends inside one. */
constexpr std::size_t slotTextBytes()
{
    const auto sides = (std::size_t) LatheEngine::maximumSides;
    const auto slots = (std::size_t) (longestRestoredSessionSeconds * GrooveModel::slotsPerSecond) + sides;
    const auto levelSlots = (std::size_t) (longestRestoredSessionSeconds / SideLevelTrack::slotSeconds);
    // Two texts per side; a side's own share of the slots is its own text's.
    return (slots * 24 * 8 + 5) / 6 + (levelSlots * 16 * 8 + 5) / 6 + 2 * sides * base64Bytes (0);
}

/** A side's times and track marks. */
constexpr std::size_t sideTextsBytes()
{
    return 2 * (attributeOverhead + longestTimeText) + attributeOverhead + mostTrackMarks * (longestTimeText + 1);
}

/** One side entry without its slot texts: its values as texts and, in "exact_values", exactly. */
constexpr std::size_t sideEntryBytes()
{
    const auto perSide = perSideParameterIndices.size();
    return 64 + perSide * (attributeOverhead + longestValueText) + sideTextsBytes() + 3 * (attributeOverhead + longestNumber)
           + 64 + perSide * (attributeOverhead + longestNumber);
}

/** The largest state text a save writes. */
constexpr std::size_t largestStateText()
{
    const std::size_t frame = 256; // declaration, root, session element, side list and values tags
    const std::size_t values = ParamIndex::count * (attributeOverhead + longestNumber);
    const std::size_t sessionAttributes = 3 * (attributeOverhead + longestNumber) + attributeOverhead
                                          + longestProjectName * escapedCharacterBytes + 2 * attributeOverhead + sideTextsBytes();
    return frame + values + sessionAttributes + unknownContentBytes + LatheEngine::maximumSides * sideEntryBytes() + slotTextBytes();
}

static_assert (largestStateText() < SessionState::largestTextBytes, "a save must stay within what the reader takes");
} // namespace SessionBounds
