/*
 * Serves JUCE's requests for typefaces, fonts and tooltips, working sizes out from `scale` at each
 * call, so a font fetched before a scale change keeps its old size.
 */
#include "ui/theme/LookAndFeelOpenSans.h"

#include "ui/theme/TypefaceStore.h"

juce::Typeface::Ptr LookAndFeelOpenSans::getTypefaceForFont (const juce::Font& font)
{
    return sharedRegularTypeface (font);
}

juce::Font LookAndFeelOpenSans::getPopupMenuFont()
{
    return TypefaceStore::getRegularFont (14.0f * scale);
}

juce::Font LookAndFeelOpenSans::getLabelFont (juce::Label&)
{
    return TypefaceStore::getRegularFont (14.0f * scale);
}

juce::Label* LookAndFeelOpenSans::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box that asked takes ownership and deletes the label.
    return new juce::Label();
}

void LookAndFeelOpenSans::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}
