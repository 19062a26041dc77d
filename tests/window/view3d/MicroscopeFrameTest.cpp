// Frames of the 3D view in a visible window under Mesa: what they draw, the uniforms they leave,
// the frames they ask for, and pictures for a person.
#include "core/MessagePump.h"
#include "support/MicroscopeDriver.h"
#include "window/GlTestView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace juce::gl;

namespace
{
using A = ViewAnimation;
constexpr double pointRate = 176400.0;
constexpr double turnsPerSecond = 100.0 / 180.0; // 33 1/3 rpm

/** The view with its frames counted and read back on request. */
class FrameMicroscope : public MicroscopeComponent
{
public:
    FrameMicroscope()
    {
        setBounds (100, 100, 400, 300);
        isCtrlHeld = [] { return true; };
    }

    ~FrameMicroscope() override
    {
        shutdownOpenGL();
        removeFromDesktop();
    }

    void show()
    {
        addToDesktop (0);
        setVisible (true);
    }

    /** The scene, read back as asked (with `composed` after the overlay), then the overlay. */
    void render() override
    {
        // Only a frame that begins after the request: it has read the inputs changed before it.
        // (Frames run beside the message thread, which may ask while one is under way.)
        const bool wanted = captureRequested.load();
        const bool scene = renderScene();
        if (scene && composed)
            drawOverlay();
        ++renders;
        if (framesToKeep > 0 || wanted)
        {
            glFinish();
            GLint viewport[4] = {};
            glGetIntegerv (GL_VIEWPORT, viewport);
            const int width = viewport[2], height = viewport[3];
            const auto rgba = testsupport::readRgbaTopRowFirst (width, height);
            // The colours as drawn (an RGB image), the alpha channel beside them.
            juce::Image image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
            std::vector<juce::uint8> alpha ((size_t) (width * height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto* p = &rgba[(size_t) ((y * width + x) * 4)];
                    image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
                    alpha[(size_t) (y * width + x)] = p[3];
                }
            const juce::ScopedLock lock (capturedLock);
            if (framesToKeep > 0)
            {
                keptAlphas.push_back (alpha);
                keptFrames.push_back (image);
                --framesToKeep;
            }
            if (wanted)
            {
                captured = image;
                if (onCapture)
                    onCapture();
                captureRequested = false;
            }
        }
        if (scene && ! composed)
            drawOverlay();
    }

    /** Draws one more frame and returns its pixels (GL's image, without the overlay). */
    juce::Image capture()
    {
        captureRequested = true;
        changeInputs ([] (ViewFrameInputs&) {});
        if (! messagepump::pumpUntil ([this] { return ! captureRequested.load(); }, 30000))
            ADD_FAILURE() << "no frame within 30 s";
        const juce::ScopedLock lock (capturedLock);
        return captured;
    }

    /** Waits until no frame has come for `quietMs`. */
    void waitUntilIdle (int quietMs = 400)
    {
        for (int previous = -1; previous != renders.load();)
        {
            previous = renders.load();
            messagepump::pumpFor (quietMs);
        }
    }

    std::atomic<int> renders { 0 };
    std::atomic<int> framesToKeep { 0 };
    std::atomic<bool> captureRequested { false };
    std::atomic<bool> composed { false };
    std::function<void()> onCapture; ///< runs on the OpenGL thread right after a capture
    juce::CriticalSection capturedLock;
    std::vector<juce::Image> keptFrames;
    std::vector<std::vector<juce::uint8>> keptAlphas;
    juce::Image captured;
};

/** A groove cut from a 1 kHz tone of 15 um swing at 33 1/3 rpm, near 10 cm radius. */
std::vector<GroovePoint> toneGroove (double seconds)
{
    std::vector<GroovePoint> points;
    const auto count = (std::size_t) (seconds * pointRate);
    for (std::size_t j = 0; j < count; ++j)
    {
        const double t = (double) j / pointRate;
        const double centre = 0.1 - t * turnsPerSecond * 0.0001;
        const double swing = 15e-6 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
        points.push_back ({ centre - 30e-6 + swing, centre + 30e-6 + swing, 0.3 + t * turnsPerSecond, centre });
    }
    return points;
}

/** A side of `minutes` with statistics that wander, from 14.6 cm inwards. */
std::vector<CoarseRecord> coarseSide (double minutes)
{
    std::vector<CoarseRecord> records;
    const auto count = (std::size_t) (minutes * 60.0 * coarseRecordsPerSecond);
    const double recordsPerTurn = 60.0 / 33.333333333333336 * coarseRecordsPerSecond;
    for (std::size_t j = 0; j < count; ++j)
    {
        const double t = (double) j / coarseRecordsPerSecond;
        const double loud = 0.5 + 0.5 * std::sin (t * 0.11) * std::sin (t * 0.023);
        const double excursion = 40e-6 * loud;
        records.push_back ({ 0.146 - 0.00012 * (double) j / recordsPerTurn, excursion, -excursion, 50e-6 + 40e-6 * loud,
                             0.05 + 0.2 * loud, 80e-6 * (1.0 - loud) });
    }
    return records;
}

void setRamps (ViewFrameInputs& in)
{
    const juce::Colour cold (0xff3060ff), normal (0xff40d040), hot (0xffff3030);
    in.excursionRamp = { 5e-6f, 15e-6f, 20e-6f, 25e-6f, 35e-6f, cold, normal, hot };
    in.widthRamp = { 55e-6f, 65e-6f, 70e-6f, 75e-6f, 85e-6f, cold, normal, hot };
    in.velocityRamp = { 0.06f, 0.1f, 0.12f, 0.15f, 0.22f, cold, normal, hot };
    in.landRamp = { 10e-6f, 20e-6f, 30e-6f, 50e-6f, 70e-6f, hot, normal, cold };
}

class MicroscopeFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<FrameMicroscope>();
        driver = std::make_unique<testsupport::MicroscopeDriver> (*view);
        view->discSizeIndex = 2;
        view->setLightColours (juce::Colour (0xffffe8c0), juce::Colour (0xffc0d8ff));
        driver->setDiscRadius (0.15f);
        // The page's light-angle slider, as it restores it.
        view->changeInputs ([] (ViewFrameInputs& in) {
            setRamps (in);
            in.animation[A::lightAzimuth].auxiliary = 40.0;
        });
    }

