#pragma once

#include "ui/inspection/BackgroundShapes.h"
#include "ui/inspection/CutterIllustration.h"
#include "ui/inspection/DiscReportValues.h"
#include "ui/inspection/Histogram.h"
#include "ui/inspection/LightIllustration.h"
#include "ui/inspection/PlayHeadOverlay.h"
#include "ui/inspection/StatsPanel.h"
#include "ui/inspection/Thumbnail.h"
#include "ui/theme/LookAndFeelVariants.h"
#include "ui/view3d/MicroscopeComponent.h"
#include "ui/widgets/ComboSlider.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

struct ExtremeTracker;

class ParamController;
class ZemOrvaneTwAudioProcessor;

/** The main editor's second page: the inspection of the cut, in the groove microscope mode (the
    most recent groove) or the disc statistics mode (the whole disc side). It owns the 3D view,
    the statistics panels, the histogram, the waveform strip with its rulers and play head, the
    view, light and camera controls, the play-position row with its transport buttons, the host
    play-head sync toggles and the report buttons, and lays them out from its UI scale alone.

    The main editor builds one page, gives it bounds and scale, switches its mode (it writes
    `microscopeMode`, the title and the mode's visibility, see setModeVisibility), lends it the
    four threshold sliders and listens to it. Everything here runs on the message thread; the
    page takes no lock. */
