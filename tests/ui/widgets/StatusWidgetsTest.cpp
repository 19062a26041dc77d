/*
 * Tests the breaker indicator, the playhead bar with its tooltip overlay, the disc model strip and
 * the two backgrounds without opening a window. A widget gets its state and bounds directly, is
 * painted into an image or a list of recorded fills, and its pixels or rectangles are compared.
 * Recorded fills serve where exact bounds and paint order count, images where ink or the colour at
 * a point does. The bar's mouse handlers are called by hand; they set hovered section indices,
 * which the overlay reads through its pointer to the bar. The section lists have to be rebuilt
 * after the marks change.
 */
#include "support/GuiSnapshot.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/BreakerIndicator.h"
#include "ui/widgets/EditorBackground.h"
#include "ui/widgets/MeterProbes.h"
#include "ui/widgets/ProgressBars.h"

using testsupport::pixelIs;
using testsupport::fillsOfKind;
using testsupport::RecordedFill;

TEST (BreakerIndicator, PanelBoltTextAndButtonAtEachScale)
{
    for (const float s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        BreakerIndicator breaker;
        breaker.setScale (s);
        // Sizes are cut to whole pixels: 300 x 90 at scale 1, 450 x 135 at 1.5.
        breaker.setBounds (0, 0, (int) (300 * s), (int) (90 * s));
        const int h = breaker.getHeight();

        // At 1.5 this is x 180, y 60, 234 wide and 51 high.
        EXPECT_EQ (breaker.resetButton.getBounds(), juce::Rectangle<int> ((int) (120 * s), (int) (40 * s), (int) (156 * s), (int) (34 * s)));
        EXPECT_EQ (breaker.resetButton.getButtonText(), "Reset");

        breaker.resetButton.setVisible (false);
        const auto image = testsupport::snapshot (breaker);
        EXPECT_TRUE (pixelIs (image, 150, h - 2, ThemePalette::panelBackground));
        EXPECT_FALSE (pixelIs (image, 0, 0, ThemePalette::panelBackground)) << "rounded corner";

        // The bolt's ink lies inside its box, in pink.
        const juce::Rectangle<int> boltBox ((int) (78 * s), (int) ((float) h / 2 - 24 * s), (int) (30 * s), (int) (32 * s));
        // The search starts 10 px in, past the rounded corner, and ends before the text: at 1.5 it
        // stops at x 167, while the text starts at 183.
        const auto bolt = testsupport::inkBox (image, { 10, 5, (int) (105 * s), h - 10 }, ThemePalette::panelBackground, 8);
        ASSERT_FALSE (bolt.isEmpty());
        // One pixel of slack on each side, because the box is cut to whole pixels: at 1.5 its top
        // is 67.5 - 36 = 31.5, cut to 31.
        EXPECT_TRUE (boltBox.expanded (1).contains (bolt)) << bolt.toString() << " in " << boltBox.toString();
        int pinkPixels = 0;
        for (int y = bolt.getY(); y < bolt.getBottom(); ++y)
            for (int x = bolt.getX(); x < bolt.getRight(); ++x)
                pinkPixels += pixelIs (image, x, y, ThemePalette::accentPink, 8) ? 1 : 0;
        // An area grows with the square of the scale: more than 60 pink pixels at 1, more than 135
        // at 1.5.
        EXPECT_GT (pinkPixels, (int) (60 * s * s));

        // The text starts at 122 s and sits on the baseline 30 s (descenders below it).
        const auto text = testsupport::inkBox (image, { (int) (115 * s), 5, image.getWidth() - (int) (125 * s), (int) (33 * s) },
                                               ThemePalette::panelBackground, 8);
        ASSERT_FALSE (text.isEmpty());
        EXPECT_GE (text.getX(), (int) (122 * s));
        EXPECT_LE (text.getX(), (int) (124 * s));
        // At 1.5 the top of the ink is expected at 45 - 19.5 = 25.5, give or take 4.5 px.
        EXPECT_NEAR (text.getY(), 30 * s - 13 * s, 3 * s) << "cap height of an 18-unit font above the baseline";
        EXPECT_LE (text.getBottom(), (int) (30 * s + 5 * s));
    }
}

