// The preferences page as built: its sections and their controls, the tabs, the update marker,
// the stored frame rate, and the mouse picture button, without a display.
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/framework/SettingsOverlay.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;

// Stands in for the editor that a page needs: it inherits the editor's members and hands itself to
// each page it opens. The tests declare it before the page, so the page is destroyed first and its
// editor pointer stays valid throughout.
struct PageProbe : testsupport::EditorMembers
{
    // The inherited timer thread is stopped straight after construction, so that it does not run
    // alongside the checks.
    explicit PageProbe (QuorvaneAudioProcessor& p) : EditorMembers (p) { timerThread.stop(); }

    // Builds a new page on each call and gives ownership to the caller. The page is left as its
    // constructor makes it, so the tests here see what construction alone sets up.
    std::unique_ptr<SettingsOverlay> openPage()
    {
        return std::make_unique<SettingsOverlay> ("SETTINGS", juce::AudioProcessor::wrapperType_Standalone, paramController, this);
    }
};

/** The one section that the page's content area holds; null when it holds none or several. */
juce::Component* shownPage (SettingsOverlay& page)
{
    // Membership is decided by the parent component and visibility is checked last, so a section
    // that is attached but hidden also gives null.
    juce::Component* shown = nullptr;
    for (auto& section : page.pages)
        if (section.getParentComponent() == &page.contentArea)
        {
            // A second attached section gives null instead of the first match, which makes a
            // comparison with the expected section fail when an old section was not taken out.
            if (shown != nullptr)
                return nullptr;
            shown = &section;
        }
    return shown != nullptr && shown->isVisible() ? shown : nullptr;
}

// Tries the three kinds of component that carry text, one cast after another. Anything else, a
// slider for instance, gives an empty string, which is why the sliders stand in the table below
// with "" as their text.
juce::String textOf (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText();
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        return editor->getText();
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText();
    return {};
}

// A component that cannot hold a tooltip and one whose tooltip was never set both give an empty
// string, so the table's "" covers either case.
juce::String tooltipOf (juce::Component& c)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
        return client->getTooltip();
    return {};
}
} // namespace

TEST (SettingsOverlay, OpensOnTheSectionShownLastInTheProcess)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    // The index is static and outlives each page, so a test that ran earlier in the same process
    // could have left another section there.
    SettingsOverlay::lastPageIndex = 0;

    auto page = editor.openPage();
    EXPECT_EQ (page->title, "SETTINGS");
    EXPECT_EQ (shownPage (*page), &page->pages[0]);
    // Checks all eight tabs, so that exactly one is on: the tab with the index of the shown
    // section.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (page->tabButtons[(size_t) i].getToggleState(), i == 0) << i;
        EXPECT_EQ (page->tabButtons[(size_t) i].getButtonText(), SettingsOverlay::sectionNames[(size_t) i]);
    }

    // The page is destroyed before the next one is built, so section 5 can reach the new page only
    // through the static index and not from a page that still exists.
    page->showPage (5);
    page.reset();
    page = editor.openPage();
    EXPECT_EQ (shownPage (*page), &page->pages[5]);
    EXPECT_TRUE (page->tabButtons[5].getToggleState());
    EXPECT_FALSE (page->tabButtons[0].getToggleState());

    // Another editor of the process too.
    PageProbe other (f.processor);
    // This page has its own probe but shares the processor, and the first page is still open while
    // it is built.
    auto otherPage = other.openPage();
    EXPECT_EQ (shownPage (*otherPage), &otherPage->pages[5]);
    // Puts the first section back for tests that run later in this process. The checks above are
    // EXPECTs, which do not leave the test, so this line is reached even when one fails.
    SettingsOverlay::lastPageIndex = 0;
}

