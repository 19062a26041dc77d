// One frame of the 3D view on the OpenGL thread: the room, the disc with its plate and label,
// the data of the mode (the groove or the heat-mapped disc side) and the spindle.
#include "ui/view3d/FrameGeometry.h"
#include "ui/view3d/MicroscopeComponent.h"
#include "ui/view3d/SceneMeshes.h"

using namespace juce::gl;

// What the passes of one frame share. renderScene keeps it on its stack and fills it in order: the
// inputs copied under inputsLock, then the geometry and normal matrices computed from that copy.
// The passes so agree on one state while the message thread changes the live inputs.
struct MicroscopeComponent::Frame
{
    // The frame's own copy, read without the lock. A change made here ends with the frame; what
    // must last, such as the rim light or the cleared wireframe flag, is also written to the
    // member.
    ViewFrameInputs inputs;
    FrameGeometry geometry;
    // The first goes with the disc's model matrix (disc, plate, label, groove, spindle), the
    // second with the room, which does not turn with the disc.
    Matrix4 normalWithRotation, normalWithoutRotation;
    // The view's size times the rendering scale, in physical pixels, with any fraction kept.
    std::array<float, 2> resolution {};
};

namespace
{
// Like the three setters below it, skips a null handle, so that a pass need not test each uniform.
// The program must already be in use, because GL writes a uniform into the current program.
// GL_FALSE hands the matrix over untransposed.
void setMatrix (const UniformHandle& handle, const Matrix4& m)
{
    if (handle != nullptr)
        handle->setMatrix4 (m.data(), 1, GL_FALSE);
}

void setVector (const UniformHandle& handle, const std::array<float, 3>& v)
{
    if (handle != nullptr)
        handle->set (v[0], v[1], v[2]);
}

void setPair (const UniformHandle& handle, float x, float y)
{
    if (handle != nullptr)
        handle->set (x, y);
}

void setUnit (const UniformHandle& handle, GLint unit)
{
    if (handle != nullptr)
        handle->set (unit);
}

// Leaves `unit` active, so a later bind without a unit of its own lands there.
void bindTexture (GLenum unit, GLenum target, GLuint name)
{
    glActiveTexture (unit);
    glBindTexture (target, name);
}

// Clears the 2D binding of unit 0 and leaves that unit active. A cube map bound to the same unit
// stays, since GL keeps one binding per target.
void unbind2D()
{
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, 0);
}

// Maps 0..255 to 0..1 and drops the alpha: a channel of 0x23 (35) becomes about 0.137.
std::array<float, 3> rgb (juce::Colour c) { return { c.getRed() / 255.0f, c.getGreen() / 255.0f, c.getBlue() / 255.0f }; }
} // namespace

//==============================================================================
void MicroscopeComponent::setFrameLights (const LitUniforms& uniforms, const Frame& frame, int programKind)
{
    // The positions come from this frame's geometry, the other light values from the records in
    // the frame's copy. The program that owns `uniforms` must be in use and match `programKind`.
    for (std::size_t light = 0; light < 4; ++light)
        setVector (uniforms.lightPositions[light], frame.geometry.lightPositions[light]);
    for (int light = 0; light < 4; ++light)
        frame.inputs.lighting.setLightUniforms (programs, light, programKind, frame.inputs.wireframe);
}

// Runs on the OpenGL thread with the mesh slots in place, as it dereferences them unchecked. Each
// mesh is published to its staging and uploaded at once, so the passes of the same frame draw the
// new one. The radius shapes the disc body and the plate; the other three are rebuilt along with
// them.
void MicroscopeComponent::buildStaticMeshes (float discRadius)
{
    auto& room = *meshes[roomSlot];
    room.standardStaging().publish ([] (auto& v, auto& i) { scenemeshes::roomBox (v, i); });
    room.upload();
    auto& spindle = *meshes[spindleSlot];
    spindle.standardStaging().publish ([] (auto& v, auto& i) { scenemeshes::spindle (v, i); });
    spindle.upload();
    auto& label = *meshes[labelSlot];
    label.texturedStaging().publish ([] (auto& v, auto& i) { scenemeshes::labelDisc (v, i); });
    label.uploadTextured();
    buildDiscBodyMesh (discRadius);
    // buildDiscBodyMesh publishes but leaves the upload to its caller.
    meshes[discBodySlot]->upload();
    auto& plate = *meshes[centrePlateSlot];
    plate.standardStaging().publish ([discRadius] (auto& v, auto& i) { scenemeshes::centrePlate (discRadius, v, i); });
    plate.upload();
}

