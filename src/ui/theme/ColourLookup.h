#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One colour id of the components, looked up as juce::Component::findColour looks it up (the
    component's own colour, else its look-and-feel's; not its parents'), with the name of the
    component property that holds it made once. JUCE 7.0.5 makes that name anew on every
    findColour, through its string pool under the pool's lock; a frame's painting reads some
    hundreds of colours. Meant as a static constant beside its users. [message thread] */
class ColourLookup
{
public:
    explicit ColourLookup (int colourId) : id (colourId), property (propertyName (colourId)) {}

    juce::Colour of (const juce::Component& component) const
    {
        if (const auto* own = component.getProperties().getVarPointer (property))
            return juce::Colour ((juce::uint32) static_cast<int> (*own));
        return component.getLookAndFeel().findColour (id);
    }

private:
    /** JUCE's name of a component's colour property: "jcclr_" and the id in lower-case
        hexadecimal without leading zeros. */
    static juce::String propertyName (int colourId)
    {
        return "jcclr_" + juce::String::toHexString ((juce::uint32) colourId);
    }

    int id;
    juce::Identifier property;
};