class InspectionPage : public ScalableComp,
                       public juce::Button::Listener,
                       public StatsPanel::Listener,
                       public juce::Slider::Listener,
                       public juce::ComboBox::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ChangeListener,
                       public PlayHeadOverlay::Listener,
                       public juce::ScrollBar::Listener,
                       public MicroscopeComponent::Listener,
                       public juce::Timer
{
public:
    /** The page's only way to the main editor; listeners are called newest first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user leaves the page ("Back to Lathe"). */
        virtual void backToLatheRequested() = 0;
        /** The page wants fresh disc statistics. */
        virtual void refreshRequested() = 0;
        /** The text of the project-name field changed. */
        virtual void projectNameChanged() = 0;
        /** A right-button press that opens the editor's context menu. */
        virtual void contextMenuRequested (const juce::MouseEvent&) = 0;
    };

    /** Both pointers are kept, not owned; either may be null in tests of the page alone. */
    InspectionPage (ParamController* paramController, ZemOrvaneTwAudioProcessor* processor);
    ~InspectionPage() override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Switches the page to a mode: true the groove microscope, false the disc statistics. Sets
        the mode flag here and in the 3D view (which skips its next frame), clears the thumbnail,
        titles the page and shows the mode's children. */
    void switchMode (bool grooveMicroscope);

    /** Shows the children of one mode and hides those of the other (the threshold slider of a
        category only while that category's button is on). */
    void setModeVisibility (bool grooveMicroscope);

    /** While the 3D view waits to start, its area in the view's own background colour. */
    void paint (juce::Graphics&) override;
    void resized() override;
    using ScalableComp::setScale;
    /** Hands the scale to the look-and-feels, the 3D view and the scalable children, then lays
        the page out when the scale changed; while showing in the disc statistics mode it asks
        the listeners for fresh statistics, also for an unchanged scale. */
    void setScale (float newScale) override;

    //==============================================================================
    // Pointer handling of the page itself and the pre-roll menu

    /** Claims a point only over one of the page's visible children; elsewhere the page is
        transparent to the mouse. */
    bool hitTest (int x, int y) override;
    /** The value readout over the histogram and its marker strip. */
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    /** A right press: the pre-roll menu over "DAW Playhead Sync", else the editor's context
        menu (through the listeners). */
    void mouseDown (const juce::MouseEvent&) override;

    /** The pre-roll menu of the current mode: "No pre-roll" and one to four revolutions with
        their seconds at the current disc speed, the current choice ticked. */
    juce::PopupMenu makePrerollMenu();
    /** The pre-roll menu's result (menu id; below 1 when dismissed) for the mode the page is
        in when it arrives: the pre-roll and its configuration key. */
    static void storePreroll (int result, InspectionPage* page);
    /** The text of the pre-roll menu's item of `revolutions` (1 to 4) at `rpm`. */
    static juce::String prerollItemText (int revolutions, double rpm);
    /** The disc speed of the DiscSpeedRPM parameter in revolutions per minute (33 1/3 without
        a parameter controller). */
    double discSpeedRpm() const;

    //==============================================================================
    // Controls and commands

    void scrollBarMoved (juce::ScrollBar*, double) override;
    void microscopePressed (const juce::MouseEvent&) override;
    void microscopeDragged (const juce::MouseEvent&) override;
    void microscopeAltDragged (const juce::MouseEvent&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void playHeadOverlayMoved (double seconds, PositionOrigin origin) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void statsPanelClicked (StatsPanel*) override {}
    void hotspotButtonClicked (StatsPanel*, const std::vector<double>& times) override;
    /** Every 50 ms while the page is visible or the camera travels: the controls that follow
        the view, one step of the travel, then the readouts. */
    void timerCallback() override;
    /** A page made visible shows the current view and readouts at once; a hidden page hides its
        3D view too, which starts again only once the page has been painted (see timerCallback).
        Its timer starts or stops (tickWhileNeeded). */
    void visibilityChanged() override;
    /** Runs the timer while the page is visible or a travel goes on, and only then: a hidden,
        still page wakes the message thread for nothing. */
    void tickWhileNeeded();
    /** The controls that follow the 3D view: the magnification slider (unless it is held), the
        travel speed controls (shown during a travel) and the light slider's dimming. */
    void followView();
    /** The readouts: each category's current value and the three diameters. */
    void showReadouts();

    /** Zoom or Dolly: the camera-angle controls are enabled only for Dolly, which restores the
        angle Zoom saved; Zoom shows the disc from straight above (90 degrees) and dims them. */
    void applyMagnificationMode();

    /** The 3D view's zoom for the three presets, or none where the view gives none: the whole
        disc in view (the largest zoom while the disc or the view has no size), 700, and the
        groove 203 times as large as on paper (none while the view or the display has no size). */
    float fitDiscZoom() const;
    std::optional<float> physicalZoom() const;

    //==============================================================================
    // The disc report

    /** The report page of `maps` with the project-name field's text, the FixedPitchMode
        parameter and the time now. */
    juce::String writeDiscReport (const std::vector<ReportValueMap>& maps) const;

    /** The file "Project Report" writes and opens: "Orvane/Orvane Report.html" in the maker's
        folder. */
    static juce::File productReportFile();

    /** Where the save dialog starts: the folder of the last saved report when it still is one,
        else the desktop. */
    juce::File reportStartFolder() const;

    /** Writes the report to `file` (the current side's settings stored first); true when it
        was written. A failed write is told in a message naming the file. */
    bool writeReportFile (const juce::File& file);

    /** The save dialog's answer: nothing for none (cancelled); else the report is written to
        the file and its folder remembered. */
    void saveReportChosen (const juce::File& chosen);

    /** Opens a written report in the user's default application; tests record the call. */
    std::function<bool (const juce::File&)> openInDefaultApplication;
    /** Asks the user for the file to save the report to, starting in `startFolder`, and calls
        `finished` with the answer (an empty File when cancelled) unless the page is gone by
        then. By default an asynchronous save dialog that the page holds; tests answer. */
    std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> finished)> chooseReportFile;
    /** Shows a message (title, text) without waiting for it; tests record it. */
    std::function<void (const juce::String&, const juce::String&)> showMessage;
    /** The save dialog on show, if any. */
    std::unique_ptr<juce::FileChooser> reportChooser;

    //==============================================================================
    // Play position and host synchronisation

    /** A position from outside the page (the editor: host follow or new data, origin 0; a
        hotspot, origin 8): the play head's length follows the strip's, then the play head
        moves there (clamped) and tells the page later, with its origin. */
    void setPlayHeadSec (int origin, double seconds);

    /** Everything that follows from the play position: camera or travel, play head, time and
        revolution texts, the values at the position in the panels, the histogram marker and
        the cutter illustration, and the current diameter. */
    void updatePlayPosition (bool fromTimer, double seconds);

    /** The inspected time line's length: the waveform strip's data in seconds. */
    double inspectedLength() const;

    /** Moves the waveform window so that `seconds` lies in its middle. */
    void centreWaveformOn (double seconds);

    /** The millisecond clock of the page's timer and whether Shift is held; tests replace them. */
    std::function<double()> clockMs;
    std::function<bool()> isShiftHeld;

    //==============================================================================
    // View settings

    /** Reads the view settings of the current mode from the configuration and applies them to
        the controls (with their notifications); from then on the page saves them when it goes. */
    void restoreViewSettings();
    /** Writes the view settings of the current mode into the configuration. */
    void saveViewSettings();

    //==============================================================================
    // Statistics of the inspected data

    /** The extremes of the data just handed over and where they occur: the diameters at the
        data's start and end (from the groove points in the groove microscope mode, from the
        coarse records otherwise), every panel's hotspot times (positions / pointsPerSecond, at
        most three, the land minimum only its first) and, in the groove microscope mode, the
        panels' values ("..." where a tracker is empty). The disc statistics mode takes its
        values from the histograms instead. */
    void setHotspotData (const ExtremeTracker& landMinimum, const ExtremeTracker& excursionMaximum,
                         const ExtremeTracker& widthMinimum, const ExtremeTracker& widthMaximum,
                         const ExtremeTracker& velocityMaximum, double pointsPerSecond);

    /** Groove microscope mode: blanks every panel ("-", nothing valid) before new data; the
        hotspot times stay. Nothing in the disc statistics mode. */
    void clearStatistics();

    /** Presents the selected category: in the disc statistics mode the colour circle, the
        waveform's colours and the threshold caption (nothing of these without a selected
        category) and then the information area; in the groove microscope mode the waveform's
        own colours. Every lent threshold slider shows only while its category is selected in
        the disc statistics mode. */
    void applyStatisticCategory();

    /** The histogram marker of the selected category: its colours, the threshold and the value
        at the play head as positions on the histogram's value range. */
    void updateInfoArea();

    /** Rebuilds the heat-map ramp of `category` from its threshold parameter, hands it to the
        3D view and presents it. Nothing without a parameter controller. */
    void setHeatMapThreshold (StatisticCategory category);

    /** The editor's part of a change of the metric/imperial display: the page's flag, the
        category, the texts of the Excursion, Width and Land panels (Velocity stays metric) and
        the information area. */
    void setImperialDistances (bool imperialDistances);

    /** Hands the page the inspected data against time: the sum and difference of the groove in
        the groove microscope mode, the four normalised statistics (one value per coarse record)
        in the disc statistics mode. Loads the waveform strip, sets the end-time and revolution
        texts, the waveform zoom range (the stored zoom kept), the scroll bar and rulers, centres
        the view on the play head, and in the disc statistics mode builds the four histograms.
        A sample rate that is not positive and finite loads nothing. */
    void updateWaveform (const juce::AudioBuffer<float>& data, double sampleRate, double startTimeSec);

    /** The waveform strip's picture of some data, made ahead of showWaveform: its thumbnail and
        the data's peak magnitude. */
    struct Waveform
    {
        std::unique_ptr<juce::AudioThumbnail> thumbnail;
        float peak = 0.0f;
    };
    /** The waveform of `data` at `sampleRate`: the slow part of updateWaveform, for a thread
        that prepares large data. [any thread] */
    Waveform makeWaveform (const juce::AudioBuffer<float>& data, double sampleRate);
    /** updateWaveform with the waveform made ahead (null: an empty strip); `series`, the four
        statistics of the disc statistics mode, builds the histograms there. */
    void showWaveform (Waveform waveform, double sampleRate, double startTimeSec, const juce::AudioBuffer<float>* series = nullptr);

    /** The distribution of one channel of `data` over 64 bins, the tallest bin 1: the range
        (0, 0 for an empty or cleared buffer) and, when the range has any width, the bins, their
        sum and the channel's mean (which otherwise keep their values). */
    static void buildHistogram (HistogramData& histogram, const juce::AudioBuffer<float>& data, int channel);

    /** The category buttons' choice: only `category`'s button on, the selection bar under it
        and its panel shown; in the disc statistics mode also the 3D view's heat map, the
        waveform's channel, the histogram with the panel's minimum and maximum from its range,
        and the category applied. */
    void selectStatisticCategory (int category);

    /** The first category whose button is on, if any. */
    std::optional<int> selectedCategory() const;

    /** Where `value` lies on the range of the histogram's data set, 0 to 1 (0 without a data
        set or for a range of no width). */
    float markerPosition (float value) const;

    /** The threshold of a category in its SI unit (m, or m/s for velocity), read from its
        parameter; none without a parameter controller. */
    std::optional<float> thresholdOf (int category) const;

    /** The heat-map ramps of the four categories as the page last built them; the 3D view's
        frame gets copies. The groove waveform's ramp never changes. */
    std::array<HeatMapRamp, numStatisticCategories> heatMapRamps;

    /** The characters the project-name field accepts (the set ends with a space). */
    static const juce::String projectNameCharacters;

    //==============================================================================
    LookAndFeelCustom customLookAndFeel;
    LookAndFeelList listLookAndFeel;
    LookAndFeelCustomSymbol symbolLookAndFeel;
    LookAndFeelLargeLabel largeLabelLookAndFeel;

    MicroscopeComponent microscope;
    juce::TextButton refreshButton, wireframeButton, zoomButton, dollyButton;
    juce::Label reticleLabel;
    ComboSlider reticleCombo;
    juce::TextButton zoomDiscButton, zoom700Button, zoomPhysicalButton;
    juce::TextButton camAngle10Button, camAngle15Button, camAngle90Button;
    juce::Slider magnificationSlider, travelSpeedSlider;
    juce::Label travelSpeedIcon, meshDetailsLabel;
    ComboSlider meshDetailCombo;
    juce::TextButton revolutionLaterButton, revolutionEarlierButton, toStartButton, toEndButton;
    juce::Label playheadSyncLabel;
    juce::TextButton discReadButton, discWriteButton, grooveReadButton, grooveWriteButton;
    /** Pre-roll in revolutions: [0] disc statistics, [1] groove microscope. */
    std::array<double, 2> preroll { 0.0, 0.0 };
    juce::Label magnificationLabel, lightLabel, heatmapLabel, thresholdCaptionLabel, camAngleLabel;
    juce::Slider camAngleSlider;
    juce::Label lightAngleIcon;
    juce::Slider lightAngleSlider;
    LightIllustration lightIllustration;
    juce::Label titleLabel;
    juce::TextButton backToLatheButton;
    juce::TextEditor projectNameEditor;
    juce::TextButton reportButton, saveReportButton;
    ComboSlider sideCombo;
    ScalableComp statsPanelContainer;
    StatsPanel statsPanels[numStatisticCategories] { StatsPanel (2), StatsPanel (2), StatsPanel (4), StatsPanel (2) };
    CutterIllustration cutterIllustration;
    std::array<HistogramData, numStatisticCategories> histogramData;
    HistogramComponent histogram;
    HistogramMarker histogramMarker;
    juce::Label histogramValueLabel;
    BackgroundRect infoBackground, categoryIndicator;
    std::array<BackgroundButton, numStatisticCategories> categoryButtons;
    std::array<juce::Label, numStatisticCategories> categoryNameLabels, categoryValueLabels;
    ThumbnailComponent thumbnail;
    ThumbnailRulers thumbnailRulers;
    PlayHeadOverlay playHeadOverlay;
    juce::Label positionCaptionLabel, positionTimeLabel, positionEndLabel;
    juce::Label revolutionCaptionLabel, revolutionValueLabel, revolutionTotalLabel;
    juce::Label endDiameterLabel, currentDiameterLabel, startDiameterLabel;
    juce::ScrollBar waveformScrollBar { false };
    juce::Slider waveformZoomSlider;
    double waveformZoom = 1.0;
    int dragY = 0;
    float savedCameraAngle = 90.0f;
    std::array<float, numStatisticCategories> categoryNormalisers { 1.0f, 1.0f, 1.0f, 1.0f };
    ColourCircle colourCircle;
    /** The main editor's heat-map threshold sliders (excursion, width, velocity, land); null
        until it lends them. */
    std::array<juce::Slider*, numStatisticCategories> thresholdSliders {};
    double startDiameter = 0.0, endDiameter = 0.0, currentDiameter = 0.0;  // metres
    double inspectedStartSec = 0.0;
    /** Groove points at either end of the microscope's snapshot that are narrowed for the view
        only; the readouts show the groove as cut beside them. */
    std::size_t softenedGroovePoints = 0;
    bool microscopeMode = true;
    bool imperial = false;
    bool viewSettingsRestored = false;
    juce::Array<Listener*> listeners;
    ParamController* const paramController;
    ZemOrvaneTwAudioProcessor* const processor;
    double lastTickMs = 0.0;
    bool travelActive = false;
    const double travelSpeedMinimum = 5.0e-5, travelSpeedMaximum = 1.0, travelSpeedDefault = 0.001;
    double travelPosition = 0.0, travelTarget = 0.0;  // seconds

