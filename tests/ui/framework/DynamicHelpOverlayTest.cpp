#include "support/FakeHelpDesktop.h"
#include "support/GuiSnapshot.h"
#include "support/ScopedDataFolder.h"
#include "ui/framework/DynamicHelpOverlay.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** The help layer over an 800 x 600 editor at screen (100, 100), with a fake desktop and a
    fresh maker's folder that holds `userFile` (when given) as the user's help file. The timer
    is stopped: the test ticks by hand. */
struct HelpLayer
{
    testsupport::ScopedDataFolder data;
    testsupport::FakeHelpDesktop desktop;
    juce::Component editor;
    std::unique_ptr<DynamicHelpOverlay> overlay;

    explicit HelpLayer (const juce::String& userFile = {}, float scale = 1.0f)
    {
        if (userFile.isNotEmpty())
        {
            data.folder().createDirectory();
            data.file ("ZEM Orvane_help.json").replaceWithText (userFile);
        }

        editor.setBounds (100, 100, 800, 600);
        overlay = std::make_unique<DynamicHelpOverlay> (desktop);
        overlay->stopTimer();
        overlay->setScale (scale);
        overlay->setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (*overlay);
    }

    ~HelpLayer() { overlay.reset(); }

    DynamicHelpTip& tip() { return overlay->getTip(); }
    bool shown() { return tip().isVisible(); }

    void hover (juce::Point<int> inEditor) { desktop.mouse = (editor.getPosition() + inEditor).toFloat(); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            overlay->timerCallback();
    }

    /** Hovers after the layer has idled and waits the seven ticks for the tip. */
    void showAfterIdling (juce::Point<int> inEditor)
    {
        hover ({ 790, 590 });
        tick (4);
        hover (inEditor);
        tick (7);
    }
};

constexpr juce::Point<int> inSettings { 70, 70 }, inHelp { 320, 70 }, inUndoOnly { 220, 220 }, outside { 700, 500 };

/** Three regions: `settings`, `help` beside it and `undoRedo` overlapping `settings`. */
void addToolbarRegions (DynamicHelpOverlay& overlay)
{
    overlay.addHelpRegion ({ 50, 50, 100, 40 }, "settings", 0);
    overlay.addHelpRegion ({ 300, 50, 100, 40 }, "help", 0);
    overlay.addHelpRegion ({ 60, 60, 200, 200 }, "undoRedo", 0);
}
} // namespace

TEST (DynamicHelpOverlay, ConstructionPutsAHiddenTipWindowOnTheDesktop)
{
    testsupport::ScopedDataFolder data;
    testsupport::FakeHelpDesktop desktop;
    DynamicHelpOverlay overlay (desktop);

    ASSERT_EQ (desktop.windows.size(), 1u);
    EXPECT_EQ (desktop.windows[0].first, &overlay.getTip());
    EXPECT_EQ (desktop.windows[0].second, juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                                              | juce::ComponentPeer::windowIgnoresKeyPresses);
    EXPECT_TRUE (overlay.getTip().isAlwaysOnTop());
    EXPECT_FALSE (overlay.getTip().isVisible());
    EXPECT_EQ (overlay.getTip().owner, &overlay);
    EXPECT_TRUE (desktop.messageBoxes.empty()); // no user file is no error

    bool clicks = true, childClicks = true;
    overlay.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (overlay.getTimerInterval(), 100);
}

TEST (DynamicHelpOverlay, TipTiming)
{
    HelpLayer h;
    addToolbarRegions (*h.overlay);

    // After idling, the tip shows on the seventh tick after the entry.
    h.hover (outside);
    h.tick (4);
    h.hover (inSettings);
    for (int i = 1; i <= 6; ++i)
    {
        h.tick();
        EXPECT_FALSE (h.shown()) << "tick " << i;
    }
    h.tick();
    ASSERT_TRUE (h.shown());
    EXPECT_EQ (h.tip().titleText, "Preferences");
    EXPECT_EQ (h.overlay->getShownRegion(), 0);

    // A switch while a tip is visible is immediate.
    h.hover (inHelp);
    h.tick();
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.tip().titleText, "Inline Help Tooltips");

    // Leaving hides it; a region entered within two ticks shows its tip at once.
    h.hover (outside);
    h.tick();
    EXPECT_FALSE (h.shown());
    h.tick();
    h.hover (inSettings);
    h.tick();
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.tip().titleText, "Preferences");

    // Three ticks later the delay applies again.
    h.hover (outside);
    h.tick (3);
    h.hover (inHelp);
    h.tick();
    EXPECT_FALSE (h.shown());
    h.tick (6);
    EXPECT_TRUE (h.shown());
}

TEST (DynamicHelpOverlay, TheFirstRegisteredOfOverlappingRegionsWins)
{
    HelpLayer h;
    addToolbarRegions (*h.overlay);
    h.showAfterIdling (inSettings);
    EXPECT_EQ (h.overlay->getCurrentRegion(), 0);
    EXPECT_EQ (h.tip().titleText, "Preferences");

    h.hover (inUndoOnly);
    h.tick();
    EXPECT_EQ (h.overlay->getCurrentRegion(), 2);
    EXPECT_EQ (h.tip().titleText, "Undo/Redo");
}

