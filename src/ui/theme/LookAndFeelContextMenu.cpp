/*
 * Draws the rows and headers of popup menus and the texts of buttons and toggles, and measures
 * menu rows and tooltips. Measuring and painting a menu row take their font from the same helper,
 * so a row is laid out for the size at which its text is drawn; the painting itself goes to the
 * shared popup-menu functions. Menu header sizes follow the inherited scale, while button, label
 * and tooltip fonts have fixed heights. The constructor sets that scale and the colours that the
 * drawing methods look up.
 */
#include "ui/theme/LookAndFeelContextMenu.h"

#include "ui/theme/ColourScheme.h"
#include "ui/theme/PopupMenuItemPainter.h"
#include "ui/theme/TypefaceStore.h"

LookAndFeelContextMenu::LookAndFeelContextMenu()
{
    // Assigned here because a constructor's initialiser list cannot name a base class's field.
    scale = 1.0f;
    // The base constructor has already run, so these colours win over those it may have set.
    applyColourScheme (*this, lookAndFeelContextMenuScheme());
}

juce::Font LookAndFeelContextMenu::getButtonFont (juce::TextButton&)
{
    return TypefaceStore::getRegularFont (14.0f);
}

// Draws the text twice, first as a shadow and then in its colour, in at most two lines.
void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getButtonFont (button);
    g.setFont (font);

    const int width = button.getWidth();
    const int height = button.getHeight();
    // Taken off twice from the height below, so that the text area is centred in the button.
    const int yIndent = buttonTextIndent (height);
    const int cornerSize = std::min (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // The indent follows the corner, is halved on a side joined to another button, and never
    // exceeds 0.6 of the font's height. A free button of 100 by 24 has a corner of 12 and an
    // indent of 2 + 12 / 2 = 8, leaving 84 for the text; joined on the left, that side gets 2 + 12
    // / 4 = 5.
    const int leftIndent = std::min (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = std::min (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;
    const auto text = button.getButtonText();

    // Black at one third, one pixel right and down. It has to come first so that the text lies
    // over it.
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (text, leftIndent + 1, yIndent + 1, textWidth, height - 2 * yIndent, juce::Justification::centred, 2);
    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, leftIndent, yIndent, textWidth, height - 2 * yIndent, juce::Justification::centred, 2);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    // Named so that it lives until the function returns and covers all the drawing below; an
    // unnamed temporary would end on this line.
    const DimmedUnlessEnabled dimming (g, button.isEnabled());
    // This class overrides the tick box with an empty body, so only a derived class can make
    // something appear here.
    drawTickBox (g, button, 4.0f, 4.0f, 20.0f, 20.0f, button.getToggleState(), button.isEnabled(), isHighlighted, isDown);
    // Changes the height only; the typeface is whichever the context holds.
    g.setFont (g.getCurrentFont().withHeight (13.0f));

    // The text starts at 26 and stops 2 before the right edge, which leaves room for its shadow
    // one pixel further on: in a button 120 wide they end at 118 and 119.
    const int width = button.getWidth() - 28;
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (button.getButtonText(), 27, 1, width, button.getHeight(), juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (button.getButtonText(), 26, 0, width, button.getHeight(), juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    fitToggleWidthToText (button);
}

//==============================================================================
void LookAndFeelContextMenu::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelContextMenu::fittedMenuFont (int itemHeight)
{
    // A row of 16 allows 16 / 1.3, about 12.3, so a font of 14 shrinks to that; a row of 20 allows
    // about 15.4 and leaves it alone. A height of 0 or less means no limit.
    auto font = getPopupMenuFont();
    if (itemHeight > 0 && font.getHeight() > (float) itemHeight / 1.3f)
        font.setHeight ((float) itemHeight / 1.3f);
    return font;
}

void LookAndFeelContextMenu::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Handled first, since a separator has no text, icon or font to work out.
    if (isSeparator)
    {
        popupmenuitem::drawSeparator (g, area, 4, juce::Colour (0x20000000), juce::Colour (0x10ffffff));
        return;
    }

    // The ascent is that of the unfitted menu font, so it does not shrink with low rows. The last
    // member, the smaller font, has three quarters of the fitted height and is slightly narrowed:
    // 14 gives 10.5.
    const auto font = fittedMenuFont (area.getHeight());
    const popupmenuitem::Style style { font, getPopupMenuFont().getAscent(), truncScaled (4.5f), 3,
                                       font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f) };
    popupmenuitem::drawItem (g, *this, style, area, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon,
                             textColour);
}

void LookAndFeelContextMenu::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         const juce::String& sectionName)
{
    // Unlike a row's font, this one is not fitted to the height of the area.
    g.setFont (TypefaceStore::getBoldFont (14.0f * scale));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text sits at the bottom of the upper four fifths, which keeps a gap beneath it: in an
    // area 20 high it ends at 16.
    g.drawFittedText (sectionName, area.getX() + truncScaled (4.5f), area.getY(), area.getWidth() - truncScaled (8.5f),
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

void LookAndFeelContextMenu::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                        int& idealWidth, int& idealHeight)
{
    popupmenuitem::idealSize (fittedMenuFont (standardMenuItemHeight), text, isSeparator, standardMenuItemHeight, idealWidth,
                              idealHeight);
}

//==============================================================================
juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    // The limit of 15 takes over from a box height of about 17.6; a box of 16 gets 13.6.
    return TypefaceStore::getRegularFont (std::min (15.0f, 0.85f * (float) box.getHeight()));
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    // The font depends on the box's height, so it is set anew along with the bounds.
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&)
{
    return TypefaceStore::getRegularFont (14.0f);
}

//==============================================================================
juce::TextLayout LookAndFeelContextMenu::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    return balancedTextLayout (text, TypefaceStore::getRegularFont (14.0f), colour, juce::Justification::centred, 200.0f);
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& tipText, juce::Point<int>, juce::Rectangle<int>)
{
    // The colour has no influence on the size, so any will do. The text is laid out by the same
    // method, with its limit of 200, and 6 is added each way before the fractions are cut off:
    // 120.4 by 18 gives 126 by 24.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    return { 0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f) };
}
