// The inspection page's own pointer handling (histogram readout, pre-roll menu, context-menu
// relay) and the handlers of its buttons, sliders, combo boxes, text field and 3D-view gestures.

#include "framework/config/DataFolder.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/framework/DisplayMetrics.h"
#include "ui/inspection/DiscReportExport.h"
#include "ui/inspection/DiscReportPage.h"
#include "ui/inspection/InspectionPage.h"
#include "ui/widgets/WidgetSupport.h"

#include <cmath>

namespace
{
/** The configuration sections of the two modes' view settings. */
const char* viewSection (bool grooveMicroscope)
{
    return grooveMicroscope ? "microscopeView" : "discModelView";
}

/** Ids of the pre-roll menu: 1 "No pre-roll", 2 to 5 one to four revolutions. */
constexpr int maximumPrerollRevolutions = 4;
} // namespace

//==============================================================================
double InspectionPage::discSpeedRpm() const
{
    if (paramController == nullptr)
        return ZemOrvaneTwAudioProcessor::rpmFor (0);
    return ZemOrvaneTwAudioProcessor::rpmFor (paramController->getManager().getParameter (ParamIndex::DiscSpeedRPM).getIntValue());
}

bool InspectionPage::hostPlayHeadSynced() const
{
    return paramController != nullptr
           && paramController->getManager().getParameter (ParamIndex::HostPlayHeadSync).getBoolValue();
}

bool InspectionPage::canControlTransport() const
{
    return processor != nullptr && processor->getTransportPlayHead().canControlTransport();
}

void InspectionPage::writeConfig (const juce::String& section, const juce::String& key, const juce::String& value)
{
    if (paramController != nullptr)
        paramController->setConfigValue (section, key, value);
}

//==============================================================================
bool InspectionPage::hitTest (int x, int y)
{
    // The page claims a point only where a visible child's bounds cover it. Bounds are tested
    // rather than the child's own hitTest(), so a child that ignores the mouse, such as the
    // histogram or the sync label, still makes the page claim the point, and the event arrives in
    // the page's own mouse methods.
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;
    return false;
}

void InspectionPage::mouseMove (const juce::MouseEvent& e)
{
    auto area = histogram.getBounds();
    if (area.isEmpty())
        area = histogramMarker.getBounds();
    else if (! histogramMarker.getBounds().isEmpty())
        area = area.getUnion (histogramMarker.getBounds());

    if (! area.contains (e.getPosition()) || ! histogram.isVisible())
    {
        // Leaving the area while still inside the page has to clear the hover state here, as JUCE
        // calls mouseExit() by itself only when the pointer leaves the component.
        mouseExit (e);
        return;
    }

    if (! histogramMarker.hover)
    {
        histogramMarker.hover = true;
        histogramMarker.repaint();
    }
    histogramValueLabel.setVisible (true);

    // A histogram of no width reads at its start.
    const float width = (float) histogram.getWidth();
    // The fraction runs from 0 at the histogram's left edge to 1 at its right: 80 pixels into a
    // 320 pixel width gives 0.25. The clamp matters because the marker strip is wider than the
    // histogram.
    const float t = width > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) (e.x - histogram.getX()) / width) : 0.0f;
    if (histogramMarker.hoverPosition != t)
    {
        histogramMarker.hoverPosition = t;
        histogramMarker.repaint();
    }

    // The category of the panel on show.
    int category = -1;
    // A panel counts only if it also has a parent, since JUCE keeps the visible flag of a
    // component that is in no parent. With no such panel the label keeps its last text.
    for (int i = 0; i < numStatisticCategories && category < 0; ++i)
        if (statsPanels[i].isVisible() && statsPanels[i].getParentComponent() != nullptr)
            category = i;
    if (category < 0)
        return;

    const auto& data = histogramData[(size_t) category];
    const float value = histogram.valueScale * (data.low + (data.high - data.low) * t);
    const bool velocity = category == (int) StatisticCategory::velocity;
    // Velocity is multiplied by 100 for its centimetre unit and passes false where the other
    // statistics pass `imperial`, so that switch does not reach its text. The others are
    // multiplied by a million for the micrometre unit.
    const auto text = velocity ? formatDistanceValue (DistanceUnits::speedCentimetres, 1, false, true, (double) value * 100.0)
                               : formatDistanceValue (DistanceUnits::micrometreMil, 1, imperial, true, (double) value * 1.0e6);
    histogramValueLabel.setText (text, juce::dontSendNotification);
}

