/*
 * Connects the mouse, the component's size and the cut data with a 3D picture that JUCE's OpenGL
 * thread draws. Setters store their values in `inputs` under `inputsLock`; `updateView` then
 * derives the scale from them, sets the animation targets and either requests a frame or has the
 * mesh rebuilt. Groove meshes are built by a job on the preparation thread and reach their slot
 * through `publishGrooveMesh`, while `meshLock` guards slots that exist only between `initialise`
 * and `shutdown`. While the context is attached, the 2D drawing is painted into an image on the
 * message thread and handed over under `overlayLock`.
 */
#include "ui/view3d/MicroscopeComponent.h"

#include "ui/framework/DisplayMetrics.h"
#include "ui/theme/ScalableComp.h"
#include "ui/view3d/DiscModel.h"
#include "ui/view3d/GlDisplayWarmUp.h"
#include "ui/view3d/GrooveMesh.h"
#include "ui/view3d/ViewScale.h"
#include "ui/widgets/WidgetSupport.h"

using namespace juce::gl;

void MicroscopeComponent::configureContext (juce::OpenGLContext& context)
{
    // Eight bits per colour channel and for alpha, a 16-bit depth buffer, no stencil. JUCE reads
    // the format and the required version when the context attaches, so both have to be set before
    // that.
    juce::OpenGLPixelFormat pixelFormat (8, 8, 16, 0);
    pixelFormat.multisamplingLevel = 8;
    context.setPixelFormat (pixelFormat);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setMultisamplingEnabled (true);
    // Frames are drawn on request, so a change that should become visible has to end in
    // `requestFrame`.
    context.setContinuousRepainting (false);
    // JUCE then does not paint the component over the 3D picture; `handleAsyncUpdate` calls
    // `paint` itself.
    context.setComponentPaintingEnabled (false);
}

MicroscopeComponent::MicroscopeComponent()
{
    configureContext (openGLContext);

    // The context is made on the message thread once the view shows: the driver's first contact
    // with the display is had here, off it.
    preparation.post (warmUpLane, [] (const PreparationThread::StopCheck&) {
        gldisplay::warmUp();
        return PreparationThread::Delivery();
    });

    const float clamped = juce::jlimit (minZoom, maxZoom, 32.0f);
    if (clamped != getZoom())
    {
        setZoom (clamped);
        updateView (false, false);
    }
}

MicroscopeComponent::~MicroscopeComponent()
{
    // Its jobs publish into the mesh slots: the worker goes before the context.
    preparation.stop();
    // Detaching makes JUCE run shutdown on the OpenGL thread and wait for it, before any member
    // goes.
    shutdownOpenGL();
    // `repaintOverlay` may have queued an update; its callback must not run on a component that is
    // being destroyed.
    cancelPendingUpdate();
}

void MicroscopeComponent::addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
void MicroscopeComponent::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

// Returns a copy taken under one lock, so that the caller works with values that belong together
// while the message thread goes on changing them.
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

// Only stores the limited zoom. The scale, the magnification and the picture follow when the
// caller runs `updateView` afterwards, as the constructor and the wheel handler do.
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
    const auto r = [scale] (float length) { return ScalableComp::scaledLength (length, scale); };
    const juce::Rectangle<int> top (0, 0, width, std::min (height, r (40.0f)));
    // The empty second rectangle is skipped by `repaintRulerStrips`.
    if (reticle == 3)
        return { top, {} };
    // Both ends are worked out from the unclamped top and then cut to the view. With lengths of 40
    // and 80 pixels, a height of 400 gives 160 to 240; a height of 60 gives -10 to 70, cut to 0 to
    // 60.
    const int y0 = std::max (0, height / 2 - r (40.0f));
    const int y1 = std::min (height, height / 2 - r (40.0f) + r (80.0f));
    return { top, juce::Rectangle<int> (0, y0, width, std::max (0, y1 - y0)) };
}

void MicroscopeComponent::repaintRulerStrips (bool withCrossBand)
{
    // With a context attached the 2D drawing is one image that is painted anew as a whole, so
    // single strips cannot be refreshed.
    if (openGLContext.isAttached())
    {
        repaintOverlay();
        return;
    }
    // Any mode other than 3 yields the cross band, so passing 1 includes it even while
    // `reticleMode` is 3.
    for (const auto& strip : rulerStrips (getWidth(), getHeight(), uiScale, withCrossBand ? 1 : reticleMode))
        if (! strip.isEmpty())
            repaint (strip);
}