// The disc and the groove share material 0 but want different rim lights, so each pass calls this
// before it sends the material uniforms. A null `reflectivity` keeps the present value: after a
// groove pass wrote 0.05, the disc pass of the next frame finds 0.05 too, unless the light colours
// were set in between.
void MicroscopeComponent::setDiscMaterialForPass (Frame& frame, float rimThreshold, float rimAmount, const float* reflectivity)
{
    const auto apply = [&] (MaterialRecord& disc) {
        disc.rimThreshold = rimThreshold;
        disc.rimAmount = rimAmount;
        if (reflectivity != nullptr)
            disc.reflectivity = *reflectivity;
    };
    apply (frame.inputs.lighting.materials[0]);
    // The frame's copy needs no lock; the record does, because the message thread changes it
    // through changeInputs.
    const juce::ScopedLock lock (inputsLock);
    apply (inputs.lighting.materials[0]);
}

// Must run before the disc, groove and spindle passes. Uniform values stay with their program when
// another one is used, and those passes rely on the view matrix, camera position and resolution
// set here without setting them again.
void MicroscopeComponent::setGrooveFrameUniforms (const Frame& frame)
{
    if (! programs.groove.isBuilt())
        return;
    const auto& uniforms = *programs.groove.uniforms;
    programs.groove.program->use();
    bindTexture (GL_TEXTURE0, GL_TEXTURE_CUBE_MAP, environmentMap.getName());
    // Zero marks plain surfaces: the disc, the plate and the spindle are drawn with it, and
    // drawGroove changes it for its own mesh.
    setPair (uniforms.isGroove, 0.0f, 0.0f);
    setPair (uniforms.resolution, frame.resolution[0], frame.resolution[1]);
    setFrameLights (uniforms, frame, ViewLighting::grooveKind);

    setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
    setMatrix (uniforms.viewMatrix, frame.geometry.view);
    setMatrix (uniforms.normalMatrix, frame.normalWithRotation);
    setMatrix (uniforms.projectionMatrix, frame.geometry.projection);
    setVector (uniforms.cameraPos, frame.geometry.cameraPosition);
}

void MicroscopeComponent::drawRoom (const Frame& frame)
{
    glEnable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    if (programs.background.isBuilt())
    {
        const auto& uniforms = *programs.background.uniforms;
        programs.background.program->use();
        bindTexture (GL_TEXTURE0, GL_TEXTURE_CUBE_MAP, environmentMap.getName());
        setUnit (uniforms.materialTex, 0);
        bindTexture (GL_TEXTURE1, GL_TEXTURE_CUBE_MAP, reflectivityMap.getName());
        setUnit (uniforms.reflectivityTex, 1);
        // Back to unit 0, since binding the second cube map left unit 1 active.
        glActiveTexture (GL_TEXTURE0);
        setPair (uniforms.resolution, frame.resolution[0], frame.resolution[1]);
        auto room = Matrix4::identity(); // a room of 1.2 m
        // Scales x, y and z and leaves the fourth diagonal element at 1; scaling that one too
        // would cancel the enlargement in the perspective divide.
        for (int axis = 0; axis < 3; ++axis)
            room (axis, axis) = 1.2f;
        setMatrix (uniforms.modelMatrix, room);
        setMatrix (uniforms.normalMatrix, frame.normalWithoutRotation);
        setMatrix (uniforms.projectionMatrix, frame.geometry.projection);
        setMatrix (uniforms.viewMatrix, frame.geometry.view);
        setVector (uniforms.cameraPos, frame.geometry.cameraPosition);
        setFrameLights (uniforms, frame, ViewLighting::backgroundKind);
        frame.inputs.lighting.setMaterialUniforms (programs, 3, ViewLighting::backgroundKind);
        meshes[roomSlot]->draw (*programs.background.attributes);
    }
    // Stands outside the test above, so the disc passes get it even without a background program.
    // With the test off GL writes no depth either, so the disc, plate and label leave none behind,
    // and the groove or coarse mesh drawn later cannot be hidden by the surface it lies on.
    // drawLabel turns the test on again.
    glDisable (GL_DEPTH_TEST);
    unbind2D();
}

