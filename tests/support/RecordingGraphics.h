#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** One drawing operation as a RecordingGraphicsContext saw it. */
struct RecordedFill
{
    enum class Kind
    {
        rectangle, // fillRect, fillRectList, fillAll
        path,      // fillPath (also strokes, rounded rectangles, ellipses: JUCE fills their outlines)
        image,     // drawImage (drop shadows, cached images)
        line,      // drawLine
        glyph      // drawGlyph: one character of a text
    };

    Kind kind;
    /** Where it lands, in the coordinates of the image drawn into. A glyph's bounds are its
        origin (width and height 0). */
    juce::Rectangle<float> bounds;
    /** The colour or gradient; a gradient's points are in the coordinates it was set in. */
    juce::FillType fill;
    /** The opacity set since the last colour or gradient (JUCE forgets it with the next fill)
        times that of every open transparency layer. */
    float opacity = 1.0f;
    /** Whether the fill passed through an image's alpha channel (clipToImageAlpha): how JUCE
        draws an image in the current colour, such as a drop shadow. */
    bool maskedByImage = false;
    /** The context's transform at the time (origins and added transforms). */
    juce::AffineTransform transform;
    /** For paths: the outline in the coordinates of the image. */
    juce::Path path;
    /** For glyphs: the glyph number and the font. */
    int glyph = -1;
    juce::Font font;

    bool isColour (juce::Colour c) const { return fill.isColour() && fill.colour == c; }
};

/** The fills of one kind, in order. */
std::vector<RecordedFill> fillsOfKind (const std::vector<RecordedFill>& fills, RecordedFill::Kind kind);

/** The path fills in one plain colour, in order. */
std::vector<RecordedFill> pathsIn (const std::vector<RecordedFill>& fills, juce::Colour colour);

/** The first and the last colour of a gradient fill. */
inline juce::Colour startOf (const RecordedFill& f) { return f.fill.gradient->getColour (0); }
inline juce::Colour endOf (const RecordedFill& f) { return f.fill.gradient->getColour (f.fill.gradient->getNumColours() - 1); }

/** A graphics context that renders into an image like JUCE's software renderer and logs every
    fill on the way, so that tests can check what a paint routine drew: the rectangles and paths,
    their colours or gradient stops, the opacity and the transform. The image is identical to
    one rendered without recording. */
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingGraphicsContext (const juce::Image& target);
    ~RecordingGraphicsContext() override;

    std::vector<RecordedFill> fills;

    /** Fills of one kind, in order. */
    std::vector<RecordedFill> fillsOfKind (RecordedFill::Kind kind) const;

    //==============================================================================
    bool isVectorDevice() const override;
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override;
    void fillAll() override;
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
        bool maskedByImage = false;
    };

    void record (RecordedFill::Kind kind, juce::Rectangle<float> userBounds, juce::Path path = {});

    juce::LowLevelGraphicsSoftwareRenderer renderer;
    State state;
    std::vector<State> savedStates;
    std::vector<float> layerOpacities;
};

/** A component drawn into an image through a RecordingGraphicsContext at `pixelScale`. */
struct RecordedPaint
{
    juce::Image image;
    std::vector<RecordedFill> fills;
};

RecordedPaint recordPaint (juce::Component& component, float pixelScale = 1.0f);

/** The fills that a painting function makes into a `width` × `height` image. */
RecordedPaint recordPaint (int width, int height, const std::function<void (juce::Graphics&)>& paint);
} // namespace testsupport
