/*
 * Builds the inspection page, scales it and lays it out for its two modes, groove microscope and
 * disc statistics. The constructor sets up the children's looks, texts and first values, registers
 * the page as their listener and adds them from back to front. switchMode() sets `microscopeMode`
 * and swaps two groups of children, and setScale() passes a new scale to the looks and the
 * scalable children. resized() runs the layout helpers in an order that matters, since later steps
 * read bounds that earlier ones set, and some helpers place different children in each mode.
 */
#include "ui/inspection/InspectionPage.h"

#include "processor/SessionBounds.h"
#include "ui/framework/HelpDesktop.h"
#include "ui/framework/PlatformServices.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/WidgetSupport.h"

// The project name field accepts these characters, the space among them; quotes and angle brackets
// are among those it refuses. setInputRestrictions() applies the list to typed and pasted text
// alike.
const juce::String InspectionPage::projectNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_()[]+-*/,.;:@?!&/ ";

namespace
{
// The code points used on this page lie in Unicode's private use area, so the picture comes from
// the font. Each caller pairs its glyph with symbolLookAndFeel; the font of another look need not
// have it.
juce::String glyph (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

void noFocus (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
}

/** A button of the page: its text or glyph, its look, whether a click toggles it. */
void setUpButton (juce::TextButton& button, const juce::String& text, juce::LookAndFeel& look, bool toggles)
{
    // JUCE does not take ownership of the look, so it has to live as long as the button uses it. A
    // toggling button flips its own state before the listeners hear of the click, which the click
    // handlers rely on.
    button.setButtonText (text);
    button.setLookAndFeel (&look);
    button.setClickingTogglesState (toggles);
    noFocus (button);
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::LookAndFeel& look, std::optional<juce::Colour> colour,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setLookAndFeel (&look);
    if (colour)
        label.setColour (juce::Label::textColourId, *colour);
    label.setJustificationType (justification);
}

void setUpChooser (ComboSlider& combo, juce::LookAndFeel& look, std::initializer_list<const char*> items, int selectedId)
{
    // Ids count up from 1 in list order, because JUCE keeps 0 for "nothing selected". `selectedId`
    // is therefore 1-based, and the handlers that turn ids into values depend on the order of the
    // items.
    int id = 0;
    for (const auto* item : items)
        combo.addItem (item, ++id);
    combo.setLookAndFeel (&look);
    noFocus (combo);
    combo.setMouseClickGrabsKeyboardFocus (false);
    combo.setJustificationType (juce::Justification::centred);
    combo.setSelectedId (selectedId, juce::dontSendNotification);
}

void setUpLinearSlider (juce::Slider& slider, juce::LookAndFeel& look, double minimum, double maximum, double skew, double value)
{
    slider.setLookAndFeel (&look);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The range comes before the value, since JUCE limits a value to the range in force. A skew
    // below 1 gives the low end more of the track: for 10 to 90 with a skew of 0.5 the middle of
    // the track is 10 + 80 * 0.5 * 0.5 = 30.
    slider.setRange (minimum, maximum);
    slider.setSkewFactor (skew, false);
    slider.setValue (value, juce::dontSendNotification);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    noFocus (slider);
}

/** Sets a slider's text-box style only when it differs, so that an unchanged layout does not
    rebuild the slider's look. */
void setTextBoxStyleIfChanged (juce::Slider& slider, juce::Slider::TextEntryBoxPosition position, bool editable, int width, int height)
{
    // `editable` is negated in the call because JUCE's parameter asks for read-only.
    if (slider.getTextBoxPosition() != position || slider.isTextBoxEditable() != editable || slider.getTextBoxWidth() != width
        || slider.getTextBoxHeight() != height)
        slider.setTextBoxStyle (position, ! editable, width, height);
}

/** Each channel times 1/1.3, truncated: the field colour of the page's text editor. */
juce::Colour fieldColour (juce::Colour c)
{
    // The cast drops the fraction: 255 becomes 196 and 128 becomes 98. Alpha is passed on
    // unchanged.
    const auto darker = [] (juce::uint8 v) { return (juce::uint8) ((float) v * (1.0f / 1.3f)); };
    return juce::Colour (darker (c.getRed()), darker (c.getGreen()), darker (c.getBlue()), c.getAlpha());
}
} // namespace

// Both pointers may be null; discSpeedRpm(), writeConfig() and writeReportFile(), among others,
// test for that.
InspectionPage::InspectionPage (ParamController* controller, ZemOrvaneTwAudioProcessor* owner)
    : paramController (controller), processor (owner)
{
    const auto grey = ThemePalette::grey, white = ThemePalette::white;

    openInDefaultApplication = [] (const juce::File& file) { return PlatformServices::system().openAddress (file.getFullPathName()); };
    chooseReportFile = [this] (const juce::File& startFolder, std::function<void (const juce::File&)> finished) {
        // Plug-in hosts run no modal loops: the dialog answers later, while the page holds it.
        // It gets no parent component: JUCE's own dialog (without zenity or kdialog) would be
        // put inside that component, here a button.
        reportChooser = std::make_unique<juce::FileChooser> ("Save Report", startFolder, "*.html", true, false, nullptr);
        const int chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
        // The callback runs after this function has returned, so it takes a copy of `finished`. A
        // cancelled dialog passes on an empty file, which saveReportChosen() ignores.
        reportChooser->launchAsync (chooserFlags, [finished] (const juce::FileChooser& chooser) { finished (chooser.getResult()); });
    };
    showMessage = [this] (const juce::String& title, const juce::String& message) {
        HelpDesktop::system().showMessageBoxAsync (title, message, this);
    };
    clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    isShiftHeld = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown(); };

