/*
 * Lays out and paints the help bubble. The owner fills the public fields and sizes the text
 * editor; computeBounds then picks a side of the region, checks it against the displays and stores
 * in `offset` how far the bubble had to slide. paint takes that slide off again to aim the arrow,
 * so a change to `area`, `group` or `scale` calls for computeBounds before the next paint.
 */
#include "ui/framework/DynamicHelpTip.h"

#include "ui/theme/ScalableComp.h"
#include "ui/theme/TypefaceStore.h"

#include <cmath>

namespace
{
/** The margin around the bubble, in pixels at every scale. */
constexpr int margin = 14;
} // namespace

DynamicHelpTip::DynamicHelpTip (HelpDesktop& desktopToUse)
    : textEditor ({}, 0),
      desktop (desktopToUse)
{
    textEditor.setMultiLine (true, true);
    textEditor.setLookAndFeel (&bubbleLookAndFeel);
    addAndMakeVisible (textEditor);
    setOpaque (false);
    // Both flags are false so that neither the bubble nor the text editor inside it catches
    // clicks.
    setInterceptsMouseClicks (false, false);
}

DynamicHelpTip::~DynamicHelpTip()
{
    // Detaches the editor from `bubbleLookAndFeel`, a member of this same object, before either is
    // destroyed.
    textEditor.setLookAndFeel (nullptr);
}

int DynamicHelpTip::scaled (float k) const noexcept
{
    return roundedAtScale (k, scale);
}

juce::Rectangle<int> DynamicHelpTip::toScreen (juce::Rectangle<int> local) const
{
    return owner != nullptr ? owner->localAreaToGlobal (local) : local;
}

// Picks the side that leads away from the window's middle, judged by the region's top left corner.
// In a window of 1000 x 600, a region at (500, 400) lies in the middle band of the width and in
// the lower half, so it gives below; one at (100, 400) gives left.
int DynamicHelpTip::automaticGroup() const
{
    // The region is compared with the window in the window's own coordinates, so that the
    // choice does not depend on where the window sits on the screen.
    const juce::Component* top = owner;
    while (top != nullptr && top->getParentComponent() != nullptr)
        top = top->getParentComponent();

    const auto region = top != nullptr ? top->getLocalArea (owner, area) : area;
    const int width = top != nullptr ? top->getWidth() : 0;
    const int height = top != nullptr ? top->getHeight() : 0;

    if ((int) (width * 0.18) <= region.getX() && region.getX() <= (int) (width * 0.82))
        return region.getY() >= height / 2 ? below : above;

    return region.getX() >= width / 2 ? right : left;
}