    void TearDown() override
    {
        driver.reset();
        view.reset();
    }

    /** Shows the view and waits for its first frame with a scene; false when no context comes. */
    bool start()
    {
        view->show();
        return messagepump::pumpUntil ([this] { return view->renders.load() >= 2; }, testsupport::glWaitMs (20000));
    }

    /** Snaps the camera to its targets and waits until the frames stop. */
    void settle()
    {
        view->waitUntilIdle (200);
        view->resetAnimation();
        view->changeInputs ([] (ViewFrameInputs&) {});
        view->waitUntilIdle();
    }

    void showToneGrooveAtZoom (float zoom)
    {
        driver->showGroove (toneGroove (0.02), pointRate);
        view->setZoom (zoom);
        view->meshDetail = 4;
        view->followPosition (0.01, 0.02);
        view->updateView (false, true);
    }

    static void save (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (juce::String (ORVANE_GUI_ARTEFACTS) + "/view3d");
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** The uniform `name` of `program` as floats (count of them). */
    static std::vector<float> uniformOf (const juce::OpenGLShaderProgram& program, const char* name, int count)
    {
        std::vector<float> values ((size_t) count, -999.0f);
        const GLint location = glGetUniformLocation (program.getProgramID(), name);
        if (location >= 0)
            glGetUniformfv (program.getProgramID(), location, values.data());
        return values;
    }

    std::unique_ptr<FrameMicroscope> view;
    std::unique_ptr<testsupport::MicroscopeDriver> driver;
};

#define ORVANE_START_FRAMES()                                                            \
    if (! start())                                                                       \
        FAIL() << "the view drew no frame with a scene within " << testsupport::glWaitMs (20000) << " ms"

bool isClearColour (juce::Colour c) { return c.getRed() == 35 && c.getGreen() == 35 && c.getBlue() == 35; }
} // namespace

