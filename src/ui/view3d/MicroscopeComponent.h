#pragma once

#include "lathe/GrooveBuffer.h"
#include "ui/framework/PreparationThread.h"
#include "ui/view3d/GlMesh.h"
#include "ui/view3d/InspectionRecords.h"
#include "ui/view3d/ShaderPrograms.h"
#include "ui/view3d/ViewFrameInputs.h"
#include "ui/view3d/ViewTexture.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The three-dimensional view of the inspection page. In the groove microscope mode it shows a
    close-up of the most recently cut groove; in the disc statistics mode the whole disc side as
    one spiral band coloured by a statistic. Around the data it draws a lacquer disc with its
    label and the spindle in a box-shaped room, lit by four point lights and seen through an
    animated camera; over the GL image it shows a scale ruler, a reticle and the magnification.

    The page owns the view and listens to its mouse input; the main editor hands it the data to
    show and keeps that data alive while the view points at it.

    The groove mesh is built on the view's own worker thread (a full groove ring holds millions
    of points): the message thread asks for it, the worker builds it from the points handed over
    and publishes it to the frame. Owners may post their own slow preparations of what the view
    shows to the same worker, so that they never run beside a build that reads the points.

    Threads. The message thread constructs and destroys the view, handles input, lays it out,
    updates the view and rebuilds the dynamic meshes. JUCE's OpenGL thread runs initialise,
    render and shutdown and alone touches GL objects. What a frame reads sits in one
    ViewFrameInputs that the message thread changes through changeInputs and the frame copies
    at its start; meshes reach the frame through their staging exchanges, which the frame draws
    from without a lock, and meshLock keeps a rebuild apart from the data hand-over and from
    the mesh slots' creation and removal.

    JUCE's painting of the component into its context is off: with it, JUCE's OpenGL thread
    holds the message-manager lock through every frame that follows a repaint, and a frame on a
    software renderer takes long enough to stall the editor. The 2D overlay is painted on the
    message thread into an image whenever it changes (repaintOverlay) and the frame draws that
    image over the scene as a texture. So no frame takes the message-manager lock.
*/
class MicroscopeComponent : public juce::OpenGLAppComponent, private juce::AsyncUpdater
{
public:
    /** Told about the mouse in the view, newest listener first. A listener may remove itself or
        others while it is told. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void microscopePressed (const juce::MouseEvent&) = 0;
        virtual void microscopeDragged (const juce::MouseEvent&) = 0;
        virtual void microscopeAltDragged (const juce::MouseEvent&) = 0;
    };

    /** The mesh slots. */
    enum MeshSlot
    {
        grooveSlot = 0,
        coarseSlot,
        discBodySlot,
        centrePlateSlot,
        labelSlot,
        spindleSlot,
        roomSlot,
        numMeshSlots
    };

    MicroscopeComponent();
    ~MicroscopeComponent() override;

    /** The colour the view clears each frame to: what it shows before its first frame. */
    static inline const juce::Colour backgroundColour { 0xff232323 };

    /** The view's context settings: OpenGL 3.2 core profile, 8 bits per colour and alpha, a
        16-bit depth buffer, 8 samples, no continuous repainting, no painting of the component
        into the context. Before the context attaches. */
    static void configureContext (juce::OpenGLContext& context);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** Re-derives the scale (pixels per millimetre, magnification, visible area), overview or
        close-up with the camera and light targets of each, the automatic point step and the
        visible angle span; then asks for a frame, or with `rebuild` rebuilds the mesh of the
        current mode when its data is there. Unless `skipRulerRepaint`, repaints the ruler
        strips. [message thread] */
    void updateView (bool skipRulerRepaint, bool rebuild);

    /** Builds the mesh of the current mode and publishes it to the frame. The groove mesh (groove
        microscope mode) is built from the groove points on the view's worker, which publishes
        it (or keeps it for a context that has not started yet); the coarse disc mesh is built
        here under meshLock, nothing while its mesh slot does not exist. [message thread] */
    void rebuildMesh();

    /** Points the view at new groove points (null for none), of which it uses the first
        `count`: a mesh build still reading the old points is stopped and waited for (it stops
        within a millisecond or two), so the owner may change or free the old points as soon as
        this returns; then the groove mesh is built anew. [message thread] */
    void setGroovePoints (const std::vector<GroovePoint>* points, std::uint64_t count);

    /** The view's worker. Lane grooveMeshLane builds the groove mesh and lane warmUpLane
        readies the display's OpenGL driver once the view is made; owners post their own
        preparations to lanes 1 and 2. [message thread] */
    PreparationThread& getPreparationThread() noexcept { return preparation; }
    const PreparationThread& getPreparationThread() const noexcept { return preparation; }
    static constexpr int grooveMeshLane = 0, warmUpLane = 3;