void InspectionPage::mouseDrag (const juce::MouseEvent& e)
{
    // JUCE reports moves with a button held as drags, so the readout is kept going from here too.
    mouseMove (e);
}

void InspectionPage::mouseExit (const juce::MouseEvent&)
{
    if (histogramMarker.hover)
    {
        histogramMarker.hover = false;
        histogramMarker.repaint();
    }
    histogramValueLabel.setVisible (false);
}

void InspectionPage::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // The sync label takes no mouse clicks itself, so a right click on it arrives here and is
    // recognised by its bounds. It opens the pre-roll menu; a right click elsewhere goes to the
    // listeners.
    if (! playheadSyncLabel.getBounds().contains (e.getPosition()))
    {
        widgets::callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.contextMenuRequested (e); });
        return;
    }

    const int current = (int) currentPreroll();
    const auto target = juce::Rectangle<int>().withPosition (localPointToGlobal (e.getPosition()));
    // Menu ids are one more than the number of revolutions, so current + 1 is the ticked item.
    // forComponent() hands storePreroll() a null page if this one is deleted while the menu is
    // open.
    makePrerollMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (target).withItemThatMustBeVisible (current + 1),
                                     juce::ModalCallbackFunction::forComponent (storePreroll, this));
}

// For 2 revolutions at 45 rpm the time is 60 / 45 * 2 = 2.67 seconds, so the text reads "Pre-roll
// 2 revolutions (2.7 seconds)". `rpm` is a divisor and must not be 0.
juce::String InspectionPage::prerollItemText (int revolutions, double rpm)
{
    // "%.1f" without the locale's decimal comma.
    return "Pre-roll " + juce::String (revolutions) + " revolution" + (revolutions > 1 ? "s" : "") + " ("
           + ParameterText::formatFixed (60.0 / rpm * (double) revolutions, 1) + " seconds)";
}

juce::PopupMenu InspectionPage::makePrerollMenu()
{
    const int current = (int) currentPreroll();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&customLookAndFeel);
    menu.addItem (1, "No pre-roll", true, current == 0);
    for (int k = 1; k <= maximumPrerollRevolutions; ++k)
        menu.addItem (k + 1, prerollItemText (k, discSpeedRpm()), true, current == k);
    return menu;
}

void InspectionPage::storePreroll (int result, InspectionPage* page)
{
    // Dismissing a JUCE menu gives the result 0; the pre-roll then stays as it was.
    if (page == nullptr || result < 1)
        return;

    const int revolutions = result - 1;
    // The value in use is written first, through the reference that currentPreroll() returns, and
    // then the same number goes to the configuration under the key of the current mode: id 3 is
    // stored as "2".
    page->currentPreroll() = (double) revolutions;
    page->writeConfig (viewSection (page->microscopeMode), page->microscopeMode ? "prerollGroove" : "prerollCoarse",
                       juce::String (revolutions));
}

