// The editor base's toolbar buttons, the inline help it turns on and off and the help regions
// of the toolbar, without a display.
#include "core/MessagePump.h"
#include "framework/presets/ParamController.h"
#include "support/EditorFixture.h"
#include "support/FakeHelpDesktop.h"
#include "support/FakePlatformServices.h"
#include "support/HostCounter.h"
#include "ui/framework/MakerAddresses.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;
using testsupport::HostCounter;
constexpr int waitLimitMs = 5000;

// An editor wired to fake desktop and platform services, whose frames run only when a test calls
// frameCallback. It has a size from the start, since the toolbar's areas are empty until a layout.
struct ToolbarProbe : testsupport::EditorMembers
{
    using EditorMembers::helpDesktop;

    explicit ToolbarProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        // With the timer stopped, button states change at points the test chooses and not in
        // between.
        timerThread.stop();
        helpDesktop = &desktop;
        platformServices = &platform;
        // The position differs from the origin so that confusing screen with editor coordinates
        // shows up in the tip lookups.
        setBounds (100, 100, 400, 328);
    }
    // Help is closed here because the fakes are members of this class and are destroyed before the
    // base part. An overlay left to the base's destructor would outlive the desktop it was given.
    ~ToolbarProbe() override { removeHelp(); }

    testsupport::FakeHelpDesktop desktop;
    testsupport::FakePlatformServices platform;

    /** Clicks a toolbar button as the user does: its toggle flips, then the editor hears it. */
    void click (juce::Button& button)
    {
        // triggerClick only posts the click; without the dispatch that follows, the caller would
        // look at the state before it.
        button.triggerClick();
        messagepump::dispatchPending();
    }
    void removeHelp()
    {
        // The click is a toggle, so without this check closing help that is already off would open
        // it.
        if (helpButton.getToggleState())
            click (helpButton);
    }

    /** The tip's title once the mouse has rested over `inEditor` long enough. */
    juce::String tipTitleAt (juce::Point<int> inEditor) { return desktop.shownTipTitle (*currentOverlay, getPosition() + inEditor); }
};

/** An editor whose override adds one region of its own after the base's. */
struct DerivedRegions : ToolbarProbe
{
    using ToolbarProbe::ToolbarProbe;
    void registerHelpRegions (DynamicHelpOverlay* overlay) override
    {
        // The base's regions go first; the rebuild test expects the added id at the end of the
        // list.
        ToolbarProbe::registerHelpRegions (overlay);
        // Group 1 sets this region apart from the base's, which are registered in group 0.
        overlay->addHelpRegion ({ 10, 100, 50, 50 }, "qualityButton", 1);
    }
};

juce::StringArray regionIds (const DynamicHelpOverlay& overlay)
{
    // Kept in the order of registration, so comparing two lists also catches a wrong order or a
    // doubled region.
    juce::StringArray ids;
    for (const auto& r : overlay.getHelpRegions())
        ids.add (r.id);
    return ids;
}

// The order matters: RegionsAreRebuiltOnEveryCall picks regions by their index in this list.
const juce::StringArray baseRegionIds { "undoRedo", "presetManagement", "abStates", "settings", "twEdition", "help" };
} // namespace

TEST (QuorvaneEditorToolbar, HelpOnLaysTheOverlayOverTheEditorAndSwitchesTooltipsOff)
{
    EditorFixture f;
    ToolbarProbe editor (f.processor);
    // Set before help is opened, so the overlay has to take over a scale that was already in
    // force.
    editor.setUIScale (1.25f);

    editor.click (editor.helpButton);
    ASSERT_NE (editor.currentOverlay, nullptr);
    auto& overlay = *editor.currentOverlay;
    EXPECT_EQ (overlay.getParentComponent(), &editor);
    // Local bounds start at 0, 0; the editor's own bounds start at 100, 100 and would shift the
    // overlay.
    EXPECT_EQ (overlay.getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getScale(), 1.25f);
    EXPECT_FALSE (editor.tooltipWindow.isEnabled());
    // In front of every child but the curtain, which stays on top while it covers the editor.
    const auto& children = editor.getChildren();
    EXPECT_EQ (children.indexOf (&overlay), children.indexOf (&editor.curtain) - 1);
    ASSERT_EQ (editor.desktop.windows.size(), 1u);
    EXPECT_EQ (editor.desktop.windows[0].first, &overlay.getTip());
    EXPECT_EQ (regionIds (overlay), baseRegionIds);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 100);

    // This click destroys the overlay, so the references taken above must not be used from here
    // on.
    editor.click (editor.helpButton);
    EXPECT_EQ (editor.currentOverlay, nullptr);
    EXPECT_TRUE (editor.tooltipWindow.isEnabled());

    // Closed by its own change message: the tooltips come back, and the button turned off
    // afterwards only goes off.
    editor.click (editor.helpButton);
    // Change messages are delivered asynchronously, hence the wait. The button is not involved and
    // its toggle stays on.
    editor.currentOverlay->sendChangeMessage();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.currentOverlay == nullptr; }, waitLimitMs));
    EXPECT_TRUE (editor.tooltipWindow.isEnabled());
    // The toggle goes from on to off while no overlay exists; the editor must neither open a new
    // one nor leave the tooltips disabled.
    editor.click (editor.helpButton);
    EXPECT_FALSE (editor.helpButton.getToggleState());
    EXPECT_EQ (editor.currentOverlay, nullptr);
    EXPECT_TRUE (editor.tooltipWindow.isEnabled());
}

