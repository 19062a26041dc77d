// The editor base's UI scale, context menu, state code, clipboard and mouse settings.
#include "framework/parameters/DiscreteParameter.h"
#include "support/EditorFixture.h"
#include "support/FakeHelpDesktop.h"
#include "support/FakePlatformServices.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingProcessor.h"
#include "support/RepaintProbe.h"
#include "ui/widgets/BetterSlider.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;

// Unlike the probe of the frame tests, this one keeps the real setUIScale() and
// applyMouseSettings() and replaces only the platform services and the paste hook.
struct ScaleProbe : testsupport::EditorMembers
{
    using EditorMembers::platformServices;
    using EditorMembers::registeredSliders;

    explicit ScaleProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        // A frame would apply the stored scale and mouse settings by itself and get in the way of
        // the direct calls made here.
        timerThread.stop();
        platformServices = &platform;
    }

    testsupport::FakePlatformServices platform;
    juce::StringArray pasted;
    // Keeps the text exactly as it arrives, so the tests can see whether it was trimmed or cut on
    // the way.
    void applyPastedText (const juce::String& text) override { pasted.add (text); }

    // The look-and-feels whose scale the test checks. One added to the editor has to be added here
    // by hand, or its scale goes unchecked.
    std::vector<ScalableLookAndFeel*> looks()
    {
        return { &lookAndFeelToolbar, &lookAndFeelToolbarAB, &lookAndFeelToolbarBA, &lookAndFeelToolbarSymbol, &lookAndFeelOverlay,
                 &lookAndFeelContextMenu };
    }
};

/** The items of a menu as "id text" with "[x]" for a tick, "--" for a separator and "# text"
    for a header. */
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    // The iterator does not go into submenus by default, so a submenu would show up only as its
    // own item.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.add ("--");
        else if (item.isSectionHeader)
            items.add ("# " + item.text);
        else
            items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "") + (item.isEnabled ? "" : " [disabled]"));
    }
    return items;
}
} // namespace

TEST (QuorvaneEditorScale, ScaleSnapsSizesTheEditorAndIsStored)
{
    // Only 1.0, 1.25 and 1.5 are kept; anything else becomes 1.0, not the nearest step, so 1.3
    // does not give 1.25. Sizes are those of scale 1.0 multiplied: at 1.25, 28 gives 35, 400 gives
    // 500 and 328 gives 410. NaN equals no step and so ends at 1.0 as well.
    const struct
    {
        float asked, scale;
        int toolbar, width, height;
        const char* stored;
    } cases[] = {
        { 1.3f, 1.0f, 28, 400, 328, "1.00" },
        { 1.25f, 1.25f, 35, 500, 410, "1.25" },
        { 1.5f, 1.5f, 42, 600, 492, "1.50" },
        { 2.0f, 1.0f, 28, 400, 328, "1.00" },
        { std::nanf (""), 1.0f, 28, 400, 328, "1.00" },
    };

    EditorFixture f;
    ScaleProbe editor (f.processor);
    BetterSlider slider;
    editor.registeredSliders.add (&slider);
    // A position other than the origin shows that scaling changes the size and leaves the top left
    // corner where it is.
    editor.setTopLeftPosition (30, 40);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        editor.setUIScale (c.asked);
        EXPECT_EQ (editor.uiScale, c.scale);
        EXPECT_EQ (editor.toolbarHeight, c.toolbar);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height));
        EXPECT_EQ (f.value ("ui_scale", "scale"), c.stored);
        for (auto* look : editor.looks())
            EXPECT_EQ (look->scale, c.scale);
        EXPECT_EQ (slider.scale, c.scale);
        EXPECT_EQ (slider.rotaryRuler.scale, c.scale);
    }

    // The same scale again writes nothing.
    editor.setUIScale (1.25f);
    // The generation is read after the scale has really changed, as the loop ended at 1.0. A write
    // here would matter: frames apply the scale again after any configuration write, so storing an
    // unchanged scale would set off the next frame in turn.
    const int generation = ConfigStore::getGeneration();
    editor.setUIScale (1.25f);
    EXPECT_EQ (ConfigStore::getGeneration(), generation);
}

TEST (QuorvaneEditorScale, ContextMenuTicksTheScaleAndNamesTheInstance)
{
    EditorFixture f;
    ScaleProbe editor (f.processor);
    editor.setUIScale (1.25f);

    juce::PopupMenu callerItems;
    callerItems.addItem (40, "Product item");
    const juce::StringArray expected { "40 Product item",
                                       "# User Interface Scale",
                                       "20 100%",
                                       "21 125% [x]",
                                       "22 150%",
                                       "--",
                                       "99 Instance: " + f.processor.getInstanceName(),
                                       "--",
                                       "5 Copy State (Ctrl+C)",
                                       "6 Paste State (Ctrl+V)",
                                       "7 Share State..." };
    // Compares the whole menu, so ids, order and separators all count. The caller's items come
    // first, and only the scale in use is ticked.
    EXPECT_EQ (describe (editor.createContextMenu (callerItems)), expected);

    // The state items exactly as the preset menu offers them, pasting enabled in both.
    PresetComboBox presets;
    // Without user presets the paste item would be disabled, describe() would add "[disabled]" and
    // the text would no longer match.
    presets.userPresetsAvailable = true;
    const auto presetMenuItems = describe (presets.createStateMenu());
    for (const auto* item : { "5 Copy State (Ctrl+C)", "6 Paste State (Ctrl+V)", "7 Share State..." })
        EXPECT_TRUE (presetMenuItems.contains (item)) << item;

    f.processor.makeUniqueInstanceName ("Side A cut", false);
    // The menu is built anew on each call, so it takes up the new name at once.
    EXPECT_TRUE (describe (editor.createContextMenu ({})).contains ("99 Instance: Side A cut"));
}