void MicroscopeComponent::repaintOverlay()
{
    // The asynchronous update merges several requests made before the message loop runs into one
    // painting.
    if (openGLContext.isAttached())
        triggerAsyncUpdate();
    else
        repaint();
}

void MicroscopeComponent::handleAsyncUpdate()
{
    // The frame's pixels: the component's size times the display's scale, rounded as the frame
    // rounds its viewport.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    // `nearbyint` rounds halves to even in the default rounding mode: at a scale of 1.5, 333 gives
    // 499.5 and becomes 500, while 331 gives 496.5 and becomes 496.
    const auto pixels = [scale = display->scale] (int length) { return (int) std::nearbyint ((float) length * (float) scale); };
    const int width = pixels (getWidth()), height = pixels (getHeight());
    if (width <= 0 || height <= 0)
        return;

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // The factors come from the rounded pixel size, not from the display's scale, so that the
        // painting ends exactly at the image's edge: 496 / 331 rather than 1.5.
        g.addTransform (juce::AffineTransform::scale ((float) width / (float) getWidth(), (float) height / (float) getHeight()));
        paint (g);
    }
    {
        // Painting is finished by now. `juce::Image` shares its pixels by reference count, so the
        // lock is held just for a change of handle.
        const juce::ScopedLock lock (overlayLock);
        pendingOverlay = image;
    }
    requestFrame();
}

void MicroscopeComponent::mouseDown (const juce::MouseEvent& e)
{
    widgets::callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.microscopePressed (e); });
}

void MicroscopeComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The modifier is looked at on each drag event, so pressing or letting go of Alt in mid-drag
    // switches the callback at once.
    if (e.mods.isAltDown())
        widgets::callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.microscopeAltDragged (e); });
    else
        widgets::callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.microscopeDragged (e); });
}

void MicroscopeComponent::mouseUp (const juce::MouseEvent&)
{
    if (rulerOffset == 0)
        return;
    rulerOffset = 0;
    repaintRulerStrips();
}

void MicroscopeComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float zoom = getZoom();
    // A wheel event without vertical movement zooms out too.
    const float stepped = juce::jlimit (minZoom, maxZoom, wheel.deltaY > 0.0f ? zoom * 1.2f : zoom / 1.2f);
    // At either zoom limit a further step in that direction changes nothing and costs no update.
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
    // The size goes into the scale, and with it into the automatic step that `rebuildMesh` may
    // use, hence the rebuild.
    updateView (false, true);
}

//==============================================================================
std::size_t MicroscopeComponent::usableGroovePoints() const
{
    if (groovePoints == nullptr)
        return 0;
    // The announced count may be larger than the vector; the smaller of the two keeps the mesh job
    // within the array.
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
        // The inputs are copied in one go and the lock is released for the calculation; the
        // results are written back under a second lock below.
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
            // Only the targets change here. The `auxiliary` values keep what the close-up needs,
            // and the other branch returns to them when the overview ends.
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

    // A rebuild asks for no frame at this point: a groove mesh requests its own once
    // `publishGrooveMesh` has handed it over.
    if (! rebuild)
        requestFrame();
    else if ((groovePoints != nullptr && ! scale.overview) || (coarseRecords != nullptr && scale.overview))
        rebuildMesh();

    if (! skipRulerRepaint)
        repaintRulerStrips();
}

