/*
 * Compares the state menu that PresetComboBox builds with expected rows and counts how often a
 * scale change lays the box out. itemsOf flattens a popup menu into plain Item values; their
 * equality lets a whole menu be compared at once, and their stream operator makes a mismatch
 * readable. The menu is created afresh after the box's flags are set.
 */
#include "ui/framework/PresetComboBox.h"

#include <gtest/gtest.h>

namespace
{
struct Item
{
    int id; // 0: a separator
    juce::String text;
    bool enabled;
    bool operator== (const Item& other) const { return id == other.id && text == other.text && enabled == other.enabled; }
};

std::ostream& operator<< (std::ostream& os, const Item& item)
{
    return os << item.id << " \"" << item.text << "\" " << (item.enabled ? "enabled" : "disabled");
}

// A separator becomes id 0 and counts as enabled whatever the menu says, so expected lists can
// write it as { 0, "", true }. A ticked item fails the test here.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_FALSE (item.isTicked);
        items.push_back ({ item.isSeparator ? 0 : item.itemID, item.text, item.isSeparator || item.isEnabled });
    }
    return items;
}

struct CountingBox : PresetComboBox
{
    int layouts = 0;
    void resized() override
    {
        ++layouts;
        PresetComboBox::resized();
    }
};
} // namespace

TEST (PresetComboBox, StateMenuItemsFollowTheFlags)
{
    PresetComboBox box;
    EXPECT_EQ (itemsOf (box.createStateMenu()), (std::vector<Item> { { 1, "Reset to Original State", false } }))
        << "without user preset slots only the reset";

    box.userPresetsAvailable = true;
    // The flags switch rows on and off but do not remove them: both cases expect the same twelve
    // rows.
    const auto all = [] (bool reset, bool overwrite, bool remove, bool revert)
    {
        return std::vector<Item> {
            { 1, "Reset to Original State", reset },
            { 0, "", true },
            { 2, "Save As New Global User Preset...", true },
            { 3, "Overwrite/Rename Selected User Preset...", overwrite },
            { 4, "Delete Selected User Preset", remove },
            { 0, "", true },
            { 8, "Save As Default State", true },
            { 9, "Revert Default State To Factory Setting", revert },
            { 0, "", true },
            { 5, "Copy State (Ctrl+C)", true },
            { 6, "Paste State (Ctrl+V)", true },
            { 7, "Share State...", true },
        };
    };
    // A factory preset selected, nothing changed, no default saved.
    EXPECT_EQ (itemsOf (box.createStateMenu()), all (false, false, false, false));

    // A stored user preset selected, changed, with a saved default.
    box.resetEnabled = box.userPresetSelected = box.deleteEnabled = box.revertDefaultEnabled = true;
    EXPECT_EQ (itemsOf (box.createStateMenu()), all (true, true, true, true));
}

TEST (PresetComboBox, SetScaleLaysOutOnlyOnAChange)
{
    CountingBox box;
    EXPECT_TRUE (box.isPaintingUnclipped());
    box.setSize (200, 24);
    // Setting the size has already laid the box out, so the count restarts here. From then on 1.0
    // leaves it at 0, the first 1.5 makes it 1 and the second 1.5 keeps it there.
    box.layouts = 0;
    box.setScale (1.0f);
    EXPECT_EQ (box.layouts, 0);
    box.setScale (1.5f);
    EXPECT_EQ (box.layouts, 1);
    EXPECT_EQ (box.getScale(), 1.5f);
    box.setScale (1.5f);
    EXPECT_EQ (box.layouts, 1);
}
