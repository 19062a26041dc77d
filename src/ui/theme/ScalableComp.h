#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A design length at a UI scale as whole pixels: truncated toward zero, or rounded to the
    nearest (floor(length × scale + 0.5)). A scale that is not a number gives 0 and a product
    beyond a million pixels is limited, so that a broken setting never overflows an integer.
    [any thread] */
int truncatedAtScale (float length, float scale) noexcept;
int roundedAtScale (float length, float scale) noexcept;

/** The base of every drawn editor component: a component with a UI scale.

    Every size a component draws or lays out is a design length times `scale`. The owner hands
    a new scale down with `setScale`; the component then lays itself out again. A composite
    (one that owns child components or look-and-feels) overrides `setScale (float)`: it writes
    the scale into every look-and-feel it owns, calls `setScale` on every ScalableComp child it
    owns, and then applies the base rule to itself, so that the children know the new scale
    before its own `resized` lays them out. A leaf only reads `scale` in `resized` and `paint`.
    [message thread]
*/
class ScalableComp : public juce::Component
{
public:
    ScalableComp() = default;
    ~ScalableComp() override = default;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Stores a changed scale and lays the component out again; an equal scale changes nothing.
        The comparison is exact, and a NaN counts as a change. */
    virtual void setScale (float newScale);

    /** As setScale (float), and with `force` lays the component out again even when the scale
        is unchanged. Only the component's own `resized` runs: children are not reached. */
    virtual void setScale (float newScale, bool force);

    float getScale() const noexcept { return scale; }

    /** A design length in whole pixels at `uiScale`: length * uiScale + 0.5 in single precision,
        truncated toward zero (so -2 at scale 1 gives -1). */
    static int scaledLength (float length, float uiScale) noexcept { return (int) (length * uiScale + 0.5f); }

    /** A design length in whole pixels at the component's scale (see scaledLength). */
    int scaled (float length) const noexcept { return scaledLength (length, scale); }

protected:
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableComp)
};

/** A ScalableComp that maps a value range onto its content area: the bounds less four margins.
    The base of the bar meters and their scales, which map a value v to the vertical offset
    (v - reference) * content height / range span. [message thread] */
class ScalableView : public ScalableComp
{
public:
    ScalableView();

    /** Stores both ends of the range and its span (maximum - minimum), then repaints. */
    void setRange (float minimum, float maximum);

    /** Insets of the content area from the bounds, in pixels; they take effect at the next
        layout. */
    void setMargins (float left, float top, float right, float bottom);

    /** Content area = the bounds less the margins. Margins larger than the bounds give a
        negative width or height, which is kept as computed. */
    void resized() override;

    float getRangeMinimum() const noexcept { return rangeMinimum; }
    float getRangeMaximum() const noexcept { return rangeMaximum; }
    float getRangeSpan() const noexcept { return rangeSpan; }
    juce::Rectangle<float> getContentArea() const noexcept { return contentArea; }

    /** Pixels per value unit: content height / range span. An empty span gives 0, which maps
        every value onto the reference line instead of dividing by zero. */
    float getPixelsPerUnit() const noexcept { return rangeSpan == 0.0f ? 0.0f : contentArea.getHeight() / rangeSpan; }

protected:
    float marginLeft = 0.0f, marginTop = 0.0f, marginRight = 0.0f, marginBottom = 0.0f;
    float rangeMinimum = -40.0f, rangeMaximum = 0.0f, rangeSpan = 40.0f;
    juce::Rectangle<float> contentArea;
};

/** JUCE's V4 look-and-feel with one UI scale: the base of every look-and-feel of the program.
    Derived look-and-feels draw every size as a design constant times `scale`, which their owner
    writes directly (there is no setter). [message thread] */
class ScalableLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ScalableLookAndFeel() = default;

    float scale = 1.0f;

    /** A design length times the scale, truncated: (int) (length * scale) in single precision.
        Design lengths that end in .5 make the integer below them at scale 1.0. */
    int truncScaled (float length) const noexcept { return (int) (length * scale); }

    /** The vertical indent of a button's text: 0.3 of its height rounded, at most 4 pixels. */
    static int buttonTextIndent (int buttonHeight);

    /** Widens a toggle to its text in a plain font of min(13, 0.6 × height) plus
        min(24, height) + 8 pixels, unscaled; position and height stay. */
    static void fitToggleWidthToText (juce::ToggleButton&);

    /** `text` in one font and colour, wrapped by word into balanced lines at most `maxWidth`
        wide: the tooltip texts of the looks. */
    static juce::TextLayout balancedTextLayout (const juce::String& text, const juce::Font&, juce::Colour,
                                                juce::Justification, float maxWidth);

protected:
    /** A button's text colour: its on or off text colour by its toggle state, at half alpha
        when it is disabled. */
    static juce::Colour buttonTextColour (juce::Button&);

    /** The shared Open Sans Regular face for every font, or JUCE's own typeface for `font`
        while the store has none: what the looks that draw in Open Sans return from
        getTypefaceForFont. */
    juce::Typeface::Ptr sharedRegularTypeface (const juce::Font& font);

    /** Paints at half opacity while it exists when `enabled` is false (a transparency layer:
        JUCE forgets a plain setOpacity at the next colour). */
    class DimmedUnlessEnabled
    {
    public:
        DimmedUnlessEnabled (juce::Graphics& g, bool enabled);
        ~DimmedUnlessEnabled();

    private:
        juce::Graphics& graphics;
        const bool dimmed;
    };
};