TEST (SettingsOverlay, SizeAndScaleChoice)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    auto page = editor.openPage();
    EXPECT_EQ (page->getWidth(), 460);
    EXPECT_EQ (page->getHeight(), 360);
    // The sizes are written out because they are not always the plain product: 460 x 360 gives 575
    // x 450 at 1.25 and 690 x 540 at 1.5, but at 2.0 the expected size is 921 x 721, not 920 x
    // 720.
    for (const auto& [scale, w, h] : { std::tuple { 1.25f, 575, 450 }, std::tuple { 1.5f, 690, 540 }, std::tuple { 2.0f, 921, 721 } })
    {
        page->setScale (scale);
        EXPECT_EQ (page->getWidth(), w) << scale;
        EXPECT_EQ (page->getHeight(), h) << scale;
        // The look-and-feel draws with a scale of its own, so setScale has to pass the new value
        // on as well as resize the page.
        EXPECT_EQ (page->checkboxLookAndFeel.scale, scale);
    }

    // Each row gives the states of the three toggles and the factor they stand for. With none on,
    // the answer falls back to 1.0, the same as for 100%.
    const struct
    {
        bool on100, on125, on150;
        float factor;
    } cases[] = { { false, false, false, 1.0f }, { true, false, false, 1.0f }, { false, true, false, 1.25f },
                  { false, false, true, 1.5f } };
    for (const auto& c : cases)
    {
        // The states are set silently, so no click handling takes part and getScaleFactor is
        // tested on the toggle states alone. No row turns on more than one, as the three form a
        // radio group.
        page->scale100Toggle.setToggleState (c.on100, juce::dontSendNotification);
        page->scale125Toggle.setToggleState (c.on125, juce::dontSendNotification);
        page->scale150Toggle.setToggleState (c.on150, juce::dontSendNotification);
        EXPECT_EQ (page->getScaleFactor(), c.factor);
    }
}

TEST (SettingsOverlay, UpdateMarkerFollowsTheStoredVersion)
{
    // A new fixture and probe for each version keep the first stored value from reaching the
    // second round.
    for (const auto& [stored, visible] : { std::pair { "1.1.1", false }, std::pair { "1.2", true } })
    {
        EditorFixture f;
        PageProbe editor (f.processor);
        // Has to be stored before the page is opened: nothing is called between opening and
        // checking, so the marker's state comes from construction.
        f.config().setConfigValue ("last_update_check", "version", stored);
        auto page = editor.openPage();
        EXPECT_EQ (page->updateMarker.isVisible(), visible) << stored;
        // The marker belongs to the page itself and not to a section, so changing sections does
        // not take it away.
        EXPECT_EQ (page->updateMarker.getParentComponent(), page.get());
    }
}

TEST (SettingsOverlay, FrameRateSliderShowsTheStoredRateAndWritesNothing)
{
    // Stored text is read leniently and then held within the slider's range of 1 to 100. "abc" has
    // no digits, counts as 0 and is raised to 1; " 7x" gives 7 despite the space and the letter;
    // "150" and the twenty-digit number both end at 100.
    const std::pair<const char*, double> cases[] = { { "0", 1.0 }, { "-5", 1.0 }, { "abc", 1.0 }, { "150", 100.0 }, { "30", 30.0 },
                                                     { " 7x", 7.0 }, { "99999999999999999999", 100.0 } };
    for (const auto& [stored, shown] : cases)
    {
        EditorFixture f;
        PageProbe editor (f.processor);
        f.config().setConfigValue ("refreshRate", "fps", stored);
        auto page = editor.openPage();
        EXPECT_EQ (page->framerateSlider.getValue(), shown) << stored;
        // The stored text must stay exactly as it was, " 7x" included. Setting the slider while
        // opening must therefore not run the handler that stores a rate.
        EXPECT_EQ (f.value ("refreshRate", "fps"), stored);
    }
}

