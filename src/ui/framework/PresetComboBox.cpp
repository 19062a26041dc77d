/*
 * Builds the state menu afresh from the owner's flags on a popup-menu click and passes the chosen
 * id to the parent component, which carries out the command. The scale is kept in the box and
 * copied to the menu's look at each layout.
 */
#include "ui/framework/PresetComboBox.h"

#include "ui/framework/StateMenuTexts.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    // JUCE then sets no clip region for the box, so its drawing must keep within the bounds by
    // itself.
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

juce::PopupMenu PresetComboBox::createStateMenu()
{
    juce::PopupMenu menu;
    // The menu only refers to this look and does not own it, so it is a member that outlives this
    // call.
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (resetToOriginal, "Reset to Original State", resetEnabled);

    // Without user preset slots the menu holds the reset item alone: copy, paste and share are
    // left out too.
    if (userPresetsAvailable)
    {
        menu.addSeparator();
        menu.addItem (saveAsNewUserPreset, "Save As New Global User Preset...");
        menu.addItem (overwriteUserPreset, "Overwrite/Rename Selected User Preset...", userPresetSelected);
        menu.addItem (deleteUserPreset, "Delete Selected User Preset", deleteEnabled);
        menu.addSeparator();
        menu.addItem (saveAsDefault, "Save As Default State");
        menu.addItem (revertDefault, "Revert Default State To Factory Setting", revertDefaultEnabled);
        menu.addSeparator();
        addStateItems (menu);
    }
    return menu;
}

void PresetComboBox::addStateItems (juce::PopupMenu& menu)
{
    // Pasting is offered whatever the clipboard holds: a text that is no state changes nothing.
    menu.addItem (copyState, statemenutexts::copyState);
    menu.addItem (pasteState, statemenutexts::pasteState);
    menu.addItem (shareState, statemenutexts::shareState);
}

void PresetComboBox::mouseDown (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseDown (e);

    if (! isEnabled() || ! e.mods.isPopupMenu())
        return;

    createStateMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     juce::ModalCallbackFunction::forComponent (stateMenuFinished, getParentComponent()));
}

void PresetComboBox::stateMenuFinished (int id, juce::Component* parent)
{
    // The parent is null here once it was deleted while the menu was open.
    if (auto* handler = dynamic_cast<StateMenuHandler*> (parent))
        handler->handleStateMenuResult (id, parent);
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    menuLookAndFeel.scale = scale;
}

void PresetComboBox::setScale (float newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    // A new scale does not change the bounds, so JUCE would not call this by itself.
    resized();
}
