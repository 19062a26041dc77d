// The preset combo box's state menu and the toolbar looks on a real X display.
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "support/SyntheticMouse.h"
#include "ui/framework/PresetComboBox.h"
#include "ui/theme/LookAndFeelToolbar.h"
#include "window/ActiveWindow.h"

#include <gtest/gtest.h>

namespace
{
// An upper limit, not a delay: a wait ends as soon as its condition holds, so a generous value
// costs time just when something fails.
constexpr int waitLimitMs = 5000;

/** What the editor received from its state menus; outlives the editor. */
struct Results
{
    // In order of arrival, and never cleared, so a test that opens several menus waits for the
    // size to reach 1, then 2.
    std::vector<int> ids;
};

/** An editor-like parent that handles state-menu results, with the preset box in its toolbar. */
struct Editor : juce::Component, PresetComboBox::StateMenuHandler
{
    // Builds a real desktop window, since the box's menus are looked for among desktop windows.
    // The caller's Results must outlive the editor, which keeps a reference to it.
    explicit Editor (Results& r) : results (r)
    {
        box.setLookAndFeel (&toolbarLook);
        box.setJustificationType (juce::Justification::centredLeft);
        box.addItem ("Default", 1);
        box.addItem ("Warm", 2);
        box.addSeparator();
        box.addItem ("USER001", 9);
        // Selected silently, so that setting up the box does not look like a user's choice.
        box.setSelectedId (1, juce::dontSendNotification);
        box.userPresetsAvailable = true;
        addAndMakeVisible (box);
        box.setBounds (10, 2, 200, 24);
        setBounds (100, 100, 400, 300);
        addToDesktop (0);
        setVisible (true);
    }
    // Takes the look off the box while both members still exist; a component must not be left
    // pointing at a look that has gone.
    ~Editor() override { box.setLookAndFeel (nullptr); }

    void handleStateMenuResult (int id, juce::Component* origin) override
    {
        // The menu has to name the editor as its origin, not the box that was pressed.
        EXPECT_EQ (origin, this);
        results.ids.push_back (id);
    }

    /** A press of the given buttons on the box, as the mouse would deliver it. */
    void press (juce::ModifierKeys mods)
    {
        // A point inside the 200 x 24 box, at half its height. Calling mouseDown directly makes
        // the test independent of where the real pointer is.
        const juce::Point<float> at (20.0f, 12.0f);
        box.mouseDown (testsupport::mouseEventOn (box, at, mods, at));
    }

    Results& results;
    LookAndFeelToolbar toolbarLook;
    PresetComboBox box;
};

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// A menu that should open may take long on a loaded machine; one that should not is given a second.
bool menuShows (int waitMs = waitLimitMs)
{
    // Returns as soon as a menu window is found, and false when the time runs out. It does not
    // tell a state menu from the preset list; tests ask isPopupActive() for that.
    return messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, waitMs);
}

bool menuStaysShut()
{
    // When it succeeds this takes the whole second, because absence can be shown only by waiting.
    return ! menuShows (1000);
}

void dismissMenus()
{
    // Results of a dismissed menu come through the message loop, so messages are pumped for a
    // moment before the caller goes on.
    juce::PopupMenu::dismissAllActiveMenus();
    messagepump::pumpFor (50);
}
} // namespace

// Two menus in a row on one editor: the first is dismissed and the second answered from the
// keyboard, so the results grow from {0} to 0 followed by the chosen id.
TEST (PresetComboBoxWindow, RightClickOpensTheStateMenuAndDeliversTheChoice)
{
    Results results;
    Editor editor (results);
    // JUCE closes popup menus when the program loses the focus, so without an active window the
    // checks below would say nothing about the box.
    ASSERT_TRUE (testsupport::activate (editor, waitLimitMs));

    // Dismissed: id 0 reaches the editor.
    editor.press (rightButton);
    ASSERT_TRUE (menuShows());
    // isPopupActive() speaks of the combo box's own list. It has to be false here although a menu
    // is on the screen, which shows that the right button opened the other menu.
    EXPECT_FALSE (editor.box.isPopupActive()) << "no preset list";
    dismissMenus();
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return results.ids.size() == 1; }, waitLimitMs));
    EXPECT_EQ (results.ids, std::vector<int> { 0 });

    // Chosen from the keyboard: the first enabled item, "Save As New Global User Preset...".
    editor.press (rightButton);
    ASSERT_TRUE (menuShows());
    auto* menu = testsupport::findPopupMenuWindow();
    // The keys go straight to the menu window, so keyboard focus plays no part. Down highlights
    // the first item that can be chosen and return picks it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return results.ids.size() == 2; }, waitLimitMs));
    EXPECT_EQ (results.ids.back(), PresetComboBox::saveAsNewUserPreset);
    dismissMenus();
}