void MicroscopeComponent::rebuildMesh()
{
    if (isGrooveMicroscopeMode())
    {
        int step = lodStep;
        if (meshDetail >= 0 && meshDetail <= 4)
        {
            // A detail of 4 takes the points one at a time and 0 takes them five at a time; a
            // value outside 0 to 4 leaves the automatic step in force.
            step = 5 - meshDetail;
            lodStep = step;
        }
        // The points stay as they are until setGroovePoints, which waits for this job to end.
        const auto* points = groovePoints != nullptr ? groovePoints->data() : nullptr;
        const auto count = usableGroovePoints();
        // The job gets pointer, count and step by value, so it does not read members that the
        // message thread may change. A stopped build returns false and publishes nothing, which
        // leaves the last mesh in place. With a count of 0 the build succeeds with empty arrays,
        // and these are published.
        preparation.post (grooveMeshLane, [this, points, count, step] (const PreparationThread::StopCheck& stop) {
            GrooveMeshData mesh;
            try
            {
                if (groovemesh::build (points, count, step, mesh.vertices, mesh.indices, [&stop] { return stop.shouldStop(); }))
                {
                    publishGrooveMesh (std::move (mesh));
                    ++grooveMeshesBuilt;
                }
            }
            catch (const std::bad_alloc&)
            {
                // No room for the mesh: the frame keeps the last one.
            }
            return PreparationThread::Delivery();
        });
        return;
    }

    // Unlike the groove mesh, the coarse mesh is built right here on the calling thread, with the
    // lock held until it is published. Without a context there is no slot and nothing is kept;
    // `initialise` has the view updated again later.
    const juce::ScopedLock lock (meshLock);
    if (meshes[coarseSlot] == nullptr)
        return;

    static const std::vector<CoarseRecord> noRecords;
    const auto& records = coarseRecords != nullptr ? *coarseRecords : noRecords;
    // Seconds per turn times records per second: at 33 1/3 rpm a turn lasts 1.8 s, which at 195
    // records per second makes 351 records.
    const double recordsPerTurn = 60.0 / rpm * dataRate;
    meshes[coarseSlot]->coarseStaging().publish ([&] (auto& vertices, auto& indices) {
        discmodel::buildCoarseMesh (records, recordsPerTurn, discSizeIndex, vertices, indices);
    });
}

// Called from the mesh job, from `setGroovePoints` and from `initialise`, thus from different
// threads. `MeshStaging` allows one publisher at a time, and holding `meshLock` around the publish
// ensures that.
void MicroscopeComponent::publishGrooveMesh (GrooveMeshData&& mesh)
{
    {
        const juce::ScopedLock lock (meshLock);
        if (meshes[grooveSlot] == nullptr)
        {
            // There is no context yet, or no longer one: the mesh waits here until `initialise`
            // has made the slots. A newer mesh replaces one that is still waiting.
            unpublishedGrooveMesh = std::make_unique<GrooveMeshData> (std::move (mesh));
            return;
        }
        unpublishedGrooveMesh.reset();
        // `publish` has emptied the block before this runs, so swapping hands over the finished
        // arrays without copying and leaves `mesh` with the block's old, empty ones.
        meshes[grooveSlot]->standardStaging().publish ([&mesh] (auto& vertices, auto& indices) {
            vertices.swap (mesh.vertices);
            indices.swap (mesh.indices);
        });
    }
    requestFrame();
}

// Keeps the pointer, not a copy: the vector must stay alive and its storage in place until a later
// call has replaced it.
void MicroscopeComponent::setGroovePoints (const std::vector<GroovePoint>* points, std::uint64_t count)
{
    // The running job reads the old vector through a raw pointer. It has to be over before the
    // caller may change or free those points, so this comes first.
    preparation.cancelAndWait (grooveMeshLane);
    {
        const juce::ScopedLock lock (meshLock);
        // A mesh still waiting for a context was built from the old points and would otherwise be
        // shown by `initialise`.
        unpublishedGrooveMesh.reset();
        groovePoints = points;
        groovePointCount = count;
    }
    // No points: no groove drawn from the old ones meanwhile.
    if (points == nullptr)
        publishGrooveMesh ({});
    else
        updateView (true, true);
}

void MicroscopeComponent::buildDiscBodyMesh (float radius)
{
    if (auto& mesh = meshes[discBodySlot]; mesh != nullptr)
        mesh->standardStaging().publish ([radius] (auto& vertices, auto& indices) {
            discmodel::buildDiscBody (radius, vertices, indices);
        });
}