void MicroscopeComponent::drawDisc (Frame& frame)
{
    // Depth test off: the disc, the plate and then the label are painted in this order.
    if (! programs.groove.isBuilt())
        return;
    const auto& uniforms = *programs.groove.uniforms;
    programs.groove.program->use();
    bindTexture (GL_TEXTURE0, GL_TEXTURE_CUBE_MAP, environmentMap.getName());
    setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
    setMatrix (uniforms.normalMatrix, frame.normalWithRotation);
    setMatrix (uniforms.projectionMatrix, frame.geometry.projection);
    // Comes before the material uniforms, which are read from the frame's copy that this changes.
    setDiscMaterialForPass (frame, 0.988f, 0.02f, nullptr);
    frame.inputs.lighting.setMaterialUniforms (programs, 0, ViewLighting::grooveKind);
    setFrameLights (uniforms, frame, ViewLighting::grooveKind);
    meshes[discBodySlot]->draw (*programs.groove.attributes);
    meshes[centrePlateSlot]->draw (*programs.groove.attributes);
    unbind2D();
}

void MicroscopeComponent::drawLabel (const Frame& frame)
{
    if (programs.texture.isBuilt())
    {
        const auto& uniforms = *programs.texture.uniforms;
        programs.texture.program->use();
        frame.inputs.lighting.setMaterialUniforms (programs, 1, ViewLighting::textureKind);
        setFrameLights (uniforms, frame, ViewLighting::textureKind);
        setPair (uniforms.resolution, frame.resolution[0], frame.resolution[1]);
        setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
        setMatrix (uniforms.normalMatrix, frame.normalWithRotation);
        setMatrix (uniforms.projectionMatrix, frame.geometry.projection);
        setMatrix (uniforms.viewMatrix, frame.geometry.view);
        setUnit (uniforms.materialTex, 0);
        bindTexture (GL_TEXTURE0, GL_TEXTURE_2D, labelTexture.getName());
        meshes[labelSlot]->draw (*programs.texture.attributes);
        unbind2D();
    }
    // Ends the stretch without depth test that drawRoom began. It runs even when the texture
    // program is not built, because the data mesh and the spindle need the test.
    glEnable (GL_DEPTH_TEST);
}

void MicroscopeComponent::drawCoarseModel (const Frame& frame)
{
    glEnable (GL_CULL_FACE);
    // Built at the first frame in the disc statistics mode when the context started in the
    // groove microscope mode.
    if (! programs.coarseModel.isBuilt())
        programs.compileShaders (openGLContext, true);
    if (! programs.coarseModel.isBuilt())
        return;

    const auto& uniforms = *programs.coarseModel.uniforms;
    programs.coarseModel.program->use();
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    if (uniforms.coarseViewMode != nullptr)
        uniforms.coarseViewMode->set ((GLint) frame.inputs.heatMapCategory);
    // Another category keeps the ramp of the frame before.
    if (const auto* ramp = frame.inputs.rampOfCategory (frame.inputs.heatMapCategory))
    {
        // The four outer thresholds travel as one vector; t2 is not among them.
        if (uniforms.coldHotThesholds != nullptr)
            uniforms.coldHotThesholds->set (ramp->t0, ramp->t1, ramp->t3, ramp->t4);
        setVector (uniforms.coldColour, rgb (ramp->cold));
        setVector (uniforms.normalColour, rgb (ramp->normal));
        setVector (uniforms.hotColour, rgb (ramp->hot));
    }
    setPair (uniforms.resolution, frame.resolution[0], frame.resolution[1]);
    setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
    setMatrix (uniforms.projectionMatrix, frame.geometry.projection);
    setMatrix (uniforms.viewMatrix, frame.geometry.view);
    meshes[coarseSlot]->draw (*programs.coarseModel.attributes);
    if (programs.groove.isBuilt())
        programs.groove.program->use();
}