//==============================================================================
void InspectionPage::buttonClicked (juce::Button* button)
{
    if (button == &wireframeButton)
    {
        const bool wireframe = wireframeButton.getToggleState();
        microscope.changeInputs ([wireframe] (ViewFrameInputs& in) { in.wireframe = wireframe; });
        return;
    }

    for (int i = 0; i < numStatisticCategories; ++i)
    {
        if (button == &categoryButtons[(size_t) i])
        {
            selectStatisticCategory (i);
            return;
        }
    }

    // A click on the button that is already on turns it off and so turns the other on, which makes
    // either button a switch between the two modes. The other is set without notification, so this
    // handler does not run again for it.
    if (button == &zoomButton || button == &dollyButton)
    {
        // The two are never on together.
        if (button == &zoomButton)
            dollyButton.setToggleState (! zoomButton.getToggleState(), juce::dontSendNotification);
        else
            zoomButton.setToggleState (! dollyButton.getToggleState(), juce::dontSendNotification);

        const int mode = dollyButton.getToggleState() ? 1 : 0;
        microscope.changeInputs ([mode] (ViewFrameInputs& in) { in.magnificationMode = mode; });
        applyMagnificationMode();
        return;
    }

    // The buttons left over are told apart by address in one chain. The revolution buttons move by
    // 60 / rpm seconds, which is 2 seconds at 30 rpm. The save dialog answers later, so its
    // callback holds a SafePointer and does nothing if the page has gone by then.
    if (button == &zoomDiscButton)
        applyZoom (fitDiscZoom());
    else if (button == &zoom700Button)
        applyZoom (700.0f);
    else if (button == &zoomPhysicalButton)
    {
        if (const auto zoom = physicalZoom())
            applyZoom (*zoom);
    }
    else if (button == &camAngle10Button || button == &camAngle15Button || button == &camAngle90Button)
    {
        // The angle goes through the slider, whose synchronous notification has
        // sliderValueChanged() set the tilt; JUCE sends none if the slider already has that value.
        const double angle = button == &camAngle10Button ? 10.0 : button == &camAngle15Button ? 15.0 : 90.0;
        camAngleSlider.setValue (angle, juce::sendNotificationSync);
    }
    else if (button == &backToLatheButton)
    {
        // The settings are saved before the listeners are told, so that a listener which leaves
        // the page finds that step done.
        saveViewSettings();
        stopTravel();
        widgets::callListenersNewestFirst (*this, listeners, [] (Listener& l) { l.backToLatheRequested(); });
    }
    else if (button == &revolutionEarlierButton)
        moveByButton (playHeadOverlay.getPositionSec() - 60.0 / microscope.rpm, PositionOrigin::revolutionBack);
    else if (button == &revolutionLaterButton)
        moveByButton (playHeadOverlay.getPositionSec() + 60.0 / microscope.rpm, PositionOrigin::revolutionForward);
    else if (button == &toStartButton)
        moveByButton (0.0, PositionOrigin::toStart);
    else if (button == &toEndButton)
        moveByButton (inspectedLength(), PositionOrigin::toEnd);
    else if (button == &reportButton)
        exportReportToProductFolder();
    else if (button == &saveReportButton)
        chooseReportFile (reportStartFolder(), [safe = juce::Component::SafePointer<InspectionPage> (this)] (const juce::File& chosen) {
            if (safe != nullptr)
                safe->saveReportChosen (chosen);
        });
    else if (button == &refreshButton)
    {
        // A listener may delete the page during the call, so the checker must be asked before the
        // member `microscope` is touched again.
        const juce::Component::BailOutChecker checker (this);
        widgets::callListenersNewestFirst (*this, listeners, [] (Listener& l) { l.refreshRequested(); });
        if (! checker.shouldBailOut())
            microscope.updateView (false, true);
    }
    else if (button == &discReadButton)
        storeSyncToggle (discReadButton, "discModelView", "readCoarse");
    else if (button == &discWriteButton)
        storeSyncToggle (discWriteButton, "discModelView", "writeCoarse");
    else if (button == &grooveReadButton)
        storeSyncToggle (grooveReadButton, "microscopeView", "readGroove");
    else if (button == &grooveWriteButton)
        storeSyncToggle (grooveWriteButton, "microscopeView", "writeGroove");
    else if (button == &lightIllustration)
        showLightColourMenu();
}

void InspectionPage::storeSyncToggle (const juce::Button& toggle, const char* section, const char* key)
{
    writeConfig (section, key, toggle.getToggleState() ? "1" : "0");
    stopTravel();
}

void InspectionPage::applyMagnificationMode()
{
    // Dolly mode lets the user choose the camera angle; zoom mode fixes it at 90 degrees and dims
    // the controls. From dolly at 15 degrees, switching to zoom keeps 15 in savedCameraAngle and
    // sets the slider to 90, and switching back restores 15.
    const bool dolly = dollyButton.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> { &camAngleSlider, &camAngle10Button, &camAngle15Button, &camAngle90Button })
        c->setEnabled (dolly);

    double angle = savedCameraAngle;
    float alpha = 1.0f;
    if (! dolly)
    {
        // The slider has to be read before 90 is set below, or the user's angle would be lost.
        savedCameraAngle = (float) camAngleSlider.getValue();
        angle = 90.0;
        alpha = 0.3f;
    }
    camAngleSlider.setValue (angle, juce::sendNotificationSync);

    for (auto* c : std::initializer_list<juce::Component*> { &camAngleSlider, &camAngle10Button, &camAngle15Button,
                                                             &camAngle90Button, &camAngleLabel })
        c->setAlpha (alpha);
}

