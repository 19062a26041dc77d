/*
 * Draws the message dialogs and turns their button clicks into messages for a listener. The base
 * draws the text and switches from the constructed to the shown size when the scale is set; the
 * confirmation adds two buttons, and each concrete dialog supplies only its sizes, button text,
 * command and message. A confirm click sets the flag, sends the command, then asks to be closed.
 * Both messages are delivered later through the message queue, so a listener must keep the dialog
 * alive until the command has arrived.
 */
#include "ui/framework/PresetConfirmations.h"

MessageOverlay::MessageOverlay (const juce::String& titleText, const Design& d) : WindowOverlay (titleText), design (d) {}

void MessageOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    // `atGrid` takes the grid's width even when the dialog is narrower or wider; `insideDialog`
    // follows the width the dialog has at this moment.
    const int wrapWidth = design.wrap == Wrap::atGrid ? contentWidth : getWidth() - scaled (30.5f);
    drawShadowedTitle (g, getMessage(), contentX, contentY + scaled (30.5f), wrapWidth, juce::Colours::black);
}

void MessageOverlay::resized()
{
    WindowOverlay::resized();
    // Copied at each layout, so the look does not keep the scale of an earlier size.
    overlayLookAndFeel.scale = scale;
}

void MessageOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // Here the constructed size gives way to the shown one: the overwrite dialog goes from 360.5
    // wide to 330.5.
    setScaledSize (design.shownSize.x, design.shownSize.y);
}

//==============================================================================
ConfirmationOverlay::ConfirmationOverlay (const juce::String& titleText, const Design& d, const juce::String& confirmText,
                                          juce::String commandText, ConfirmPlacement where)
    : MessageOverlay (titleText, d), confirmButton (confirmText), command (std::move (commandText)), placement (where)
{
    addDialogButton (confirmButton);
    addDialogButton (cancelButton);
    setScaledSize (d.constructedSize.x, d.constructedSize.y);
}

void ConfirmationOverlay::resized()
{
    MessageOverlay::resized();
    // A gap of 0 stands for the grid's margin, as the delete and revert dialogs pass it; the
    // overwrite dialog brings its own 13.5.
    const int bottomGap = placement.bottomGap > 0.0f ? scaled (placement.bottomGap) : margin;
    // `xInset` places the left edge, not the right one: only when it equals the width, as with
    // 120.5 and 120.5, does the button end at the margin.
    confirmButton.setBounds (rightEdgeInParent() - margin - scaled (placement.xInset),
                             getHeight() - bottomGap - scaled (placement.yInset), scaled (placement.width), scaled (26.5f));
    placeCancelLeftOf (cancelButton, confirmButton);
}

void ConfirmationOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
    {
        confirmed = true;
        // The command goes before the request to close. JUCE drops an action message whose sender
        // no longer exists, so in the other order the dialog could be gone before its command is
        // delivered.
        sendActionMessage (command);
        sendChangeMessage();
    }
    else if (button == &cancelButton)
    {
        sendChangeMessage();
    }
}

//==============================================================================
OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { { 360.5f, 140.5f }, { 330.5f, 140.5f }, Wrap::atGrid }, "Yes, overwrite",
                           "overwriteDefaultPresetOverlay_overwrite", { 120.5f, 120.5f, 25.5f, 13.5f })
{
}

juce::String OverwriteDefaultPresetOverlay::getMessage() const
{
    return "You are about to overwrite the default preset. Are you sure?\n"
           "(the default present can be reset to factory any time).";
}

// The confirm button of the delete and revert dialogs is placed as if 105 wide but is 110
// wide: its right edge lies 5 pixels inside the grid's margin.
static constexpr float deleteButtonInset = 105.5f;

DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { { 320.5f, 110.5f }, { 320.5f, 110.5f }, Wrap::atGrid }, "Yes, Delete",
                           "deleteUserPresetOverlay_delete", { 110.5f, deleteButtonInset, 23.5f, 0.0f })
{
}

juce::String DeleteUserPresetOverlay::getMessage() const
{
    return "You are about to delete \"" + presetName + "\", are you sure?";
}

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { { 360.5f, 140.5f }, { 360.5f, 140.5f }, Wrap::insideDialog }, "Yes, Delete",
                           "revertDefaultPresetOverlay_revert", { 110.5f, deleteButtonInset, 23.5f, 0.0f })
{
}

juce::String RevertDefaultPresetOverlay::getMessage() const
{
    return "You are about to revert your default preset back to the factory setting, are you sure?";
}

//==============================================================================
CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& titleText)
    : MessageOverlay (titleText, { { 320.5f, 110.5f }, { 320.5f, 110.5f }, Wrap::insideDialog })
{
    addDialogButton (okButton);
    setScaledSize (320.5f, 110.5f);
}

void CannotCreatePresetOverlay::resized()
{
    MessageOverlay::resized();
    const int size = scaled (80.5f);
    // `size` is both inset and width, so the button ends at the grid's right margin.
    okButton.setBounds (rightEdgeInParent() - margin - size, getHeight() - margin - scaled (22.5f), size, scaled (22.5f));
}

void CannotCreatePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        sendChangeMessage();
}

juce::String CannotCreatePresetOverlay::getMessage() const
{
    return "All available preset slots are already in use. You'll have to delete at least one preset before creating a "
           "new one.";
}