    /** Whether a groove mesh is being built or waits to be. [message thread] */
    bool isBuildingGrooveMesh() const { return preparation.isBusy (grooveMeshLane); }
    /** How many groove meshes the worker built and handed to the frame (or kept for it), for
        tests and benchmarks. [any thread] */
    int getGrooveMeshesBuilt() const noexcept { return grooveMeshesBuilt.load(); }

    /** Gives the animated values their constants and snaps them to their targets; the next
        frame asks for one more. [any thread] */
    void resetAnimation();

    /** Points the camera at the groove played at `positionSeconds` of `totalSeconds` of the
        material shown: the camera's requested radius (limited to the recorded area of the disc
        size) and the disc's rotation, so that the place lies under the camera. While the disc
        does not fit across the view the camera goes there too; with Ctrl held both jump. Nothing
        without data. [message thread] */
    void followPosition (double positionSeconds, double totalSeconds);

    /** Lights 0 and 1 from the two colours of the page's light illustration, and the materials
        that take their tint (the disc surface and groove, the spindle). [message thread] */
    void setLightColours (juce::Colour first, juce::Colour second);

    /** Builds the lacquer disc of `radius` metres into mesh slot 2 and publishes it.
        [OpenGL thread] */
    void buildDiscBodyMesh (float radius);

    /** The animation's clock in milliseconds (monotonic, sub-millisecond) and whether Ctrl is
        held; tests replace them before the context starts. */
    std::function<double()> clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    std::function<bool()> isCtrlHeld = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown(); };

    /** Runs `change` on the frame inputs under their lock, then asks for a frame. For the
        members only the frame reads (wireframe, magnification mode, heat-map category, ramps,
        light and material records, animated targets) and the mode hand-over.
        [message thread] */
    template <typename Change>
    void changeInputs (Change&& change)
    {
        {
            const juce::ScopedLock lock (inputsLock);
            change (inputs);
        }
        requestFrame();
    }

    /** A copy of the frame inputs. [any thread] */
    ViewFrameInputs readInputs() const;

    /** The zoom, kept within [minZoom, maxZoom]. Setting it does not update the view. */
    float getZoom() const;
    void setZoom (float newZoom);
    bool isGrooveMicroscopeMode() const;
    float getMagnification() const;

    /** The ruler strips that move with the reticle: the top strip (legend, boxes, texts) and,
        unless the reticle mode is 3 ("None"), the band of the reticle across the middle; an
        empty second rectangle without it. */
    static std::array<juce::Rectangle<int>, 2> rulerStrips (int width, int height, float uiScale, int reticleMode);

    /** Whether the current OpenGL context has its textures (initialise loads them). */
    bool areTexturesLoaded() const noexcept { return texturesLoaded.load(); }

    /** The programs of the current context, for tests that read their uniforms back.
        [OpenGL thread] */
    const ShaderPrograms& getPrograms() const noexcept { return programs; }

    /** One step of the scale ruler: its spacing in pixels, tick length (before the UI scale) and
        its legend. */
    struct RulerLevel
    {
        float step;
        float tickLength;
        juce::String legend;
    };

    /** The ruler levels drawn at `pixelsPerMm`, coarsest first: 1 cm, 1 mm, 100 um and 10 um
        (1", 1/10", 10 mil, 1 mil in imperial units), each while its step exceeds 4.8 pixels. */
    static std::vector<RulerLevel> rulerLevels (float pixelsPerMm, bool imperialUnits);

    /** How many frames the view has asked for, for tests and benchmarks. */
    int getFrameRequestCount() const noexcept { return frameRequests.load(); }

    /** Paints the overlay anew once the message loop comes round and hands it to the next
        frame; without an OpenGL context (headless pictures) the component repaints instead.
        Whoever changes what the overlay shows (imperial, reticleMode, rulerOffset, uiScale)
        calls it. [message thread] */
    void repaintOverlay();

    /** Repaints what moves with the reticle: the ruler strips of the current size, UI scale and
        reticle mode (with `withCrossBand` the cross band also for "None", which has just erased
        the cross), or with an OpenGL context the overlay. [message thread] */
    void repaintRulerStrips (bool withCrossBand = false);

    /** How many frames ran while their thread held the message-manager lock. [any thread] */
    int getFramesUnderMessageLock() const noexcept { return framesUnderMessageLock.load(); }

    //==============================================================================
    /** The view's mesh mutex: held for a whole rebuild of the coarse mesh, while the worker
        publishes a groove mesh and while the OpenGL thread creates or removes the mesh slots;
        never by a frame. The main editor takes it while it replaces the coarse records the view
        points at. */
    juce::CriticalSection meshLock;

    // Written and read on the message thread only.
    double mmPerInch = 25.4;
    float minZoom = 10.0f, maxZoom = 16384.0f;
    float uiScale = 1.0f;             ///< the page's UI scale: overlay and ruler strip sizes
    int rulerOffset = 0;              ///< reticle offset in pixels while Alt-dragged
    double grooveDuration = 0.0;      ///< seconds the groove points cover (the main editor's)
    /** The groove points and how many of them to use: set through setGroovePoints. */
    const std::vector<GroovePoint>* groovePoints = nullptr;
    std::uint64_t groovePointCount = 0;
    const std::vector<CoarseRecord>* coarseRecords = nullptr;
    int meshDetail = 0;               ///< 0..4: a point step of 5..1; any other value automatic
    double dataRate = 44100.0;        ///< groove points or coarse records per second
    double rpm = 33.333333333333336;
    double followedPosition = 0.0;
    int discSizeIndex = 0;
    float viewPixelsPerMm = 1.0f, displayPixelsPerMm = 1.0f;
    int lodStep = 100;
    int reticleMode = 1;              ///< 1 "Ruler", 2 "Hair Cross", 3 "None"
    float visibleAngleStart = 0.0f, visibleAngleEnd = 0.0f;
    bool imperial = false;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** The overlay (MicroscopeOverlay.cpp): JUCE calls it only without an OpenGL context; with
        one, repaintOverlay paints it into the frame's image. [message thread] */
    void paint (juce::Graphics&) override;
    void resized() override;

    void initialise() override;
    void shutdown() override;
    /** The scene, then the overlay over it. */
    void render() override;

