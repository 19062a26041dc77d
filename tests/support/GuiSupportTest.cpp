// The GUI test support itself: snapshots at a pixel scale, probes, the recording context.
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"

namespace
{
/** Left half red, right half a vertical blue-to-green gradient, at any size. */
class KnownFills : public juce::Component
{
public:
    // The first test's sizes and probe points count on 40 by 30; the recording test resizes the
    // component to 60 by 40.
    KnownFills() { setSize (40, 30); }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (juce::Colour (0xffcc2020));
        g.fillRect (area.withWidth (area.getWidth() / 2));
        // Both end points have x = 0, so the colour changes only downwards, and the second lies at
        // the component's height in its own unscaled units.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2020cc), 0.0f, 0.0f,
                                                 juce::Colour (0xff20cc20), 0.0f, area.getHeight(), false));
        g.fillRoundedRectangle (area.withLeft (area.getWidth() / 2), 3.0f);
    }
};
} // namespace

TEST (GuiSupport, SnapshotsHaveTheScaledSizeAndTheFills)
{
    KnownFills component;
    testsupport::ContactSheet sheet ({ 1.0f, 1.5f });
    std::vector<juce::Image> pictures;

    for (const float scale : sheet.getScales())
    {
        const auto image = testsupport::snapshot (component, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (40 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (30 * scale));
        // The casts cut fractions off: at 1.5 the probe (7.5, 22.5) becomes (7, 22), well inside
        // the red half, which ends at x = 30.
        EXPECT_TRUE (testsupport::pixelIs (image, (int) (5 * scale), (int) (15 * scale), juce::Colour (0xffcc2020)));
        // At 1.5 this probe is (52, 22), inside the gradient half, so a fill spread over the whole
        // width would fail here.
        EXPECT_FALSE (testsupport::pixelIs (image, (int) (35 * scale), (int) (15 * scale), juce::Colour (0xffcc2020)));
        pictures.push_back (image);
    }
    sheet.addRow ("red fill, gradient", pictures);
    EXPECT_TRUE (sheet.write().existsAsFile());
}

TEST (GuiSupport, InkBoxFindsTheDrawnPixels)
{
    juce::Image image (juce::Image::ARGB, 50, 20, true);
    {
        // The block ends the graphics context before the pixels are read, since a context may
        // finish its drawing only when destroyed.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.fillRect (12, 4, 7, 9);
    }
    EXPECT_EQ (testsupport::inkBox (image, image.getBounds(), juce::Colours::black), juce::Rectangle<int> (12, 4, 7, 9));
    // The white rectangle covers x 12 to 18, so an area starting at x = 30 holds background alone.
    EXPECT_TRUE (testsupport::inkBox (image, { 30, 0, 20, 20 }, juce::Colours::black).isEmpty());
}

TEST (GuiSupport, RecordingContextLogsFillsAndDrawsTheSameImage)
{
    KnownFills component;
    component.setSize (60, 40);

    for (const float scale : { 1.0f, 1.5f })
    {
        const auto recorded = testsupport::recordPaint (component, scale);
        EXPECT_TRUE (testsupport::imagesEqual (recorded.image, testsupport::snapshot (component, scale)));

        // The count is asserted, not just expected, because the indexing below needs both entries.
        ASSERT_EQ (recorded.fills.size(), 2u);
        const auto& solid = recorded.fills[0];
        EXPECT_EQ (solid.kind, testsupport::RecordedFill::Kind::rectangle);
        EXPECT_TRUE (solid.isColour (juce::Colour (0xffcc2020)));
        // Bounds are logged in image pixels: half of 60 by 40 is 30 by 40, which at 1.5 becomes 45
        // by 60.
        EXPECT_EQ (solid.bounds, juce::Rectangle<float> (0, 0, 30 * scale, 40 * scale));

        const auto& rounded = recorded.fills[1];
        EXPECT_EQ (rounded.kind, testsupport::RecordedFill::Kind::path);
        ASSERT_TRUE (rounded.fill.isGradient());
        ASSERT_EQ (rounded.fill.gradient->getNumColours(), 2);
        EXPECT_EQ (rounded.fill.gradient->getColour (0), juce::Colour (0xff2020cc));
        EXPECT_EQ (rounded.fill.gradient->getColour (1), juce::Colour (0xff20cc20));
        // The gradient keeps the component's units, so its end stays at 40 at both scales; the
        // logged transform carries the scale instead.
        EXPECT_EQ (rounded.fill.gradient->point2.y, 40.0f);
        EXPECT_FLOAT_EQ (rounded.transform.mat00, scale);
        EXPECT_NEAR (rounded.bounds.getRight(), 60 * scale, 0.01);
        EXPECT_FLOAT_EQ (rounded.opacity, 1.0f);
    }
}

TEST (GuiSupport, RecordingContextLogsOpacityAndGlyphs)
{
    const auto recorded = testsupport::recordPaint (80, 30, [] (juce::Graphics& g)
    {
        // The layer's opacity and the colour's alpha are both one half but must be logged apart:
        // 0.5 as the fill's opacity, 0x80 in its colour, not multiplied into a quarter.
        g.beginTransparencyLayer (0.5f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText ("Ab", 0, 0, 80, 30, juce::Justification::centred, false);
        g.endTransparencyLayer();
    });

    int glyphs = 0;
    for (const auto& fill : recorded.fills)
        if (fill.kind == testsupport::RecordedFill::Kind::glyph)
        {
            ++glyphs;
            EXPECT_FLOAT_EQ (fill.opacity, 0.5f);
            EXPECT_EQ (fill.fill.colour.getAlpha(), 0x80);
        }
    // One glyph fill per letter; without this count the loop would also pass when no glyph was
    // logged.
    EXPECT_EQ (glyphs, 2);
}
