/*
 * Turns scaled lengths into whole pixels, lays components out again when their scale changes, and
 * supplies shared drawing and text helpers for look-and-feels. A new scale is stored first and
 * resized() then runs, which in ScalableView derives contentArea from the current size and
 * margins.
 */
#include "ui/theme/ScalableComp.h"

#include "ui/theme/TypefaceStore.h"

#include <cmath>

namespace
{
int limitedPixels (float v) noexcept
{
    // Converting a NaN or an out-of-range float to int is undefined, so non-finite values become 0
    // and 3e6 becomes 1000000.
    return std::isfinite (v) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, v) : 0;
}
} // namespace

int truncatedAtScale (float length, float scale) noexcept
{
    return limitedPixels (length * scale);
}

int roundedAtScale (float length, float scale) noexcept
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return limitedPixels (std::floor (length * scale + 0.5f));
}

void ScalableComp::setScale (float newScale)
{
    setScale (newScale, false);
}

void ScalableComp::setScale (float newScale, bool force)
{
    // Written as "not equal" so that a NaN, which equals nothing, counts as a change.
    if (force || ! (newScale == scale))
    {
        // Stored before resized() so that the layout can read the new scale.
        scale = newScale;
        resized();
    }
}

ScalableView::ScalableView()
{
    setRange (rangeMinimum, rangeMaximum);
}

void ScalableView::setRange (float minimum, float maximum)
{
    rangeMinimum = minimum;
    rangeMaximum = maximum;
    // Derived here, so change the limits through this method; -60 to 6 gives 66.
    rangeSpan = maximum - minimum;
    repaint();
}

// Only stores the values; contentArea follows at the next resized().
void ScalableView::setMargins (float left, float top, float right, float bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

void ScalableView::resized()
{
    // Built field by field: juce::Rectangle would clamp a negative size to zero.
    contentArea.setX (marginLeft);
    contentArea.setY (marginTop);
    contentArea.setWidth ((float) getWidth() - marginLeft - marginRight);
    contentArea.setHeight ((float) getHeight() - marginTop - marginBottom);
}

//==============================================================================
ScalableLookAndFeel::DimmedUnlessEnabled::DimmedUnlessEnabled (juce::Graphics& g, bool enabled)
    : graphics (g), dimmed (! enabled)
{
    // The layer fades the drawing as one group, so overlapping shapes do not show through each
    // other. The object must end before the Graphics does.
    if (dimmed)
        graphics.beginTransparencyLayer (0.5f);
}

ScalableLookAndFeel::DimmedUnlessEnabled::~DimmedUnlessEnabled()
{
    if (dimmed)
        graphics.endTransparencyLayer();
}

int ScalableLookAndFeel::buttonTextIndent (int buttonHeight)
{
    // A height of 10 gives 3; from 12 upwards the result is 4.
    return std::min (4, juce::roundToInt (0.3f * (float) buttonHeight));
}

juce::Colour ScalableLookAndFeel::buttonTextColour (juce::Button& button)
{
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    return colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}

juce::Typeface::Ptr ScalableLookAndFeel::sharedRegularTypeface (const juce::Font& font)
{
    if (auto face = TypefaceStore::getSharedFace (TypefaceStore::regular))
        return face;
    // The qualified call skips virtual dispatch, so an override that calls this helper is not
    // entered again.
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void ScalableLookAndFeel::fitToggleWidthToText (juce::ToggleButton& button)
{
    const juce::Font font (std::min (13.0f, 0.6f * (float) button.getHeight()));
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));
    // At height 20 the font is 12 high, and a text 50.3 wide gives 51 + 20 + 8 = 79.
    button.setSize (textWidth + std::min (24, button.getHeight()) + 8, button.getHeight());
}

juce::TextLayout ScalableLookAndFeel::balancedTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                                          juce::Justification justification, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setJustification (justification);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, font, colour);

    juce::TextLayout layout;
    // Balancing evens out the line lengths instead of leaving a short last line, with maxWidth as
    // the limit.
    layout.createLayoutWithBalancedLineLengths (attributed, maxWidth);
    return layout;
}