//==============================================================================
namespace
{
/** A bar 200 px wide over 100 s (2 px per second) whose host calls are recorded. */
struct TestBar : PlayheadProgressBar
{
    // Answers given to the bar in place of the host's. Both have to be true for a double click to
    // end in a jump.
    bool synced = true, canControl = true;
    // The positions the bar asked for, in seconds and in the order of the calls.
    std::vector<double> jumps;

    TestBar()
    {
        setBounds (0, 0, 200, 20);
        lengthSec = 100.0;
        markLengthSec = 5.0;
        marks = { 10.0, 50.0 };
        // Makes the section lists from the length and the marks set above. A test that changes
        // those and then looks at sections has to call it again.
        rebuildSections();
    }

    bool isHostPlayHeadSynced() const override { return synced; }
    bool canControlTransport() const override { return canControl; }
    void setTransportPosition (double seconds) override { jumps.push_back (seconds); }

    // Takes x in pixels, so 60 means 30 s. The click count of 2 makes the event a double click.
    void doubleClickAt (int x) { mouseDoubleClick (meterprobes::pressWith (*this, juce::ModifierKeys::leftButtonModifier, { (float) x, 5.0f }, 2)); }
};

// Sections are kept as rectangles in seconds, not pixels: x is the start and the width is the
// length, while y and height stay at 0 and 1.
juce::Rectangle<float> section (float start, float length) { return { start, 0.0f, length, 1.0f }; }
} // namespace

// Two marks of 5 s at 10 and 50 s cut the 100 s into content at 0 ... 10, 15 ... 50 and 55 ... 100
// s. Content resumes where a mark ends, not where it starts.
TEST (PlayheadProgressBar, SectionsBetweenAndAtTheMarks)
{
    TestBar bar;
    EXPECT_EQ (bar.contentSections, (juce::Array<juce::Rectangle<float>> { section (0, 10), section (15, 35), section (55, 45) }));
    EXPECT_EQ (bar.markerSections, (juce::Array<juce::Rectangle<float>> { section (10, 5), section (50, 5) }));

    // With no marks left, the whole length is one content section.
    bar.marks.clear();
    bar.rebuildSections();
    EXPECT_EQ (bar.contentSections, (juce::Array<juce::Rectangle<float>> { section (0, 100) }));
}

TEST (PlayheadProgressBar, PaintsMarksAndThePlayLine)
{
    TestBar bar;
    bar.marks = { 10.0, 50.0, 80.0 };
    bar.markLengthSec = 0.1; // 0.2 px: drawn 2 px wide
    // Inside the second mark, which lasts from 50 to 50.1 s, so that this mark alone gets the
    // colour of a mark being played.
    bar.positionSec = 50.05;
    const auto recorded = testsupport::recordPaint (bar);
    const auto rects = fillsOfKind (recorded.fills, RecordedFill::Kind::rectangle);
    // In paint order: the background, the three marks, and the play line last so that it lies on
    // top.
    ASSERT_EQ (rects.size(), 5u);
    EXPECT_TRUE (rects[0].isColour (ThemePalette::panelBackground));
    EXPECT_TRUE (rects[1].isColour (ThemePalette::darkGrey));
    EXPECT_EQ (rects[1].bounds, juce::Rectangle<float> (20, 0, 2, 20));
    EXPECT_TRUE (rects[2].isColour (juce::Colour (0x4cfecb8f))) << "the mark being played";
    EXPECT_TRUE (rects[3].isColour (ThemePalette::darkGrey));
    EXPECT_TRUE (rects[4].isColour (ThemePalette::accentOrange));
    // The line is centred on the position: 50.05 s at 2 px per second is 100.1 px, less half of
    // its 1.5 px width.
    EXPECT_EQ (rects[4].bounds, juce::Rectangle<float> (100.1f - 0.75f, 0, 1.5f, 20));

    // No position: no play line.
    bar.positionSec = -1.0;
    // What remains is the background and the three marks.
    EXPECT_EQ (fillsOfKind (testsupport::recordPaint (bar).fills, RecordedFill::Kind::rectangle).size(), 4u);
}