    microscope.addListener (this);

    setUpButton (refreshButton, glyph (0xf021), symbolLookAndFeel, false);
    setUpButton (wireframeButton, "Wireframe", customLookAndFeel, true);
    setUpButton (zoomButton, "Zoom", customLookAndFeel, true);
    // One of the two mode buttons has to be on from the start, since a click on either sets the
    // other to the opposite. Zoom goes with the 90 degrees that the camera slider gets below.
    zoomButton.setToggleState (true, juce::dontSendNotification);
    setUpButton (dollyButton, "Dolly", customLookAndFeel, true);

    setUpLabel (reticleLabel, "Reticle", listLookAndFeel, grey);
    setUpChooser (reticleCombo, customLookAndFeel, { "Ruler", "Hair Cross", "None" }, 3);

    setUpButton (zoomDiscButton, glyph (0xf10c), symbolLookAndFeel, false);
    setUpButton (zoom700Button, "III", customLookAndFeel, false);
    setUpButton (zoomPhysicalButton, "I", customLookAndFeel, false);
    setUpButton (camAngle10Button, juce::String::fromUTF8 ("10°"), customLookAndFeel, false);
    setUpButton (camAngle15Button, juce::String::fromUTF8 ("15°"), customLookAndFeel, false);
    setUpButton (camAngle90Button, juce::String::fromUTF8 ("90°"), customLookAndFeel, false);

    // The limits are the microscope's own, the same two values to which applyZoom() clamps.
    setUpLinearSlider (magnificationSlider, customLookAndFeel, microscope.minZoom, microscope.maxZoom, 0.2, 32.0);
    setUpLinearSlider (travelSpeedSlider, customLookAndFeel, travelSpeedMinimum, travelSpeedMaximum, (double) 0.3f,
                       travelSpeedDefault);
    setUpLabel (travelSpeedIcon, glyph (0xf072), symbolLookAndFeel, grey);
    setUpLabel (meshDetailsLabel, "Mesh Details", listLookAndFeel, grey);
    setUpChooser (meshDetailCombo, customLookAndFeel, { "Very Low", "Low", "Medium", "High", "Very High" }, 1);

    setUpButton (revolutionLaterButton, glyph (0xf053), symbolLookAndFeel, false);
    setUpButton (revolutionEarlierButton, glyph (0xf054), symbolLookAndFeel, false);
    setUpButton (toStartButton, glyph (0xf048), symbolLookAndFeel, false);
    setUpButton (toEndButton, glyph (0xf051), symbolLookAndFeel, false);

    setUpLabel (playheadSyncLabel, "DAW Playhead Sync", listLookAndFeel, grey);
    playheadSyncLabel.setInterceptsMouseClicks (false, false);
    noFocus (playheadSyncLabel);
    // The disc pair and the groove pair get the same bounds in the layout, and the mode decides
    // which pair shows. They are separate buttons because each stores its state under its own
    // configuration key.
    for (auto* b : { &discReadButton, &grooveReadButton })
        setUpButton (*b, "Read", customLookAndFeel, true);
    for (auto* b : { &discWriteButton, &grooveWriteButton })
        setUpButton (*b, "Write", customLookAndFeel, true);

