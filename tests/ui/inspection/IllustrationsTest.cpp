/*
 * Paints the light and cutter illustrations into a recorder or an image and compares shapes,
 * colours and pixels with positions worked out by hand. The light tests go from arc geometry to
 * the menu, whose callback sets the choice and announces it through an asynchronous change
 * message. The cutter tests depend on a side effect: each paint stamps the stylus into a trail
 * image that the component keeps, so the number and order of paints matter. The last test draws
 * the illustrations and background shapes at two scales onto a sheet for viewing.
 */
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/MouseEvents.h"
#include "support/RecordingGraphics.h"
#include "support/RepaintProbe.h"
#include "ui/inspection/BackgroundShapes.h"
#include "ui/inspection/CutterIllustration.h"
#include "ui/inspection/LightIllustration.h"

using testsupport::RecordedFill;
using testsupport::pathsIn;

namespace
{
const juce::Colour firstLight { 0xfffbe8c2 }, secondLight { 0xff6db0f1 };
const juce::Colour arcColour { 0xff404040 };

// Records one paint of a light that has no parent or window. The scale is set before the size, and
// width and height are already in scaled pixels.
std::vector<RecordedFill> paintLight (int width, int height, float scale, float angle, int choice = 0)
{
    LightIllustration light;
    light.setScale (scale);
    light.setSize (width, height);
    light.lightAngle = angle;
    light.selectedChoice = choice;
    return testsupport::recordPaint (light).fills;
}

// Counts the change messages that have been delivered, which happens on the message loop and not
// at the moment of the change.
struct ChangeCounter : juce::ChangeListener
{
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
};

void expectNear (juce::Point<float> actual, juce::Point<float> expected, float tolerance = 0.05f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR (actual.y, expected.y, tolerance) << actual.toString() << " vs " << expected.toString();
}
} // namespace

TEST (LightIllustration, LightsOnTheArcAtPlusAndMinusTheAngle)
{
    const auto fills = paintLight (92, 55, 1.0f, 40.0f);

    // The arc: radius 38 around (46, 47), stroked one unit wide.
    const auto grey = pathsIn (fills, arcColour);
    ASSERT_EQ (grey.size(), 2u) << "the arc, then the rays";
    EXPECT_NEAR (grey[0].bounds.getX(), 8.0f - 0.5f, 0.05f);
    EXPECT_NEAR (grey[0].bounds.getRight(), 84.0f + 0.5f, 0.05f);
    EXPECT_NEAR (grey[0].bounds.getY(), 9.0f - 0.5f, 0.05f);

    // Each light: a glow of 14 at 0.3 of its alpha, then a dot of 6; the second light first.
    const auto first = pathsIn (fills, firstLight), second = pathsIn (fills, secondLight);
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    expectNear (first[0].bounds.getCentre(), { 21.57f, 17.89f });
    expectNear (second[0].bounds.getCentre(), { 70.43f, 17.89f });
    EXPECT_FLOAT_EQ (first[0].bounds.getWidth(), 6.0f);
    // The glow has the light's colour at a lower alpha, so it is a separate colour to the search
    // and doesn't count among the dots above.
    const auto glows = pathsIn (fills, firstLight.withMultipliedAlpha (0.3f));
    ASSERT_EQ (glows.size(), 1u);
    EXPECT_FLOAT_EQ (glows[0].bounds.getWidth(), 14.0f);
    // Fills are recorded in painting order, so the lower index is the one painted first. The order
    // shows when the lights meet, as they do at angle 0.
    const auto secondDotIndex = std::find_if (fills.begin(), fills.end(), [] (auto& f) { return f.isColour (secondLight); });
    const auto firstDotIndex = std::find_if (fills.begin(), fills.end(), [] (auto& f) { return f.isColour (firstLight); });
    EXPECT_LT (secondDotIndex, firstDotIndex);

    // The stylus glyph in grey, 16 high, in the square of 16 around the centre.
    const auto glyphs = testsupport::fillsOfKind (fills, RecordedFill::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_TRUE (glyphs[0].isColour (juce::Colour (0xffa0a0a0)));
    // The recorder holds a glyph number and not a character, so the expected number is looked up
    // in the same typeface that the fill used.
    juce::Array<int> stylus;
    juce::Array<float> offsets;
    glyphs[0].font.getTypefacePtr()->getGlyphPositions (juce::String::charToString (0xf188), stylus, offsets);
    ASSERT_EQ (stylus.size(), 1);
    EXPECT_EQ (glyphs[0].glyph, stylus[0]);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 16.0f);
    EXPECT_TRUE (juce::Rectangle<float> (38.0f, 39.0f, 16.0f, 16.0f).contains (glyphs[0].bounds.getPosition()))
        << glyphs[0].bounds.getPosition().toString();
}