TEST (PlayheadProgressBar, AProjectOfHalfASecondShowsOnlyTheBackgroundAndTakesNoJump)
{
    TestBar bar;
    bar.lengthSec = 0.5;
    bar.marks = { 0.1 };
    bar.rebuildSections();
    // With a tolerance of 0, one pixel that differs from the background is enough to fail.
    const auto image = testsupport::snapshot (bar);
    EXPECT_TRUE (testsupport::inkBox (image, image.getBounds(), ThemePalette::panelBackground, 0).isEmpty());

    // Pixel 2 of 200 is 0.005 s, well inside the project, so the missing jump comes from the short
    // length and not from a click beside the bar.
    bar.doubleClickAt (2);
    EXPECT_TRUE (bar.jumps.empty());
    EXPECT_EQ (bar.hoveredContentSection, -1);
}

TEST (PlayheadProgressBar, DoubleClickJumpsToTheSectionStartOnTheHostTimeline)
{
    TestBar bar;
    // Sections count from the start of the project, the host from its own zero. A jump therefore
    // adds these 30 s to the start of the section.
    bar.projectBeginSec = 30.0;

    // Each condition is turned off while the other is true, which shows that either one alone
    // stops the jump.
    bar.synced = false;
    bar.doubleClickAt (60);
    bar.synced = true;
    bar.canControl = false;
    bar.doubleClickAt (60);
    EXPECT_TRUE (bar.jumps.empty());

    bar.canControl = true;
    bar.doubleClickAt (60);  // 30 s: the content between the marks, from 15 s
    bar.doubleClickAt (104); // 52 s: the second mark, from 50 s
    // 15 + 30 = 45 and 50 + 30 = 80: the start of the section counts, not the place of the click.
    EXPECT_EQ (bar.jumps, (std::vector<double> { 45.0, 80.0 }));

    // Without a processor the real bar is never synchronised.
    PlayheadProgressBar plain;
    plain.setBounds (0, 0, 200, 20);
    plain.lengthSec = 100.0;
    plain.rebuildSections();
    // Pixel 50 is 25 s into the bar, where a hit test would find a section and set an index.
    plain.mouseDoubleClick (meterprobes::pressWith (plain, juce::ModifierKeys::leftButtonModifier, { 50.0f, 5.0f }, 2));
    EXPECT_EQ (plain.hoveredContentSection, -1) << "stopped before the hit test";
}

TEST (PlayheadProgressBar, PressShowsTheTooltipOfTheSectionUnderThePointer)
{
    TestBar bar;
    PlayheadProgressBarTooltipOverlay tip;
    tip.setBounds (0, 0, 220, 80);
    // The two point at each other: the bar shows and hides the overlay, and the overlay reads the
    // hovered indices and section lists from the bar. Both links are needed.
    bar.tooltip = &tip;
    tip.bar = &bar;
    ASSERT_FALSE (tip.isVisible());

    // Pixel 60 is 30 s, inside the second content section, 15 ... 50 s.
    bar.mouseDown (meterprobes::pressWith (bar, juce::ModifierKeys::leftButtonModifier, { 60.0f, 5.0f }));
    EXPECT_TRUE (tip.isVisible());
    auto described = tip.describeHoveredSection();
    ASSERT_TRUE (described.has_value());
    // Labels and values are two texts whose lines pair up. The first value line is the section's
    // number, counted from 1, and stands beside the title.
    EXPECT_EQ (described->labels, "Content Section\nStart: \nEnd: \nDuration: \n");
    EXPECT_EQ (described->values, "2\n0:00:15.000\n0:00:50.000\n0:00:35.000\n") << "numbered among content sections";

    // Pixel 21 is 10.5 s, inside the first mark. The drag moves the description from the content
    // section to the mark, so the earlier content hover must not win.
    bar.mouseDrag (meterprobes::pressWith (bar, juce::ModifierKeys::leftButtonModifier, { 21.0f, 5.0f }));
    described = tip.describeHoveredSection();
    ASSERT_TRUE (described.has_value());
    EXPECT_EQ (described->labels, "Marker Section\nStart: \nEnd: \nDuration: \n");
    EXPECT_EQ (described->values, "1\n0:00:10.000\n0:00:15.000\n0:00:05.000\n");

    // Indices that no longer fit their lists describe nothing and draw nothing.
    bar.marks.clear();
    bar.rebuildSections();
    // After the rebuild there are no marker sections and one content section, so both indices
    // point past the end of their lists. The overlay has to check them before it reads a section.
    bar.hoveredMarkerSection = 1;
    bar.hoveredContentSection = 2;
    EXPECT_FALSE (tip.describeHoveredSection().has_value());
    const auto image = testsupport::snapshot (tip);
    EXPECT_TRUE (testsupport::inkBox (image, image.getBounds(), juce::Colours::transparentBlack, 0).isEmpty());

    bar.mouseExit (meterprobes::pressWith (bar, {}, {}));
    EXPECT_FALSE (tip.isVisible());
}

