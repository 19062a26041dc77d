#include "ui/framework/NameDialogs.h"

#include "framework/presets/ParamController.h"
#include "framework/processor/QuorvaneAudioProcessor.h"
#include "ui/theme/TypefaceStore.h"

NameEntryOverlay::NameEntryOverlay (const juce::String& titleText, const juce::String& nameEditorName,
                                    const juce::String& confirmText, juce::String messageText, juce::String labelText)
    : WindowOverlay (titleText),
      nameEditor (nameEditorName),
      confirmButton (confirmText),
      message (std::move (messageText)),
      label (std::move (labelText))
{
    nameEditor.setInputRestrictions (namerules::maximumLength, namerules::allowedCharacters);
    nameEditor.setWantsKeyboardFocus (true);
    nameEditor.addListener (this);
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    addAndMakeVisible (nameEditor);

    addDialogButton (confirmButton);
    addDialogButton (cancelButton);
    confirmButton.setEnabled (false); // the empty name fails every name test

    setScaledSize (360.5f, 140.5f);
}

void NameEntryOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    drawShadowedTitle (g, message, contentX, contentY + scaled (30.5f), getWidth() - scaled (30.5f), juce::Colours::black);
    drawShadowedText (g, label, contentX, contentY + scaled (67.5f), scaled (110.5f), scaled (21.5f), false,
                      juce::Justification::centredLeft, true, juce::Colours::black, 14.0f * scale);
}

void NameEntryOverlay::resized()
{
    WindowOverlay::resized();
    const int right = rightEdgeInParent() - margin;
    nameEditor.setBounds (right - scaled (232.5f), scaled (66.5f), scaled (230.5f), scaled (20.5f));

    const int confirmWidth = scaled (120.5f);
    confirmButton.setBounds (right - confirmWidth, getHeight() - scaled (13.5f) - scaled (25.5f), confirmWidth, scaled (26.5f));
    placeCancelLeftOf (cancelButton, confirmButton);

    overlayLookAndFeel.scale = scale;
    // The text already in the field takes the font too: a name put in before a scale change
    // would otherwise keep the old size and be cut by the field's new height.
    nameEditor.applyFontToAllText (TypefaceStore::getRegularFont (14.0f * scale));
}

void NameEntryOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setScaledSize (360.5f, 140.5f);
}

bool NameEntryOverlay::nameTestPasses() const
{
    const auto name = trimmedText();
    return name.isNotEmpty() && isAcceptableName (name);
}

void NameEntryOverlay::textEditorTextChanged (juce::TextEditor&)
{
    confirmButton.setEnabled (nameTestPasses());
}

void NameEntryOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The test runs again: the names of other presets or instances may have changed since the
    // field's text did.
    confirmButton.setEnabled (nameTestPasses());
    if (confirmButton.isEnabled())
        confirm();
}

void NameEntryOverlay::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        sendChangeMessage();
    else if (button == &confirmButton)
        confirm();
}

void NameEntryOverlay::confirm()
{
    accept (trimmedText());
    sendChangeMessage();
}

//==============================================================================
AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& titleText, ParamController* controller)
    : NameEntryOverlay (titleText, "presetNameEditor", "Create preset", "You are about to create a new global user preset.",
                        "New preset name:"),
      paramController (controller)
{
}

bool AddUserPresetOverlay::isAcceptableName (const juce::String& trimmedName) const
{
    return paramController != nullptr && ! paramController->hasPresetNamed (trimmedName);
}

void AddUserPresetOverlay::accept (const juce::String& trimmedName)
{
    presetName = trimmedName;
    confirmed = true;
    sendActionMessage (actionPrefix + "add");
}

//==============================================================================
OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& titleText, ParamController* controller)
    : AddUserPresetOverlay (titleText, controller)
{
    actionPrefix = "overwriteUserPresetOverlay_";
    message = "You are about to overwrite the user preset.";
    confirmButton.setButtonText ("Overwrite preset");
    if (paramController != nullptr)
        slotIndex = paramController->getSelectedSlot();
}

bool OverwriteUserPresetOverlay::isAcceptableName (const juce::String& trimmedName) const
{
    // The selected preset may keep its own name, exactly as it is written.
    return AddUserPresetOverlay::isAcceptableName (trimmedName)
           || (paramController != nullptr && trimmedName == paramController->getSelectedPresetName());
}

//==============================================================================
EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& titleText, QuorvaneAudioProcessor* instance)
    : NameEntryOverlay (titleText, {}, "Rename Instance", "Rename this specific plugin instance.", "Instance name:"),
      processor (instance)
{
    // With a notification: the name test runs once, asynchronously, and sets the button.
    if (processor != nullptr)
        nameEditor.setText (processor->getInstanceName(), true);
}

bool EditInstanceNameOverlay::isAcceptableName (const juce::String& trimmedName) const
{
    // The trimmed name is the one the rename applies, so it is the one tested: a name that
    // differs from another instance's only by surrounding spaces is that instance's name.
    return processor != nullptr && processor->isInstanceNameFree (trimmedName);
}

void EditInstanceNameOverlay::accept (const juce::String& trimmedName)
{
    processor->makeUniqueInstanceName (trimmedName, false);
    sendActionMessage ("editInstanceNamerOverlay_rename");
}