TEST (PresetComboBoxWindow, LeftClickOpensThePresetListAndDisabledBoxesNothing)
{
    Results results;
    Editor editor (results);
    ASSERT_TRUE (testsupport::activate (editor, waitLimitMs));

    editor.press (leftButton);
    ASSERT_TRUE (menuShows());
    // Looks again after 200 ms, which catches a list that opens and shuts at once.
    messagepump::pumpFor (200);
    EXPECT_NE (testsupport::findPopupMenuWindow(), nullptr) << "the list stays open until it is dismissed";
    EXPECT_TRUE (editor.box.isPopupActive()) << "the preset list";
    dismissMenus();
    // Gives a stray result time to arrive; checking at once could pass before it was delivered.
    messagepump::pumpFor (100);
    EXPECT_TRUE (results.ids.empty()) << "no state menu was opened";

    // First the box itself is disabled, then it is enabled again inside a disabled editor. In JUCE
    // a component counts as enabled only if its parents are too, so both cases must keep the menu
    // shut.
    editor.box.setEnabled (false);
    editor.press (rightButton);
    EXPECT_TRUE (menuStaysShut());
    editor.box.setEnabled (true);
    editor.setEnabled (false);
    editor.press (rightButton);
    EXPECT_TRUE (menuStaysShut());
    EXPECT_TRUE (results.ids.empty());
}

// Destroys the editor while its state menu is open. Results lives outside the editor, so a late
// delivery could still be seen here.
TEST (PresetComboBoxWindow, AChoiceAfterTheEditorWentIsDropped)
{
    Results results;
    auto editor = std::make_unique<Editor> (results);
    ASSERT_TRUE (testsupport::activate (*editor, waitLimitMs));
    editor->press (rightButton);
    ASSERT_TRUE (menuShows());
    // The order matters: the editor goes first and the menu is dismissed after it, so the menu's
    // result finds no editor to go to.
    editor.reset();
    dismissMenus();
    messagepump::pumpFor (100);
    EXPECT_TRUE (results.ids.empty());
}

