/*
 * Renders JUCE components into images, writes them as PNG files for a person to look at, and
 * compares pixels for GoogleTest assertions. A picture comes from snapshot() or paintedOn() and
 * goes either straight to writeArtefact() or into a ContactSheet, which lays out one row per
 * addRow() call and one column per scale before writing through the same function. The pixel
 * checks take finished images and return assertion results or a rectangle, so they work on
 * pictures from either source.
 */
#include "support/GuiSnapshot.h"

#include <cstdlib>

namespace testsupport
{
namespace
{
const ::testing::TestInfo* runningTest()
{
    return ::testing::UnitTest::GetInstance()->current_test_info();
}

// The slash is replaced first because createLegalFileName() drops it: the parameterised test name
// "draws/1" becomes "draws_1" instead of "draws1".
juce::String fileSafe (const juce::String& text)
{
    return juce::File::createLegalFileName (text.replaceCharacter ('/', '_'));
}

juce::String describe (juce::Colour c)
{
    return "0x" + c.toDisplayString (true).toLowerCase();
}

void fillCheckerboard (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.fillCheckerBoard (area.toFloat(), 8.0f, 8.0f, juce::Colour (0xff9a9a9a), juce::Colour (0xffb4b4b4));
}

constexpr int sheetGap = 12;
constexpr int captionWidth = 170;
constexpr int headerHeight = 24;
} // namespace

juce::Image snapshot (juce::Component& component, float pixelScale)
{
    // The image grows with the scale: a 100 x 40 component at 1.5 gives 150 x 60 pixels.
    return component.createComponentSnapshot (component.getLocalBounds(), true, pixelScale);
}

juce::Image paintedOn (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    // Passing false keeps the component's own alpha in force, so a half-transparent component
    // blends with the background filled in above.
    component.paintEntireComponent (g, false);
    return image;
}

juce::File artefactFolder()
{
    // The macro is fixed at compile time and has to give an absolute path, as juce::File requires.
    return juce::File (ORVANE_GUI_ARTEFACTS);
}

juce::File writeArtefact (const juce::Image& image, juce::String suite, juce::String name)
{
    // Outside a running test GoogleTest returns null here, so names left empty then stay empty.
    if (suite.isEmpty() && runningTest() != nullptr)
        suite = runningTest()->test_suite_name();
    if (name.isEmpty() && runningTest() != nullptr)
        name = runningTest()->name();

    const auto file = artefactFolder().getChildFile (fileSafe (suite)).getChildFile (fileSafe (name) + ".png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so without the deletion the picture of an
    // earlier run would stay in front of the new one.
    file.deleteFile();

    juce::PNGImageFormat png;
    juce::FileOutputStream stream (file);
    // A failed write marks the test as failed but does not stop it; the file is returned either
    // way.
    if (stream.failedToOpen() || ! png.writeImageToStream (image, stream))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

//==============================================================================
ContactSheet::ContactSheet (std::vector<float> scalesToShow)
    : scales (std::move (scalesToShow))
{
}

void ContactSheet::addRow (const juce::String& caption, std::vector<juce::Image> pictures)
{
    // render() uses a picture's index to look up its column width, and there is one width per
    // scale, so a row must not hold more pictures than there are scales.
    jassert (pictures.size() == scales.size());
    rows.push_back ({ caption, std::move (pictures) });
}

void ContactSheet::addRow (const juce::String& caption, const std::function<juce::Image (float)>& make)
{
    std::vector<juce::Image> pictures;
    for (const auto scale : scales)
        pictures.push_back (make (scale));
    addRow (caption, std::move (pictures));
}

juce::Image ContactSheet::render() const
{
    // A column is as wide as its widest picture but at least 60 pixels, which leaves room for the
    // scale heading; rows likewise are at least 20 high for the caption.
    std::vector<int> columnWidths (scales.size(), 60);
    std::vector<int> rowHeights;
    for (const auto& row : rows)
    {
        int height = 20;
        for (size_t i = 0; i < row.pictures.size(); ++i)
        {
            columnWidths[i] = std::max (columnWidths[i], row.pictures[i].getWidth());
            height = std::max (height, row.pictures[i].getHeight());
        }
        rowHeights.push_back (height);
    }

    // One gap follows the captions and one follows each column: columns of 60 and 90 give 182 + 72
    // + 102 = 356 pixels. The drawing below advances x and y by the same sums, so both must change
    // together.
    int width = captionWidth + sheetGap;
    for (const auto w : columnWidths)
        width += w + sheetGap;
    int height = headerHeight + sheetGap;
    for (const auto h : rowHeights)
        height += h + sheetGap;

    juce::Image sheet (juce::Image::RGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff5a5a5a));
    g.setFont (14.0f);
    g.setColour (juce::Colours::white);

    int x = captionWidth + sheetGap;
    for (size_t i = 0; i < scales.size(); ++i)
    {
        g.drawText ("scale " + juce::String (scales[i], 2), x, 4, columnWidths[i], headerHeight - 4,
                    juce::Justification::centredLeft, false);
        x += columnWidths[i] + sheetGap;
    }

    int y = headerHeight + sheetGap;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        g.setColour (juce::Colours::white);
        g.drawFittedText (rows[r].caption, 6, y, captionWidth - 6, rowHeights[r], juce::Justification::topLeft, 4);
        x = captionWidth + sheetGap;
        for (size_t i = 0; i < rows[r].pictures.size(); ++i)
        {
            const auto& picture = rows[r].pictures[i];
            // The pattern covers just the picture's own area, so its transparent parts and its
            // true size can be seen within a wider column.
            fillCheckerboard (g, { x, y, picture.getWidth(), picture.getHeight() });
            g.drawImageAt (picture, x, y);
            x += columnWidths[i] + sheetGap;
        }
        y += rowHeights[r] + sheetGap;
    }
    return sheet;
}

juce::File ContactSheet::write (juce::String suite, juce::String name) const
{
    return writeArtefact (render(), std::move (suite), std::move (name));
}

//==============================================================================
testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    // Checked first because getPixelAt() returns transparent black outside the image, which would
    // match a transparent expected colour.
    if (! juce::isPositiveAndBelow (x, image.getWidth()) || ! juce::isPositiveAndBelow (y, image.getHeight()))
        return testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                           << image.getWidth() << " x " << image.getHeight() << " image";

