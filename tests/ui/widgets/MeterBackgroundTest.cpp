/*
 * Tests the gain-reduction meter's background on its own, then draws it together with the meters
 * and scales for inspection by eye. The first two tests look at a bare background: when it lays
 * itself out and what colour its middle has. The panel after them does all its work in its
 * constructor, sizing its widgets by one factor and giving the meters fixed values. The sheet only
 * has to be written; its pictures are compared with nothing.
 */
#include "support/GuiSnapshot.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/GRMeter.h"
#include "ui/widgets/LevelMeter.h"
#include "ui/widgets/MeterBackground.h"
#include "ui/widgets/WidgetSupport.h"

TEST (GRMeterBackground, SetScaleAlwaysWritesTheLookAndFeelAndLaysOutOnlyOnAChange)
{
    // The override only counts, so whatever the base class does in resized() does not run here.
    struct Counting : GRMeterBackground
    {
        int layouts = 0;
        void resized() override { ++layouts; }
    } background;

    // No bounds are set in this test, so the one layout counted comes from setScale itself.
    background.setScale (1.25f);
    EXPECT_EQ (background.layouts, 1);
    EXPECT_EQ (background.panelLookAndFeel.scale, 1.25f);

    // Changed behind the background's back: an early return on an equal scale, placed before the
    // write, would leave 3 here.
    background.panelLookAndFeel.scale = 3.0f;
    background.setScale (1.25f);
    EXPECT_EQ (background.panelLookAndFeel.scale, 1.25f);
    EXPECT_EQ (background.layouts, 1);
}

TEST (GRMeterBackground, TheInnerFieldIsTheFramesShadowColour)
{
    GRMeterBackground background;
    background.setBounds (0, 0, 60, 160);
    EXPECT_NE (background.getCachedComponentImage(), nullptr);
    const auto image = testsupport::snapshot (background);
    EXPECT_TRUE (testsupport::pixelIs (image, 30, 80, juce::Colour (0xff0b0b0b)));
}

//==============================================================================
namespace
{
/** The main editor's meters in a small panel: the level meter with its scale and three
    gain-reduction meters with their scales on their backgrounds, laid out at scale s. */
struct MeterPanel : juce::Component
{
    LevelMeterComponent level;
    LevelMeterScale levelScale;
    GRMeterBackground backgrounds[3];
    GRMeter grMeters[3];
    GRMeterScale grScales[3];

    explicit MeterPanel (float s)
    {
        // Each length is rounded by itself, so at 1.25 a sum such as x + S (12) can differ by a
        // pixel from the rounded total.
        const auto S = [s] (float x) { return widgets::roundHalfUp (x * s); };
        setSize (S (330), S (330));

        level.swapBarWidths = 1;
        level.outerColour = ThemePalette::accentOrange;
        level.innerColour = ThemePalette::white;
        level.backgroundColour = ThemePalette::fieldBackground;
        level.setRange (-30.1f, 18.0f);
        // Margins go in already scaled, but the bar widths below stay unscaled because setScale
        // applies the factor to them.
        level.setMargins (0, (float) S (10), 0, (float) S (8));
        level.innerBarWidth = 10;
        level.outerBarWidth = 12;
        level.setScale (s);
        level.setBounds (S (10), S (10), S (56), S (310));
        levelScale.setRange (-30.0f, 18.0f);
        levelScale.labelStep = 3;
        levelScale.setMargins (0, (float) S (10), 0, (float) S (10));
        levelScale.setScale (s);
        levelScale.setBounds (S (66), S (10), S (40), S (310));

        // Channels 0 and 1 are the outer bars' levels, 2 and 3 their held marks; 4 to 7 repeat
        // this for the inner bars.
        const float levels[] = { -4.0f, -7.0f, 2.0f, -1.5f, -12.0f, -14.0f, -6.0f, -9.0f };
        for (int c = 0; c < 8; ++c)
            level.setValue (c, levels[c]);
        level.redraw();

        // The third meter's -8 lies below the -6 end of its range.
        const float reductions[3][2] = { { -2.5f, 0.0f }, { -3.2f, -1.4f }, { -8.0f, 0.0f } };
        for (int i = 0; i < 3; ++i)
        {
            const int x = S (120 + 70 * (float) i);
            backgrounds[i].setScale (s);
            backgrounds[i].setBounds (x, S (10), S (64), S (170));
            grMeters[i].setRange (-6.0f, 0.0f);
            grMeters[i].barColour = ThemePalette::accentBlue;
            grMeters[i].setStereo (i == 1);
            grMeters[i].setMargins (0, (float) S (5), 0, (float) S (5));
            grMeters[i].setScale (s);
            grMeters[i].setBounds (x + S (12), S (25), S (18), S (140));
            grScales[i].setRange (-6.0f, 0.0f);
            grScales[i].setMargins (0, (float) S (5), 0, (float) S (5));
            grScales[i].setScale (s);
            grScales[i].setBounds (x + S (30), S (25), S (28), S (140));
            grMeters[i].setValue (0, reductions[i][0]);
            if (i == 1)
                grMeters[i].setValue (1, reductions[i][1]);
            // Added first, so that the meter and its scale, which lie within its bounds, are drawn
            // over it.
            addAndMakeVisible (backgrounds[i]);
            addAndMakeVisible (grMeters[i]);
            addAndMakeVisible (grScales[i]);
        }
        addAndMakeVisible (level);
        addAndMakeVisible (levelScale);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2a2a)); }
};
} // namespace

TEST (MeterWidgets, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    sheet.addRow ("level, GR mono, stereo, over range", [] (float s)
    {
        MeterPanel panel (s);
        return testsupport::snapshot (panel);
    });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