TEST (QuorvaneEditorScale, StateCodeIsOneLineOfTheParametersThenTheNamedValues)
{
    testsupport::ScopedDataFolder data;
    auto manager = std::make_unique<ParamManager> (4);
    manager->add (0, std::make_unique<Parameter> ("Width", "Width", "%", 0, "", 0u, 0.0, 200.0, 100.0));
    // Has the NotInPresets flag and must therefore be missing from the state code.
    manager->add (1, std::make_unique<Parameter> ("Secret", "Secret", "", 0, "", Parameter::NotInPresets, 0.0, 1.0, 0.0));
    // A discrete parameter is written as the text of its choice, not its number. The quotes and
    // the ampersand are there to test the escaping.
    manager->add (2, std::make_unique<DiscreteParameter> ("Pickup", "Pickup", "", "Say \"hi\"|Tom & Jerry", 0, 1, 0, 0u));
    manager->add (3, std::make_unique<Parameter> ("Gain", "Gain", "dB", 1, "", 0u, -10.0, 10.0, 0.0));
    manager->namedValueKeys = { "Gain", "b_marker", "a_time" };
    // "Gain" is also the name of a parameter. The named value wins, but the attribute keeps the
    // parameter's place, so Gain="7" stands before the others, which follow sorted by name:
    // a_time, then b_marker.
    manager->namedValues = { { "b_marker", "x" }, { "Gain", "7" }, { "a_time", "0:01 & <2>" } };
    testsupport::RecordingProcessor processor (std::move (manager), {});
    // The manager was moved into the processor, so from here on it is reached through the
    // controller.
    auto& parameters = processor.getParamController().getManager();
    parameters.getParameter (0).setValue (150.0);
    parameters.getParameter (2).setValue (1.0);

    ScaleProbe editor (processor);
    EXPECT_EQ (editor.makeStateCode(),
               R"(<ZEMOrvane Width="150" Pickup="Tom &amp; Jerry" Gain="7" a_time="0:01 &amp; &lt;2&gt;" b_marker="x"/>)");

    // The copy puts exactly that on the clipboard.
    editor.copyStateToClipboard();
    EXPECT_EQ (editor.platform.clipboard, editor.makeStateCode());
}

TEST (QuorvaneEditorScale, ClipboardTextReachesThePasteHookUnlessHuge)
{
    EditorFixture f;
    ScaleProbe editor (f.processor);

    // The spaces and the line break must reach the hook untouched: tidying the text is not the
    // clipboard code's business.
    editor.platform.clipboard = " <ZEMOrvane Width=\"150\"/>\n";
    editor.pasteStateFromClipboard();
    // 2 << 20 is 2,097,152 characters of one byte each, over the limit, so this paste is dropped
    // without reaching the hook.
    editor.platform.clipboard = juce::String::repeatedString ("x", 2 << 20);
    editor.pasteStateFromClipboard();
    // Exactly at the limit still passes. Each "y" is one byte in UTF-8, so the length in
    // characters equals the limit in bytes. This paste goes through the keyboard shortcut.
    editor.platform.clipboard = juce::String::repeatedString ("y", (int) QuorvaneEditor::maximumPastedTextBytes);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('V', juce::ModifierKeys::commandModifier, 'v'), &editor));

    ASSERT_EQ (editor.pasted.size(), 2);
    EXPECT_EQ (editor.pasted[0], " <ZEMOrvane Width=\"150\"/>\n");
    EXPECT_EQ (editor.pasted[1].length(), (int) QuorvaneEditor::maximumPastedTextBytes);
}

TEST (QuorvaneEditorScale, OpenPanelsTakeTheNewScale)
{
    EditorFixture f;
    testsupport::FakeHelpDesktop desktop;
    ScaleProbe editor (f.processor);
    editor.currentOverlay = std::make_unique<DynamicHelpOverlay> (desktop);
    editor.addAndMakeVisible (*editor.currentOverlay);
    editor.showInfoBanner (0xffcdff80, "notice", {}, 0, false);

    editor.setUIScale (1.5f);
    EXPECT_EQ (editor.currentOverlay->getScale(), 1.5f);
    EXPECT_EQ (editor.infoBanner->getScale(), 1.5f);
    // 28 pixels at scale 1.0 times 1.5.
    EXPECT_EQ (editor.infoBanner->getHeight(), 42);
    EXPECT_EQ (editor.currentOverlay->getBounds(), editor.getLocalBounds());
    // No dialog is open in this test, so the change of scale also has to work without one.
    EXPECT_EQ (editor.dialogContent, nullptr);
    editor.removeChildComponent (editor.currentOverlay.get());
}