    setUpLabel (magnificationLabel, "Magnification", listLookAndFeel, grey);
    setUpLabel (lightLabel, "Light", listLookAndFeel, grey);
    setUpLabel (heatmapLabel, "Heatmap", largeLabelLookAndFeel, white, juce::Justification::left);
    setUpLabel (thresholdCaptionLabel, "Greater than", listLookAndFeel, grey, juce::Justification::left);
    setUpLabel (camAngleLabel, "Cam Angle", listLookAndFeel, grey);
    setUpLinearSlider (camAngleSlider, customLookAndFeel, 10.0, 90.0, 0.5, 90.0);
    setUpLabel (lightAngleIcon, glyph (0xf07e), symbolLookAndFeel, grey, juce::Justification::centred);

    // The light angle's initial value is announced asynchronously: the page hears it once the
    // message loop runs, after it has registered below.
    lightAngleSlider.setLookAndFeel (&customLookAndFeel);
    lightAngleSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    lightAngleSlider.setRange (10.0, 90.0);
    lightAngleSlider.setNumDecimalPlacesToDisplay (2);
    lightAngleSlider.setValue (40.0, juce::sendNotificationAsync);
    noFocus (lightAngleSlider);

    lightIllustration.addListener (this);
    lightIllustration.addChangeListener (this);

    setUpLabel (titleLabel, {}, largeLabelLookAndFeel, white);
    setUpButton (backToLatheButton, "Back to Lathe", customLookAndFeel, false);

    projectNameEditor.setLookAndFeel (&customLookAndFeel);
    projectNameEditor.setPasswordCharacter (0);
    projectNameEditor.setColour (juce::TextEditor::backgroundColourId, fieldColour (ThemePalette::fieldBackground));
    projectNameEditor.setInputRestrictions (SessionBounds::longestProjectName, projectNameCharacters);
    projectNameEditor.setTextToShowWhenEmpty ("Project Name", grey);
    projectNameEditor.addListener (this);

    setUpButton (reportButton, "Project Report", customLookAndFeel, false);
    setUpButton (saveReportButton, glyph (0xf0c7), symbolLookAndFeel, false);

    sideCombo.addItem ("Side: A", 1);
    sideCombo.setLookAndFeel (&customLookAndFeel);
    noFocus (sideCombo);
    sideCombo.setJustificationType (juce::Justification::centred);
    sideCombo.setSelectedId (1, juce::dontSendNotification);
    sideCombo.setColour (juce::ComboBox::textColourId, juce::Colour (0xff161616));

    statsPanelContainer.setInterceptsMouseClicks (false, true);
    for (int i = 0; i < numStatisticCategories; ++i)
    {
        statsPanels[i].icon.iconKind = i;
        statsPanels[i].addListener (this);
        statsPanels[i].setInterceptsMouseClicks (false, true);
    }
    // Only the first panel enters the container here. mouseMove() relies on this: it takes the
    // panel that is visible and has a parent as the category on show.
    statsPanelContainer.addAndMakeVisible (statsPanels[0]);

    setUpLabel (histogramValueLabel, "Test", largeLabelLookAndFeel, white, juce::Justification::right);
    histogramValueLabel.setInterceptsMouseClicks (false, false);

    infoBackground.setInterceptsMouseClicks (false, false);
    categoryIndicator.setInterceptsMouseClicks (false, false);
    // The index from 0 to 3 also picks the histogram data, the threshold slider, the heat-map ramp
    // and the channel of the statistics waveform, so these names cannot be reordered alone.
    const char* categoryNames[] = { "Excursion", "Width", "Velocity", "Land" };
    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
    {
        setUpButton (categoryButtons[i], categoryNames[i], customLookAndFeel, true);
        setUpLabel (categoryNameLabels[i], categoryNames[i], largeLabelLookAndFeel, grey, juce::Justification::centred);
        // The name and value labels lie over the category button, so they let clicks through to
        // it.
        categoryNameLabels[i].setInterceptsMouseClicks (false, false);
        setUpLabel (categoryValueLabels[i], "-", largeLabelLookAndFeel, white, juce::Justification::right);
        categoryValueLabels[i].setInterceptsMouseClicks (false, false);
    }