// The box is 168 px wide and follows the section until it meets an end of the overlay. The overlay
// starts 10 px to the left of the bar, so a place on the bar lies 10 px further right on the
// overlay.
TEST (PlayheadProgressBarTooltipOverlay, TheBoxStaysInsideAndThePointerBaseInsideTheBox)
{
    TestBar bar;
    PlayheadProgressBarTooltipOverlay tip;
    tip.bar = &bar;
    tip.setBounds (0, 0, 220, 80);

    EXPECT_EQ (tip.boxX (10.0f), 0.0f) << "near the left end";
    EXPECT_EQ (tip.boxX (190.0f), 52.0f) << "near the right end: W - 168";
    // The free case: 100 + 10 for the shift, less half of the box, 84, is 26. The same sum gives
    // -64 for 10 and 116 for 190, which are held at 0 and 52.
    EXPECT_EQ (tip.boxX (100.0f), 26.0f);

    // The last content section (55 ... 100 s) is centred at 155 px; on a narrow overlay the box
    // ends at 200 and the pointer's base is cut 5 px inside it.
    tip.setBounds (0, 0, 200, 80);
    // Set by hand instead of through a mouse event, since painting reads just the index.
    bar.hoveredContentSection = 2;
    const auto recorded = testsupport::recordPaint (tip);
    const auto paths = fillsOfKind (recorded.fills, RecordedFill::Kind::path);
    ASSERT_EQ (paths.size(), 2u);
    // The centre 155 + 10 = 165 would put the box at 81, but it is held at 200 - 168 = 32.
    EXPECT_EQ (paths[0].bounds.getX(), 32.0f);
    EXPECT_EQ (paths[0].bounds.getWidth(), 168.0f);
    const auto pointer = paths[1].bounds;
    // The pointer is drawn around 165, and its left corner lies 4 px before that.
    EXPECT_EQ (pointer.getX(), 161.0f);
    EXPECT_EQ (pointer.getBottom(), 78.0f);

    bar.marks = { 10.0, 50.0, 98.0 };
    bar.rebuildSections(); // the last mark (98 ... 103 s) centred at 201 px
    // Cleared so that the marker index alone says which section is described.
    bar.hoveredContentSection = -1;
    bar.hoveredMarkerSection = 2;
    const auto cut = fillsOfKind (testsupport::recordPaint (tip).fills, RecordedFill::Kind::path)[1].bounds;
    EXPECT_LE (cut.getX(), 195.0f);
    // 201 + 10 = 211, past the overlay's right edge at 200. The tip keeps pointing at the section
    // while the base stays in the box.
    EXPECT_EQ (cut.getRight(), 211.0f) << "the tip at the section centre";
}