// Pins down the limits for small sizes: the radius stops at 0 and the centre stays at least 8 from
// the left and top edges, so no negative radius reaches the drawing.
TEST (LightIllustration, EdgeGeometries)
{
    const struct { const char* what; int width, height; float angle; juce::Point<float> first, second; } cases[] = {
        { "angle 0: both at the top", 92, 55, 0.0f, { 46.0f, 9.0f }, { 46.0f, 9.0f } },
        { "narrower than 16: radius 0", 10, 55, 40.0f, { 8.0f, 47.0f }, { 8.0f, 47.0f } },
        { "lower than 16: centre 8 below the top", 92, 10, 90.0f, { 8.0f, 8.0f }, { 84.0f, 8.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fills = paintLight (c.width, c.height, 1.0f, c.angle);
        expectNear (pathsIn (fills, firstLight).at (0).bounds.getCentre(), c.first);
        expectNear (pathsIn (fills, secondLight).at (0).bounds.getCentre(), c.second);
    }

    // At angle 0 the two rays lie on one vertical line, one unit wide.
    const auto rays = pathsIn (paintLight (92, 55, 1.0f, 0.0f), arcColour).at (1);
    EXPECT_NEAR (rays.bounds.getWidth(), 1.0f, 0.05f);
    EXPECT_NEAR (rays.bounds.getCentreX(), 46.0f, 0.05f);

    // Scale 2 doubles every size.
    const auto big = paintLight (184, 110, 2.0f, 40.0f);
    expectNear (pathsIn (big, firstLight).at (0).bounds.getCentre(), { 43.14f, 35.78f }, 0.1f);
    EXPECT_FLOAT_EQ (pathsIn (big, firstLight).at (0).bounds.getWidth(), 12.0f);
}

// Checks the three choices and how a menu result selects one. Results count from 1, so 3 selects
// choice 2; 0, from a dismissed menu, and negative results select the first choice, and results
// that are too large select the last.
TEST (LightIllustration, ChoiceTableAndMenuResults)
{
    LightIllustration light;
    const struct { const char* name; juce::uint32 first, second; } table[] = {
        { "Complementary Colors", 0xfffbe8c2, 0xff6db0f1 },
        { "Yellow", 0xfffbe8c2, 0xfffbe8c2 },
        { "Blue", 0xff6db0f1, 0xff6db0f1 },
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (light.colourChoices[i].name, table[i].name);
        EXPECT_EQ (light.colourChoices[i].firstColour, juce::Colour (table[i].first));
        EXPECT_EQ (light.colourChoices[i].secondColour, juce::Colour (table[i].second));
    }
    EXPECT_EQ (light.selectedChoice, 0);
    EXPECT_EQ (light.lightAngle, -2.0f);

    ChangeCounter counter;
    light.addChangeListener (&counter);

    const struct { int result, choice; } results[] = { { 3, 2 }, { 2, 1 }, { 0, 0 }, { 9, 2 }, { -4, 0 } };
    for (const auto& r : results)
    {
        SCOPED_TRACE (r.result);
        // Starts from a choice that differs from the expected one, so a callback that does nothing
        // can't pass: 0 where 1 or 2 is expected, and 1 where 0 is.
        light.selectedChoice = 1 - (r.choice > 0 ? 1 : 0);  // something else
        const auto before = counter.changes;
        // The callback comes as a raw pointer. No modal manager takes it over here, so the test
        // has to own it.
        std::unique_ptr<juce::ModalComponentManager::Callback> callback (light.makeMenuCallback());
        callback->modalStateFinished (r.result);
        EXPECT_EQ (light.selectedChoice, r.choice);
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return counter.changes > before; }, 2000));
        // Keeps the message loop going a little longer, so that a second message would arrive and
        // be counted before the check.
        messagepump::pumpUntil ([] { return false; }, 50);
        EXPECT_EQ (counter.changes, before + 1) << "one change message, also for a dismissed menu";
    }
    // The counter is declared after the light and is therefore destroyed first; the light must not
    // keep a pointer to it.
    light.removeChangeListener (&counter);
}

