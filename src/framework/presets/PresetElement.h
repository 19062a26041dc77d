#pragma once

#include "framework/parameters/ParameterText.h"

#include <juce_core/juce_core.h>

/** Names of the preset element form and the numbering that ties preset elements to slots.

    A preset element ("preset") carries its number ("_No_"), its name ("_Name_"), whether it was
    deleted ("_Deleted_") or holds only some parameters ("_Partial_"), one attribute per parameter
    id with the value text, and optionally a child "logical" with the exact values. The store is
    the child "presets" of the product configuration file.

    Numbers: a factory slot s (0..7) has number s + 1, a user slot s (8..27) has s - 8 + 1000.
*/
namespace PresetElement
{
inline constexpr const char* presetTag = "preset";
inline constexpr const char* storeTag = "presets";
inline constexpr const char* logicalTag = "logical";
inline constexpr const char* numberAttribute = "_No_";
inline constexpr const char* nameAttribute = "_Name_";
inline constexpr const char* deletedAttribute = "_Deleted_";
inline constexpr const char* partialAttribute = "_Partial_";

inline constexpr int factorySlots = 8;
inline constexpr int slotCount = 28;
inline constexpr int firstUserNumber = 1000;

/** The preset number of a slot 0..27; 0 (the number of no slot) for any other index. [any thread] */
constexpr int numberOfSlot (int slot) noexcept
{
    if (slot < 0 || slot >= slotCount)
        return 0;

    return slot < factorySlots ? slot + 1 : slot - factorySlots + firstUserNumber;
}

/** The slot of a preset number, or -1 when the number names no slot 0..27. [any thread] */
constexpr int slotOfNumber (int number) noexcept
{
    // Compared before subtracting, so that no number read from a file can overflow.
    if (number >= firstUserNumber)
        return number - firstUserNumber < slotCount - factorySlots ? number - firstUserNumber + factorySlots : -1;

    return number >= 1 && number <= slotCount ? number - 1 : -1;
}

/** The number in an element's "_No_", or `fallback` when it has none. A text that names no
    number reads as 0 (no slot), and a huge one saturates, so that no file can overflow it.
    [any thread] Allocates. */
inline int numberOf (const juce::XmlElement& element, int fallback)
{
    if (! element.hasAttribute (numberAttribute))
        return fallback;

    int number = 0;
    return ParameterText::scanInteger (element.getStringAttribute (numberAttribute), number) ? number : 0;
}
} // namespace PresetElement
