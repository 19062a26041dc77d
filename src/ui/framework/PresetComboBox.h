#pragma once

#include "ui/theme/LookAndFeelContextMenu.h"

/** The preset list of the editor's toolbar. A plain click opens the list of presets, as any
    combo box does; a popup-menu click (the right button) opens the state menu with the preset
    management and state-sharing commands. The box only builds and shows that menu: the chosen
    id (0 when it was dismissed) goes to the box's parent component, if that still exists and
    handles state-menu results, and is dropped otherwise.

    The owner writes the five menu flags every frame and passes its UI scale with setScale.
    [message thread] */
class PresetComboBox : public juce::ComboBox
{
public:
    /** Ids of the state menu's items. */
    enum StateMenuId
    {
        resetToOriginal = 1,
        saveAsNewUserPreset = 2,
        overwriteUserPreset = 3,
        deleteUserPreset = 4,
        copyState = 5,
        pasteState = 6,
        shareState = 7,
        saveAsDefault = 8,
        revertDefault = 9
    };

    /** What the box's parent implements to carry out state-menu choices: the editor. */
    class StateMenuHandler
    {
    public:
        virtual ~StateMenuHandler() = default;
        /** A state-menu choice, 0 when the menu was dismissed; `origin` is the component the
            result was sent to. */
        virtual void handleStateMenuResult (int id, juce::Component* origin) = 0;
    };

    PresetComboBox();
    ~PresetComboBox() override;

    /** The base's handling (a plain click opens the preset list), then, for a popup-menu click
        on an enabled box with enabled parents, the state menu, shown asynchronously. */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    /** A changed scale lays the box out (the menu look takes it); an equal one does nothing. */
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    /** The state menu as the flags stand now, drawn with the menu look. */
    juce::PopupMenu createStateMenu();
    /** Appends the copy, paste and share items that this menu and the editor's context menu
        offer alike, all enabled. */
    static void addStateItems (juce::PopupMenu& menu);

    /** Enables "Reset to Original State": the state differs from the selected preset. */
    bool resetEnabled = false;
    /** Enables "Overwrite/Rename Selected User Preset...": a user slot is selected. */
    bool userPresetSelected = false;
    /** Enables "Delete Selected User Preset": the selected user slot holds a stored preset. */
    bool deleteEnabled = false;
    /** Shows the preset management items: there are user preset slots. */
    bool userPresetsAvailable = false;
    /** Enables "Revert Default State To Factory Setting": a default state was saved. */
    bool revertDefaultEnabled = false;

private:
    static void stateMenuFinished (int id, juce::Component* parent);

    LookAndFeelContextMenu menuLookAndFeel;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