// A menu can still be open when its illustration is deleted. The callback must notice this, since
// setting the choice would write into freed memory.
TEST (LightIllustration, AResultAfterTheIllustrationIsGoneDoesNothing)
{
    auto light = std::make_unique<LightIllustration>();
    std::unique_ptr<juce::ModalComponentManager::Callback> callback (light->makeMenuCallback());
    light.reset();
    callback->modalStateFinished (2);  // must not touch the destroyed illustration
    SUCCEED();
}

//==============================================================================
namespace
{
const juce::Colour tipColour { 0xffeeeeee }, carriageColour { 0xffc0c0c0 }, trailColour { 0xff292929 };

// A visible cutter at scale 1, with excursion and groove width left at their initial values until
// a test sets them.
struct Cutter : ::testing::Test
{
    Cutter()
    {
        cutter.setVisible (true);
        cutter.setSize (382, 250);
    }

    /** The trail's pixel at the tip of a stylus stamped with these offsets, some rows above its
        point: (50 + P, 1.1 + Q - 5) in the trail at scale 1. */
    bool markAt (float P, float Q) const
    {
        return testsupport::pixelIs (cutter.getTrail(), juce::roundToInt (50.0f + P), (int) (1.1f + Q - 5.0f), trailColour);
    }

    // Counts the pixels that aren't fully transparent; an empty trail gives 0.
    int markedPixels() const
    {
        int count = 0;
        const auto& trail = cutter.getTrail();
        for (int y = 0; y < trail.getHeight(); ++y)
            for (int x = 0; x < trail.getWidth(); ++x)
                count += trail.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    }

    CutterIllustration cutter;
};
} // namespace

// Fixes the rest position from which the later offsets are measured: the tip is centred at x 194
// and its point is at y 186. The carriage is found as two shapes, a rounded path and a rectangle
// that squares off its foot.
TEST_F (Cutter, StylusAtItsDesignPositionWithoutExcursionOrWidth)
{
    const auto fills = testsupport::recordPaint (cutter).fills;
    const auto tip = pathsIn (fills, tipColour);
    ASSERT_EQ (tip.size(), 1u);
    EXPECT_EQ (tip[0].bounds, juce::Rectangle<float> (173.0f, 165.0f, 42.0f, 21.0f));

    const auto carriage = pathsIn (fills, carriageColour);
    ASSERT_EQ (carriage.size(), 1u) << "the rounded body";
    EXPECT_EQ (carriage[0].bounds, juce::Rectangle<float> (173.0f, 138.0f, 42.0f, 28.0f));
    const auto squareFoot = std::find_if (fills.begin(), fills.end(), [] (auto& f)
                                          { return f.kind == RecordedFill::Kind::rectangle && f.isColour (carriageColour); });
    ASSERT_NE (squareFoot, fills.end());
    EXPECT_EQ (squareFoot->bounds, juce::Rectangle<float> (173.0f, 153.0f, 42.0f, 13.0f));
}