    const auto actual = image.getPixelAt (x, y);
    // The tolerance is inclusive and applies to each channel separately: with 2, a value of 98
    // matches 100 and 97 does not.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                       << ", expected " << describe (expected);
}

juce::Rectangle<int> inkBox (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    // The edges start inside out, so the first differing pixel sets all four. For an area from x =
    // 10 with width 10, left starts at 20 and right at 9.
    int left = area.getRight(), top = area.getBottom(), right = area.getX() - 1, bottom = area.getY() - 1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const bool differs = std::abs (c.getAlpha() - background.getAlpha()) > tolerance
                              || std::abs (c.getRed() - background.getRed()) > tolerance
                              || std::abs (c.getGreen() - background.getGreen()) > tolerance
                              || std::abs (c.getBlue() - background.getBlue()) > tolerance;
            if (differs)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }

    // Still inside out means that no pixel differed or the clipped area was empty. Testing one
    // axis is enough, as the four edges change together.
    if (right < left)
        return {};
    // Both edges are inclusive, hence the + 1: ink from x = 12 to 15 is 4 wide. The box is in
    // image coordinates, not relative to the area.
    return { left, top, right - left + 1, bottom - top + 1 };
}

testing::AssertionResult imagesEqual (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Equal sizes let the loop below use the same coordinates in both images. It goes row by row
    // and reports only the first pixel that differs.
    if (a.getBounds() != b.getBounds())
        return testing::AssertionFailure() << "sizes differ: " << a.getWidth() << " x " << a.getHeight()
                                           << " and " << b.getWidth() << " x " << b.getHeight();
    const auto apart = [tolerance] (juce::Colour p, juce::Colour q)
    {
        return std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
            || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance;
    };
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (apart (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs: "
                                                   << describe (a.getPixelAt (x, y)) << " and "
                                                   << describe (b.getPixelAt (x, y));
    return testing::AssertionSuccess();
}
} // namespace testsupport