//==============================================================================
void MicroscopeComponent::followPosition (double position, double total)
{
    double radius = 0.0, revolutions = 0.0;
    const auto indexOf = [] (double scaled, double first, std::size_t count) -> std::size_t {
        // An index out of a time that is not a number (no length) is the first.
        if (! std::isfinite (scaled))
            return 0;
        const double k = std::trunc (scaled);
        if (k < first)
            return 0;
        // `count` must be at least 1; both uses below have returned already when there is no data.
        // In groove mode with 1000 points, half the total time gives 500.5, truncated to 500, and
        // so index 501; the very end gives 1001, limited to 999.
        return (std::size_t) std::min (k - first, (double) count - 1.0);
    };

    if (isGrooveMicroscopeMode())
    {
        if (groovePoints == nullptr || groovePointCount == 0)
            return;
        const auto n = (double) groovePointCount;
        // Point k + 1 for the time's point k (rounded), the first from k = -1 on.
        const auto i = indexOf (n * position / total + 0.5, -1.0, (std::size_t) groovePointCount);
        // The index is worked out from the announced count, so it can lie beyond the points
        // present. The view then stays where it is.
        if (i >= groovePoints->size())
            return;
        radius = (*groovePoints)[i].centre;
        revolutions = (*groovePoints)[i].turnFraction;
    }
    else
    {
        if (coarseRecords == nullptr || coarseRecords->empty())
            return;
        const auto n = coarseRecords->size();
        const auto i = indexOf ((double) n * position / total, 0.0, n);
        radius = (*coarseRecords)[i].radius;
        // Whole turns count here, whereas groove mode takes the stored fraction: 9 s at 33 1/3 rpm
        // are 5 revolutions.
        revolutions = position / (60.0 / rpm);
    }

    followedPosition = position;
    const auto& size = discmodel::discSize (discSizeIndex);
    // Keeps the camera within the recorded zone of the chosen disc size, even for a radius outside
    // it.
    const auto r = (double) juce::jlimit ((float) discmodel::radiusOf (size.minimumRecorded),
                                          (float) discmodel::radiusOf (size.maximumRecorded), (float) radius);
    const bool jump = isCtrlHeld();
    changeInputs ([&] (ViewFrameInputs& in) {
        auto& offset = in.animation[ViewAnimation::cameraOffset];
        // Stored even when the target below stays untouched, so that `updateView` can send the
        // camera to the right radius once the overview ends.
        offset.auxiliary = r;
        // The right side is the disc's diameter in pixels, from a radius in metres: 0.15 m at 2
        // pixels per mm makes 600. A view 500 pixels wide follows the position, one 800 wide shows
        // the whole disc and does not.
        if ((float) getWidth() < in.discRadius * viewPixelsPerMm * 2000.0f)
        {
            offset.target = r;
            if (jump)
                offset.snapToTarget();
        }

        // The place under the camera: the disc turned back by the revolutions, a quarter turn on.
        auto& rotation = in.animation[ViewAnimation::discRotation];
        rotation.target = (double) ((float) revolutions * -3.1415927f * 2.0f) - 1.5707963705062866;
        if (jump)
            rotation.snapToTarget();
    });
    // The position changes the camera and the rotation but not the geometry, so no mesh is
    // rebuilt.
    updateView (false, false);
}

void MicroscopeComponent::setLightColours (juce::Colour first, juce::Colour second)
{
    const auto lightFrom = [] (juce::Colour colour) {
        const float r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
        // The record starts from its defaults and replaces the old light completely, so a field
        // not set here does not survive a change of colour.
        LightRecord light;
        light.ambientColour = { 0.35f * r, 0.34f * g, 0.33f * b };
        light.diffuseColour = { r, 0.928f * g, 0.8925f * b };
        light.specularColour = { r, g, b };
        light.maxDistance = 1.5f;
        return light;
    };

    changeInputs ([&] (ViewFrameInputs& in) {
        auto& lighting = in.lighting;
        lighting.lights[0] = lightFrom (first);
        lighting.lights[1] = lightFrom (second);

        // Ambient, diffuse and specular colours, shininess, reflectivity, rim colour, threshold
        // and amount; the rim takes the first light's tint.
        const auto rim = lighting.lights[0].ambientColour;
        lighting.materials[0] = { { 0.005f, 0.005f, 0.004f }, { 0.013f, 0.013f, 0.012f }, { 0.29f, 0.29f, 0.29f }, 64.0f, 0.06f, rim, 0.9f, 0.1f };
        lighting.materials[2] = { { 0.25f, 0.25f, 0.25f }, { 0.4f, 0.4f, 0.4f }, { 0.8f, 0.8f, 0.8f }, 64.0f, 0.65f, rim, 0.6f, 0.6f };
    });
}