TEST (SettingsOverlay, RadioGroupsKeepOneChoiceAndTheLogoIgnoresClicks)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    auto page = editor.openPage();

    juce::StringArray actions;
    // Keeps a reference to the list declared above it, so the messages can be read from the list
    // directly.
    struct Recorder : juce::ActionListener
    {
        juce::StringArray& log;
        explicit Recorder (juce::StringArray& l) : log (l) {}
        void actionListenerCallback (const juce::String& m) override { log.add (m); }
    } recorder (actions);
    page->addActionListener (&recorder);

    // triggerClick only posts the click to the message queue. Without the dispatch, the toggle
    // states read after it would still be the old ones.
    const auto click = [] (juce::Button& b) {
        b.triggerClick();
        messagepump::dispatchPending();
    };
    click (page->linearToggle);
    click (page->velocityToggle);
    EXPECT_TRUE (page->velocityToggle.getToggleState());
    EXPECT_FALSE (page->linearToggle.getToggleState());

    // Goes through the group and counts after each click, so both a choice that stays on beside
    // the new one and a group left with none on would be noticed.
    for (auto* chosen : { &page->scale125Toggle, &page->scale150Toggle, &page->scale100Toggle })
    {
        click (*chosen);
        int on = 0;
        for (auto* toggle : { &page->scale100Toggle, &page->scale125Toggle, &page->scale150Toggle })
            on += toggle->getToggleState() ? 1 : 0;
        EXPECT_EQ (on, 1);
        EXPECT_TRUE (chosen->getToggleState());
    }

    // The logo alone: nothing at all.
    messagepump::pumpFor (50);
    // Cleared only after the queue has been pumped. Action messages arrive asynchronously, and a
    // late one from the toggles above would otherwise be counted as the logo's.
    actions.clear();
    click (page->logoButton);
    messagepump::pumpFor (50);
    // The recorder is declared after the page and so is destroyed before it. Removing it here
    // keeps the page from holding a pointer to a listener that is gone.
    page->removeActionListener (&recorder);
    EXPECT_TRUE (actions.isEmpty());
}