TEST (QuorvaneEditorToolbar, TheToolbarRegionsShowTheFrameworkTexts)
{
    EditorFixture f;
    ToolbarProbe editor (f.processor);
    editor.click (editor.helpButton);

    // The buttons are direct children of the editor, so their bounds are already in the
    // coordinates that tipTitleAt expects.
    const auto centre = [] (juce::Component& c) { return c.getBounds().getCentre(); };
    // The gap between undo and redo belongs to undo/redo; the A/B region covers whichever
    // state button is shown.
    const juce::Point<int> undoRedoGap { editor.undoButton.getRight(), editor.undoButton.getBounds().getCentreY() };
    const std::pair<juce::Point<int>, const char*> cases[] = {
        { undoRedoGap, "Undo/Redo" },
        { centre (editor.presetComboBox), "Preset management" },
        { centre (editor.nextPresetButton), "Preset management" },
        { centre (editor.stateAButton), "A/B States" },
        { centre (editor.copyBToAButton), "A/B States" },
        { centre (editor.settingsButton), "Preferences" },
        { centre (editor.productPageButton), "Tallow Edition" },
        { centre (editor.helpButton), "Inline Help Tooltips" },
    };
    // Makes sure that the point really lies in a gap. If redo began right at undo's edge, the
    // first case would merely test the redo button.
    ASSERT_GT (editor.redoButton.getX(), editor.undoButton.getRight());
    for (const auto& [at, title] : cases)
        EXPECT_EQ (editor.tipTitleAt (at), title) << at.toString();
}

TEST (QuorvaneEditorToolbar, UserHelpFileOverridesAndItsErrorsAreToldOnEveryActivation)
{
    EditorFixture f;
    // The folder has to exist before the help file can be written into it.
    ASSERT_TRUE (f.data.folder().createDirectory());
    const auto userFile = f.data.file ("ZEM Orvane_help.json");
    ToolbarProbe editor (f.processor);
    const auto settings = editor.settingsButton.getBounds().getCentre();

    // Only one entry is replaced. The file is written after the editor was constructed, so it has
    // to be read when help is turned on.
    ASSERT_TRUE (userFile.replaceWithText (R"({"help": {"settings": {"title": "My settings", "description": "Mine."}}})"));
    editor.click (editor.helpButton);
    EXPECT_EQ (editor.tipTitleAt (settings), "My settings");
    editor.click (editor.helpButton);
    EXPECT_TRUE (editor.desktop.messageBoxes.empty());

    // Broken off in the middle of an object, so it cannot be parsed.
    ASSERT_TRUE (userFile.replaceWithText ("{\"help\": {"));
    for (int activation = 1; activation <= 2; ++activation)
    {
        editor.click (editor.helpButton);
        // Boxes pile up in the fake, closed ones included: one after the first activation, two
        // after the second.
        ASSERT_EQ (editor.desktop.messageBoxes.size(), (size_t) activation);
        const auto& box = editor.desktop.messageBoxes.back();
        EXPECT_EQ (box.title, "Help.json Error");
        EXPECT_FALSE (box.message.isEmpty());
        EXPECT_EQ (box.associated, editor.currentOverlay.get());
        // A file with errors leaves the framework's own text in place.
        EXPECT_EQ (editor.tipTitleAt (settings), "Preferences");
        // Help off closes the box with the overlay it belongs to.
        editor.click (editor.helpButton);
        EXPECT_TRUE (box.closed);
    }

    // An empty file counts as no override and not as an error, so the count stays at the two boxes
    // from the loop.
    ASSERT_TRUE (userFile.replaceWithText (""));
    editor.click (editor.helpButton);
    EXPECT_EQ (editor.desktop.messageBoxes.size(), 2u);
}