TEST (DynamicHelpOverlay, HeldButtonClickWheelAndFocusKeepTheTipAway)
{
    {
        // Entering with a held button: no tip, not even after release until the mouse moves.
        HelpLayer h;
        addToolbarRegions (*h.overlay);
        h.desktop.buttonDown = true;
        h.showAfterIdling (inSettings);
        EXPECT_FALSE (h.shown());
        EXPECT_EQ (h.overlay->getCurrentRegion(), -1);

        // A visible tip hides when the mouse moves on with a held button.
        h.desktop.buttonDown = false;
        h.showAfterIdling (inHelp);
        ASSERT_TRUE (h.shown());
        h.desktop.buttonDown = true;
        h.hover (inSettings);
        h.tick();
        EXPECT_FALSE (h.shown());
        EXPECT_EQ (h.overlay->getShownRegion(), -1);
    }

    for (const bool wheel : { false, true })
    {
        // A click or a wheel turn hides the tip until another region is entered, which then
        // shows its tip at once.
        HelpLayer h;
        addToolbarRegions (*h.overlay);
        h.showAfterIdling (inSettings);
        ASSERT_TRUE (h.shown());
        ++(wheel ? h.desktop.wheels : h.desktop.clicks);
        h.tick();
        EXPECT_FALSE (h.shown()) << wheel;
        h.hover (inSettings + juce::Point<int> (5, 5));
        h.tick (10);
        EXPECT_FALSE (h.shown()) << wheel;
        h.hover (inHelp);
        h.tick();
        EXPECT_TRUE (h.shown()) << wheel;
        EXPECT_EQ (h.tip().titleText, "Inline Help Tooltips");
    }

    {
        // Losing the focus hides the tip at the next tick.
        HelpLayer h;
        addToolbarRegions (*h.overlay);
        h.showAfterIdling (inSettings);
        ASSERT_TRUE (h.shown());
        h.desktop.focused = false;
        h.tick();
        EXPECT_FALSE (h.shown());
        EXPECT_EQ (h.overlay->getCurrentRegion(), -1);
        EXPECT_EQ (h.overlay->getShownRegion(), -1);
    }
}

TEST (DynamicHelpOverlay, ResizeForgetsTheRegionsAndLimitsTheTipWidth)
{
    HelpLayer h;
    addToolbarRegions (*h.overlay);
    EXPECT_EQ (h.tip().maxWidth, 333); // 800 / 2.4
    h.showAfterIdling (inSettings);
    ASSERT_TRUE (h.shown());
    const auto title = h.tip().titleText;

    h.overlay->setSize (1000, 700);
    EXPECT_EQ (h.tip().maxWidth, 360);
    EXPECT_EQ (h.overlay->getCurrentRegion(), -1);
    EXPECT_EQ (h.overlay->getShownRegion(), -1);
    h.tick();
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.tip().titleText, title);

    // Emptying the regions forgets the region under the mouse too.
    h.overlay->clearHelpRegions();
    h.hover (inHelp);
    h.tick (10);
    EXPECT_EQ (h.overlay->getCurrentRegion(), -1);
}

TEST (DynamicHelpOverlay, RegionsRegisteredAnewBetweenTicksKeepTheHoverAndTheTip)
{
    HelpLayer h;
    addToolbarRegions (*h.overlay);
    // The editor registers every region again in each frame, two or three per tick.
    const auto frames = [&] (int ticks, const std::function<void()>& registerRegions)
    {
        for (int i = 0; i < ticks; ++i)
        {
            h.overlay->clearHelpRegions();
            registerRegions();
            h.tick();
        }
    };
    const auto sameLayout = [&] { addToolbarRegions (*h.overlay); };

    h.hover (outside);
    h.tick (4);
    h.hover (inSettings);
    frames (7, sameLayout);
    ASSERT_TRUE (h.shown());
    EXPECT_EQ (h.tip().titleText, "Preferences");

    // Another control: its tip at once, and it stays while the frames go on.
    h.hover (inHelp);
    frames (1, sameLayout);
    EXPECT_EQ (h.overlay->getShownRegion(), 1);
    const auto helpTitle = h.tip().titleText;
    EXPECT_NE (helpTitle, "Preferences");
    frames (10, sameLayout);
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.overlay->getCurrentRegion(), 1);
    EXPECT_EQ (h.tip().titleText, helpTitle);

    // A layout in which the control moved: the region under the still pointer is found anew.
    frames (1, [&] {
        h.overlay->addHelpRegion ({ 50, 50, 100, 40 }, "settings", 0);
        h.overlay->addHelpRegion ({ 290, 40, 120, 60 }, "help", 0);
    });
    EXPECT_EQ (h.overlay->getCurrentRegion(), 1);
}