TEST (SettingsOverlay, SectionsHoldTheirControlsWithTheirTextsAndTooltips)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    auto page = editor.openPage();
    auto& p = *page;

    // One row for each control, in the order in which its section holds it. Moving a row within
    // its section changes the child index that is expected. For text and tooltip, nullptr means
    // "not compared here", while "" demands an empty string.
    const struct
    {
        int section;
        juce::Component* control;
        const char* text;
        const char* tooltip;
    } cases[] = {
        { 0, &p.mouseConfigLabel, "Mouse Configuration", "" },
        { 0, &p.invertButtonsToggle, "Invert Left/Right Buttons", "" },
        { 0, &p.mouseToggle, "", "" },
        { 0, &p.continuousDragLabel, "Continuous Drag", "" },
        { 0, &p.linearToggle, "Linear", "Linear: Control movement proportional to mouse movement." },
        { 0, &p.velocityToggle, "Velocity", "Velocity: Control movement depends on mouse speed." },
        { 0, &p.dragSensitivityLabel, "Drag Sensitivity", "" },
        { 0, &p.sensitivitySlider, "", "Linear mode mouse sensivity." },
        { 1, &p.uiScaleLabel, "User Interface Scale", "" },
        { 1, &p.scale100Toggle, "100%", "" },
        { 1, &p.scale125Toggle, "125%", "" },
        { 1, &p.scale150Toggle, "150%", "" },
        { 1, &p.framerateLabel, "Framerate", "" },
        { 1, &p.framerateSlider, "", "" },
        { 2, &p.processingText, "", "" },
        { 2, &p.processingLabel, "Processing", "" },
        { 2, &p.highestQualityToggle, "Highest quality rendering", "" },
        { 3, &p.aaxLabel, "AAX Configuration", "" },
        { 3, &p.aaxIntroText, "These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.", "" },
        { 3, &p.oldStepModeText, "Enable compatibility with automations created by early AAX versions of this plugin.", "" },
        { 3, &p.oldStepModeToggle, "Force old step mode", "" },
        { 3, &p.legacyPluginIdText, "Fix an AAX Plugin ID issue preventing Protools from identifying ZEM Orvane on recall.", "" },
        { 3, &p.legacyPluginIdToggle, "Force legacy plugin ID compatibility", "" },
        { 4, &p.localDataLabel, "Local Data Management", "" },
        { 4, &p.localDataIntroText, nullptr, "" },
        { 4, &p.importLabel, "Local Data Import", "" },
        { 4, &p.importText, "Imports a zipped local data package. This operation overwrites any previously present local data.", "" },
        { 4, &p.exportLabel, "Local Data Export", "" },
        { 4, &p.exportText, nullptr, "" },
        { 4, &p.importButton, "Import Zip", "" },
        { 4, &p.exportButton, "Export Zip", "" },
        { 4, &p.deleteButton, "\xef\x87\xb8", nullptr },
        { 4, &p.viewFolderButton, "\xef\x81\xbc", "View the local data directory in the file manager." },
        { 4, &p.importProgressBar, nullptr, "" },
        { 5, &p.updatesLabel, "Product Updates", "" },
        { 5, &p.updateStatusText, "", "" },
        { 5, &p.autoLookupsLabel, "Automatic Lookups", "" },
        { 5, &p.downloadButton, "Download latest version", "" },
        { 5, &p.checkUpdatesButton, "Check for updates", "" },
        { 5, &p.autoLookupsToggle, "Check for updates (once per day)", "" },
        { 6, &p.helpLabel, "Documentation and Support", "" },
        { 6, &p.manualButton, "User manual", "" },
        { 6, &p.tutorialButton, "Official video tutorial", "" },
        { 6, &p.bugReportButton, "Report a bug", "" },
        { 6, &p.supportButton, "Support", "" },
        { 7, &p.productNameLabel, "ZEM Orvane", "" },
        { 7, &p.logoButton, "", "" },
        { 7, &p.websiteButton, "\xef\x82\xac", "Quorvane website" },
        { 7, &p.facebookButton, "\xef\x82\x9a", "Quorvane Facebook page" },
        { 7, &p.twitterButton, "\xef\x82\x99", "Quorvane @ Twitter" },
        { 7, &p.aboutText, "", "" },
    };

    // Counts the rows seen so far for each section. The fifth row of section 0, linearToggle, is
    // thus expected at child index 4, whatever rows of other sections stand between.
    std::array<int, 8> expectedIndex {};
    for (const auto& c : cases)
    {
        // Names the section and the text in a failure message, as the loop's line number is the
        // same for every row.
        SCOPED_TRACE (juce::String (c.section) + " " + (c.text != nullptr ? c.text : "(authored)"));
        auto& section = p.pages[(size_t) c.section];
        // Added in the table's order.
        EXPECT_EQ (section.getIndexOfChildComponent (c.control), expectedIndex[(size_t) c.section]++);
        if (c.text != nullptr)
        {
            // The table holds raw bytes and some button texts are not ASCII, so they have to be
            // read as UTF-8 before the comparison.
            EXPECT_EQ (textOf (*c.control), juce::String::fromUTF8 (c.text));
        }
        if (c.tooltip != nullptr)
        {
            EXPECT_EQ (tooltipOf (*c.control), c.tooltip);
        }
    }
    // After the loop the counters hold the number of rows per section, 8 for section 0 and 3 for
    // section 2. Comparing them with the child counts finds a control that was added to a section
    // but not to the table.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (p.pages[i].getNumChildComponents(), expectedIndex[i]) << i;
    // The import's progress shows only while an import unpacks.
    EXPECT_FALSE (p.importProgressBar.isVisible());

    // The authored texts keep the given parts.
    EXPECT_TRUE (p.localDataIntroText.getText().endsWith ("\n\nImportant: These operations affect *all* ZEM plugins, not just ZEM Orvane"));
    // These two were left out of the table with nullptr, as their wording is free. They must
    // merely not be empty.
    EXPECT_TRUE (p.exportText.getText().isNotEmpty());
    EXPECT_TRUE (p.deleteButton.getTooltip().isNotEmpty());

    // Kinds and their looks and ranges.
    EXPECT_EQ (&p.invertButtonsToggle.getLookAndFeel(), &p.checkboxLookAndFeel);
    // Addresses are compared, so the control must use the page's own look-and-feel object and not
    // just one of the same class. That object is the one setScale updates.
    EXPECT_EQ (&p.importButton.getLookAndFeel(), &p.checkboxLookAndFeel);
    EXPECT_EQ (&p.deleteButton.getLookAndFeel(), &p.iconLookAndFeel);
    EXPECT_EQ (&p.aboutText.getLookAndFeel(), &p.textEditorLookAndFeel);
    // JUCE turns off the other buttons of the same parent that share a group id, so the id is what
    // makes these toggles exclude one another.
    EXPECT_EQ (p.linearToggle.getRadioGroupId(), 1);
    EXPECT_EQ (p.scale150Toggle.getRadioGroupId(), 22);
    EXPECT_TRUE (p.updateStatusText.isReadOnly());
    EXPECT_FALSE (p.localDataIntroText.areScrollbarsShown());
    EXPECT_EQ (p.sensitivitySlider.getRange(), juce::Range<double> (1.0, 200.0));
    EXPECT_EQ (p.sensitivitySlider.getDoubleClickReturnValue(), 100.0);
    EXPECT_EQ (p.framerateSlider.getRange(), juce::Range<double> (1.0, 100.0));
    EXPECT_EQ (p.framerateSlider.getDoubleClickReturnValue(), 25.0);
    EXPECT_EQ (p.framerateSlider.getTextValueSuffix(), " FPS");
    EXPECT_EQ (p.sensitivitySlider.findColour (0x1000282), juce::Colour (0xff444444));
    EXPECT_EQ (p.sensitivitySlider.getSliderStyle(), juce::Slider::LinearBarVertical);
}