juce::Rectangle<int> DynamicHelpTip::computeBounds()
{
    // The editor's current size is an input, so it must be set before this call; only its position
    // changes here.
    const int tw = textEditor.getWidth();
    const int th = textEditor.getHeight();

    const int m = scaled (9.0f);
    // At scale 1 a text of 200 x 60 gives W = 200 + 18 = 218 and H = 60 + 20 + 27 = 107. The
    // minimum is applied last, so it also beats a smaller `maxWidth`.
    const int W = juce::jmax (scaled (180.0f), juce::jmin (scaled ((float) maxWidth), tw + 2 * m));
    const int H = th + scaled (20.0f) + 3 * m;

    textEditor.setIndents (0, 0);
    // Relative to the tip's window, margin included: at scale 1 the text starts at (23, 52), under
    // the title that paint draws between y = 22 and 42.
    textEditor.setBounds (m + scaled (14.0f), scaled (18.0f) + scaled (20.0f) + scaled (14.0f), tw, th);

    const int rx = area.getX(), ry = area.getY(), rw = area.getWidth(), rh = area.getHeight();
    const int g = scaled (14.0f);

    const int centredX = rx + rw / 2 - W / 2;
    const int besideY = ry - H / 2 + rh / 2;
    const int aboveY = ry - H - g + 1;
    const int belowY = ry + rh + g;
    const int leftX = rx - W - g;
    const int rightX = rx + rw + g;

    int placement = group == automatic ? automaticGroup() : group;
    int x = 0, y = 0;

    switch (placement)
    {
        case below:       x = centredX; y = belowY; break;
        case left:        x = leftX;    y = besideY; break;
        case above:       x = centredX; y = aboveY; break;
        case right:       x = rightX;   y = besideY; break;
        case belowCentre: x = centredX; y = ry + rh / 2 + g; break;
        default:          break;
    }

    const auto screen = toScreen ({ x, y, W, H });

    juce::RectangleList<int> usable;
    juce::Array<juce::Rectangle<int>> areas;
    for (const auto& a : desktop.getUserAreas())
        if (! a.isEmpty())
        {
            areas.add (a);
            usable.add (a);
        }

    // The union of the areas is tested, so a bubble across the border of two adjoining displays
    // stays where it is. `offset` must be cleared because it may still hold an earlier tip's
    // slide.
    if (usable.containsRectangle (screen))
    {
        offset = {};
        return { x, y, W, H };
    }

    bool fitsVertically = true, fitsHorizontally = true;
    for (const auto& a : areas)
    {
        fitsVertically = fitsVertically && a.getY() <= screen.getY() && screen.getBottom() <= a.getBottom();
        fitsHorizontally = fitsHorizontally && a.getX() <= screen.getX() && screen.getRight() <= a.getRight();
    }

    // The slide back into a display that the bubble touches: a bottom edge at 1100 over a usable
    // area ending at 1080 gives dy = -20.
    int dx = 0, dy = 0;
    for (const auto& a : areas)
    {
        if (! screen.intersects (a))
            continue;
        if (screen.getY() < a.getY())
            dy = a.getY() - screen.getY();
        if (a.getBottom() < screen.getBottom())
            dy = a.getBottom() - screen.getBottom();
        if (screen.getX() < a.getX())
            dx = a.getX() - screen.getX();
        if (a.getRight() < screen.getRight())
            dx = a.getRight() - screen.getRight();
    }
    offset = { dx, dy };

    // Above and below can slide sideways and still face the region; left and right would cover it,
    // so they change sides. `placement` is updated with them, or the vertical step would undo the
    // flip.
    if (! fitsHorizontally)
    {
        switch (placement)
        {
            case below:
            case above: x = centredX + dx; break;
            case left:  x = rightX + dx; y = besideY + dy; placement = right; break;
            case right: x = leftX + dx;  y = besideY + dy; placement = left; break;
            default:    break;
        }
    }

    // Here above and below change sides, while left and right slide. x is computed with dx again
    // so that a sideways slide is kept.
    if (! fitsVertically)
    {
        switch (placement)
        {
            case below: x = centredX + dx; y = aboveY; break;
            case above: x = centredX + dx; y = belowY + dy; break;
            case left:  x = leftX + dx;    y = besideY + dy; break;
            case right: x = rightX + dx;   y = besideY + dy; break;
            default:    break;
        }
    }

    return { x, y, W, H };
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    const int tw = getWidth(), th = getHeight();
    // The tip and the control sit in different windows, so they are compared in screen
    // coordinates.
    const auto tipOnScreen = getScreenPosition();
    const int tx = tipOnScreen.x, ty = tipOnScreen.y;

    const float bubbleWidth = (float) juce::jmax (0, tw - 2 * margin);
    const float bubbleHeight = (float) juce::jmax (0, th - 2 * margin);
    const float edge = (float) margin;

    const auto control = toScreen (area);
    const int cx = control.getX() + control.getWidth() / 2;
    const int cy = control.getY() + control.getHeight() / 2;
    const float half = (float) (scaled (8.0f) / 2);
    const float dx = (float) offset.x, dy = (float) offset.y;
    const float midX = (float) tw * 0.5f, midY = (float) th * 0.5f;

    juce::Path bubble;
    // The arrow's point touches the window's edge and its base lies on the bubble, 14 pixels in.
    // Subtracting the slide keeps it on the control: a bubble moved up by 20 (dy = -20) has its
    // side arrow 20 below the middle.
    if (cx > tx + tw || cx < tx)
    {
        // The control lies beside the tip.
        if (cx < tx + tw / 2)
            bubble.addTriangle (edge, midY - half - dy, edge, midY + half - dy, 0.0f, midY - dy);
        else
            bubble.addTriangle (bubbleWidth + edge, midY - half - dy, bubbleWidth + edge, midY + half - dy, (float) tw, midY - dy);
    }
    else if (cy < ty + th / 2)
    {
        bubble.addTriangle (midX - half - dx, edge, midX + half - dx, edge, midX - dx, 0.0f);
    }
    else
    {
        bubble.addTriangle (midX - half - dx, bubbleHeight + edge, midX + half - dx, bubbleHeight + edge, midX - dx, (float) th);
    }
    bubble.addRoundedRectangle (edge, edge, bubbleWidth, bubbleHeight, (float) scaled (4.0f));

    // Whole-pixel shadow steps: -1, 1 and 2 at scale 1; -1, 2 and 3 at scale 1.5.
    const float near = std::floor (0.5f - scale);
    const float one = std::floor (scale + 0.5f);
    const float two = std::floor (2.0f * scale + 0.5f);

    // Six translucent copies form the shadow, the lighter three shifted down and to the lower
    // right. The white fill must come after them, so that just their rim stays visible.
    g.setColour (juce::Colour (0x30000000));
    for (const auto& [sx, sy] : { std::pair { 0.0f, near }, std::pair { near, 0.0f }, std::pair { one, 0.0f } })
        g.fillPath (bubble, juce::AffineTransform::translation (sx, sy));

    g.setColour (juce::Colour (0x15000000));
    for (const auto& [sx, sy] : { std::pair { 0.0f, one }, std::pair { one, one }, std::pair { two, two } })
        g.fillPath (bubble, juce::AffineTransform::translation (sx, sy));

    g.setColour (juce::Colours::white);
    g.fillPath (bubble);

    g.setColour (juce::Colours::black);
    g.setFont (TypefaceStore::getBoldFont (std::floor (16.0f * scale + 0.5f)));
    g.drawText (titleText, juce::Rectangle<int> (scaled (24.0f), scaled (22.0f), tw - 2 * scaled (23.0f), scaled (20.0f)),
                juce::Justification::centredLeft, true);
}