TEST (DynamicHelpOverlay, UserFileEntriesAndBlindRegions)
{
    HelpLayer h (R"({"help": {
        "bypassButton": {"title": "Bypass", "description": "Passes the input through."},
        "settings": {"title": "My preferences", "description": "Mine."},
        "modelConfigPanel": {"title": "*BLIND*", "description": ""}}})");
    EXPECT_TRUE (h.desktop.messageBoxes.empty());

    h.overlay->addHelpRegion ({ 0, 0, 400, 300 }, "modelConfigPanel", 0);
    h.overlay->addHelpRegion ({ 100, 100, 50, 50 }, "settings", 0); // under the blind region
    h.overlay->addHelpRegion ({ 500, 100, 50, 50 }, "bypassButton", 0);
    h.overlay->addHelpRegion ({ 500, 400, 50, 50 }, "unknownControl", 0);

    h.showAfterIdling ({ 120, 120 });
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.tip().getAlpha(), 0.0f);
    EXPECT_EQ (h.overlay->getCurrentRegion(), 0);

    h.hover ({ 520, 120 });
    h.tick();
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.tip().getAlpha(), 1.0f);
    EXPECT_EQ (h.tip().titleText, "Bypass");
    EXPECT_EQ (h.tip().textEditor.getText(), "Passes the input through.");

    // An id that no source knows leaves the visible tip as it was.
    h.hover ({ 520, 420 });
    h.tick();
    EXPECT_TRUE (h.shown());
    EXPECT_EQ (h.tip().titleText, "Bypass");
}

TEST (DynamicHelpOverlay, UnusableUserFileGivesOneBoxAndTheHelpStillWorks)
{
    const juce::String broken[] = {
        "{\"help\": {\"settings\": {\"title\": \"Mine\",}}", // a syntax error
        "{\"help\": " + juce::String::repeatedString ("[", 100000) + "}", // deeper than the parser's stack would take
        "{\"pad\": \"" + juce::String::repeatedString ("x", 2 << 20) + "\"}", // larger than 1 MiB
    };

    for (const auto& text : broken)
    {
        HelpLayer h (text);
        ASSERT_EQ (h.desktop.messageBoxes.size(), 1u);
        EXPECT_EQ (h.desktop.messageBoxes[0].title, "Help.json Error");
        EXPECT_TRUE (h.desktop.messageBoxes[0].message.isNotEmpty());
        EXPECT_EQ (h.desktop.messageBoxes[0].associated, h.overlay.get());

        addToolbarRegions (*h.overlay);
        h.showAfterIdling (inSettings);
        EXPECT_TRUE (h.shown());
        EXPECT_EQ (h.tip().titleText, "Preferences");
    }
}

TEST (DynamicHelpOverlay, BubbleFollowsTheDescriptionAndTheScale)
{
    const auto userFile = R"({"help": {"titleOnly": {"title": "Only a title", "description": ""},
                                        "long": {"title": "Long", "description": ")"
                          + juce::String::repeatedString ("A long description of a control. ", 60) + "\"}}}";
    HelpLayer h (userFile);
    h.overlay->addHelpRegion ({ 300, 250, 40, 20 }, "titleOnly", 0);
    h.overlay->addHelpRegion ({ 400, 250, 40, 20 }, "long", 0);
    h.overlay->addHelpRegion ({ 500, 250, 40, 20 }, "undoRedo", 0);

    // A title alone: no text height; the bubble is R(20) + 3 R(9) = 47 high, the window 28 more.
    h.showAfterIdling ({ 310, 255 });
    ASSERT_TRUE (h.shown());
    EXPECT_EQ (h.tip().textEditor.getHeight(), 0);
    EXPECT_EQ (h.tip().getHeight(), 47 + 28);
    // The text is laid out 333 - 18 wide; the bubble takes the full width.
    EXPECT_EQ (h.tip().textEditor.getWidth(), 315);
    EXPECT_EQ (h.tip().getWidth(), 333 + 28);

    // A long description grows the bubble to the text's height, without scroll bars.
    h.hover ({ 410, 255 });
    h.tick();
    const int longHeight = h.tip().textEditor.getHeight();
    EXPECT_GT (longHeight, 200);
    EXPECT_EQ (longHeight, h.tip().textEditor.getTextHeight() + 2);
    EXPECT_FALSE (h.tip().textEditor.areScrollbarsShown());
    EXPECT_EQ (h.tip().getHeight(), longHeight + 47 + 28);

    // The tip's window on the screen: below the region, centred, the margin around the bubble.
    h.hover ({ 510, 255 });
    h.tick();
    const auto& tip = h.tip();
    EXPECT_EQ (tip.getX() + tip.getWidth() / 2, 100 + 520);
    EXPECT_EQ (tip.getY(), 100 + 270 + 14 - 14);

    h.overlay->setScale (1.5f);
    EXPECT_EQ (tip.scale, 1.5f);
    EXPECT_EQ (tip.textEditor.getFont().getHeight(), 21.0f);
}

TEST (DynamicHelpOverlay, TipContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    for (const auto* id : { "abStates", "settings" })
        sheet.addRow (juce::String ("tip for ") + id + " below its region", [id] (float s)
        {
            HelpLayer h ({}, s);
            h.overlay->addHelpRegion ({ 300, 100, 60, 30 }, id, 0);
            h.showAfterIdling ({ 320, 110 });
            return testsupport::snapshot (h.tip());
        });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