TEST (QuorvaneEditorToolbar, RegionsAreRebuiltOnEveryCall)
{
    EditorFixture f;
    // The overlay stands alone here, so registering is tested without the help button, and regions
    // from one editor can be followed by those of another.
    testsupport::FakeHelpDesktop desktop;
    DynamicHelpOverlay overlay (desktop);

    // Before the toolbar's first layout every area is empty, and still registered.
    {
        // No bounds are set, so the toolbar is never laid out. The regions are read after this
        // editor is gone and must therefore hold their areas themselves.
        testsupport::EditorMembers unlaidOut (f.processor);
        unlaidOut.timerThread.stop();
        unlaidOut.registerHelpRegions (&overlay);
    }
    ASSERT_EQ (regionIds (overlay), baseRegionIds);
    for (const auto& r : overlay.getHelpRegions())
    {
        EXPECT_TRUE (r.area.isEmpty()) << r.id;
        EXPECT_EQ (r.group, 0);
    }

    DerivedRegions editor (f.processor);
    // Each call has to replace what was there. If regions were appended, the list would hold 6 + 7
    // + 7 = 20 entries instead of 7.
    for (int call = 0; call < 2; ++call)
        editor.registerHelpRegions (&overlay);
    auto expected = baseRegionIds;
    expected.add ("qualityButton");
    EXPECT_EQ (regionIds (overlay), expected);

    const auto& regions = overlay.getHelpRegions();
    EXPECT_EQ (regions[0].area, editor.undoButton.getBounds().getUnion (editor.redoButton.getBounds()));
    // State A and its copy button are enough to describe the area, because the buttons of state B
    // lie within the same one.
    EXPECT_EQ (regions[2].area, editor.stateAButton.getBounds().getUnion (editor.copyAToBButton.getBounds()));
    EXPECT_EQ (regions[5].area, editor.helpButton.getBounds());
}

TEST (QuorvaneEditorToolbar, StateButtonsSwitchAndCopyWithoutARefresh)
{
    EditorFixture f;
    ToolbarProbe editor (f.processor);
    // Counts changed values and full refreshes separately; the test expects switching to report
    // the former and never the latter.
    HostCounter host (f.processor);

    // A and B start linked as one state; a copy separates them.
    editor.frameCallback();
    ASSERT_TRUE (editor.stateAButton.isVisible());
    editor.click (editor.copyAToBButton);
    // Button states follow the configuration in the next frame and not in the click itself, which
    // is why frames are run by hand after the clicks.
    editor.frameCallback();
    ASSERT_TRUE (editor.stateAButton.isEnabled());

    // A value that differs between A and B, so that the switch has something to hand over.
    f.processor.setParameterFromEditor (0, f.config().getManager().getParameter (0).getNormalisedValue() > 0.5f ? 0.0f : 1.0f);
    // The edit above may have been counted too, so counting starts again just before the switch.
    host.values = 0;

    // The visible button names the active state, and clicking it switches to the other: A is
    // hidden afterwards, and B appears with the copy button that leads back to A.
    editor.click (editor.stateAButton);
    EXPECT_GT (host.values, 0);
    editor.frameCallback();
    EXPECT_FALSE (editor.stateAButton.isVisible());
    EXPECT_TRUE (editor.stateBButton.isVisible());
    EXPECT_TRUE (editor.copyBToAButton.isVisible());
    EXPECT_EQ (editor.copyBToAButton.getButtonText(), "A < B");

    editor.click (editor.copyBToAButton);
    // Needs no frame, as it asks the configuration and not the buttons.
    EXPECT_TRUE (f.config().areABStatesEqual());
    editor.click (editor.stateBButton);
    editor.frameCallback();
    EXPECT_TRUE (editor.stateAButton.isVisible());
    // Holds for the whole test, the two copies and both switches included.
    EXPECT_EQ (host.refreshes, 0);
}

TEST (QuorvaneEditorToolbar, UndoAndPresetStepsTellTheHostOnlyWhenSomethingChanged)
{
    EditorFixture f;
    ToolbarProbe editor (f.processor);
    HostCounter host (f.processor);

    // With an empty history, undo and redo must have nothing to do for the next assertion to mean
    // anything.
    ASSERT_FALSE (f.config().canUndo());
    editor.click (editor.undoButton);
    editor.click (editor.redoButton);
    editor.click (editor.previousPresetButton); // the first slot is selected
    // The sum is zero only if neither kind of notice was sent. Stepping back from the first slot
    // does not wrap round to the last.
    EXPECT_EQ (host.values + host.refreshes, 0);

    editor.click (editor.nextPresetButton);
    EXPECT_EQ (f.config().getSelectedSlot(), 1);
    EXPECT_EQ (host.refreshes, 1);
    // A preset step is part of the undo history: undoing it selects slot 0 again and costs the
    // host a second refresh.
    editor.click (editor.undoButton);
    EXPECT_EQ (f.config().getSelectedSlot(), 0);
    EXPECT_EQ (host.refreshes, 2);
}

TEST (QuorvaneEditorToolbar, ProductPageOpensThroughThePlatform)
{
    EditorFixture f;
    ToolbarProbe editor (f.processor);
    editor.click (editor.productPageButton);
    // The fake records addresses instead of opening them. Comparing whole lists also proves that
    // one click opens the page once.
    EXPECT_EQ (editor.platform.openedAddresses, juce::StringArray (makeraddresses::productPage));
}