// An excursion of 10 μm moves the stylus 1.4 pixels sideways, and a groove width of 100 μm lowers
// it by 7. The tip takes both offsets, the carriage only the first.
TEST_F (Cutter, ExcursionMovesSidewaysAndWidthDownwards)
{
    cutter.excursion = 10.0e-6;
    cutter.grooveWidth = 100.0e-6;
    EXPECT_NEAR (cutter.stylusOffset().x, 1.4f, 1.0e-5f);
    EXPECT_NEAR (cutter.stylusOffset().y, 7.0f, 1.0e-5f);

    const auto fills = testsupport::recordPaint (cutter).fills;
    const auto tip = pathsIn (fills, tipColour).at (0).bounds;
    EXPECT_NEAR (tip.getCentreX(), 195.4f, 1.0e-4f);
    EXPECT_NEAR (tip.getBottom(), 193.0f, 1.0e-4f);
    EXPECT_NEAR (pathsIn (fills, carriageColour).at (0).bounds.getX(), 174.4f, 1.0e-4f) << "the carriage moves sideways only";
    EXPECT_NEAR (pathsIn (fills, carriageColour).at (0).bounds.getY(), 138.0f, 1.0e-4f);

    // The offsets are in scaled pixels and double with the scale, while excursion and width stay
    // in metres.
    cutter.setScale (2.0f);
    cutter.setSize (764, 500);
    EXPECT_NEAR (cutter.stylusOffset().x, 2.8f, 1.0e-5f);
    EXPECT_NEAR (cutter.stylusOffset().y, 14.0f, 1.0e-5f);
}

// Checks that marks pile up over several paints. The trail's middle column, 50, lies under the
// resting tip: 144 + 50 = 194.
TEST_F (Cutter, EveryPaintLeavesAMarkInTheTrail)
{
    ASSERT_TRUE (cutter.getTrail().isValid());
    EXPECT_EQ (cutter.getTrail().getBounds(), juce::Rectangle<int> (100, 60));
    EXPECT_EQ (cutter.trailArea(), juce::Rectangle<float> (144.0f, 187.0f, 100.0f, 60.0f));
    EXPECT_EQ (markedPixels(), 0);

    cutter.grooveWidth = 200.0e-6;  // Q = 14: the stamp reaches 15 pixels into the trail
    // These excursions move the stylus by -14, 0 and 14 pixels, so the marks are centred on
    // columns 36, 50 and 64, and column 43 lies clear between two of them.
    for (const double excursion : { -100.0e-6, 0.0, 100.0e-6 })
    {
        cutter.excursion = excursion;
        testsupport::snapshot (cutter);
    }
    EXPECT_TRUE (markAt (-14.0f, 14.0f));
    EXPECT_TRUE (markAt (0.0f, 14.0f));
    EXPECT_TRUE (markAt (14.0f, 14.0f));
    EXPECT_TRUE (testsupport::pixelIs (cutter.getTrail(), 43, 10, juce::Colours::transparentBlack)) << "marks stay apart";

    // The trail shows under the tip: the mark of the first paint is on screen at (144 + 36, 187 + 10).
    const auto image = testsupport::snapshot (cutter);
    EXPECT_TRUE (testsupport::pixelIs (image, 180, 197, trailColour));
}