TEST (PresetComboBoxWindow, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    // The height of a control at a scale, rounded to the nearest pixel before 4 is taken off: 24
    // at 1.0, 31 at 1.25 (35 - 4) and 38 at 1.5 (42 - 4).
    const auto height = [] (float s) { return (int) std::floor (28.0f * s + 0.5f) - 4; };

    // The four looks are shared by all cells and declared before them, so they outlive every
    // control that uses them. Each cell sets their scale again before it builds anything.
    LookAndFeelToolbar toolbar;
    LookAndFeelToolbarSymbol symbol;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    const auto scaleAll = [&] (float s)
    {
        for (auto* look : { &toolbar, static_cast<LookAndFeelToolbar*> (&symbol), static_cast<LookAndFeelToolbar*> (&ab),
                            static_cast<LookAndFeelToolbar*> (&ba) })
            look->scale = s;
    };

    // A strip of toolbar controls on the toolbar's dark ground.
    struct Ground : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2a2a)); }
    };

    // Adds a row whose cells are made by `make`: it fills `parts` for a scale, and the strip is
    // then laid out from left to right and pictured. `make` is copied into the cell function,
    // which therefore does not depend on this call's parameter.
    const auto row = [&] (const juce::String& caption, std::function<void (std::vector<std::unique_ptr<juce::Component>>&, float)> make)
    {
        sheet.addRow (caption, [&, make] (float s)
        {
            scaleAll (s);
            Ground ground;
            // The 8 extra pixels are the 4 above and the 4 below the controls.
            ground.setSize ((int) (440 * s), height (s) + 8);
            std::vector<std::unique_ptr<juce::Component>> parts;
            make (parts, s);
            // Starts 4 pixels in and leaves 4 between controls. In the first row at scale 1.0 they
            // stand at 4, 68, 132, 196 and 260, and the last ends at 410 of 440.
            int x = 4;
            for (auto& part : parts)
            {
                ground.addAndMakeVisible (*part);
                part->setTopLeftPosition (x, 4);
                x += part->getWidth() + 4;
            }
            auto image = testsupport::snapshot (ground);
            // The looks live on after the strip, so the controls let go of them here. `parts` is
            // declared after `ground` and is destroyed first, while the parent still exists.
            for (auto& part : parts)
                part->setLookAndFeel (nullptr);
            return image;
        });
    };

    // Widths are given unscaled and multiplied here; the height already contains the scale.
    const auto button = [&] (juce::LookAndFeel& look, int width, float s, const juce::String& text, bool on, bool enabled)
    {
        auto b = std::make_unique<juce::ToggleButton> (text);
        b->setLookAndFeel (&look);
        b->setSize ((int) ((float) width * s), height (s));
        b->setToggleState (on, juce::dontSendNotification);
        b->setEnabled (enabled);
        return b;
    };

    row ("toolbar buttons: off, on, disabled, text button", [&] (auto& parts, float s)
    {
        parts.push_back (button (toolbar, 60, s, "Undo", false, true));
        parts.push_back (button (toolbar, 60, s, "Redo", true, true));
        parts.push_back (button (toolbar, 60, s, "Undo", false, false));
        auto text = std::make_unique<juce::TextButton> ("A > B");
        text->setLookAndFeel (&toolbar);
        text->setSize ((int) (60 * s), height (s));
        parts.push_back (std::move (text));
        auto box = std::make_unique<juce::ComboBox>();
        box->setLookAndFeel (&toolbar);
        box->addItem ("Warm Mastering", 1);
        box->setSelectedId (1, juce::dontSendNotification);
        box->setSize ((int) (150 * s), height (s));
        parts.push_back (std::move (box));
    });
    row ("A/B pair, enabled and disabled", [&] (auto& parts, float s)
    {
        parts.push_back (button (ab, 50, s, "A", true, true));
        parts.push_back (button (ba, 50, s, "B", false, true));
        parts.push_back (button (ab, 50, s, "A", false, false));
        parts.push_back (button (ba, 50, s, "B", false, false));
    });
    row ("symbols: carets, help, settings, comment; disabled", [&] (auto& parts, float s)
    {
        // These code points lie in Unicode's private use area, so they show as symbols only in a
        // font that defines them.
        for (const juce::juce_wchar glyph : { 0xf0d7, 0xf0d8, 0xf128, 0xf013, 0xf27e })
            parts.push_back (button (symbol, 30, s, juce::String::charToString (glyph), false, true));
        parts.push_back (button (symbol, 30, s, juce::String::charToString (0xf013), false, false));
    });

    // The menus as they show on the desktop.
    const auto shownMenu = [&] (float s, bool stateMenu)
    {
        scaleAll (s);
        Results results;
        Editor editor (results);
        // The editor has a look of its own, which scaleAll does not reach; the box is told the
        // scale separately.
        editor.toolbarLook.scale = s;
        editor.box.setScale (s);
        editor.box.resetEnabled = true;
        // The state menu is pictured with no user preset selected, the preset list with one.
        editor.box.userPresetSelected = ! stateMenu;
        // EXPECT and not ASSERT: gtest's ASSERT macros return nothing, which a function returning
        // an image cannot do.
        EXPECT_TRUE (testsupport::activate (editor, waitLimitMs));
        editor.press (stateMenu ? rightButton : leftButton);
        const bool shown = menuShows();
        juce::Image image;
        EXPECT_TRUE (shown) << "no menu to picture at scale " << s;
        // Without a menu the image stays invalid and the failure is already recorded, so the null
        // window is never used.
        if (shown)
        {
            auto* menu = testsupport::findPopupMenuWindow();
            // Moves the highlight onto an item, so that the picture shows the highlighted state
            // too.
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            image = testsupport::snapshot (*menu);
        }
        // Must happen before the editor goes and before the next cell, whose search would
        // otherwise find this menu.
        dismissMenus();
        return image;
    };
    sheet.addRow ("toolbar popup (the preset list)", [&] (float s) { return shownMenu (s, false); });
    sheet.addRow ("state menu", [&] (float s) { return shownMenu (s, true); });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