//==============================================================================
TEST (DiscModelProgressBar, ColumnsByState)
{
    // One state for each pixel column from the left: 0 is drawn dark grey, 1 and 3 pink, 2 blue.
    const juce::Array<int> states { 0, 1, 2, 3, 0, 2 };
    DiscModelProgressBar strip;
    strip.setBounds (0, 0, 120, 6);

    auto image = testsupport::snapshot (strip);
    EXPECT_TRUE (pixelIs (image, 1, 3, ThemePalette::darkGrey)) << "no states yet";

    // The strip is given a pointer to the caller's array, so the array has to live as long as the
    // strip paints from it.
    strip.columnStates = &states;
    image = testsupport::snapshot (strip);
    const juce::Colour expected[] = { ThemePalette::darkGrey, ThemePalette::accentPink, ThemePalette::accentBlue,
                                      ThemePalette::accentPink, ThemePalette::darkGrey, ThemePalette::accentBlue };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (pixelIs (image, i, 3, expected[i])) << i;
    // Six states fill six of the 120 columns; the rest keeps the background.
    EXPECT_TRUE (pixelIs (image, 100, 3, ThemePalette::darkGrey));

    // Disabled through a parent: the same columns at alpha 0x4c.
    juce::Component parent;
    parent.addAndMakeVisible (strip);
    // The strip's own flag stays on. Its paint has to go by the enabled state that includes the
    // parents.
    parent.setEnabled (false);
    const auto recorded = testsupport::recordPaint (strip);
    const auto pink = meterprobes::rectanglesIn (recorded.fills, ThemePalette::accentPink.withAlpha ((juce::uint8) 0x4c));
    const auto blue = meterprobes::rectanglesIn (recorded.fills, ThemePalette::accentBlue.withAlpha ((juce::uint8) 0x4c));
    // Columns 1 and 3 hold states 1 and 3, each drawn as its own rectangle over the full height.
    EXPECT_EQ (pink, (std::vector<juce::Rectangle<float>> { { 1, 0, 1, 6 }, { 3, 0, 1, 6 } }));
    EXPECT_EQ (blue, (std::vector<juce::Rectangle<float>> { { 2, 0, 1, 6 }, { 5, 0, 1, 6 } }));
}

//==============================================================================
namespace
{
// The bounds of recorded fills sorted by role, in paint order within each list.
struct Drawn
{
    std::vector<juce::Rectangle<float>> images, panels, light, dark;
};

// Paints a background and sorts its fills by kind and colour, which is how the tests tell the
// parts apart: light paths are the emblem and the name, dark ones the subtitle. Fills that match
// none of the four tests are dropped. Width and height are passed apart from the scale, as the
// processor alone has a smaller size.
Drawn drawBackground (float s, bool inspection, bool processorOnly, int w, int h)
{
    Background background;
    background.setScale (s);
    background.inspectionShown = inspection;
    background.processorOnly = processorOnly;
    background.setBounds (0, 0, w, h);
    const auto recorded = testsupport::recordPaint (background);
    Drawn drawn;
    for (const auto& f : recorded.fills)
    {
        if (f.kind == RecordedFill::Kind::image)
            drawn.images.push_back (f.bounds);
        else if (f.isColour (juce::Colour (0x0affffff)))
            drawn.panels.push_back (f.bounds);
        else if (f.kind == RecordedFill::Kind::path && f.isColour (juce::Colour (0xfff0f0f0)))
            drawn.light.push_back (f.bounds);
        else if (f.kind == RecordedFill::Kind::path && f.isColour (juce::Colour (0xff707070)))
            drawn.dark.push_back (f.bounds);
    }
    return drawn;
}

// True if the inner rectangle lies in the box and also fills it, to within half a pixel, in at
// least one direction, as a shape fitted with its proportions kept does. In a 100 x 40 box, 99.8 x
// 30 passes and 90 x 30 fails.
bool within (juce::Rectangle<float> inner, juce::Rectangle<float> box)
{
    return box.expanded (0.01f).contains (inner) && (inner.getWidth() > box.getWidth() - 0.5f || inner.getHeight() > box.getHeight() - 0.5f);
}
} // namespace