TEST (MouseToggleButton, WordsAtThirtyAndSeventyPercentAndTheMouseBetween)
{
    MouseToggleButton button;
    // The size makes the expected places easy to follow: 30 % of 400 is 120, 70 % is 280, and the
    // middle 60 % runs from 80 to 320.
    button.setSize (400, 120);

    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 400, 120, true);
        // Records the fills as they are painted, so the checks below compare positions, fonts and
        // colours instead of pixels.
        testsupport::RecordingGraphicsContext context (image);
        {
            juce::Graphics g (context);
            button.paintButton (g, false, false);
        }

        const auto glyphs = context.fillsOfKind (testsupport::RecordedFill::Kind::glyph);
        std::vector<testsupport::RecordedFill> white, black;
        // Glyphs that are not white all go into the second list, so a letter in an unexpected
        // colour would be counted as black.
        for (const auto& glyph : glyphs)
            (glyph.isColour (juce::Colours::white) ? white : black).push_back (glyph);
        // The loop below uses one index for both lists, so the test must stop here if they differ
        // in length.
        ASSERT_EQ (white.size(), black.size());
        // The words change sides with the state: the left one names the state that is on. Either
        // way there are 10 + 7 = 17 letters in each colour.
        const juce::String left (on ? "Continuous" : "Stepped"), right (on ? "Stepped" : "Continuous");
        ASSERT_EQ ((int) black.size(), left.length() + right.length());

        for (size_t i = 0; i < black.size(); ++i)
        {
            // Every letter is drawn twice at the same x, with the white copy one pixel above the
            // black one.
            EXPECT_EQ (black[i].bounds.getY(), 40.0f);
            EXPECT_EQ (white[i].bounds.getY(), 39.0f);
            EXPECT_EQ (black[i].bounds.getX(), white[i].bounds.getX());
            EXPECT_FLOAT_EQ (black[i].font.getHeight(), 30.0f);
        }
        // The left word ends at 120, the right one starts at 280.
        const auto& font = black.front().font;
        // The left word is right-aligned, so its start depends on its width. Start plus measured
        // width must come to 120, with one pixel allowed for rounding.
        EXPECT_NEAR (black.front().bounds.getX() + font.getStringWidthFloat (left), 120.0f, 1.0f);
        // Glyphs are recorded in drawing order, left word first. The right word therefore begins
        // at the left word's length, index 10 when on and 7 when off.
        EXPECT_EQ (black[(size_t) left.length()].bounds.getX(), 280.0f);

        const auto mouse = testsupport::pathsIn (context.fills, juce::Colour (0xff202020));
        // Exactly one path in this colour, so the bounds checked below are those of the whole
        // drawing. An empty list must end the test before mouse[0] is read.
        ASSERT_EQ (mouse.size(), 1u);
        const auto& bounds = mouse[0].bounds;
        EXPECT_NEAR (bounds.getHeight(), 120.0f, 0.5f);
        EXPECT_NEAR (bounds.getCentreX(), 200.0f, 0.5f);
        EXPECT_GE (bounds.getX(), 80.0f);
        EXPECT_LE (bounds.getRight(), 320.0f);
    }

    // A picture of both states on the page's grey, for a person to look at.
    button.setSize (300, 90);
    // Holds two pictures of 300 x 90 one above the other, the on state at y 0 and the off state at
    // y 90. Nothing is asserted about them.
    juce::Image pictures (juce::Image::ARGB, 300, 180, true);
    {
        juce::Graphics g (pictures);
        for (const bool on : { true, false })
        {
            button.setToggleState (on, juce::dontSendNotification);
            g.drawImageAt (testsupport::paintedOn (button, juce::Colour (0xffeeeeee)), 0, on ? 0 : 90);
        }
    }
    testsupport::writeArtefact (pictures);

    // Narrower than high: the drawing stays inside the middle 60 %.
    button.setSize (100, 400);
    // Here the width is the limit: at the full height of 400 a shape of 254 x 475 would be about
    // 214 wide. The middle 60 % of 100 runs from 20 to 80, and the bounds below allow half a pixel
    // on each side.
    juce::Image image (juce::Image::ARGB, 100, 400, true);
    testsupport::RecordingGraphicsContext context (image);
    {
        juce::Graphics g (context);
        button.paintButton (g, false, false);
    }
    const auto mouse = testsupport::pathsIn (context.fills, juce::Colour (0xff202020));
    ASSERT_EQ (mouse.size(), 1u);
    EXPECT_GE (mouse[0].bounds.getX(), 19.5f);
    EXPECT_LE (mouse[0].bounds.getRight(), 80.5f);
}

