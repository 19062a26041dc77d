#pragma once

#include "ui/framework/AbstractOverlay.h"
#include "ui/framework/PlatformServices.h"
#include "ui/widgets/BetterSlider.h"

/** The "SHARE PRESET" dialog: the state code (the whole state as one line of XML) in a
    read-only field, an optional preset name that goes into the code as its first attribute
    `_preset_name`, and two buttons: one puts the code on the clipboard, the other opens a new
    message in the user's mail client with the code between two marker lines. Nothing is sent by
    the plug-in itself. The dialog has no close button of its own; its window's ends it.
    [message thread] */
class SharePresetOverlay : public WindowOverlay,
                           public juce::TextEditor::Listener
{
public:
    /** Shows `stateCode` with an empty name; 440 × 370 until the editor sets its scale.
        `platform` takes the clipboard text and the mail link. */
    explicit SharePresetOverlay (const juce::String& stateCode, PlatformServices& platform = PlatformServices::system());

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    /** As the window overlay; the dialog then takes its 440 × 370 size at the scale. */
    void setScale (float newScale) override;

    /** The name field changed: the code follows it. */
    void textEditorTextChanged (juce::TextEditor&) override;
    /** Return in the name field neither copies nor closes. */
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}

    /** `code` with the name field's text as the first attribute `_preset_name` (an earlier one
        replaced), or without that attribute when the name is empty. The name is put in as typed:
        the field admits no character that XML would need escaped. */
    juce::String applyPresetNameToCode() const;

    /** The "mailto:" link of the e-mail button for `code`: no recipient, the subject and a body
        of fixed sentences around the code, percent-encoded. */
    static juce::String makeMailLink (const juce::String& code);

    /** Look of the code field; declared first so that it outlives the components. */
    LfTextEditor codeEditorLookAndFeel;
    juce::TextButton copyButton { "Copy to Clipboard" };
    juce::TextButton emailButton { "Share via e-mail" };
    juce::TextEditor codeEditor { {}, 0 };
    BetterTextEditor nameEditor;
    /** The state code with the current name applied; the code field shows exactly this. */
    juce::String code;

private:
    PlatformServices& platform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharePresetOverlay)
};
