// The inline help's tip window and its error box on a real X display (run under
// tests/window/with-display).
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "support/ScopedDataFolder.h"
#include "ui/framework/DynamicHelpOverlay.h"

namespace
{
using testsupport::findAlertWindow;
constexpr int waitLimitMs = 5000;

/** An editor-sized window with the help layer over it. */
struct EditorWindow : juce::DocumentWindow
{
    EditorWindow() : juce::DocumentWindow ("orvane help test", juce::Colours::darkgrey, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        editor.setSize (800, 600);
        setTopLeftPosition (200, 150);
    }

    juce::Component editor;
};
} // namespace

TEST (DynamicHelpWindow, TipAppearsBesideARegionInAWindowOfItsOwn)
{
    testsupport::ScopedDataFolder data;
    EditorWindow window;
    window.setVisible (true);
    window.toFront (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return window.isShowing() && window.getPeer()->isFocused(); }, waitLimitMs));

    DynamicHelpOverlay overlay;
    overlay.setScale (1.0f);
    overlay.setBounds (window.editor.getLocalBounds());
    window.editor.addAndMakeVisible (overlay);
    const juce::Rectangle<int> area (350, 40, 100, 30);
    overlay.addHelpRegion (area, "presetManagement", 0);

    auto& tip = overlay.getTip();
    ASSERT_NE (tip.getPeer(), nullptr);
    const int flags = tip.getPeer()->getStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasTitleBar, 0);

    // The layer's own timer polls the mouse; the tip shows within seven ticks. The window
    // manager may still move the window meanwhile: the mouse follows the region.
    const auto regionOnScreen = [&] { return window.editor.localAreaToGlobal (area); };
    ASSERT_TRUE (messagepump::pumpUntil ([&]
    {
        const auto centre = regionOnScreen().getCentre();
        if (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() != centre)
            juce::Desktop::setMousePosition (centre);
        return tip.isShowing();
    }, waitLimitMs));
    EXPECT_EQ (tip.titleText, "Preset management");

    // Below the region, centred, 14 units away (the window adds its 14-pixel margin).
    const auto region = regionOnScreen();
    const auto onScreen = tip.getScreenBounds();
    EXPECT_EQ (onScreen.getCentreX(), region.getCentreX());
    EXPECT_EQ (onScreen.getY(), region.getBottom());

    // A picture of the editor window with the tip where the screen shows it.
    const auto editorArea = window.getScreenBounds();
    juce::Image picture (juce::Image::ARGB, editorArea.getWidth(), onScreen.getBottom() - editorArea.getY() + 20, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::lightgrey);
        g.drawImageAt (testsupport::snapshot (window.editor), window.editor.getScreenX() - editorArea.getX(),
                       window.editor.getScreenY() - editorArea.getY());
        g.setColour (juce::Colours::orange);
        g.drawRect (region.translated (-editorArea.getX(), -editorArea.getY()));
        g.drawImageAt (testsupport::snapshot (tip), onScreen.getX() - editorArea.getX(), onScreen.getY() - editorArea.getY());
    }
    testsupport::writeArtefact (picture);

    // Leaving the region hides the tip.
    juce::Desktop::setMousePosition (window.editor.localPointToGlobal (juce::Point<int> (700, 500)));
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return ! tip.isVisible(); }, waitLimitMs));
}

TEST (DynamicHelpWindow, UserFileBeyondTheLimitsGivesTheErrorBox)
{
    testsupport::ScopedDataFolder data;
    ASSERT_TRUE (data.folder().createDirectory());
    ASSERT_TRUE (data.file ("ZEM Orvane_help.json").replaceWithText ("{\"help\": " + juce::String::repeatedString ("[", 100000) + "}"));

    EditorWindow window;
    window.setVisible (true);
    {
        DynamicHelpOverlay overlay;
        window.editor.addAndMakeVisible (overlay);

        juce::AlertWindow* box = nullptr;
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return (box = findAlertWindow ("Help.json Error")) != nullptr && box->isShowing(); },
                                             waitLimitMs));
        EXPECT_EQ (box->getNumButtons(), 1);
        testsupport::writeArtefact (testsupport::snapshot (*box));
        box->exitModalState (0);
    }
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return findAlertWindow ("Help.json Error") == nullptr; }, waitLimitMs));
}