ViewAnimation MicroscopeComponent::stepAnimation()
{
    const double now = clockMs();
    const juce::ScopedLock lock (inputsLock);
    inputs.animation.step (now);
    // The copy is taken under the same lock as the step, so the caller gets exactly the state this
    // step produced.
    return inputs.animation;
}

// Continuous repainting is off, so a movement goes on only if another frame is requested while
// values are still under way. The request is made after the lock is released.
void MicroscopeComponent::requestFrameWhileAnimating()
{
    bool moving = false;
    {
        const juce::ScopedLock lock (inputsLock);
        moving = inputs.animation.takeNeedsFrame();
    }
    if (moving)
        requestFrame();
}

//==============================================================================
void MicroscopeComponent::initialise()
{
    {
        const juce::ScopedLock lock (inputsLock);
        inputs.lighting.setFixedRecords();
    }

    {
        // The worker may be publishing at this moment; it must find either no slot or a complete
        // one.
        const juce::ScopedLock lock (meshLock);
        for (int slot = 0; slot < numMeshSlots; ++slot)
        {
            auto& mesh = meshes[(std::size_t) slot];
            mesh.reset();
            mesh = std::make_unique<GlMesh> (openGLContext, slot >= discBodySlot, slot == coarseSlot);
        }
    }
    // A groove mesh the worker finished before the context started.
    if (auto kept = [this] { const juce::ScopedLock lock (meshLock); return std::move (unpublishedGrooveMesh); }())
        publishGrooveMesh (std::move (*kept));

    // Compiling the programs takes seconds on a software renderer: the view shows its
    // background meanwhile, not what the window held before.
    glClearColor (backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(), backgroundColour.getFloatBlue(), 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    openGLContext.swapBuffers();

    texturesLoaded = false;
    programs.compileShaders (openGLContext, ! isGrooveMicroscopeMode());
    // Decoding the images takes seconds on a loaded machine. JUCE runs this without the message
    // thread, but a frame that it draws for a 2D repaint holds it: the images load here.
    loadTextures();
    resetAnimation();
    {
        const juce::ScopedLock lock (inputsLock);
        inputs.skipNextFrame = true;
        // A new context has new, empty meshes: its first frame builds the fixed objects.
        inputs.staticMeshesDirty = true;
    }
    requestFrame();

    // The view update reads the component's size, the desktop and the editor's data: it runs on
    // the message thread.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MicroscopeComponent> (this)] {
        // The component may have been deleted before the message thread gets here.
        if (safe != nullptr)
        {
            // The slots exist now. A coarse mesh asked for before that was dropped by
            // `rebuildMesh`, so it is built by this call. The ruler repaint is skipped because the
            // whole overlay is repainted next.
            safe->updateView (true, true);
            safe->repaintOverlay();
        }
    });
}

// JUCE calls this on the OpenGL thread with the context still active, which releasing OpenGL
// objects requires.
void MicroscopeComponent::shutdown()
{
    programs.groove.release();
    programs.wireframe.release();
    {
        // From here on `publishGrooveMesh` finds an empty slot and keeps its mesh for the next
        // context.
        const juce::ScopedLock lock (meshLock);
        for (auto slot : { grooveSlot, coarseSlot, discBodySlot, centrePlateSlot, labelSlot, roomSlot, spindleSlot })
            meshes[(std::size_t) slot].reset();
    }
    environmentMap.release();
    reflectivityMap.release();
    labelTexture.release();
    overlayTexture.release();
    overlayRequestedFor = {};
    programs.coarseModel.release();
    programs.background.release();
    programs.texture.release();
    texturesLoaded = false;
}

void MicroscopeComponent::loadTextures()
{
    const auto images = ViewTextureImages::decodeEmbedded();
    for (int face = 0; face < 6; ++face)
    {
        environmentMap.loadCubeFace (images.environment[(std::size_t) face], face);
        reflectivityMap.loadCubeFace (images.reflectivity[(std::size_t) face], face);
    }
    labelTexture.load2D (images.label);
    // Set last, once both cube maps and the label have been loaded; `initialise` and `shutdown`
    // clear it.
    texturesLoaded = true;
}