    const auto waveformColour = ThemePalette::accentBlue;
    thumbnail.fill = juce::ColourGradient (waveformColour, 0.0f, 0.0f, waveformColour, 0.0f, 1.0f, false);
    thumbnail.zoomMode = true;
    thumbnail.repaint();
    // The parts of the waveform strip point at one another, and all of them are members of this
    // page: the rulers at the thumbnail, the overlay at the zoom slider.
    thumbnailRulers.thumbnailComponent = &thumbnail;
    playHeadOverlay.wheelTarget = &waveformZoomSlider;
    playHeadOverlay.addListener (this);

    setUpLabel (positionCaptionLabel, "Pos", listLookAndFeel, grey);
    setUpLabel (positionTimeLabel, {}, listLookAndFeel, white);
    setUpLabel (positionEndLabel, {}, listLookAndFeel, std::nullopt);
    setUpLabel (revolutionCaptionLabel, "Rev", listLookAndFeel, grey);
    setUpLabel (revolutionValueLabel, {}, listLookAndFeel, white, juce::Justification::right);
    setUpLabel (revolutionTotalLabel, {}, listLookAndFeel, std::nullopt, juce::Justification::left);
    setUpLabel (endDiameterLabel, {}, listLookAndFeel, grey, juce::Justification::right);
    setUpLabel (currentDiameterLabel, {}, listLookAndFeel, white, juce::Justification::right);
    setUpLabel (startDiameterLabel, {}, listLookAndFeel, grey, juce::Justification::right);

    waveformScrollBar.setLookAndFeel (&customLookAndFeel);
    waveformScrollBar.setRangeLimits (0.0, 0.0, juce::dontSendNotification);
    waveformScrollBar.addListener (this);

    waveformZoomSlider.setLookAndFeel (&customLookAndFeel);
    waveformZoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    waveformZoomSlider.setValue (waveformZoom, juce::dontSendNotification);
    waveformZoomSlider.setSkewFactor (0.2, false);
    waveformZoomSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
    noFocus (waveformZoomSlider);

    // Listeners only after the initial values, so that none of them reaches the page now.
    for (auto* b : { &refreshButton, &wireframeButton, &zoomButton, &dollyButton, &zoomDiscButton, &zoom700Button,
                     &zoomPhysicalButton, &camAngle10Button, &camAngle15Button, &camAngle90Button, &revolutionLaterButton,
                     &revolutionEarlierButton, &toStartButton, &toEndButton, &discReadButton, &discWriteButton,
                     &grooveReadButton, &grooveWriteButton, &backToLatheButton, &reportButton, &saveReportButton })
        b->addListener (this);
    for (auto& b : categoryButtons)
        b.addListener (this);
    for (auto* s : { &magnificationSlider, &travelSpeedSlider, &camAngleSlider, &lightAngleSlider, &waveformZoomSlider })
        s->addListener (this);
    reticleCombo.addListener (this);
    meshDetailCombo.addListener (this);

    // Back to front.
    std::vector<juce::Component*> children { &infoBackground, &categoryIndicator };
    for (auto& b : categoryButtons)
        children.push_back (&b);
    // JUCE puts a child added later in front of the earlier ones. The category labels therefore
    // have to follow their buttons and the thumbnail its rulers, and the histogram's marker and
    // value label come last.
    for (auto* c : std::initializer_list<juce::Component*> {
             &titleLabel, &refreshButton, &microscope, &magnificationLabel, &lightLabel, &meshDetailsLabel, &reticleLabel,
             &reticleCombo, &colourCircle, &wireframeButton, &thumbnailRulers, &camAngleSlider, &camAngleLabel, &heatmapLabel,
             &thresholdCaptionLabel, &lightAngleSlider, &lightAngleIcon, &lightIllustration, &thumbnail, &playHeadOverlay,
             &zoomButton, &dollyButton, &zoomDiscButton, &zoom700Button, &zoomPhysicalButton, &magnificationSlider,
             &camAngle10Button, &camAngle15Button, &camAngle90Button, &meshDetailCombo, &backToLatheButton,
             &projectNameEditor, &reportButton, &saveReportButton, &waveformScrollBar, &positionCaptionLabel,
             &positionTimeLabel, &positionEndLabel, &revolutionCaptionLabel, &revolutionValueLabel, &revolutionTotalLabel,
             &statsPanelContainer, &cutterIllustration, &waveformZoomSlider, &revolutionLaterButton,
             &revolutionEarlierButton, &toStartButton, &toEndButton, &playheadSyncLabel, &discReadButton, &discWriteButton,
             &grooveReadButton, &grooveWriteButton, &endDiameterLabel, &currentDiameterLabel, &startDiameterLabel,
             &histogram, &travelSpeedIcon, &travelSpeedSlider, &sideCombo })
        children.push_back (c);
    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
    {
        children.push_back (&categoryNameLabels[i]);
        children.push_back (&categoryValueLabels[i]);
    }
    children.push_back (&histogramMarker);
    children.push_back (&histogramValueLabel);
    for (auto* c : children)
        addAndMakeVisible (c);