protected:
    /** The frame's scene (MicroscopeFrame.cpp); false for a frame that shows only the clear
        colour. [OpenGL thread] */
    bool renderScene();

    /** Draws the newest overlay image over the frame, uploading it first when it is new.
        [OpenGL thread] */
    void drawOverlay();

    /** Asks the context for a frame and counts the request. [any thread] */
    void requestFrame();

    /** The frame's animation step: advances the animated values by the clock and returns them.
        [OpenGL thread] */
    ViewAnimation stepAnimation();

    /** The frame's repaint test: asks for the next frame while a value moves or is marked
        pending. [OpenGL thread] */
    void requestFrameWhileAnimating();

private:
    /** The number of groove points to build from: the count handed over, at most the points
        held. */
    std::size_t usableGroovePoints() const;

    /** A groove mesh built by the worker. */
    struct GrooveMeshData
    {
        std::vector<StandardVertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    /** Publishes a built groove mesh to the groove slot, or keeps it for the slot that the next
        initialise makes. [the worker, or the OpenGL thread for a kept mesh; takes meshLock] */
    void publishGrooveMesh (GrooveMeshData&& mesh);


    /** Paints the overlay into an image of the context's pixel size and hands it over.
        [message thread] */
    void handleAsyncUpdate() override;

    void loadTextures();

    // The frame's parts.
    struct Frame;
    void buildStaticMeshes (float discRadius);
    /** The four lights of the frame into a lit program: their positions and the light records
        of the program's kind. */
    void setFrameLights (const LitUniforms& uniforms, const Frame& frame, int programKind);
    void setGrooveFrameUniforms (const Frame& frame);
    void drawRoom (const Frame& frame);
    void drawDisc (Frame& frame);
    void drawLabel (const Frame& frame);
    void drawCoarseModel (const Frame& frame);
    void drawGroove (Frame& frame);
    void drawSpindle (const Frame& frame);
    /** Writes the rim light (and the reflectivity) of material 0 for the pass to come, in the
        frame's copy and in the record, where it stays until the light colours are set again. */
    void setDiscMaterialForPass (Frame& frame, float rimThreshold, float rimAmount, const float* reflectivity);

    juce::Array<Listener*> listeners;

    mutable juce::CriticalSection inputsLock;
    ViewFrameInputs inputs;

    // OpenGL thread only (the dynamic slots also under meshLock, for the builders).
    std::array<std::unique_ptr<GlMesh>, numMeshSlots> meshes;
    /** A groove mesh built while no slot existed; under meshLock. */
    std::unique_ptr<GrooveMeshData> unpublishedGrooveMesh;
    ShaderPrograms programs;
    ViewTexture labelTexture, environmentMap, reflectivityMap;
    std::atomic<bool> texturesLoaded { false };

    std::atomic<int> frameRequests { 0 };
    /** Writer: the frame; reader: tests. */
    std::atomic<int> framesUnderMessageLock { 0 };
    /** Writer: the worker; reader: tests. */
    std::atomic<int> grooveMeshesBuilt { 0 };

    // The overlay's hand-over: the message thread paints the image, the frame uploads it.
    juce::CriticalSection overlayLock;
    juce::Image pendingOverlay; ///< under overlayLock; null once the frame took it
    // OpenGL thread only: the overlay's texture, the image in it (uploaded again into a new
    // context) and the viewport size the last repaint was asked for.
    juce::OpenGLTexture overlayTexture;
    juce::Image overlayImage;
    juce::Rectangle<int> overlayRequestedFor;

    /** Declared last, so that it stops before any member its jobs use goes; the destructor
        stops it first anyway. */
    PreparationThread preparation { "microscope" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicroscopeComponent)
};
