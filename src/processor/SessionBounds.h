#pragma once

#include "engine/LatheEngine.h"
#include "engine/SideLevelTrack.h"
#include "processor/ParameterTable.h"
#include "framework/processor/SessionState.h"
#include "lathe/GrooveModel.h"
#include "processor/DiscSides.h"
#include "processor/TimeText.h"

#include <algorithm>
#include <cstddef>

/** What a saved disc session holds at most, and from that the largest state a save can write,
    in bytes and in each count the reader limits (attributes on one element, distinct names,
    elements and attributes in all): below what the session reader takes, so that whatever a
    save writes, a restore of the same build reads back whole.

    Every part of the state is bounded: the sides by their number and spans (DiscSides.h), the
    slots and level slots by the spans, the track marks by their number, the project name by its
    length, each value text by the parameter's form, and what the session element holds that this
    version does not know (a later version's attributes and elements, kept for it) by budgets.
*/
namespace SessionBounds
{
/** Characters of the project name: what the editor's field takes. */
constexpr int longestProjectName = 150;

/** Bytes, as the state writes them, of the session element's attributes and elements that this
    version does not know. A restore keeps them in their order while they fit (in this budget
    and in the three below). */
constexpr std::size_t unknownContentBytes = std::size_t (1) << 20;
/** Attributes of the session element that this version does not know. */
constexpr int unknownAttributes = 500;
/** Distinct element and attribute names in what the session element holds that this version
    does not know (its own names among them counted too). */
constexpr int unknownNames = 3072;
/** Elements and attributes, at every level, of what the session element holds that this
    version does not know. */
constexpr int unknownNodes = 1 << 16;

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

//==============================================================================
// The counts the reader limits besides the bytes.

/** The session element's own attributes at most: the side count and selection, the seed, the
    project name, and in the single-side form the slot texts and the side's times and marks. */
constexpr int ownSessionAttributes = 9;
/** A side entry's attributes: its values as texts, its times and marks, its slot texts and its
    index; its exact values's are the per-side values. */
constexpr int sideEntryAttributes = (int) perSideParameterIndices.size() + 6;

/** The most attributes a save writes on one element. */
constexpr int mostAttributesOnAnElement()
{
    return std::max ({ ownSessionAttributes + unknownAttributes, sideEntryAttributes, (int) ParamIndex::count });
}

/** The distinct names a save writes at most: the root, the session element, the values element,
    every parameter id, the session element's own attributes, the side list, its entries, their
    index and their exact values, and the unknown content's. */
constexpr int mostDistinctNames()
{
    return 3 + ParamIndex::count + ownSessionAttributes + 4 + unknownNames;
}

/** The elements and attributes a save writes at most. */
constexpr int mostNodes()
{
    const int sides = LatheEngine::maximumSides * (1 + sideEntryAttributes + 1 + (int) perSideParameterIndices.size());
    return 2 + ownSessionAttributes + unknownNodes + 1 + sides + 1 + ParamIndex::count;
}

static_assert (largestStateText() < SessionState::largestTextBytes, "a save must stay within what the reader takes");
static_assert (mostAttributesOnAnElement() <= SessionState::mostAttributesPerElement, "a save must stay within what the reader takes");
static_assert (mostDistinctNames() <= SessionState::mostDistinctNames, "a save must stay within what the reader takes");
static_assert (mostNodes() <= SessionState::mostNodes, "a save must stay within what the reader takes");
} // namespace SessionBounds