private:
    /** The page paints itself first and starts its 3D view at the next tick: attaching the view's
        OpenGL context holds the message thread, so the page is on screen before it. */
    bool viewAreaPainted = false;

    /** The Read and Write toggles of the current mode. */
    juce::Button& readToggle() { return microscopeMode ? grooveReadButton : discReadButton; }
    juce::Button& writeToggle() { return microscopeMode ? grooveWriteButton : discWriteButton; }
    /** The pre-roll of the current mode in revolutions. */
    double& currentPreroll() { return preroll[microscopeMode ? 1 : 0]; }

    /** Whether page moves may move the host's play head: HostPlayHeadSync on and REAPER's
        transport at hand. */
    bool hostPlayHeadSynced() const;
    bool canControlTransport() const;

    /** Sets the 3D view's zoom to `zoom` clamped to its range; only a change updates the view. */
    void applyZoom (float zoom);
    /** One of the navigation buttons: the play head to `seconds` (clamped), the window after it. */
    void moveByButton (double seconds, PositionOrigin origin);
    void showLightColourMenu();
    /** A Read or Write toggle: its configuration key, and a running travel stops. */
    void storeSyncToggle (const juce::Button& toggle, const char* section, const char* key);
    void stopTravel();
    void exportReportToProductFolder();
    void writeConfig (const juce::String& section, const juce::String& key, const juce::String& value);

    /** The children of each mode, for setModeVisibility. */
    std::vector<juce::Component*> grooveMicroscopeChildren();
    std::vector<juce::Component*> discStatisticsChildren();

    void layOutControlColumn();
    void layOutPlayPositionRow();
    void layOutWaveformStrip();
    void layOutCategoriesAndInformation();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectionPage)
};