// Draws the groove mesh lit and filled, or as lines in wireframe mode. When the program of the
// chosen way is not built nothing is drawn; the other way does not stand in for it.
void MicroscopeComponent::drawGroove (Frame& frame)
{
    if (! frame.inputs.wireframe && programs.groove.isBuilt())
    {
        const auto& uniforms = *programs.groove.uniforms;
        programs.groove.program->use();
        // Both sides of the groove surface can face the camera, so back faces are kept and shaded
        // through the isGroove value set below.
        glDisable (GL_CULL_FACE);
        glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
        bindTexture (GL_TEXTURE0, GL_TEXTURE_CUBE_MAP, environmentMap.getName());
        setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
        setMatrix (uniforms.normalMatrix, frame.normalWithRotation);
        // Back faces take the back normal when the camera looks from beyond the vertical.
        setPair (uniforms.isGroove, frame.geometry.pose.cameraTilt > 0.0 ? 2.0f : 1.0f, frame.inputs.magnification);
        const float reflectivity = 0.05f;
        setDiscMaterialForPass (frame, 0.9f, 0.05f, &reflectivity);
        frame.inputs.lighting.setMaterialUniforms (programs, 0, ViewLighting::grooveKind);
        setFrameLights (uniforms, frame, ViewLighting::grooveKind);
        meshes[grooveSlot]->draw (*programs.groove.attributes);
        // drawSpindle uses this program next and does not set isGroove itself, so without the
        // reset the spindle would be shaded as groove.
        setPair (uniforms.isGroove, 0.0f, 0.0f);
        unbind2D();
    }
    else if (frame.inputs.wireframe && programs.wireframe.isBuilt())
    {
        const auto& uniforms = *programs.wireframe.uniforms;
        programs.wireframe.program->use();
        glDisable (GL_CULL_FACE);
        glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
        glLineWidth (1.0f);
        setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
        setMatrix (uniforms.projectionMatrix, frame.geometry.projection);
        setMatrix (uniforms.viewMatrix, frame.geometry.view);
        setPair (uniforms.resolution, frame.resolution[0], frame.resolution[1]);
        meshes[grooveSlot]->draw (*programs.wireframe.attributes);
        if (programs.groove.isBuilt())
            programs.groove.program->use();
    }
}

// Sets just its own matrices and material; view, projection, camera and lights are those the
// earlier passes left in the groove program. Fill mode and culling are set anew because the groove
// pass may have left line mode and no culling.
void MicroscopeComponent::drawSpindle (const Frame& frame)
{
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glEnable (GL_CULL_FACE);
    bindTexture (GL_TEXTURE0, GL_TEXTURE_CUBE_MAP, environmentMap.getName());
    if (! programs.groove.isBuilt())
        return;
    const auto& uniforms = *programs.groove.uniforms;
    programs.groove.program->use();
    setMatrix (uniforms.modelMatrix, frame.geometry.discRotation);
    setMatrix (uniforms.normalMatrix, frame.normalWithRotation);
    frame.inputs.lighting.setMaterialUniforms (programs, 2, ViewLighting::grooveKind);
    meshes[spindleSlot]->draw (*programs.groove.attributes);
}

//==============================================================================
void MicroscopeComponent::render()
{
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        ++framesUnderMessageLock;
    // A frame that shows only the clear colour gets no overlay either.
    if (renderScene())
        drawOverlay();

    // The frame is drawn to its end here: a renderer that defers its drawing (Mesa's software
    // renderer rasterises at the swap) would otherwise draw it inside JUCE's swap, which holds
    // the X display's lock that the message thread needs for every paint and pointer query.
    glFinish();
}

void MicroscopeComponent::drawOverlay()
{
    bool fresh = false;
    {
        const juce::ScopedLock lock (overlayLock);
        if (pendingOverlay.isValid())
        {
            // Taking the image leaves pendingOverlay null, so each painted image counts as fresh
            // once. The upload waits until the lock is released, to keep the message thread from
            // waiting for it.
            overlayImage = std::exchange (pendingOverlay, {});
            fresh = true;
        }
    }
    if (! overlayImage.isValid())
        return;
    // A new context has no texture yet: the last image goes into it.
    if (fresh || overlayTexture.getTextureID() == 0)
        overlayTexture.loadImage (overlayImage);

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const juce::Rectangle<int> target (0, 0, viewport[2], viewport[3]);
    if (target.isEmpty())
        return;
    // Remembering the size asked for keeps this to one request. If the image is 800 x 600 and the
    // viewport becomes 1600 x 1200, the first frame asks; later frames find the target equal to
    // overlayRequestedFor and do not ask again while the new image is on its way.
    if (overlayImage.getBounds() != target && target != overlayRequestedFor)
    {
        // The context's pixels changed without a new overlay (the window went to a display of
        // another scale): one repaint at the new size.
        overlayRequestedFor = target;
        triggerAsyncUpdate();
    }

    // JUCE's own way of laying a texture over a frame (it draws its component painting so),
    // premultiplied alpha over the scene; the image's top row at the top.
    glActiveTexture (GL_TEXTURE0);
    overlayTexture.bind();
    openGLContext.copyTexture (target, { 0, 0, overlayTexture.getWidth(), overlayTexture.getHeight() }, target.getWidth(),
                               target.getHeight(), false);
    overlayTexture.unbind();
}

