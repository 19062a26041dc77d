#include "ui/view3d/MicroscopeComponent.h"

#include "framework/resources/EmbeddedResources.h"
#include "ui/framework/DisplayMetrics.h"
#include "ui/inspection/ListenerWalk.h"
#include "ui/view3d/GrooveMesh.h"
#include "ui/view3d/ViewScale.h"

using namespace juce::gl;

namespace
{
/** r(c): c x scale + 0.5 truncated, the rounding of the overlay's strip sizes. */
int scaledRound (float c, float scale) { return (int) (c * scale + 0.5f); }

juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const char* data = findEmbeddedResource (name, size);
    return data != nullptr ? loadTextureImage (data, size) : juce::Image();
}

/** Decodes an embedded image without the environment caption. */
juce::Image plainEmbeddedImage (const char* name)
{
    int size = 0;
    const char* data = findEmbeddedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}
} // namespace

void MicroscopeComponent::configureContext (juce::OpenGLContext& context)
{
    juce::OpenGLPixelFormat pixelFormat (8, 8, 16, 0);
    pixelFormat.multisamplingLevel = 8;
    context.setPixelFormat (pixelFormat);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setMultisamplingEnabled (true);
    context.setContinuousRepainting (false);
}

MicroscopeComponent::MicroscopeComponent()
{
    configureContext (openGLContext);

    const float clamped = juce::jlimit (minZoom, maxZoom, 32.0f);
    if (clamped != getZoom())
    {
        setZoom (clamped);
        updateView (false, false);
    }
}

MicroscopeComponent::~MicroscopeComponent()
{
    // Detaching makes JUCE run shutdown on the OpenGL thread and wait for it, before any member
    // goes.
    shutdownOpenGL();
}

void MicroscopeComponent::addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
void MicroscopeComponent::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

ViewFrameInputs MicroscopeComponent::readInputs() const
{
    const juce::ScopedLock lock (inputsLock);
    return inputs;
}

float MicroscopeComponent::getZoom() const
{
    const juce::ScopedLock lock (inputsLock);
    return inputs.zoom;
}

void MicroscopeComponent::setZoom (float newZoom)
{
    const juce::ScopedLock lock (inputsLock);
    inputs.zoom = juce::jlimit (minZoom, maxZoom, newZoom);
}

bool MicroscopeComponent::isGrooveMicroscopeMode() const
{
    const juce::ScopedLock lock (inputsLock);
    return inputs.grooveMicroscopeMode;
}

float MicroscopeComponent::getMagnification() const
{
    const juce::ScopedLock lock (inputsLock);
    return inputs.magnification;
}

void MicroscopeComponent::requestFrame()
{
    ++frameRequests;
    openGLContext.triggerRepaint();
}

void MicroscopeComponent::resetAnimation()
{
    const juce::ScopedLock lock (inputsLock);
    inputs.animation.reset();
}

//==============================================================================
std::array<juce::Rectangle<int>, 2> MicroscopeComponent::rulerStrips (int width, int height, float scale, int reticle)
{
    const juce::Rectangle<int> top (0, 0, width, std::min (height, scaledRound (40.0f, scale)));
    if (reticle == 3)
        return { top, {} };
    const int y0 = std::max (0, height / 2 - scaledRound (40.0f, scale));
    const int y1 = std::min (height, height / 2 - scaledRound (40.0f, scale) + scaledRound (80.0f, scale));
    return { top, juce::Rectangle<int> (0, y0, width, std::max (0, y1 - y0)) };
}

void MicroscopeComponent::mouseDown (const juce::MouseEvent& e)
{
    callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.microscopePressed (e); });
}

void MicroscopeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.microscopeAltDragged (e); });
    else
        callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.microscopeDragged (e); });
}

void MicroscopeComponent::mouseUp (const juce::MouseEvent&)
{
    if (rulerOffset == 0)
        return;
    rulerOffset = 0;
    for (const auto& strip : rulerStrips (getWidth(), getHeight(), uiScale, reticleMode))
        if (! strip.isEmpty())
            repaint (strip);
}

void MicroscopeComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float zoom = getZoom();
    // A wheel event without vertical movement zooms out too.
    const float stepped = juce::jlimit (minZoom, maxZoom, wheel.deltaY > 0.0f ? zoom * 1.2f : zoom / 1.2f);
    if (stepped == zoom)
        return;
    setZoom (stepped);
    updateView (false, false);
}

void MicroscopeComponent::resized()
{
    {
        const juce::ScopedLock lock (inputsLock);
        inputs.width = getWidth();
        inputs.height = getHeight();
    }
    updateView (false, true);
}

void MicroscopeComponent::paint (juce::Graphics&)
{
}

//==============================================================================
std::size_t MicroscopeComponent::usableGroovePoints() const
{
    if (groovePoints == nullptr)
        return 0;
    return (std::size_t) std::min<std::uint64_t> (groovePointCount, groovePoints->size());
}