    // addAndMakeVisible() has just shown all the children, so those that start hidden can be
    // hidden only after it.
    histogramValueLabel.setVisible (false);
    travelSpeedIcon.setVisible (false);
    travelSpeedSlider.setVisible (false);
    microscope.setVisible (false);

    tickWhileNeeded();
}

void InspectionPage::paint (juce::Graphics& g)
{
    // While the 3D view is hidden the page fills that area with the view's own background colour.
    // A visible view covers the area itself and needs nothing from here.
    if (microscope.isVisible())
        return;
    g.setColour (MicroscopeComponent::backgroundColour);
    g.fillRect (microscope.getBounds());
    viewAreaPainted = true;
}

InspectionPage::~InspectionPage()
{
    // The save dialog goes before the button it was opened from.
    reportChooser.reset();
    // Settings are written back only if they were restored before; otherwise a page closed early
    // would overwrite the stored ones with its initial values.
    if (viewSettingsRestored)
        saveViewSettings();
    setLookAndFeel (nullptr);
}

//==============================================================================
std::vector<juce::Component*> InspectionPage::grooveMicroscopeChildren()
{
    // setModeVisibility() shows this group in microscope mode and the other group in the disc
    // statistics. A child in neither list keeps its visibility when the mode changes, so a new
    // control that belongs to one mode has to be added to its list.
    return { &wireframeButton, &meshDetailsLabel, &meshDetailCombo, &lightLabel, &lightAngleIcon, &lightAngleSlider,
             &lightIllustration, &cutterIllustration, &grooveReadButton, &grooveWriteButton };
}

std::vector<juce::Component*> InspectionPage::discStatisticsChildren()
{
    return { &refreshButton, &heatmapLabel, &thresholdCaptionLabel, &projectNameEditor, &reportButton, &saveReportButton,
             &sideCombo, &colourCircle, &histogram, &histogramMarker, &discReadButton, &discWriteButton };
}

void InspectionPage::switchMode (bool grooveMicroscope)
{
    // Nothing here sets bounds: the layout helpers read `microscopeMode` the next time resized()
    // runs, so a switch of mode needs a layout after it.
    microscopeMode = grooveMicroscope;
    // Both inputs are set in one call, so that the new mode and the request to skip a frame reach
    // the view together.
    microscope.changeInputs ([grooveMicroscope] (ViewFrameInputs& in) {
        in.grooveMicroscopeMode = grooveMicroscope;
        in.skipNextFrame = true;
    });
    thumbnail.setThumbnail (nullptr);
    titleLabel.setText (grooveMicroscope ? "Microscope" : "Disc Statistics", juce::dontSendNotification);
    setModeVisibility (grooveMicroscope);
}

void InspectionPage::setModeVisibility (bool grooveMicroscope)
{
    for (auto* c : grooveMicroscopeChildren())
        c->setVisible (grooveMicroscope);
    for (auto* c : discStatisticsChildren())
        c->setVisible (! grooveMicroscope);
    // The threshold sliders are lent by pointer and may be null. They lie at the same bounds, on
    // top of each other, so one shows only while its category button is on, and none shows in
    // microscope mode.
    for (size_t i = 0; i < thresholdSliders.size(); ++i)
        if (auto* slider = thresholdSliders[i])
            slider->setVisible (! grooveMicroscope && categoryButtons[i].getToggleState());
}