TEST (QuorvaneEditorMouse, SensitivityAndModesReachEverySlider)
{
    EditorFixture f;
    ScaleProbe editor (f.processor);
    BetterSlider first, second;
    editor.registeredSliders.add (&first);
    editor.registeredSliders.add (&second);

    // Both values are linear in the sensitivity s: the drag distance is 950 - 4 * s pixels and the
    // velocity 0.6 + 0.0075 * s. For s = 100 that gives 550 and 1.35.
    const struct
    {
        int sensitivity, dragPixels;
        double velocity;
    } sensitivities[] = { { 1, 946, 0.6075 }, { 50, 750, 0.975 }, { 100, 550, 1.35 }, { 150, 350, 1.725 }, { 200, 150, 2.1 } };

    for (const auto& c : sensitivities)
    {
        editor.applyMouseSettings (0, c.sensitivity, 0);
        for (auto* slider : { &first, &second })
        {
            EXPECT_EQ (slider->getMouseDragSensitivity(), c.dragPixels) << c.sensitivity;
            EXPECT_NEAR (slider->getVelocitySensitivity(), c.velocity, 1e-6) << c.sensitivity;
            EXPECT_EQ (slider->getVelocityThreshold(), 1);
            EXPECT_NEAR (slider->getVelocityOffset(), 0.02, 1e-12);
            EXPECT_FALSE (slider->getVelocityModeIsSwappable());
        }
    }

    // Increment 1 turns on snapping and turns velocity off in either mode. Otherwise mode 0 drags
    // with velocity and mode 1 without.
    const struct
    {
        int mode, increment;
        bool velocity, snapsByDefault;
    } modes[] = {
        { 0, 0, true, false }, { 0, 1, false, true }, { 1, 0, false, false }, { 1, 1, false, true },
        // A hand-edited 2 acts as 0.
        { 0, 2, true, false },
    };
    for (const auto& m : modes)
    {
        editor.applyMouseSettings (m.mode, 100, m.increment);
        EXPECT_EQ (second.getVelocityBasedMode(), m.velocity) << m.mode << " " << m.increment;
        EXPECT_EQ (second.steppedMode, m.snapsByDefault) << m.mode << " " << m.increment;
    }

    // Without sliders nothing happens.
    editor.registeredSliders.clear();
    editor.applyMouseSettings (1, 1, 1);
    // The last row of the table left velocity on. Mode 1 with increment 1 would have turned it
    // off, so the slider was not touched after it left the list.
    EXPECT_TRUE (first.getVelocityBasedMode());
}

TEST (QuorvaneEditorMouse, ReadOnlyTextBoxesAreLeftAlone)
{
    EditorFixture f;
    ScaleProbe editor (f.processor);
    BetterSlider editable, readOnly;
    for (auto* slider : { &editable, &readOnly })
    {
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, slider == &readOnly, 60, 18);
        slider->setSize (60, 80);
        slider->setVisible (true);
        editor.registeredSliders.add (slider);
    }
    // Attached after the sliders are set up, so that only repaints caused by the call under test
    // are recorded.
    auto& editableRepaints = testsupport::RepaintProbe::attach (editable);
    auto& readOnlyRepaints = testsupport::RepaintProbe::attach (readOnly);

    editor.setSliderTextBoxesReadOnly();
    EXPECT_FALSE (editable.isTextBoxEditable());
    EXPECT_FALSE (editableRepaints.areas.empty());
    // No repaint means that the box was skipped, not set to read-only a second time.
    EXPECT_TRUE (readOnlyRepaints.areas.empty());
    EXPECT_EQ (readOnly.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (readOnly.getTextBoxWidth(), 60);
}

TEST (QuorvaneEditorScale, ToolbarPictureAtEachScale)
{
    EditorFixture f;
    ScaleProbe editor (f.processor);
    // No frames run here to fade the curtain out, so it would cover the toolbar in black.
    editor.removeChildComponent (&editor.curtain);

    for (const auto& [scale, name] : { std::pair { 1.0f, "toolbar-1.0" }, std::pair { 1.5f, "toolbar-1.5" } })
    {
        editor.setUIScale (scale);
        const auto picture = testsupport::snapshot (editor).getClippedImage ({ 0, 0, editor.getWidth(), editor.toolbarHeight });
        testsupport::writeArtefact (picture, {}, name);
        // The copy button's face sits where the layout put it, lighter than the black behind.
        const auto copy = editor.copyAToBButton.getBounds().getCentre();
        EXPECT_GT (picture.getPixelAt (copy.x, copy.y).getBrightness(), 0.1f) << scale;
        // Halfway between the copy button's right edge and the help button's left edge, where only
        // the background shows. Worked out from the layout, so it holds at both scales.
        const int gap = (editor.copyAToBButton.getRight() + editor.helpButton.getX()) / 2;
        EXPECT_TRUE (testsupport::pixelIs (picture, gap, editor.toolbarHeight / 2, juce::Colours::black)) << scale;
    }
}
