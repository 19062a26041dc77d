/*
 * Turns a plug-in state into text the user can pass on, with an optional preset name written into
 * it. The member `code` ties the handlers together: each edit of the name field rewrites it from
 * its own last value, and the two buttons hand out what it holds, to the clipboard or inside a
 * mail link. Positions and sizes are design units that are multiplied by the current scale during
 * layout and painting.
 */
#include "ui/framework/SharePresetOverlay.h"

#include "framework/processor/QuorvaneAudioProcessor.h"
#include "ui/framework/NameDialogs.h"
#include "ui/theme/TypefaceStore.h"

namespace
{
constexpr float designWidth = 440.5f, designHeight = 370.5f;
// The leading space belongs to the text, so that the attribute can follow the element name
// directly.
constexpr const char* nameAttributeOpening = " _preset_name=\"";
} // namespace

SharePresetOverlay::SharePresetOverlay (const juce::String& stateCode, PlatformServices& platformServices)
    : WindowOverlay ("SHARE PRESET"), platform (platformServices)
{
    addDialogButton (copyButton);
    addDialogButton (emailButton);

    codeEditor.setMultiLine (true, true);
    codeEditor.setReadOnly (true);
    codeEditor.setSelectAllWhenFocused (true);
    codeEditor.setLookAndFeel (&codeEditorLookAndFeel);
    addAndMakeVisible (codeEditor);

    nameEditor.setInputRestrictions (namerules::maximumLength, namerules::allowedCharacters);
    nameEditor.setWantsKeyboardFocus (true);
    nameEditor.addListener (this);
    nameEditor.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colours::grey);
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    addAndMakeVisible (nameEditor);

    setScaledSize (designWidth, designHeight);

    code = stateCode;
    codeEditor.setText (applyPresetNameToCode());
    // The listener is already registered; `false` keeps this call from reporting a change and
    // rewriting the code.
    nameEditor.setText ({}, false);
}

void SharePresetOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    const int x = scaled (15.5f);
    const int lineWidth = getWidth() - scaled (30.5f);
    drawShadowedTitle (g, "Copy & paste the following code to share or recall the current plug-in state.", x,
                       contentY + scaled (30.5f), lineWidth, juce::Colours::black);
    drawShadowedTitle (g,
                       "Optional: By specifying a preset name, this code will automatically try to create a user preset "
                       "(when pasted).",
                       x, contentY + scaled (49.5f), lineWidth, juce::Colours::black);
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();

    codeEditor.setScrollBarThickness (scaled (8.5f));
    // The code already shown takes the font too, so that a scale change does not leave it at
    // the size it was set with.
    codeEditor.applyFontToAllText (TypefaceStore::getRegularFont (13.0f * scale));
    nameEditor.applyFontToAllText (TypefaceStore::getRegularFont (14.0f * scale));

    const int w = getWidth(), h = getHeight();
    nameEditor.setBounds (scaled (15.5f), scaled (75.5f), w - scaled (30.5f), scaled (20.5f));
    // Both buttons share what the side margins and the gap between them leave, so they stay
    // equally wide.
    const int buttonWidth = (w - scaled (45.5f)) / 2;
    copyButton.setBounds (scaled (15.5f), h - scaled (41.5f), buttonWidth, scaled (26.5f));
    emailButton.setBounds (copyButton.getRight() + scaled (15.5f), h - scaled (41.5f), buttonWidth, scaled (26.5f));
    // In design units the code field ends at 104.5 + 215.5 = 320, and the buttons start at 370.5 -
    // 41.5 = 329.
    codeEditor.setBounds (scaled (12.5f), scaled (104.5f), w - scaled (24.5f), scaled (215.5f));
}

void SharePresetOverlay::setScale (float newScale)
{
    // The base class goes first, because the size and the look below are taken from `scale`.
    WindowOverlay::setScale (newScale);
    setScaledSize (designWidth, designHeight);
    overlayLookAndFeel.scale = scale;
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor&)
{
    code = applyPresetNameToCode();
    codeEditor.setText (code);
}

// Splits the code after the element name and joins it again around the attribute. With the name
// "Pad", <S a="1"/> becomes <S _preset_name="Pad" a="1"/>; changing the name to "Bass" drops the
// text up to the second quote, leaving the tail a="1"/> with its leading space, so names never
// pile up.
juce::String SharePresetOverlay::applyPresetNameToCode() const
{
    const int firstSpace = code.indexOfChar (' ');
    const auto head = firstSpace > 0 ? code.substring (0, firstSpace) : juce::String();

    juce::String tail;
    if (! code.contains (nameAttributeOpening))
    {
        tail = code.substring (head.length());
    }
    else
    {
        // The attribute written here is the element's first, so it holds the first quoted value.
        const int openingQuote = code.indexOfChar ('"');
        const int closingQuote = code.indexOfChar (openingQuote + 1, '"');
        tail = closingQuote >= 0 ? code.substring (closingQuote + 1) : code;
    }

    const auto name = nameEditor.getText();
    if (name.isEmpty())
        return head + tail;
    return head + nameAttributeOpening + name + "\"" + tail;
}

juce::String SharePresetOverlay::makeMailLink (const juce::String& code)
{
    const juce::String product (QuorvaneAudioProcessor::productName);
    return juce::URL ("mailto:")
        .withParameter ("subject", product + " Preset")
        .withParameter ("body", "This e-mail contains a " + product + " Preset. To load it, just copy and paste the code below into a "
                                    + product + " instance.\n\n-------- copy code below this line --------\n\n" + code
                                    + "\n\n-------- copy code above this line --------\n\n\n")
        .toString (true);
}

void SharePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &copyButton)
    {
        // The highlight only shows the user what was taken; the clipboard text comes from `code`,
        // not from the selection.
        codeEditor.setHighlightedRegion ({ 0, code.length() });
        platform.copyText (code);
    }
    else if (button == &emailButton)
    {
        // The user sees the composed message in the mail client and sends it from there.
        platform.openAddress (makeMailLink (code));
    }
}