bool MicroscopeComponent::renderScene()
{
    Frame frame;
    bool skip = false;
    {
        const juce::ScopedLock lock (inputsLock);
        frame.inputs = inputs;
        // Read and cleared under the same lock as the copy, so one request skips one frame and a
        // request made afterwards waits for the next.
        skip = inputs.skipNextFrame;
        inputs.skipNextFrame = false;
    }
    auto& in = frame.inputs;

    const float renderingScale = (float) openGLContext.getRenderingScale();
    frame.resolution = { (float) in.width * renderingScale, (float) in.height * renderingScale };
    // The viewport needs whole pixels while the shaders get the unrounded size: 401 points at
    // scale 1.5 are 601.5 for the shaders and 602 here.
    glViewport (0, 0, (GLsizei) std::nearbyint (frame.resolution[0]), (GLsizei) std::nearbyint (frame.resolution[1]));
    glClearColor (backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(), backgroundColour.getFloatBlue(), 0.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (skip)
    {
        // The context does not repaint continuously, so without this request the view would stay
        // at the clear colour.
        requestFrame();
        return false;
    }

    // Without a size there is nothing to project (the frustum's height follows the aspect).
    if (in.width <= 0 || in.height <= 0)
        return false;

    // Steps towards the targets as they stand now. The zoom targets are written further down, so a
    // changed zoom begins to move the camera with the next step.
    in.animation = stepAnimation();

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_LINE_SMOOTH);
    glEnable (GL_DITHER);
    glEnable (GL_DEPTH_TEST);

    {
        const juce::ScopedLock lock (inputsLock);
        // Wireframe belongs to the groove mode. Clearing the member as well as the copy means it
        // is still off when the view returns to that mode.
        if (! in.grooveMicroscopeMode)
            in.wireframe = inputs.wireframe = false;
        // Taken after the early returns above, so a skipped frame or one without a size leaves the
        // flag for a later frame.
        in.staticMeshesDirty = std::exchange (inputs.staticMeshesDirty, false);

        // The zoom: the lens narrows ("Zoom") or the camera comes closer ("Dolly"); both show
        // 4 / zoom metres at the disc.
        auto& animation = inputs.animation;
        // What is visible follows distance / lens zoom. At zoom 100 the lens way gives 0.4 / 100
        // and the dolly way 0.064 / 16, both 0.004, which shows 0.04 m. At zoom 16 the two ways
        // have the same targets.
        const bool dolly = in.magnificationMode == 1;
        animation[ViewAnimation::lensZoom].target = dolly ? 16.0 : (double) in.zoom;
        animation[ViewAnimation::cameraDistance].target = dolly ? 6.4 / (double) in.zoom : 0.4;
    }

    if (in.staticMeshesDirty)
        buildStaticMeshes (in.discRadius);

    frame.geometry = computeFrameGeometry (in.animation, in.width, in.height, in.grooveMicroscopeMode);
    frame.normalWithRotation = computeNormalMatrix (frame.geometry.pose, true);
    frame.normalWithoutRotation = computeNormalMatrix (frame.geometry.pose, false);

    // A pass whose program did not build is left out.
    setGrooveFrameUniforms (frame);
    // The order matters: the room switches the depth test off, the disc and label paint over one
    // another without it, and the label switches it on for the data and the spindle.
    drawRoom (frame);
    drawDisc (frame);
    drawLabel (frame);
    if (in.grooveMicroscopeMode)
        drawGroove (frame);
    else
        drawCoarseModel (frame);
    drawSpindle (frame);

    // Leaves plain state for the overlay, which JUCE draws as a filled rectangle right after this.
    glDisable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);

    requestFrameWhileAnimating();
    return true;
}
