/*
 * Passes drawing calls on to a JUCE software renderer and logs a RecordedFill for each one that
 * puts down paint, so the image comes out as usual and the log tells how it was made. The context
 * keeps its own copy of the transform, fill, opacity and mask flag; the calls that change these
 * update the copy and the renderer together, and saveState and restoreState stack both in step.
 * Painting calls go through record, which combines that copy with the open transparency layers.
 * The recordPaint functions run a whole paint routine through such a context and return image and
 * log.
 */
#include "support/RecordingGraphics.h"

namespace testsupport
{
// A juce::Image is a handle to shared pixels, so the renderer draws into the caller's image.
RecordingGraphicsContext::RecordingGraphicsContext (const juce::Image& target)
    : renderer (target)
{
}

RecordingGraphicsContext::~RecordingGraphicsContext() = default;

std::vector<RecordedFill> fillsOfKind (const std::vector<RecordedFill>& fills, RecordedFill::Kind kind)
{
    std::vector<RecordedFill> result;
    for (const auto& f : fills)
        if (f.kind == kind)
            result.push_back (f);
    return result;
}

// The colour must match exactly, alpha included; gradients never match, and an opacity set
// separately is not looked at.
std::vector<RecordedFill> pathsIn (const std::vector<RecordedFill>& fills, juce::Colour colour)
{
    std::vector<RecordedFill> result;
    for (const auto& f : fills)
        if (f.kind == RecordedFill::Kind::path && f.isColour (colour))
            result.push_back (f);
    return result;
}

std::vector<RecordedFill> RecordingGraphicsContext::fillsOfKind (RecordedFill::Kind kind) const
{
    // The qualified name is needed: inside the class the member hides the free function.
    return testsupport::fillsOfKind (fills, kind);
}

// Takes bounds and path in user coordinates and logs them in image coordinates. Reads the state as
// it stands, so changes made later do not alter the entry.
void RecordingGraphicsContext::record (RecordedFill::Kind kind, juce::Rectangle<float> userBounds, juce::Path path)
{
    RecordedFill fill;
    fill.kind = kind;
    fill.bounds = userBounds.transformedBy (state.transform);
    fill.fill = state.fill;
    fill.opacity = state.opacity;
    // Nested layers multiply: opacity 0.5 inside layers of 0.5 and 0.8 is logged as 0.2.
    for (const auto layer : layerOpacities)
        fill.opacity *= layer;
    fill.transform = state.transform;
    fill.maskedByImage = state.maskedByImage;
    if (! path.isEmpty())
    {
        // Bounds are taken again from the transformed outline, because under a rotation the box
        // around the turned userBounds can be larger than the shape.
        path.applyTransform (state.transform);
        fill.bounds = path.getBounds();
        fill.path = std::move (path);
    }
    fill.font = renderer.getFont();
    fills.push_back (std::move (fill));
}

bool RecordingGraphicsContext::isVectorDevice() const { return renderer.isVectorDevice(); }

void RecordingGraphicsContext::setOrigin (juce::Point<int> origin)
{
    // The new origin is given in current user coordinates, so it applies before the existing
    // transform: under a scale of 2, origin (10, 0) lands at (20, 0).
    state.transform = juce::AffineTransform::translation (origin).followedBy (state.transform);
    renderer.setOrigin (origin);
}

void RecordingGraphicsContext::addTransform (const juce::AffineTransform& t)
{
    state.transform = t.followedBy (state.transform);
    renderer.addTransform (t);
}

float RecordingGraphicsContext::getPhysicalPixelScaleFactor() { return renderer.getPhysicalPixelScaleFactor(); }
bool RecordingGraphicsContext::clipToRectangle (const juce::Rectangle<int>& r) { return renderer.clipToRectangle (r); }
bool RecordingGraphicsContext::clipToRectangleList (const juce::RectangleList<int>& r) { return renderer.clipToRectangleList (r); }
void RecordingGraphicsContext::excludeClipRectangle (const juce::Rectangle<int>& r) { renderer.excludeClipRectangle (r); }
void RecordingGraphicsContext::clipToPath (const juce::Path& p, const juce::AffineTransform& t) { renderer.clipToPath (p, t); }
void RecordingGraphicsContext::clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t)
{
    // Stays set until restoreState brings back a state saved before it, just as the clip itself
    // does.
    state.maskedByImage = true;
    renderer.clipToImageAlpha (i, t);
}
bool RecordingGraphicsContext::clipRegionIntersects (const juce::Rectangle<int>& r) { return renderer.clipRegionIntersects (r); }
juce::Rectangle<int> RecordingGraphicsContext::getClipBounds() const { return renderer.getClipBounds(); }
bool RecordingGraphicsContext::isClipEmpty() const { return renderer.isClipEmpty(); }

void RecordingGraphicsContext::saveState()
{
    savedStates.push_back (state);
    renderer.saveState();
}

