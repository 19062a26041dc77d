#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgets
{
/** A label for a value that its owner sets, often every frame.

    A plain JUCE label listens to its own text value, so each new text posts a message to the
    message thread, which later finds the text unchanged. A readout takes its text only through
    `setText` (its owner's or its editor's), so its text value only stores the text and tells
    no one: a new text is stored and repainted, and nothing is posted. Do not make its text
    value refer to another value. [message thread] */
class ReadoutLabel : public juce::Label
{
public:
    explicit ReadoutLabel (const juce::String& name = {}, const juce::String& text = {}) : juce::Label (name, text)
    {
        getTextValue().referTo (juce::Value (new StoredText (text)));
    }

private:
    /** A text value that announces no change. */
    struct StoredText : juce::Value::ValueSource
    {
        explicit StoredText (const juce::String& initial) : text (initial) {}
        juce::var getValue() const override { return text; }
        void setValue (const juce::var& newValue) override { text = newValue; }
        juce::var text;
    };
};
} // namespace widgets
