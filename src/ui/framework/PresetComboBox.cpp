#include "ui/framework/PresetComboBox.h"

#include "ui/framework/StateMenuTexts.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

juce::PopupMenu PresetComboBox::createStateMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (resetToOriginal, "Reset to Original State", resetEnabled);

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
        menu.addItem (copyState, statemenutexts::copyState);
        // Pasting is done with the key: the item only names it.
        menu.addItem (pasteState, statemenutexts::pasteState, false);
        menu.addItem (shareState, statemenutexts::shareState);
    }
    return menu;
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
    resized();
}
