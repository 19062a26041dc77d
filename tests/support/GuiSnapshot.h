#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <vector>

namespace testsupport
{
/** The component drawn into an image of its size times `pixelScale`, as a window would show it
    on a display of that pixel density. Needs no display. */
juce::Image snapshot (juce::Component& component, float pixelScale = 1.0f);

/** The component and its children painted over `background` into an image of the component's
    size, as it would look on its parent's fill. Needs no display. */
juce::Image paintedOn (juce::Component& component, juce::Colour background);

/** Writes `image` as "gui-artefacts/<suite>/<name>.png" in the build folder and returns the
    file; without a suite and name they are the running test's. The pictures are for a person
    to look at: tests assert facts, never whole images. */
juce::File writeArtefact (const juce::Image& image, juce::String suite = {}, juce::String name = {});

/** The folder of the pictures ("gui-artefacts" in the build folder). */
juce::File artefactFolder();

/** Pictures laid out for a person to compare: one column per scale, one captioned row per
    subject, each picture on a checkerboard so that transparent parts show. */
class ContactSheet
{
public:
    explicit ContactSheet (std::vector<float> scales);

    const std::vector<float>& getScales() const noexcept { return scales; }

    /** Adds a row; `pictures` holds one picture per scale. */
    void addRow (const juce::String& caption, std::vector<juce::Image> pictures);

    /** Adds a row made by drawing `make(scale)` at every scale. */
    void addRow (const juce::String& caption, const std::function<juce::Image (float scale)>& make);

    juce::Image render() const;

    /** Renders the sheet and writes it as an artefact (see writeArtefact). */
    juce::File write (juce::String suite = {}, juce::String name = {}) const;

private:
    struct Row
    {
        juce::String caption;
        std::vector<juce::Image> pictures;
    };

    std::vector<float> scales;
    std::vector<Row> rows;
};

//==============================================================================
/** Whether the pixel at (x, y) has `expected`'s colour within `tolerance` per channel
    (alpha included, compared unpremultiplied). */
testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 1);

/** The smallest rectangle inside `area` that holds every pixel that differs from `background`
    by more than `tolerance` in any channel: the ink of a text or a glyph. Empty when there is
    none. */
juce::Rectangle<int> inkBox (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 1);

/** Whether two images have the same size and pixels, each channel within `tolerance` (a
    drawing copied from a kept picture may round a channel of a blended pixel apart by 1). */
testing::AssertionResult imagesEqual (const juce::Image& a, const juce::Image& b, int tolerance = 0);
} // namespace testsupport