float InspectionPage::fitDiscZoom() const
{
    const float radius = microscope.readInputs().discRadius;
    const int height = microscope.getHeight();
    // Without a disc or a view the whole disc fits at any zoom: the largest.
    if (! (radius > 0.0f) || height <= 0)
        return microscope.maxZoom;
    // With a UI scale of 1, rim is 302, so a view 453 pixels high and a disc radius of 0.15 give
    // 453 / (302 * 0.15) = 10. The result is not limited here; applyZoom() does that.
    const int rim = (int) (300.0f * microscope.uiScale + 0.5f) + 2;
    return (float) height / ((float) rim * radius);
}

// With 4 display pixels per mm and a view 1000 pixels wide the zoom is 4 * 4000 * 203 / 1000 =
// 3248. The view then shows 4000 / 3248 = 1.23 mm over 1000 pixels, about 812 per mm, which is 203
// times 4. No zoom is returned when the display density is not a positive finite number or the
// view has no width.
std::optional<float> InspectionPage::physicalZoom() const
{
    const float displayPixelsPerMm = displaymetrics::forComponent (microscope).pixelsPerMm();
    const int width = microscope.getWidth();
    if (! (displayPixelsPerMm > 0.0f) || ! std::isfinite (displayPixelsPerMm) || width <= 0)
        return std::nullopt;
    // A view width shows 4000 / zoom mm: this zoom shows the groove 203 times its size.
    return displayPixelsPerMm * 4000.0f * 203.0f / (float) width;
}

void InspectionPage::applyZoom (float zoom)
{
    // The preset buttons and the magnification slider end here, so a computed zoom beyond the
    // view's range lands on the nearer limit. An unchanged zoom costs no update.
    const float clamped = juce::jlimit (microscope.minZoom, microscope.maxZoom, zoom);
    if (clamped == microscope.getZoom())
        return;
    microscope.setZoom (clamped);
    microscope.updateView (false, false);
}

void InspectionPage::showLightColourMenu()
{
    auto& look = lightIllustration.menuLookAndFeel;
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff444444));
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff666666));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    for (int i = 0; i < LightIllustration::numChoices; ++i)
        menu.addColouredItem (i + 1, lightIllustration.colourChoices[(size_t) i].name, juce::Colour (0xffffffff), true,
                              lightIllustration.selectedChoice == i);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&lightIllustration), lightIllustration.makeMenuCallback());
}

//==============================================================================
void InspectionPage::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &waveformZoomSlider)
    {
        // The strip, its rulers, the scroll bar and the play head take the new zoom, then the
        // window is centred on the play head again.
        waveformZoom = waveformZoomSlider.getValue();
        scrollBarMoved (&waveformScrollBar, 0.0);
        centreWaveformOn (playHeadOverlay.getPositionSec());
    }
    else if (slider == &magnificationSlider)
    {
        applyZoom ((float) magnificationSlider.getValue());
    }
    else if (slider == &camAngleSlider)
    {
        // The slider's 90 degrees are a tilt of 0 and smaller angles tilt negative: 15 gives -75
        // degrees, about -1.309 radians. The limits are -90 and about +20 degrees.
        const auto tilt = juce::jlimit (-juce::MathConstants<float>::halfPi, 0.3490658f,
                                        (float) ((camAngleSlider.getValue() - 90.0) * juce::MathConstants<double>::pi / 180.0));
        microscope.changeInputs ([tilt] (ViewFrameInputs& in) {
            auto& value = in.animation[ViewAnimation::cameraTilt];
            value.target = value.auxiliary = (double) tilt;
        });
    }
    else if (slider == &lightAngleSlider)
    {
        // The angle runs against the slider: with its maximum of 90, a slider value of 40 becomes
        // 50.
        const float angle = (float) (lightAngleSlider.getMaximum() - lightAngleSlider.getValue());
        microscope.changeInputs ([this, angle] (ViewFrameInputs& in) {
            auto& value = in.animation[ViewAnimation::lightAzimuth];
            // The auxiliary value keeps the slider's angle in any case, while the target follows
            // only when the disc is wider than the view: with a radius of 0.15 and 2 pixels per mm
            // the disc takes 2000 * 0.15 * 2 = 600 pixels, so a 500 pixel view takes the angle at
            // once.
            value.auxiliary = (double) angle;
            // While the disc does not fit across the view the close-up's angle is the one in use.
            if ((float) microscope.getWidth() < 2000.0f * in.discRadius * microscope.viewPixelsPerMm)
                value.target = (double) angle;
        });
        if (lightIllustration.lightAngle != angle)
        {
            lightIllustration.lightAngle = angle;
            lightIllustration.repaint();
        }
    }
}