void MicroscopeComponent::updateView (bool skipRulerRepaint, bool rebuild)
{
    displayPixelsPerMm = displaymetrics::forComponent (*this).pixelsPerMm();

    ViewScaleInputs scaleInputs;
    scaleInputs.width = getWidth();
    scaleInputs.height = getHeight();
    scaleInputs.maxZoom = maxZoom;
    scaleInputs.displayPixelsPerMm = displayPixelsPerMm;
    {
        const juce::ScopedLock lock (inputsLock);
        scaleInputs.zoom = inputs.zoom;
        scaleInputs.discRadius = inputs.discRadius;
        scaleInputs.discStatisticsMode = ! inputs.grooveMicroscopeMode;
        scaleInputs.cameraOffset = inputs.animation[ViewAnimation::cameraOffset].current;
    }
    const auto scale = computeViewScale (scaleInputs);

    viewPixelsPerMm = scale.viewPixelsPerMm;
    visibleAngleStart = scale.visibleAngleStart;
    visibleAngleEnd = scale.visibleAngleEnd;
    lodStep = scale.automaticStep;
    {
        const juce::ScopedLock lock (inputsLock);
        inputs.magnification = scale.magnification;
        auto& animation = inputs.animation;
        using A = ViewAnimation;
        if (scale.overview)
        {
            animation[A::cameraOffset].target = 0.0;
            animation[A::lightAzimuth].target = 95.0;
            animation[A::spareValue].target = animation[A::cameraTilt].current;
            animation[A::lightElevation].target = 1.2;
        }
        else
        {
            for (auto value : { A::cameraOffset, A::lightAzimuth, A::spareValue, A::lightElevation })
                animation[value].target = animation[value].auxiliary;
        }
    }

    if (! rebuild)
        requestFrame();
    else if ((groovePoints != nullptr && ! scale.overview) || (coarseRecords != nullptr && scale.overview))
        rebuildMesh();

    if (! skipRulerRepaint)
        for (const auto& strip : rulerStrips (getWidth(), getHeight(), uiScale, reticleMode))
            if (! strip.isEmpty())
                repaint (strip);
}

void MicroscopeComponent::rebuildMesh()
{
    const juce::ScopedLock lock (meshLock);
    if (isGrooveMicroscopeMode())
    {
        if (meshes[grooveSlot] == nullptr)
            return;

        int step = lodStep;
        if (meshDetail >= 0 && meshDetail <= 4)
        {
            step = 5 - meshDetail;
            lodStep = step;
        }
        const auto* points = groovePoints != nullptr ? groovePoints->data() : nullptr;
        const auto count = usableGroovePoints();
        meshes[grooveSlot]->standardStaging().publish ([&] (auto& vertices, auto& indices) {
            groovemesh::build (points, count, step, vertices, indices);
        });
    }
}

//==============================================================================
void MicroscopeComponent::initialise()
{
    {
        const juce::ScopedLock lock (inputsLock);
        inputs.lighting.setFixedRecords();
    }

    {
        const juce::ScopedLock lock (meshLock);
        for (int slot = 0; slot < numMeshSlots; ++slot)
        {
            auto& mesh = meshes[(std::size_t) slot];
            mesh.reset();
            mesh = std::make_unique<GlMesh> (openGLContext, slot >= discBodySlot, slot == coarseSlot);
        }
    }

    texturesLoaded = false;
    programs.compileShaders (openGLContext, ! isGrooveMicroscopeMode());
    resetAnimation();
    {
        const juce::ScopedLock lock (inputsLock);
        inputs.skipNextFrame = true;
    }
    requestFrame();

    // The view update reads the component's size, the desktop and the editor's data: it runs on
    // the message thread.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MicroscopeComponent> (this)] {
        if (safe != nullptr)
            safe->updateView (true, true);
    });
}

void MicroscopeComponent::shutdown()
{
    programs.groove.release();
    programs.wireframe.release();
    {
        const juce::ScopedLock lock (meshLock);
        for (auto slot : { grooveSlot, coarseSlot, discBodySlot, centrePlateSlot, labelSlot, roomSlot, spindleSlot })
            meshes[(std::size_t) slot].reset();
    }
    environmentMap.release();
    reflectivityMap.release();
    labelTexture.release();
    programs.coarseModel.release();
    programs.background.release();
    programs.texture.release();
    texturesLoaded = false;
}

void MicroscopeComponent::loadTextures()
{
    const auto walls = embeddedImage ("environmentWalls_jpg");
    const juce::Image environmentFaces[6] = { walls, walls, embeddedImage ("environmentFarWall_jpg"), walls,
                                              embeddedImage ("environmentCeiling_jpg"), embeddedImage ("environmentFloor_jpg") };
    for (int face = 0; face < 6; ++face)
        environmentMap.loadCubeFace (environmentFaces[face], face);

    const auto reflectiveWalls = plainEmbeddedImage ("reflectivityWalls_png");
    for (int face = 0; face < 5; ++face)
        reflectivityMap.loadCubeFace (reflectiveWalls, face);
    reflectivityMap.loadCubeFace (plainEmbeddedImage ("reflectivityFloor_png"), 5);

    labelTexture.load2D (plainEmbeddedImage ("label_png"));
    texturesLoaded = true;
}

void MicroscopeComponent::render()
{
    ViewFrameInputs frame;
    bool skip = false;
    {
        const juce::ScopedLock lock (inputsLock);
        frame = inputs;
        skip = inputs.skipNextFrame;
        inputs.skipNextFrame = false;
    }

    const float renderingScale = (float) openGLContext.getRenderingScale();
    glViewport (0, 0, (GLsizei) std::nearbyint ((float) frame.width * renderingScale),
                (GLsizei) std::nearbyint ((float) frame.height * renderingScale));
    glClearColor (0.13725491f, 0.13725491f, 0.13725491f, 0.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (! texturesLoaded)
        loadTextures();

    if (skip)
    {
        requestFrame();
        return;
    }
}