//==============================================================================
void InspectionPage::setScale (float newScale)
{
    for (auto* look : std::initializer_list<ScalableLookAndFeel*> { &customLookAndFeel, &listLookAndFeel, &symbolLookAndFeel,
                                                                    &largeLabelLookAndFeel })
        look->scale = newScale;
    if (microscope.uiScale != newScale)
    {
        microscope.uiScale = newScale;
        microscope.repaintOverlay();
    }

    statsPanelContainer.setScale (newScale);
    thumbnailRulers.setScale (newScale);
    playHeadOverlay.setScale (newScale);
    cutterIllustration.setScale (newScale);
    lightIllustration.setScale (newScale);
    // All the panels are scaled, also those that are not in the container at the moment, so that
    // one swapped in later already fits.
    for (auto& panel : statsPanels)
        panel.setScale (newScale);
    histogramMarker.setScale (newScale);

    ScalableComp::setScale (newScale);

    // A new scale asks the listeners for a refresh only while the disc statistics are on screen; a
    // page that is not showing or is in microscope mode sends nothing.
    if (isShowing() && ! microscopeMode)
        widgets::callListenersNewestFirst (*this, listeners, [] (Listener& l) { l.refreshRequested(); });
}

void InspectionPage::resized()
{
    const auto S = [this] (float k) { return scaled (k); };

    // The microscope's bounds come first because the control column hangs on its right edge. The
    // helpers go before the block below, which reads the bounds of projectNameEditor and
    // statsPanelContainer that layOutCategoriesAndInformation() has set.
    microscope.setBounds (S (7), S (6), S (600), S (479));
    layOutControlColumn();
    layOutPlayPositionRow();
    layOutWaveformStrip();
    layOutCategoriesAndInformation();

    const int W = getWidth();
    reportButton.setBounds (W - S (138), projectNameEditor.getY() - S (3), S (102), S (34));
    saveReportButton.setBounds (reportButton.getRight() - S (2), reportButton.getY(), S (28), S (34));
    cutterIllustration.setBounds (S (740), S (242), S (342), S (216));
    travelSpeedIcon.setBounds (statsPanelContainer.getX(), S (466), S (22), S (18));
    travelSpeedSlider.setBounds (travelSpeedIcon.getRight(), travelSpeedIcon.getY(), S (120), S (18));
    for (auto& panel : statsPanels)
        panel.setBounds (0, 0, statsPanelContainer.getWidth(), statsPanelContainer.getHeight());
    backToLatheButton.setBounds (W - S (120), S (10), S (110), S (34));
    setTextBoxStyleIfChanged (waveformZoomSlider, juce::Slider::NoTextBox, true, 0, 0);
}

void InspectionPage::layOutControlColumn()
{
    const auto S = [this] (float k) { return scaled (k); };
    // At scale 1 the column starts at 7 + 600 + 12 = 619 and is 92 wide. Three buttons of 32 units
    // at steps of 30 fill it exactly, 30 + 30 + 32, and overlap by 2 units so that their edges
    // join.
    const int cx = microscope.getRight() + S (12), cw = S (92), r = S (27);
    const int y0 = microscope.getY() - S (4);

    reticleLabel.setBounds (cx, y0, cw, r);
    reticleCombo.setBounds (cx, y0 + r, cw, S (24));
    // Each row's y is built from the row before, so a changed height moves all that follows. At
    // scale 1 the rows from here to the camera slider start at 58, 85, 115, 141, 179, 204 and 234.
    const int y1 = y0 + 2 * r + S (2);
    magnificationLabel.setBounds (cx, y1, cw, r);
    const int y2 = y1 + r;
    zoomDiscButton.setBounds (cx, y2, S (32), S (30));
    zoom700Button.setBounds (cx + S (30), y2, S (32), S (30));
    zoomPhysicalButton.setBounds (cx + S (60), y2, S (32), S (30));
    const int y3 = y2 + S (30);
    magnificationSlider.setBounds (cx, y3, cw, S (20));
    const int y4 = y3 + S (20) + S (6);
    zoomButton.setBounds (cx, y4, cw / 2, S (32));
    dollyButton.setBounds (cx + cw / 2, y4, cw / 2, S (32));
    const int y5 = y4 + S (32) + S (6);
    camAngleLabel.setBounds (cx, y5, cw, r);
    const int y6 = y5 + r - S (2);
    camAngle10Button.setBounds (cx, y6, S (32), S (30));
    camAngle15Button.setBounds (cx + S (30), y6, S (32), S (30));
    camAngle90Button.setBounds (cx + S (60), y6, S (32), S (30));
    const int y7 = y6 + S (30);
    camAngleSlider.setBounds (cx, y7, cw, S (20));

    // The lighting, wireframe and mesh controls below are hidden in the disc statistics, so they
    // keep their old bounds there until a layout in microscope mode places them.
    if (! microscopeMode)
        return;

    const int y8 = y7 + r;
    lightLabel.setBounds (cx, y8, S (50), S (34));
    const int y9 = y8 + r;
    lightIllustration.setBounds (cx, y9, cw, S (55));
    const int y10 = y9 + S (60);
    lightAngleSlider.setBounds (cx, y10, cw, S (23));
    setTextBoxStyleIfChanged (lightAngleSlider, juce::Slider::NoTextBox, true, cw, S (23));
    const int y11 = y10 + r + S (2);
    wireframeButton.setBounds (cx, y11, cw, S (34));
    const int y12 = y11 + r + S (2);
    meshDetailsLabel.setBounds (cx, y12, S (90), S (34));
    meshDetailCombo.setBounds (cx + S (2), y12 + r + S (2), cw, S (23));
}

