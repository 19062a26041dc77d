/*
 * Paints a warning panel with a bolt and a message, and places the reset button below the message.
 * Text and button hang at fixed scaled distances from the top, while the bolt follows the panel's
 * height.
 */
#include "ui/widgets/BreakerIndicator.h"

#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/WidgetSupport.h"

namespace
{
constexpr int boltGlyph = 0xf0e7;
}

BreakerIndicator::BreakerIndicator()
{
    addAndMakeVisible (resetButton);
}

void BreakerIndicator::paint (juce::Graphics& g)
{
    const float s = scale;
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) widgets::scaled (4.0f, s));

    g.setColour (ThemePalette::accentPink);
    drawIconGlyph (g, boltGlyph, (float) widgets::scaled (30.0f, s),
                   { 78.0f * s, (float) getHeight() / 2.0f - 24.0f * s, 30.0f * s, 32.0f * s });

    g.setFont (TypefaceStore::getSemiBoldFont ((float) widgets::scaled (18.0f, s)));
    // The y of 30 * s is the first line's baseline, not its top. Text wider than 200 * s wraps
    // downwards, towards the button that starts at 40 * s.
    g.drawMultiLineText ("Circuit Breaker Tripped", (int) (122.0f * s), (int) (30.0f * s), (int) (200.0f * s),
                         juce::Justification::left);
}

void BreakerIndicator::resized()
{
    const float s = scale;
    // The casts cut fractions off: at scale 1.25 the height 42.5 becomes 42.
    resetButton.setBounds ((int) (120.0f * s), (int) (40.0f * s), (int) (156.0f * s), (int) (34.0f * s));
}