TEST_F (MicroscopeFrameTest, TheFirstFrameShowsOnlyTheClearColourAndTheNextTheScene)
{
    view->framesToKeep = 2;
    showToneGrooveAtZoom (4000.0f);
    ORVANE_START_FRAMES();
    ASSERT_TRUE (messagepump::pumpUntil ([this] { return view->framesToKeep.load() == 0; }, testsupport::glWaitMs (20000)));
    const juce::ScopedLock lock (view->capturedLock);
    const auto& first = view->keptFrames[0];
    for (int y = 0; y < first.getHeight(); y += 7)
        for (int x = 0; x < first.getWidth(); x += 7)
        {
            const auto c = first.getPixelAt (x, y);
            const auto alpha = view->keptAlphas[0][(size_t) (y * first.getWidth() + x)];
            ASSERT_TRUE (isClearColour (c) && alpha == 0) << x << ", " << y << ": " << c.toDisplayString (false) << " alpha " << (int) alpha;
        }
    int drawn = 0;
    for (int y = 0; y < view->keptFrames[1].getHeight(); y += 7)
        for (int x = 0; x < view->keptFrames[1].getWidth(); x += 7)
            drawn += isClearColour (view->keptFrames[1].getPixelAt (x, y)) ? 0 : 1;
    EXPECT_GT (drawn, 100) << "the second frame draws the scene";
}

TEST_F (MicroscopeFrameTest, TheGrooveInFillAndWireframeWithTheUserLightsDimmedForTheLines)
{
    showToneGrooveAtZoom (4000.0f);
    ORVANE_START_FRAMES();
    settle();
    const auto filled = view->capture();
    save (filled, "groove-1khz-fill.png");
    const auto centre = filled.getPixelAt (200, 150);
    EXPECT_FALSE (isClearColour (centre)) << "the groove's wall or the disc at the centre";

    std::vector<float> ambient, ambientFill;
    view->onCapture = [&] {
        const auto& groove = *view->getPrograms().groove.program;
        (view->readInputs().wireframe ? ambient : ambientFill) = uniformOf (groove, "lightAmbientColour", 3);
    };
    view->capture();
    view->changeInputs ([] (ViewFrameInputs& in) { in.wireframe = true; });
    const auto lines = view->capture();
    save (lines, "groove-1khz-wireframe.png");
    view->onCapture = nullptr;

    const auto light = view->readInputs().lighting.lights[0];
    ASSERT_EQ (ambientFill.size(), 3u);
    ASSERT_EQ (ambient.size(), 3u);
    EXPECT_FLOAT_EQ (ambientFill[0], light.ambientColour[0]);
    EXPECT_FLOAT_EQ (ambient[0], 0.1f * light.ambientColour[0]) << "lights 0 and 1 at a tenth for the lines";
    EXPECT_NE (lines.getPixelAt (200, 150), filled.getPixelAt (200, 150));
}

TEST_F (MicroscopeFrameTest, TheStatisticsModeClearsTheWireframeAndKeepsTheRampOfAnUnknownCategory)
{
    view->changeInputs ([] (ViewFrameInputs& in) { in.wireframe = true; });
    driver->switchMode (false);
    driver->showCoarse (coarseSide (0.5));
    view->setZoom (10.0f);
    view->updateView (false, true);
    ORVANE_START_FRAMES();
    settle();

    std::vector<float> cold, ambient;
    view->onCapture = [&] {
        const auto& programs = view->getPrograms();
        if (programs.coarseModel.isBuilt())
            cold = uniformOf (*programs.coarseModel.program, "coldColour", 3);
        ambient = uniformOf (*programs.groove.program, "lightAmbientColour", 3);
    };
    const auto disc = view->capture();
    EXPECT_FALSE (view->readInputs().wireframe);
    ASSERT_EQ (cold.size(), 3u);
    EXPECT_NEAR (cold[2], 1.0f, 1e-6) << "the excursion ramp's cold blue";
    EXPECT_FLOAT_EQ (ambient[0], view->readInputs().lighting.lights[0].ambientColour[0]) << "not dimmed";

    view->changeInputs ([] (ViewFrameInputs& in) {
        in.heatMapCategory = 5;
        in.excursionRamp.cold = juce::Colours::white;
    });
    view->capture();
    EXPECT_NEAR (cold[0], 0x30 / 255.0f, 1e-6) << "category 5 keeps the ramp uniforms of the frame before";
    view->onCapture = nullptr;

    // The spindle at the centre and a wall of the room are drawn.
    EXPECT_FALSE (isClearColour (disc.getPixelAt (200, 150)));
    EXPECT_FALSE (isClearColour (disc.getPixelAt (3, 3)));
}