void InspectionPage::layOutPlayPositionRow()
{
    const auto S = [this] (float k) { return scaled (k); };
    const int yb = S (494), r = S (27), buttonHeight = S (32);
    // Places a component at a gap from another one's right edge. As it reads bounds that must
    // already be set in this pass, the calls below have to stay in chain order.
    const auto after = [&] (juce::Component& c, const juce::Component& previous, int gap, int width, int height)
    { c.setBounds (previous.getRight() + gap, yb, width, height); };

    positionCaptionLabel.setBounds (S (4), yb, S (34), r);
    after (positionTimeLabel, positionCaptionLabel, 0, S (62), r);
    after (positionEndLabel, positionTimeLabel, 0, S (80), r);
    after (toStartButton, positionEndLabel, 0, S (30), buttonHeight);
    // Both buttons of a pair are placed from the label before them: at a gap of 28 the second
    // starts 2 units inside the first, which is 30 wide.
    after (toEndButton, positionEndLabel, S (28), S (30), buttonHeight);
    after (revolutionCaptionLabel, toEndButton, S (32), S (34), r);
    after (revolutionValueLabel, revolutionCaptionLabel, 0, S (40), r);
    after (revolutionTotalLabel, revolutionValueLabel, 0, S (56), r);
    after (revolutionLaterButton, revolutionTotalLabel, 0, S (30), buttonHeight);
    after (revolutionEarlierButton, revolutionTotalLabel, S (28), S (30), buttonHeight);
    after (startDiameterLabel, revolutionEarlierButton, S (32), S (68), r);
    after (currentDiameterLabel, startDiameterLabel, 0, S (68), r);
    after (endDiameterLabel, currentDiameterLabel, 0, S (68), r);
    after (playheadSyncLabel, endDiameterLabel, S (32), S (126), r);
    after (discReadButton, playheadSyncLabel, 0, S (50), buttonHeight);
    grooveReadButton.setBounds (discReadButton.getBounds());
    after (discWriteButton, discReadButton, S (-2), S (50), buttonHeight);
    grooveWriteButton.setBounds (discWriteButton.getBounds());
    // The zoom slider hangs on the page's right edge rather than on the chain, so it moves with
    // the page's width.
    waveformZoomSlider.setBounds (getWidth() - S (126), yb + S (3), S (120), S (18));
}

void InspectionPage::layOutWaveformStrip()
{
    const auto S = [this] (float k) { return scaled (k); };
    thumbnail.setBounds (S (6), S (525), getWidth() - S (12), S (105));
    // The rulers lie behind the thumbnail and reach 17 units below it, which leaves their band
    // visible under the strip.
    thumbnailRulers.setBounds (thumbnail.getX(), thumbnail.getY(), thumbnail.getWidth(), thumbnail.getHeight() + S (17));
    thumbnailRulers.leftMargin = S (0);
    thumbnailRulers.rulerHeight = S (16);
    // The overlay stands out above and below the strip: at scale 1 it starts at 524, one unit
    // above the strip's 525, and is 105 + 4 = 109 high. The limits at 0 keep a page narrower than
    // the margins from giving a negative size.
    playHeadOverlay.setBounds (thumbnail.getX(), thumbnail.getY() + S (1) - S (2), std::max (thumbnail.getWidth(), 0),
                               std::max (thumbnail.getHeight() + 2 * S (2), 0));
    waveformScrollBar.setBounds (S (6), thumbnailRulers.getBottom() + S (3), thumbnail.getWidth(), S (10));
}