void InspectionPage::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == &reticleCombo)
    {
        microscope.reticleMode = reticleCombo.getSelectedId();
        microscope.repaintRulerStrips (true);
    }
    else if (combo == &meshDetailCombo)
    {
        const int detail = meshDetailCombo.getSelectedId() - 1;
        if (detail != microscope.meshDetail)
        {
            microscope.meshDetail = detail;
            microscope.updateView (false, true);
        }
    }
}

void InspectionPage::textEditorTextChanged (juce::TextEditor&)
{
    widgets::callListenersNewestFirst (*this, listeners, [] (Listener& l) { l.projectNameChanged(); });
}

void InspectionPage::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &lightIllustration)
        return;
    const auto& colours = lightIllustration.getSelectedColours();
    microscope.setLightColours (colours.firstColour, colours.secondColour);
}

void InspectionPage::microscopePressed (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        widgets::callListenersNewestFirst (*this, listeners, [&e] (Listener& l) { l.contextMenuRequested (e); });
    else
        dragY = e.y;
}

void InspectionPage::microscopeAltDragged (const juce::MouseEvent& e)
{
    // Halves go to the even neighbour.
    const int offset = (int) std::nearbyint (e.position.x - e.mouseDownPosition.x);
    // The offset counts from where the press began, not from the last event, so rounding does not
    // add up over a long drag. Movement within the same pixel redraws nothing.
    if (offset == microscope.rulerOffset)
        return;
    microscope.rulerOffset = offset;
    microscope.repaintRulerStrips();
}

//==============================================================================
juce::String InspectionPage::writeDiscReport (const std::vector<ReportValueMap>& maps) const
{
    const bool fixedPitch = paramController != nullptr
                            && paramController->getManager().getParameter (ParamIndex::FixedPitchMode).getBoolValue();
    return ::writeDiscReport (maps, projectNameEditor.getText(), fixedPitch, juce::Time::getCurrentTime());
}

juce::File InspectionPage::productReportFile()
{
    return juce::File (dataFolderPath ("Orvane")).getChildFile ("Orvane Report.html");
}

// Reads the folder that saveReportChosen() stored after the last successful save and falls back to
// the desktop, also when there is no controller.
juce::File InspectionPage::reportStartFolder() const
{
    juce::String path;
    if (paramController != nullptr)
        paramController->getConfigValue ("lastReportExportDir", "path", {}, path);

    // A stored text that is no absolute path of an existing folder is not used.
    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

bool InspectionPage::writeReportFile (const juce::File& file)
{
    // A folder at the path is never replaced, not even an empty one (which the file system
    // would let go).
    if (! file.isDirectory())
    {
        if (! file.existsAsFile())
            file.create();

        const auto page = processor != nullptr ? makeDiscReportPage (*processor, projectNameEditor.getText(), juce::Time::getCurrentTime())
                                               : writeDiscReport ({});
        if (saveDiscReport (file, page))
            return true;
    }

    // Reached both for a folder at the path and for a failed save, so each failure gives one
    // message here and callers need only test the result.
    showMessage ("Report Not Written", "The disc report could not be written to " + file.getFullPathName() + ".");
    return false;
}

void InspectionPage::exportReportToProductFolder()
{
    const auto file = productReportFile();
    if (writeReportFile (file))
        openInDefaultApplication (file);
}

void InspectionPage::saveReportChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    // The folder is remembered only after a successful write, so a failed attempt does not change
    // where the next dialog opens.
    if (writeReportFile (chosen))
        writeConfig ("lastReportExportDir", "path", chosen.getParentDirectory().getFullPathName());
}