TEST (MouseToggleButton, TheDrawingIsAMouseOfSixParts)
{
    const auto shape = MouseToggleButton::makeMouseShape();
    const auto bounds = shape.getBounds();
    EXPECT_NEAR (bounds.getWidth(), 254.0f, 1.0f);
    EXPECT_NEAR (bounds.getHeight(), 475.0f, 1.0f);
    // With non-zero winding a hole appears only where an inner outline runs against the outer one,
    // so the open places tested below depend on the direction of the sub-paths as well as on their
    // position.
    EXPECT_TRUE (shape.isUsingNonZeroWinding());

    int subPaths = 0;
    // Each outline begins with one startNewSubPath element, so counting those counts the parts.
    for (juce::Path::Iterator it (shape); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    EXPECT_EQ (subPaths, 6);

    // The wheel is drawn inside its open well, the slits are open.
    EXPECT_TRUE (shape.contains (127.0f, 180.0f));
    // Lies 15 units to the left of the wheel point at the same height. It must be empty, which
    // shows that a gap separates the wheel from the body.
    EXPECT_FALSE (shape.contains (112.0f, 180.0f));
    EXPECT_FALSE (shape.contains (127.0f, 120.0f));
    EXPECT_FALSE (shape.contains (60.0f, 239.0f));
    // A point of the body below the slits, filled, so that the empty points above cannot pass
    // merely because the outline has no filling.
    EXPECT_TRUE (shape.contains (60.0f, 350.0f));

    const auto logo = SettingsOverlay::makeLogoShape();
    EXPECT_NEAR (logo.getBounds().getWidth(), 546.0f, 1.0f);
    EXPECT_NEAR (logo.getBounds().getHeight(), 454.0f, 1.0f);
}