void RecordingGraphicsContext::restoreState()
{
    if (! savedStates.empty())
    {
        state = savedStates.back();
        savedStates.pop_back();
    }
    renderer.restoreState();
}

void RecordingGraphicsContext::beginTransparencyLayer (float opacity)
{
    // Kept apart from State, so restoreState does not close a layer; only endTransparencyLayer
    // does.
    layerOpacities.push_back (opacity);
    renderer.beginTransparencyLayer (opacity);
}

void RecordingGraphicsContext::endTransparencyLayer()
{
    if (! layerOpacities.empty())
        layerOpacities.pop_back();
    renderer.endTransparencyLayer();
}

void RecordingGraphicsContext::setFill (const juce::FillType& f)
{
    // As in JUCE's renderers, a new fill brings its own opacity: an earlier setOpacity is gone.
    state.fill = f;
    state.opacity = 1.0f;
    renderer.setFill (f);
}

void RecordingGraphicsContext::setOpacity (float opacity)
{
    state.opacity = opacity;
    renderer.setOpacity (opacity);
}

void RecordingGraphicsContext::setInterpolationQuality (juce::Graphics::ResamplingQuality q) { renderer.setInterpolationQuality (q); }

void RecordingGraphicsContext::fillAll()
{
    // The clip bounds are in user coordinates, as record expects; for an irregular clip this is
    // the box around it.
    record (RecordedFill::Kind::rectangle, getClipBounds().toFloat());
    renderer.fillAll();
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents)
{
    record (RecordedFill::Kind::rectangle, r.toFloat());
    renderer.fillRect (r, replaceExistingContents);
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<float>& r)
{
    record (RecordedFill::Kind::rectangle, r);
    renderer.fillRect (r);
}

void RecordingGraphicsContext::fillRectList (const juce::RectangleList<float>& list)
{
    // One entry for each rectangle, all with the same fill and opacity; an empty list logs
    // nothing.
    for (const auto& r : list)
        record (RecordedFill::Kind::rectangle, r);
    renderer.fillRectList (list);
}

void RecordingGraphicsContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    // `t` applies first and the context's transform second, in record; the renderer gets the
    // original pair and does the same itself.
    juce::Path placed (p);
    placed.applyTransform (t);
    record (RecordedFill::Kind::path, placed.getBounds(), placed);
    renderer.fillPath (p, t);
}

void RecordingGraphicsContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    record (RecordedFill::Kind::image, image.getBounds().toFloat().transformedBy (t));
    renderer.drawImage (image, t);
}

void RecordingGraphicsContext::drawLine (const juce::Line<float>& line)
{
    // The rectangle spans the two end points, so a horizontal line has height 0 and the direction
    // is lost.
    record (RecordedFill::Kind::line, juce::Rectangle<float> (line.getStart(), line.getEnd()));
    renderer.drawLine (line);
}

void RecordingGraphicsContext::setFont (const juce::Font& f) { renderer.setFont (f); }
const juce::Font& RecordingGraphicsContext::getFont() { return renderer.getFont(); }

void RecordingGraphicsContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    record (RecordedFill::Kind::glyph, juce::Rectangle<float> (t.getTranslationX(), t.getTranslationY(), 0.0f, 0.0f));
    // record has just appended the entry, so back() is this glyph's.
    fills.back().glyph = glyphNumber;
    renderer.drawGlyph (glyphNumber, t);
}

//==============================================================================
RecordedPaint recordPaint (juce::Component& component, float pixelScale)
{
    // The same image and transform as Component::createComponentSnapshot.
    const auto area = component.getLocalBounds();
    // At least one pixel, so an empty component still gets a valid image. Rounding can shift the
    // scale slightly: 101 wide at 1.5 becomes 152, and the transform below uses 152 / 101 to fill
    // the image exactly.
    const auto width = std::max (1, juce::roundToInt ((float) area.getWidth() * pixelScale));
    const auto height = std::max (1, juce::roundToInt ((float) area.getHeight() * pixelScale));
    juce::Image image (component.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, width, height, true);
    RecordingGraphicsContext context (image);
    {
        juce::Graphics g (context);
        if (width != area.getWidth() || height != area.getHeight())
            g.addTransform (juce::AffineTransform::scale ((float) width / (float) area.getWidth(),
                                                          (float) height / (float) area.getHeight()));
        // Paints the children too; true leaves out the component's own alpha.
        component.paintEntireComponent (g, true);
    }
    return { image, std::move (context.fills) };
}

RecordedPaint recordPaint (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    RecordingGraphicsContext context (image);
    {
        juce::Graphics g (context);
        paint (g);
    }
    // No scale is added here, so the log is in the painting function's own coordinates unless it
    // sets a transform.
    return { image, std::move (context.fills) };
}
} // namespace testsupport
