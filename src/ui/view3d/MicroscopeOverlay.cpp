// The 2D overlay over the 3D view's GL image: the reticle with its scale ruler or hair cross, a
// legend bar of one ruler step, the magnification and a faint caption in a corner.
#include "ui/theme/TypefaceStore.h"
#include "ui/view3d/MicroscopeComponent.h"
#include "ui/view3d/ViewCaption.h"
#include "ui/widgets/WidgetSupport.h"

namespace
{
using widgets::roundHalfUp;

const juce::Colour rulerColour { 0xffffffff };
const juce::Colour shadowColour { 0x70000000 };

/** Fills `path` in the shadow fill four times, moved by one pixel each way, then in the top fill. */
void fillWithShadow (juce::Graphics& g, const juce::Path& path, const juce::FillType& shadow, const juce::FillType& top)
{
    g.setFillType (shadow);
    for (const auto& [dx, dy] : { std::pair { -1.0f, 0.0f }, std::pair { 1.0f, 0.0f }, std::pair { 0.0f, -1.0f }, std::pair { 0.0f, 1.0f } })
        g.fillPath (path, juce::AffineTransform::translation (dx, dy));
    g.setFillType (top);
    g.fillPath (path);
}

juce::ColourGradient fadingGradient (juce::Colour colour, juce::Point<float> centre, float radius)
{
    juce::ColourGradient gradient (colour, centre, colour.withAlpha ((juce::uint8) 0), centre.translated (radius, 0.0f), true);
    gradient.addColour (0.45, colour);
    return gradient;
}
} // namespace

std::vector<MicroscopeComponent::RulerLevel> MicroscopeComponent::rulerLevels (float pixelsPerMm, bool imperialUnits)
{
    // Per base unit: a millimetre, or a tenth of an inch.
    const float u = imperialUnits ? pixelsPerMm * 2.54f : pixelsPerMm;
    const struct { float spacing, tick; const char* metric; const char* imperial; } levels[] = {
        { 10.0f, 20.0f, "1 cm", "1\"" },
        { 1.0f, 15.0f, "1 mm", "1/10\"" },
        { 0.1f, 10.0f, "100 \xce\xbcm", "10 mil" },
        { 0.01f, 5.0f, "10 \xce\xbcm", "1 mil" },
    };
    std::vector<RulerLevel> drawn;
    for (const auto& level : levels)
        if (level.spacing * u > 4.8f)
            drawn.push_back ({ level.spacing * u, level.tick, juce::String::fromUTF8 (imperialUnits ? level.imperial : level.metric) });
    return drawn;
}

void MicroscopeComponent::paint (juce::Graphics& g)
{
    const float s = uiScale;
    const int width = getWidth(), height = getHeight();
    const float w = (float) width;
    const auto inputsNow = readInputs();

    // The reticle's centre, moved by an Alt-drag within 45 % of the width; over the whole disc it
    // stands on the followed radius.
    const int offsetLimit = (int) (0.45f * w);
    float cx = (float) (width / 2 + juce::jlimit (-offsetLimit, offsetLimit, rulerOffset));
    const float cy = (float) (height / 2);
    if (inputsNow.discRadius * viewPixelsPerMm * 2000.0f <= w)
        cx += viewPixelsPerMm * (float) inputsNow.animation[ViewAnimation::cameraOffset].auxiliary * 1000.0f;

    const auto levels = rulerLevels (viewPixelsPerMm, imperial);
    juce::Path reticle;
    if (reticleMode == 1)
        for (const auto& level : levels)
            for (int i = 1;; ++i)
            {
                const float distance = (float) i * level.step;
                for (const float x : { cx - distance, cx + distance })
                    if (x > 0.0f && x < w)
                        reticle.addRectangle ((float) roundHalfUp (x), (float) roundHalfUp (cy), 1.0f, level.tickLength * s);
                if (distance >= w)
                    break;
            }
    if ((reticleMode == 1 || reticleMode == 2) && cx > 0.0f && cx < w)
        reticle.addRectangle ((float) roundHalfUp (cx), (float) roundHalfUp (cy - 35.0f * s), 1.0f, 70.0f * s);
    if (reticleMode == 2)
        reticle.addRectangle (cx - 35.0f * s, (float) roundHalfUp (cy), 70.0f * s, 1.0f);
    if (reticleMode == 1)
        reticle.addRectangle (0.0f, (float) (int) ((float) height * 0.5f), w, 1.0f);

    const juce::Point<float> centre (cx, cy);
    const float fadeRadius = rulerOffset == 0 ? 0.35f * w : w;
    fillWithShadow (g, reticle, fadingGradient (shadowColour, centre, fadeRadius), fadingGradient (rulerColour, centre, fadeRadius));

    // The legend bar: one step of the finest level drawn.
    const float legendStep = levels.empty() ? 0.0f : levels.back().step;
    const float right = w - 85.0f * s;
    juce::Path legend;
    for (const float x : { right, right - legendStep })
        if (x > 0.0f && x < w)
            legend.addRectangle ((float) roundHalfUp (x), (float) roundHalfUp (20.0f * s), 1.0f, 7.5f * s);
    legend.addRectangle (right - legendStep, 20.0f * s, legendStep, 1.0f);
    fillWithShadow (g, legend, juce::FillType (shadowColour), juce::FillType (rulerColour));

    g.setColour (shadowColour);
    g.fillRect (20.0f * s, 15.0f * s, 50.0f * s, 19.0f * s);
    g.fillRect (w - 75.0f * s, 15.0f * s, 50.0f * s, 19.0f * s);

    g.setColour (rulerColour);
    g.setFont (TypefaceStore::getBoldFont (15.0f * s));
    g.drawText (juce::String (inputsNow.magnification, 1) + " x\n",
                juce::Rectangle<int> (roundHalfUp (23.0f * s), roundHalfUp (14.0f * s), roundHalfUp (44.0f * s), roundHalfUp (20.0f * s)),
                juce::Justification::centred, true);
    g.drawText (levels.empty() ? juce::String() : levels.back().legend,
                juce::Rectangle<int> (width - roundHalfUp (72.0f * s), roundHalfUp (14.0f * s), roundHalfUp (44.0f * s), roundHalfUp (20.0f * s)),
                juce::Justification::centred, true);

    // In the bottom left corner, which the disc, centred and at most as high as the view, leaves
    // free; over the centre it would cover the disc's label.
    if (const auto caption = viewcaption::overlayCaption(); caption.isNotEmpty())
    {
        g.setColour (rulerColour.withAlpha ((juce::uint8) 0x7f));
        g.setFont (TypefaceStore::getBoldFont (18.0f * s));
        g.drawText (caption,
                    juce::Rectangle<int> (roundHalfUp (10.0f * s), height - roundHalfUp (30.0f * s), roundHalfUp (200.0f * s),
                                          roundHalfUp (24.0f * s)),
                    juce::Justification::centredLeft, false);
    }
}
