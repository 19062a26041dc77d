#pragma once

#include "ui/framework/AbstractOverlay.h"

/** A dialog that shows a message at the top left and a row of buttons at the bottom right:
    the base of the preset confirmations and of the notice that no user preset slot is free.
    It takes one size from its constructor and another from `setScale`, which the editor always
    calls before showing it. [message thread] */
class MessageOverlay : public WindowOverlay
{
public:
    void paint (juce::Graphics&) override;
    /** Lays out the grid and brings the overlay look to the dialog's scale. */
    void resized() override;
    /** As the window overlay; the dialog then takes its size at the scale, position unchanged. */
    void setScale (float newScale) override;

protected:
    /** Where the message wraps: at the grid's content width (which follows the nominal
        420 pixel dialog, whatever this one's width), or 30 pixels inside the dialog's width. */
    enum class Wrap
    {
        atGrid,
        insideDialog
    };

    struct Design
    {
        juce::Point<float> constructedSize;
        juce::Point<float> shownSize;
        Wrap wrap;
    };

    MessageOverlay (const juce::String& title, const Design&);

    virtual juce::String getMessage() const = 0;

private:
    const Design design;
};

/** A confirmation: a confirm button with "Cancel" to its left. The confirm button sets
    `confirmed` and sends the command, then asks to be closed; "Cancel" only asks to be closed.
    [message thread] */
class ConfirmationOverlay : public MessageOverlay
{
public:
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton confirmButton;
    juce::TextButton cancelButton { "Cancel" };
    /** Set when the user confirmed. */
    bool confirmed = false;

protected:
    /** Where the confirm button stands, in design lengths: its width, its x inset from the
        grid's right margin, and its y inset above a bottom gap (0: the grid's margin). It is
        26.5 high. */
    struct ConfirmPlacement
    {
        float width;
        float xInset;
        float yInset;
        float bottomGap;
    };

    ConfirmationOverlay (const juce::String& title, const Design&, const juce::String& confirmText, juce::String command,
                         ConfirmPlacement);

private:
    const juce::String command;
    const ConfirmPlacement placement;
};

/** Asks before the current state becomes the default preset; "Yes, overwrite" sends
    "overwriteDefaultPresetOverlay_overwrite". Shown 330 × 140 at scale 1. */
class OverwriteDefaultPresetOverlay : public ConfirmationOverlay,
                                      public juce::ChangeListener
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& title);
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

protected:
    juce::String getMessage() const override;
};

/** Asks before the selected user preset is deleted, naming it; "Yes, Delete" sends
    "deleteUserPresetOverlay_delete". The editor fills `presetName` and `slotIndex` when it opens
    the dialog and deletes only while that slot is still the selected one. Shown 320 × 110. */
class DeleteUserPresetOverlay : public ConfirmationOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& title);

    juce::String presetName;
    int slotIndex = -1;

protected:
    juce::String getMessage() const override;
};

/** Asks before the default preset returns to its factory setting; "Yes, Delete" sends
    "revertDefaultPresetOverlay_revert". Shown 360 × 140. */
class RevertDefaultPresetOverlay : public ConfirmationOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& title);

protected:
    juce::String getMessage() const override;
};

/** Tells the user that every user preset slot is taken; "Ok" only closes it. Shown 320 × 110. */
class CannotCreatePresetOverlay : public MessageOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& title);

    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton okButton { "Ok" };

protected:
    juce::String getMessage() const override;
};
