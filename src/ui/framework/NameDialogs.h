#pragma once

#include "ui/framework/AbstractOverlay.h"
#include "ui/widgets/BetterSlider.h"

class ParamController;
class QuorvaneAudioProcessor;

/** What a preset or instance name may hold: at most 32 characters, letters, digits, space,
    parentheses, minus, plus and comma. The name fields refuse anything else as it is typed or
    pasted. */
namespace namerules
{
constexpr int maximumLength = 32;
constexpr const char* allowedCharacters = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";
} // namespace namerules

/** The look and behaviour that the three name dialogs share: a message at the top, a label
    with a one-line name field to its right, and a confirm button with "Cancel" at the bottom
    right. The confirm button is enabled while the name test passes; Return in the field does
    exactly what the enabled confirm button does and nothing while the test fails; "Cancel"
    only asks to be closed; Escape and a lost focus do nothing. [message thread] */
class NameEntryOverlay : public WindowOverlay,
                         public juce::ChangeListener,
                         public juce::TextEditor::Listener
{
public:
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    /** As the window overlay; the dialog then takes its 360 × 140 size at the scale. */
    void setScale (float newScale) override;

    /** Runs the name test on the field's text and enables the confirm button by it. */
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    BetterTextEditor nameEditor;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton { "Cancel" };

protected:
    NameEntryOverlay (const juce::String& title, const juce::String& nameEditorName, const juce::String& confirmText,
                      juce::String message, juce::String label);

    /** Whether the field's text, trimmed (never empty here), may be confirmed. */
    virtual bool isAcceptableName (const juce::String& trimmedName) const = 0;
    /** Carries the confirmed name out: sends the command (the change message follows). */
    virtual void accept (const juce::String& trimmedName) = 0;

    /** The field's text without surrounding whitespace. */
    juce::String trimmedText() const { return nameEditor.getText().trim(); }

    /** The text at the top; the overwrite dialog has its own. */
    juce::String message;

private:
    bool nameTestPasses() const;
    void confirm();

    const juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameEntryOverlay)
};

/** Asks for the name of a new global user preset made from the current state. Its name test:
    a trimmed name that no preset slot (factory or user) carries in any letter case. On
    confirmation `presetName` holds the trimmed name and the command "addUserPresetOverlay_add"
    goes out, for the editor to create the preset. [message thread] */
class AddUserPresetOverlay : public NameEntryOverlay
{
public:
    AddUserPresetOverlay (const juce::String& title, ParamController* paramController);

    /** The confirmed name, trimmed; read by the editor while it carries out the command. */
    juce::String presetName;
    /** Set when the name was confirmed. */
    bool confirmed = false;
    /** "addUserPresetOverlay_" or "overwriteUserPresetOverlay_"; the command adds "add". */
    juce::String actionPrefix { "addUserPresetOverlay_" };

protected:
    bool isAcceptableName (const juce::String& trimmedName) const override;
    void accept (const juce::String& trimmedName) override;

    ParamController* const paramController;
};

/** Overwrites the selected user preset with the current state and may rename it. It opens with
    the selected preset's name, which it may keep exactly (letter case included); any other
    name must be free as in the create dialog. Command "overwriteUserPresetOverlay_add".
    [message thread] */
class OverwriteUserPresetOverlay : public AddUserPresetOverlay
{
public:
    /** Records the slot that is selected now as the one the dialog was opened for. */
    OverwriteUserPresetOverlay (const juce::String& title, ParamController* paramController);

    /** The slot the dialog was opened for (-1 without a controller): the editor overwrites
        only while it is still the selected one. */
    int slotIndex = -1;

protected:
    bool isAcceptableName (const juce::String& trimmedName) const override;
};

/** Renames this plug-in instance. The field opens with the instance's name; the name test
    asks for a trimmed name that no live instance carries exactly, this one included (so its
    own name keeps the button disabled). The dialog renames the instance itself and then sends
    "editInstanceNamerOverlay_rename". [message thread] */
class EditInstanceNameOverlay : public NameEntryOverlay
{
public:
    EditInstanceNameOverlay (const juce::String& title, QuorvaneAudioProcessor* processor);

protected:
    bool isAcceptableName (const juce::String& trimmedName) const override;
    void accept (const juce::String& trimmedName) override;

private:
    QuorvaneAudioProcessor* const processor;
};