TEST_F (MicroscopeFrameTest, DollyAtZoom16IsTheZoomCamera)
{
    view->setZoom (16.0f);
    view->changeInputs ([] (ViewFrameInputs& in) { in.magnificationMode = 1; });
    ORVANE_START_FRAMES();
    settle();
    const auto animation = view->readInputs().animation;
    EXPECT_EQ (animation[A::lensZoom].current, 16.0);
    EXPECT_DOUBLE_EQ (animation[A::cameraDistance].current, 0.4);
}

TEST_F (MicroscopeFrameTest, AnIdleViewDrawsNoFrames)
{
    showToneGrooveAtZoom (700.0f);
    ORVANE_START_FRAMES();
    settle();
    const int before = view->renders.load();
    int ticks = 0;
    struct Ticker : juce::Timer
    {
        int& count;
        explicit Ticker (int& c) : count (c) { startTimer (50); }
        void timerCallback() override { ++count; }
    } ticker (ticks);
    messagepump::pumpUntil ([&] { return ticks >= 10; }, 10000);
    EXPECT_GE (ticks, 10);
    EXPECT_EQ (view->renders.load(), before);
}

TEST_F (MicroscopeFrameTest, TheOverlayLiesOverTheSceneAndNoFrameHoldsTheMessageLock)
{
    showToneGrooveAtZoom (700.0f);
    ORVANE_START_FRAMES();
    settle();
    // JUCE's repaint of the component asks for a frame too; with its painting of the component
    // off, that frame also runs without the message thread's lock.
    view->repaint();
    view->repaintOverlay();
    settle();
    const auto scene = view->capture();
    view->composed = true;
    const auto frame = view->capture();

    // The overlay as the message thread paints it: where it is opaque the frame shows it, where
    // it is clear the scene.
    juce::Image overlay (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    {
        juce::Graphics g (overlay);
        view->paint (g);
    }
    int opaque = 0, clear = 0, wrong = 0;
    for (int y = 0; y < overlay.getHeight(); ++y)
        for (int x = 0; x < overlay.getWidth(); ++x)
        {
            const auto o = overlay.getPixelAt (x, y);
            const auto expected = o.getAlpha() == 255 ? o : o.getAlpha() == 0 ? scene.getPixelAt (x, y) : juce::Colour();
            if (expected.isTransparent())
                continue;
            (o.getAlpha() == 255 ? opaque : clear) += 1;
            const auto got = frame.getPixelAt (x, y);
            wrong += std::abs (got.getRed() - expected.getRed()) > 2 || std::abs (got.getGreen() - expected.getGreen()) > 2
                             || std::abs (got.getBlue() - expected.getBlue()) > 2 ? 1 : 0;
        }
    EXPECT_GT (opaque, 200) << "the reticle, legend and texts";
    EXPECT_GT (clear, 50000);
    EXPECT_EQ (wrong, 0);
    save (frame, "overlay-over-the-groove.png");

    EXPECT_GT (view->renders.load(), 4);
    EXPECT_EQ (view->getFramesUnderMessageLock(), 0);
}

TEST_F (MicroscopeFrameTest, PicturesOfAFiveMinuteSideInEachCategory)
{
    // The side in stretches that each category colours in its own way: excursion mostly hot,
    // width mostly cold, velocity mostly normal, land half hot (a narrow land is its alarm) and
    // half normal. The first half of the side lies outside, so its share of the pixels is a
    // little larger than its share of the records.
    auto records = coarseSide (5.0);
    for (std::size_t j = 0; j < records.size(); ++j)
    {
        const double part = (double) j / (double) records.size();
        const double excursion = part < 0.5 ? 40e-6 : part < 0.8 ? 20e-6 : 2e-6;
        records[j].innerExcursion = excursion;
        records[j].outerExcursion = -excursion;
        records[j].grooveWidth = part < 0.5 ? 50e-6 : part < 0.8 ? 70e-6 : 90e-6;
        records[j].velocity = part < 0.2 ? 0.3 : 0.13;
        records[j].land = part < 0.5 ? 5e-6 : 40e-6;
    }
    driver->switchMode (false);
    driver->showCoarse (std::move (records));
    view->setZoom (10.0f);
    view->changeInputs ([] (ViewFrameInputs& in) { in.animation[A::cameraTilt].target = -0.5; });
    view->updateView (false, true);
    ORVANE_START_FRAMES();
    settle();

    // Each pixel as the ramps colour it: the channel that stands out (the land ramp turns its
    // alarm, a narrow land, red). The side's stretches land on the same pixels in all four
    // pictures, so each pixel tells how the four categories coloured one stretch. Pixels blue in
    // the excursion, velocity and land pictures are the disc's glints, not the heat map: no
    // stretch is cold in velocity or land.
    enum Colour
    {
        none,
        cold,
        normal,
        hot
    };
    const auto colourAt = [] (const juce::Image& picture, int x, int y) {
        const auto c = picture.getPixelAt (x, y);
        const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
        if (b > r + 60 && b > g + 60)
            return cold;
        if (g > r + 60 && g > b + 60)
            return normal;
        if (r > g + 60 && r > b + 60)
            return hot;
        return none;
    };

    const char* names[] = { "excursion", "width", "velocity", "land" };
    std::array<juce::Image, 4> pictures;
    for (int category = 0; category < 4; ++category)
    {
        view->changeInputs ([category] (ViewFrameInputs& in) { in.heatMapCategory = category; });
        pictures[(std::size_t) category] = view->capture();
        save (pictures[(std::size_t) category], juce::String ("disc-5min-") + names[category] + ".png");
    }

    // By the excursion's colour of a stretch (hot: the first half, normal: the next 30 %, cold:
    // the rest), the colours the other three categories must give it.
    struct Expected
    {
        Colour width, land;
    };
    const std::array<Expected, 4> expected { { {}, { hot, normal }, { normal, normal }, { cold, hot } } };
    int stretchPixels[4] {}, agreeing[4] {};
    for (int y = 0; y < pictures[0].getHeight(); ++y)
        for (int x = 0; x < pictures[0].getWidth(); ++x)
        {
            const Colour e = colourAt (pictures[0], x, y), w = colourAt (pictures[1], x, y);
            const Colour v = colourAt (pictures[2], x, y), l = colourAt (pictures[3], x, y);
            if (e == none || (e == cold && v == cold && l == cold))
                continue;
            const auto& want = expected[(std::size_t) e];
            ++stretchPixels[e];
            // The first fifth of the side is hot in velocity, the rest normal.
            const bool velocityAgrees = v == normal || (e == hot && v == hot);
            agreeing[e] += w == want.width && velocityAgrees && l == want.land ? 1 : 0;
        }
    for (const Colour e : { cold, normal, hot })
    {
        SCOPED_TRACE (e == cold ? "the stretch excursion colours cold" : e == normal ? "the normal stretch" : "the hot stretch");
        EXPECT_GT (stretchPixels[e], 300);
        EXPECT_GE (agreeing[e], 0.9 * stretchPixels[e]) << agreeing[e] << " of " << stretchPixels[e] << " pixels";
    }
}