TEST (Background, ArtworkPanelsEmblemAndLettering)
{
    // 1.1 is no artwork scale: the scale-1 picture at its own size, centred.
    const auto odd = drawBackground (1.1f, false, false, 1206, 730);
    ASSERT_EQ (odd.images.size(), 1u);
    // (1206 - 1096) / 2 = 55 and (730 - 664) / 2 = 33.
    EXPECT_EQ (odd.images[0], juce::Rectangle<float> (55, 33, 1096, 664));

    for (const float s : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (s);
        // Rounds to the nearest whole pixel: 209 at 1.25 is 261.25 and gives 261, 455 is 568.75
        // and gives 569.
        const auto S = [s] (float x) { return (float) (int) (x * s + 0.5f); };
        const auto drawn = drawBackground (s, false, false, (int) (1096 * s), (int) (664 * s));
        ASSERT_EQ (drawn.images.size(), 1u);
        EXPECT_EQ (drawn.images[0], juce::Rectangle<float> (0, 0, 1096 * s, 664 * s));
        // The second panel ends at 1134 at scale 1, beyond the 1096 px picture: recorded bounds
        // are not cut to the component.
        EXPECT_EQ (drawn.panels, (std::vector<juce::Rectangle<float>> { { S (484), S (209), S (134), S (455) },
                                                                         { S (1000), S (209), S (134), S (455) } }));
        ASSERT_EQ (drawn.light.size(), 2u);
        ASSERT_EQ (drawn.dark.size(), 1u);
        // The order counts: the emblem is painted before the name.
        EXPECT_TRUE (within (drawn.light[0], Background::emblemBox (s))) << drawn.light[0].toString();
        EXPECT_TRUE (within (drawn.light[1], Background::nameBox (s))) << drawn.light[1].toString();
        EXPECT_TRUE (within (drawn.dark[0], Background::subtitleBox (s))) << drawn.dark[0].toString();
    }

    // 1370 x 830 is the full picture at 1.25. In this mode it is drawn without panels or light
    // lettering.
    const auto inspection = drawBackground (1.25f, true, true, 1370, 830);
    EXPECT_EQ (inspection.images, (std::vector<juce::Rectangle<float>> { { 0, 0, 1370, 830 } }));
    EXPECT_TRUE (inspection.panels.empty());
    EXPECT_TRUE (inspection.light.empty());

    // The processor alone: the picture moved up by 130 s, the strip at S(704), panels further up.
    const auto alone = drawBackground (1.5f, false, true, 1086, 800);
    // -130 at 1.5 is -195; adding a half and cutting towards zero gives -194. The strip starts at
    // 704 * 1.5 = 1056 and is 30 px wide, up to the right edge at 1086.
    EXPECT_EQ (alone.images, (std::vector<juce::Rectangle<float>> { { 0, -194, 1644, 996 }, { 1056, -194, 30, 996 } }));
    // The top is 209 - 130 = 79, which at 1.5 is 118.5 and rounds to 119.
    EXPECT_EQ (alone.panels, (std::vector<juce::Rectangle<float>> { { 0, 119, 201, 683 }, { 936, 119, 201, 683 } }));
    EXPECT_EQ (alone.light.size(), 2u);
}

TEST (MainMeterBackground, ThePanelIsScaledAndLaidOutButNotShown)
{
    MainMeterBackground meters;
    meters.setScale (1.25f);
    meters.setBounds (0, 0, 378, 436);
    EXPECT_EQ (meters.panel.getScale(), 1.25f);
    EXPECT_EQ (meters.panel.panelLookAndFeel.scale, 1.25f);
    EXPECT_EQ (meters.getScale(), 1.25f);
    EXPECT_EQ (meters.panel.getBounds(), meters.getLocalBounds());
    // The panel is a member that is never added as a child, so painting the background does not
    // paint it. The snapshot below therefore takes the panel itself.
    EXPECT_EQ (meters.getNumChildComponents(), 0);

    // The panel draws the frame: its inner field is the frame's shadow colour.
    const auto image = testsupport::snapshot (meters.panel);
    // The centre of the 378 x 436 panel.
    EXPECT_TRUE (pixelIs (image, 189, 218, juce::Colour (0xff0b0b0b)));
}