void InspectionPage::layOutCategoriesAndInformation()
{
    const auto S = [this] (float k) { return scaled (k); };
    const int r = S (27);

    titleLabel.setBounds (S (736), S (10), S (110), r);
    // With the side chooser hidden, the refresh button closes up to the title instead of leaving a
    // hole.
    if (sideCombo.isVisible())
    {
        sideCombo.setBounds (titleLabel.getRight(), titleLabel.getY() + S (2), S (60), S (24));
        refreshButton.setBounds (sideCombo.getRight() + S (4), titleLabel.getY(), S (30), S (34));
    }
    else
    {
        refreshButton.setBounds (titleLabel.getRight(), titleLabel.getY(), S (30), S (34));
    }

    const int yc = S (10) + r + S (16);
    // A value box is as wide as its button, so a shift of 10 ends the box, whose text is
    // right-aligned, 10 units before the button's right edge.
    const int valueShift[] = { S (10), S (10), S (8), S (12) };
    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
    {
        const int x = S (736) + (int) i * S (88);
        categoryButtons[i].setBounds (x, yc - S (2), S (82), 2 * r);
        categoryNameLabels[i].setBounds (x, yc, S (82), S (24));
        categoryValueLabels[i].setBounds (x - valueShift[i], yc + S (24), S (82), S (24));
    }

    const int yi = yc + 2 * r + S (4);
    if (microscopeMode)
    {
        infoBackground.setBounds (S (736), yi, S (346), S (70));
        statsPanelContainer.setBounds (S (746), yi + S (8), S (324), S (66));
        // The name field is hidden in this mode but still gets bounds, because resized() places
        // the report buttons by its y.
        projectNameEditor.setBounds (S (736), infoBackground.getBottom() + S (20), S (220), S (24));
        return;
    }

    infoBackground.setBounds (S (736), yi, S (346), S (274));
    histogram.setBounds (S (749), yi + S (16), S (320), S (106));
    // The marker is 8 units wider than the histogram on each side, which matches its own default
    // `margin`. At scale 1 it covers 741 to 1077, and its strip, inset by 8, runs from 749 to
    // 1069, exactly under the bars. A change to one of the two numbers needs the same change to
    // the other.
    histogramMarker.setBounds (histogram.getX() - S (8), histogram.getBottom() + S (2), histogram.getWidth() + S (16), S (20));
    histogramValueLabel.setBounds (histogram.getRight() - S (80), histogram.getY() - S (4), S (80), r);
    statsPanelContainer.setBounds (S (746), histogramMarker.getBottom(), S (324), S (66));
    heatmapLabel.setBounds (statsPanelContainer.getX(), statsPanelContainer.getBottom(), S (100), r);
    thresholdCaptionLabel.setBounds (statsPanelContainer.getX(), heatmapLabel.getBottom() - S (2), S (86), r);

    // The fourth category, land, takes the cold colour of its ramp where the other three take the
    // hot one.
    const juce::Colour sliderColours[] = { heatMapRamps[0].hot, heatMapRamps[1].hot, heatMapRamps[2].hot,
                                           heatMapRamps[3].cold };
    const juce::Rectangle<int> sliderBounds (thresholdCaptionLabel.getRight(), thresholdCaptionLabel.getY() + S (2), S (68), S (24));
    for (size_t i = 0; i < thresholdSliders.size(); ++i)
    {
        auto* slider = thresholdSliders[i];
        if (slider == nullptr)
            continue;  // not lent yet
        slider->setColour (juce::Slider::rotarySliderFillColourId, sliderColours[i]);
        slider->setBounds (sliderBounds);
        setTextBoxStyleIfChanged (*slider, juce::Slider::TextBoxBelow, true, S (60), S (24));
    }
    projectNameEditor.setBounds (S (736), infoBackground.getBottom() + S (10), S (220), S (24));
    // The circle is placed by the first slider but fits beside any of them, since they share one
    // rectangle. Without that slider it keeps its old place.
    if (auto* excursionSlider = thresholdSliders[0])
        colourCircle.setBounds (excursionSlider->getRight() + S (8), excursionSlider->getY() + S (7), S (10), S (10));
}