TEST_F (Cutter, PressesAndLayoutsClearTheTrail)
{
    cutter.grooveWidth = 200.0e-6;
    testsupport::snapshot (cutter);
    const auto marked = markedPixels();
    ASSERT_GT (marked, 0);

    auto& probe = testsupport::RepaintProbe::attach (cutter);
    // A press in the upper half, the middle row included, leaves the trail alone and asks for no
    // repaint.
    cutter.mouseDown (testsupport::mouseEvent (cutter, { 100.0f, 125.0f }));  // y = height / 2 is the upper half
    EXPECT_EQ (markedPixels(), marked);
    EXPECT_TRUE (probe.areas.empty());

    cutter.mouseDown (testsupport::mouseEvent (cutter, { 100.0f, 126.0f }));
    EXPECT_EQ (markedPixels(), 0);
    // Clearing repaints the trail's surroundings once and not the whole component.
    ASSERT_EQ (probe.areas.size(), 1u);
    EXPECT_EQ (probe.areas[0], juce::Rectangle<int> (144, 186, 100, 60));
    cutter.setCachedComponentImage (nullptr);

    testsupport::snapshot (cutter);
    ASSERT_GT (markedPixels(), 0);
    // One pixel more in height is enough, because the trail is made anew with each layout.
    cutter.setSize (382, 251);
    EXPECT_EQ (markedPixels(), 0) << "a new layout starts a new trail";

    // At scale 0 the trail image would have no size. Painting and pressing in the lower half,
    // which would otherwise clear it, must both cope with the invalid image.
    cutter.setScale (0.0f);  // no trail at all: paints skip it
    EXPECT_FALSE (cutter.getTrail().isValid());
    testsupport::recordPaint (cutter);
    cutter.mouseDown (testsupport::mouseEvent (cutter, { 100.0f, 200.0f }));
}

// The area is scaled from its design size, 90 x 1.5 = 135 and so on. It isn't cut to the
// component: at scale 1.5 it ends at x 450, although the cutter here is still 382 wide.
TEST_F (Cutter, MovingPartsAreaCoversTheMovingDrawing)
{
    EXPECT_EQ (cutter.movingPartsArea(), juce::Rectangle<int> (90, 36, 210, 188));
    cutter.setScale (1.5f);
    EXPECT_EQ (cutter.movingPartsArea(), juce::Rectangle<int> (135, 54, 315, 282));
}

// Makes a picture for the eye and compares no pixels; the one check is that the file was written.
// Every row is drawn at scales 1 and 2, with sizes scaled by the row itself.
TEST (InspectionIllustrations, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 2.0f });
    const auto onPanel = [] (juce::Component& c)
    {
        return testsupport::paintedOn (c, juce::Colour (0xff1a1a1a));
    };
    // The drawing function holds the choice by reference, so it relies on addRow running it before
    // the loop moves on.
    for (int choice = 0; choice < 3; ++choice)
        sheet.addRow ("light illustration, choice " + juce::String (choice), [&] (float scale)
        {
            LightIllustration light;
            light.setScale (scale);
            light.setSize (juce::roundToInt (92 * scale), juce::roundToInt (55 * scale));
            light.lightAngle = 40.0f;
            light.selectedChoice = choice;
            return onPanel (light);
        });
    sheet.addRow ("cutter: three stylus positions", [&] (float scale)
    {
        CutterIllustration cutter;
        cutter.setScale (scale);
        cutter.setSize (juce::roundToInt (382 * scale), juce::roundToInt (250 * scale));
        cutter.grooveWidth = 120.0e-6;
        for (const double excursion : { -60.0e-6, 20.0e-6, 60.0e-6 })
        {
            cutter.excursion = excursion;
            // The snapshot itself is dropped; it is taken for the mark it leaves in the trail, so
            // that the sheet shows three of them.
            testsupport::snapshot (cutter);
        }
        return onPanel (cutter);
    });
    sheet.addRow ("colour circle, background button, background rect", [&] (float scale)
    {
        juce::Component holder;
        holder.setSize (juce::roundToInt (140 * scale), juce::roundToInt (40 * scale));
        ColourCircle circle;
        circle.colour = juce::Colour (0xfffe8fb5);
        circle.setBounds (juce::Rectangle<int> (0, 0, 12, 12) * scale);
        BackgroundButton tab;
        tab.setBounds (juce::Rectangle<int> (20, 0, 82, 30) * scale);
        BackgroundRect bar;
        bar.setBounds (juce::Rectangle<int> (20, 30, 82, 6) * scale);
        // The holder doesn't own its children. They are declared after it and so are destroyed
        // first, each one leaving its parent as it goes.
        for (auto* c : std::initializer_list<juce::Component*> { &circle, &tab, &bar })
            holder.addAndMakeVisible (c);
        return onPanel (holder);
    });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