//==============================================================================
TEST (StatusWidgets, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    const auto S = [] (float x, float s) { return (int) (x * s + 0.5f); };
    // Lives outside the row functions, so it outlasts each button that borrows it.
    juce::LookAndFeel_V4 buttonLook;

    sheet.addRow ("breaker indicator", [&] (float s)
    {
        BreakerIndicator breaker;
        breaker.resetButton.setLookAndFeel (&buttonLook);
        breaker.setScale (s);
        breaker.setBounds (0, 0, S (300, s), S (90, s));
        auto image = testsupport::snapshot (breaker);
        breaker.resetButton.setLookAndFeel (nullptr);
        return image;
    });
    sheet.addRow ("progress bar and tooltip", [&] (float s)
    {
        juce::Component holder;
        holder.setSize (S (420, s), S (110, s));
        PlayheadProgressBar bar;
        PlayheadProgressBarTooltipOverlay tip;
        bar.setScale (s);
        tip.setScale (s);
        bar.lengthSec = 240.0;
        bar.markLengthSec = 4.0;
        bar.marks = { 30.0, 95.0, 150.0, 200.0 };
        // Inside the mark at 95 ... 99 s, so the sheet shows a mark being played.
        bar.positionSec = 97.0;
        bar.rebuildSections();
        bar.setBounds (S (10, s), S (86, s), S (400, s), S (12, s));
        tip.setBounds (0, 0, S (420, s), S (80, s));
        bar.tooltip = &tip;
        tip.bar = &bar;
        holder.addAndMakeVisible (bar);
        // Added without being made visible; the press below is what shows it.
        holder.addChildComponent (tip);
        // Halfway along the bar is 120 of 240 s, in the content between the marks at 95 and 150 s.
        bar.mouseDown (meterprobes::pressWith (bar, juce::ModifierKeys::leftButtonModifier, { (float) S (200, s), 4.0f }));
        return testsupport::snapshot (holder);
    });
    sheet.addRow ("disc model strip, enabled / disabled", [&] (float s)
    {
        juce::Array<int> states;
        // 70 blue columns, then 20 pink and 30 dark grey ones.
        for (int i = 0; i < 120; ++i)
            states.add (i < 70 ? 2 : (i < 90 ? 1 : 0));
        juce::Component holder;
        holder.setSize (S (120, s) + 10, 2 * S (8, s) + 10);
        DiscModelProgressBar strips[2];
        for (int i = 0; i < 2; ++i)
        {
            strips[i].columnStates = &states;
            strips[i].setScale (s);
            // The width stays 120 at each scale, because a state takes one pixel column; the
            // height alone is scaled.
            strips[i].setBounds (0, i * (S (8, s) + 10), 120, S (8, s));
            strips[i].setEnabled (i == 0);
            holder.addAndMakeVisible (strips[i]);
        }
        return testsupport::snapshot (holder);
    });
    sheet.addRow ("background (top left)", [&] (float s)
    {
        Background background;
        background.setScale (s);
        background.setBounds (0, 0, (int) (1096 * s), (int) (664 * s));
        // The background is painted at full size and then cut, so the corner looks as it does in
        // the whole picture.
        return testsupport::snapshot (background).getClippedImage ({ 0, 0, S (420, s), S (120, s) });
    });
    sheet.addRow ("main meter panel", [&] (float s)
    {
        MainMeterBackground meters;
        meters.setScale (s);
        meters.setBounds (0, 0, S (200, s), S (120, s));
        return testsupport::snapshot (meters.panel);
    });
    EXPECT_TRUE (sheet.write().existsAsFile());

    // The whole background pictures, for a look.
    for (const bool inspection : { false, true })
        for (const bool alone : { false, true })
        {
            // Leaves three pictures: main, processor alone and inspection.
            if (inspection && alone)
                continue;
            Background background;
            background.inspectionShown = inspection;
            background.processorOnly = alone;
            background.setBounds (0, 0, alone ? 724 : 1096, alone ? 534 : 664);
            testsupport::writeArtefact (testsupport::snapshot (background), {},
                                        inspection ? "inspection" : (alone ? "processorOnly" : "main"));
        }
}

TEST (PlayheadProgressBar, ReadsTheProcessorsSyncParameterAndPlayHead)
{
    // Makes the two queries callable from the test without overriding them as TestBar does, so the
    // bar's own answers are tested.
    struct Exposed : PlayheadProgressBar
    {
        using PlayheadProgressBar::canControlTransport;
        using PlayheadProgressBar::isHostPlayHeadSynced;
    } bar;
    // With no processor set, both answers are false.
    EXPECT_FALSE (bar.isHostPlayHeadSynced());
    EXPECT_FALSE (bar.canControlTransport());

    ZemOrvaneTwAudioProcessor processor;
    bar.processor = &processor;
    auto* sync = processor.getParameterWrapper (0);
    ASSERT_NE (sync, nullptr);

    // The answer follows the parameter on each call: the bar is not told about the change.
    sync->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (bar.isHostPlayHeadSynced());
    sync->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (bar.isHostPlayHeadSynced());
    EXPECT_FALSE (bar.canControlTransport()) << "outside REAPER";
}
