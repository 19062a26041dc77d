#pragma once

#include "framework/host/ReaperFunctionTable.h"
#include "framework/parameters/Parameter.h"
#include "lathe/CoarsePlacementModel.h"
#include "lathe/GrooveBuffer.h"
#include "ui/editor/ModelConfigPanel.h"
#include "ui/framework/QuorvaneEditor.h"
#include "ui/inspection/InspectionPage.h"
#include "ui/theme/LookAndFeelVariants.h"
#include "ui/widgets/BetterSlider.h"
#include "ui/widgets/BreakerIndicator.h"
#include "ui/widgets/ComboSlider.h"
#include "ui/widgets/EditorBackground.h"
#include "ui/widgets/GRMeter.h"
#include "ui/widgets/GenericMeter.h"
#include "ui/widgets/LEDComponent.h"
#include "ui/widgets/LevelMeter.h"
#include "ui/widgets/MarkerPanel.h"
#include "ui/widgets/MeterBackground.h"
#include "ui/widgets/ProgressBars.h"
#include "ui/widgets/ReadoutLabel.h"
#include "ui/widgets/RotaryVUSlider.h"
#include "ui/widgets/Turntable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class DistanceParameter;
class ReaperConnection;
class ZemOrvaneTwAudioProcessor;

/** The product editor of ZEM Orvane: the lathe page with its controls, meters, turntable,
    track marks and configuration panels, and the inspection page, over the framework editor's
    toolbar.

    Every child, panel and look-and-feel is a member held by value. Members are declared (and so
    built) in the order below and destroyed in reverse: the look-and-feels first, so that they
    outlive every component drawn with them; the configuration panels after the controls they
    show, so that each panel is destroyed before those controls and releases them. Keep that
    order when adding members: the teardown relies on it and detaches nothing.

    The editor runs on the message thread only and owns no thread. It reads the processor's
    parameters, asks it through the data interface's queries and commands, and reads and writes
    the processor's inspection mode; it takes neither JUCE's callback lock nor the processor
    mutex. [message thread]
*/
class ZemOrvaneTwAudioProcessorEditor : public QuorvaneEditor,
                                        public GenericMeter::Listener,
                                        public MarkerPanelListContent::Listener,
                                        public InspectionPage::Listener,
                                        public MeterBackground::Listener,
                                        public GRMeter::Listener,
                                        public LevelMeterComponent::Listener
{
public:
    /** Design size of the content at UI scale 1.0 (the toolbar not counted), with the lathe
        page and with the processor section alone. */
    static constexpr int fullWidth = 1096;
    static constexpr int fullHeight = 664;
    static constexpr int processorOnlyWidth = 724;
    static constexpr int processorOnlyHeight = 534;

    /** Builds every child, sizes the editor for the current UI scale, sets the processor's
        inspection mode to the main page and switches the groove recording on. */
    explicit ZemOrvaneTwAudioProcessorEditor (ZemOrvaneTwAudioProcessor& owner);
    /** Releases the held placement model, switches the groove recording off and takes the info
        bubble off the desktop; the members and the framework base do the rest. */
    ~ZemOrvaneTwAudioProcessorEditor() override;

    /** The editor's frame (EditorFrame.cpp): nothing once its teardown has begun. Reads the
        project times and the disc sides, follows the host sync and processor-only modes, polls
        the queries and feeds the displays; the framework's frame work comes last. While the
        inspection page covers the lathe page only the page's play head follows the host. */
    void frameCallback() override;

    /** The transport query: position (seconds), playing, 1 when the position is the host's. */
    struct QueryTriple
    {
        double position = 0.0;
        bool playing = false;
        int fromHost = 0;
    };
    /** Reads an array result into `triple`; missing elements read 0, false, 0 and anything but
        an array leaves it as it is. */
    static void unpackQueryTriple (QueryTriple& triple, const juce::var& result);

    /** One row of the frame's parameter mirroring: when the parameter's `bits` were set (tested
        and cleared), its control takes the value by `kind`, then `action` runs. A row without a
        parameter (-1, no bits) runs every frame. */
    struct MirrorRow
    {
        enum class Kind
        {
            slider,       ///< the normalised value
            toggle,       ///< the boolean value
            combo,        ///< item id value + 1
            comboByIndex, ///< the id of the item at the value's index, 0 without one
            derived       ///< the action only
        };
        int parameter;
        Kind kind;
        juce::Component* control;
        juce::uint32 bits = Parameter::editorChange;
        void (ZemOrvaneTwAudioProcessorEditor::*action) (const MirrorRow&, Parameter&) = nullptr;
    };
    /** The mirrored rows in their order (EditorMirroring.cpp). */
    std::vector<MirrorRow> makeMirrorRows();

    /** A frame's timing gate: opens when at least `intervalMs` passed since `lastMs` (an
        unsigned 32-bit difference, so the counter's wrap does not stop it) and then stores now. */
    static bool timingGateOpens (juce::uint32 nowMs, juce::uint32& lastMs, juce::uint32 intervalMs) noexcept;

    //==============================================================================
    // Layout (EditorLayout.cpp): every child at design constants times the UI scale, each
    // constant rounded on its own (roundedAtScale).

    /** The toolbar controls, the lathe page and the inspection page; the processor-only mode
        moves the preprocessors, the input block and the monitor column. */
    void resized() override;
    /** Opaque black; the children draw everything else. */
    void paint (juce::Graphics&) override;
    /** To the left edge of `resetButton`, or of `processorsOnly` while processor-only mode
        hides the reset: the framework's preset box narrows so that its A/B controls stay clear
        of them in the narrow processor-only editor. */
    int toolbarRoomLeftOfHelp() const override;
    /** The side buttons for the shown side count (two at most), the add and delete buttons one
        pitch right of the last. */
    void layoutSideButtons();
    /** The position bar, the disc and side time labels and buttons and the track-mark controls;
        the setup mode moves the end-time group left. */
    void layoutDiscTimeArea();

    /** Takes exactly 1.25 or 1.5, anything else as 1.0; scales every look and scalable child,
        resizes the editor when its size changes (the processor-only size when that mode is
        shown), stores the scale and rescales the open overlay, banner and dialog. */
    void setUIScale (float requested) override;
    /** The framework's looks and sliders, the editor's nine looks, then its scalable children. */
    void applyUIScale() override;
    /** Shows the controls of the processor-only mode, the host-sync state and the disc-time
        mode and sets the sync buttons' toggles; then lays out the disc time area again. */
    void updatePanelVisibility();
    /** Whether a change of parameter 67 is to be shown now. At once without a window, when the
        editor's own box chose it or when the size stays; otherwise once the parameter held still
        for processorOnlySettleMs, so that automation flipping it resizes the host's window once
        it settles, and never while the host is closing the editor. [message thread] */
    bool processorOnlyModeDue();
    /** Shows parameter 67's mode: the mode box, the backdrop, the panels and the editor's size. */
    void applyProcessorOnlyMode();

    /** The editor's size at `uiScale`, with the lathe page or the processor section alone. */
    static juce::Rectangle<int> editorSize (float uiScale, bool processorOnly);

    /** One line per named child in the component tree's order (parents before children, in
        stacking order): "name parent x y w h shown|hidden", bounds in the parent's coordinates.
        The framework's toolbar and the widgets' inner parts are left out. */
    juce::String describeBounds();
    /** The editor's children by member name. */
    std::vector<std::pair<const char*, juce::Component*>> namedChildren();
    /** The eight knobs with a level ring, each with a ruler over it. */
    std::vector<RotaryVUSlider2*> levelRingKnobs();
    /** The controls hidden in the processor-only mode whatever the sync and disc-time states. */
    std::vector<juce::Component*> simulatorOnlyControls();

    //==============================================================================
    // Control handlers (EditorHandlers.cpp, EditorSideTimes.cpp): every change of a control
    // reaches the processor as a parameter change or a data-interface command.

    /** A bound slider sets its parameter; the base pitch sets the land, and either diameter
        slider stores both diameters for the current disc type in the configuration. */
    void sliderValueChanged (juce::Slider*) override;
    /** The preset box, the choice boxes, the processor-only mode, the disc type (restoring its
        stored diameters) and the inspection page's side selector. */
    void comboBoxChanged (juce::ComboBox*) override;
    /** The framework's buttons first, then the side buttons, the toggle and monitor buttons and
        the rest: side times, marks, panels, resets, inspection, units and the quality menu. */
    void buttonClicked (juce::Button*) override;
    /** A double-click on the seed area draws a new seed; on the disc-model bar (while shown) it
        clears the side's level record. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The quality menu: the quality modes, the breaker sub-menu, the safety filter and the
        preview-latency report, each with its current choice ticked. */
    juce::PopupMenu makeQualityMenu();
    /** The quality menu's result; nothing for 0, for an id it does not hold, or when the editor
        was deleted while the menu was open (null). */
    static void qualityMenuFinished (int result, ZemOrvaneTwAudioProcessorEditor* editor);

    /** A side's new [begin, end] (seconds) when its start (`setStart`) or its end is set to the
        play head: the other end keeps its place unless the new one passes it, which moves it by
        the old duration (an end before the begin counts as begin + 1200 s); the begin never
        falls below 0 and the duration stays within 1 to 2100 s. */
    static std::pair<double, double> sideTimesAtPlayHead (bool setStart, double begin, double end, double playHead) noexcept;
    /** Track marks after the side's begin moved by `shift` seconds: each keeps its absolute
        time, and those that leave 0 .. `duration` are dropped. */
    static std::set<double> marksAfterShift (const std::set<double>& marks, double shift, double duration);

    /** Hands the main page or the inspection page to the user: mode 0 the lathe page, 1 the
        groove microscope, 2 the disc statistics. The mode is kept by the processor, which
        records the groove ring in every mode but 1; the same mode again only renews the
        page's project name. */
    void updateDiscStatistics (int mode);
    /** Whether the groove microscope's snapshot is being prepared (taken, gathered, drawn) or is
        on its way to the page. [message thread] */
    bool isPreparingGrooveSnapshot() const;
    /** The disc statistics of the held placement model: the 3D view's coarse records, the four
        series scaled to a peak of 1, the hotspots and the play head (kept, or at the host's last
        relative position). Without host sync or a model the view and the series are empty and
        the play head goes to 0. */
    void refreshInspectionData (bool keepPlayHead);
    /** The disc statistics of the side now selected: its placement model asked for at once (none
        held when the side has no finished one) and the statistics rebuilt. */
    void showSelectedSideModel();

    /** Brings the REAPER project's markers in step with the marks cache (EditorHostMarks.cpp):
        "M <n> (<side>)" where each mark's zone ends, renamed in place, added where missing, and
        the side's markers that match no mark deleted. Nothing without the host's functions. */
    void exportMarksToHost();
    /** The export with the host's functions as `functions` gives them (null: the host is gone;
        asked again before every change): marks (seconds from the side begin) as markers
        "M <n>" + `suffix` at begin + mark + `markLength`. */
    static void exportMarks (const std::function<const ReaperFunctionTable::Functions*()>& functions, const std::set<double>& marks,
                             double sideBegin, double markLength, const juce::String& suffix);

    /** The held minimum and maximum of the seven lathe meters become the values they show. */
    void resetLevelHolds();

    /** The inline help's regions (EditorHelpRegions.cpp), after the framework's toolbar: the
        quality and unit buttons, then the processor section alone in the processor-only mode,
        else the inspection page in its mode, else the open configuration panels and the lathe
        page. Areas are in the editor's coordinates, and the first region under the mouse wins:
        an open panel's whole area comes before the lathe page's controls beneath it. */
    void registerHelpRegions (DynamicHelpOverlay* overlay) override;

    // Disc position, warnings and host regions (EditorDiscPosition.cpp, EditorWarnings.cpp).

    /** The playback pickup's automatic tracking angle in degrees at `radiusMetres` (never less
        than 48 mm), for `PickupType` 2 (Hifi), 3 (Club) or 4 (Midfi), held within +-6; 0 for
        any other type. */
    static double automaticTrackingAngle (int pickupType, double radiusMetres) noexcept;
    /** The breaker bubble's text for a `CircuitBreaker` mode: 1 warns only, else the lathe was
        switched off. */
    static juce::String breakerMessage (int circuitBreakerMode);
    /** The REAPER link whose project gets the side regions and the marks' markers: the
        processor's unless a test gives its own (over a function table of its own). */
    ReaperConnection* hostConnection = nullptr;
    /** The REAPER project functions, or null unless the link has a record with all seven of
        them; ask again before each call, the host may go in between. */
    const ReaperFunctionTable::Functions* hostProjectFunctions() const;
    /** A marker or region of the host's project as the host lists it. */
    struct HostProjectEntry
    {
        bool isRegion;
        double start, end;
        juce::String name;
        int number;
    };
    /** Every marker and region of the host's current project, in the host's order. */
    static std::vector<HostProjectEntry> readHostProject (const ReaperFunctionTable::Functions&);
    /** An ARGB colour in the host's own form, flagged as one the plug-in chose. */
    static int hostMarkColour (const ReaperFunctionTable::Functions&, juce::uint32 argb);
    /** The play position's diameter on the disc in metres in this frame; 0 while none is known. */
    double positionDiameter = 0.0;
    /** The sides' (begin, end) pairs in seconds as last put into the host's regions. */
    std::vector<double> hostSideSpans;
    /** The output-over lamp's hold (dB). */
    double outputOverHoldDb = noLevel;

    //==============================================================================
    // The context menu's state items and pasted texts (EditorStateMenu.cpp).

    /** Item ids of the context menu: the state sets, and the meter menus, where a choice value
        is added to its base and a calibration adds twice its dB. */
    enum MenuItemId
    {
        pasteProcessorsItem = 8000,
        pasteLatheItem = 8001,
        copyProcessorsItem = 9000,
        copyLatheItem = 9001,
        pitchTypeItemBase = 100001,
        levelTypeItemBase = 200001,
        ppmCalibrationItemBase = 200100,
        vuCalibrationItemBase = 200200
    };
    /** The processors' parameters (input trim and the three limiters with their filters) are
        16 ... 41; the lathe set is every other index. */
    static bool isProcessorsIndex (int index) noexcept { return index >= 16 && index <= 41; }
    /** The framework's menu headed by "Copy Special" and "Paste Special". */
    void showContextMenu (const juce::MouseEvent&, const juce::PopupMenu& callerItems) override;
    /** The framework's items, then the copy and paste of a set and the meter settings (those
        only from this editor). */
    void handleStateMenuResult (int itemId, juce::Component* origin) override;
    /** Applies a pasted text, a lathe reference expanded first, and tells the host. */
    void applyPastedText (const juce::String& text) override;
    /** A text holding "<ZEMOrvaneREF" (any case) with its four choices becomes the state text
        of that standard lathe set-up, followed by the rest of the reference; any other text,
        or a reference missing or mistyping a choice, comes back unchanged. */
    static juce::String expandLatheReference (const juce::String& text);

    //==============================================================================
    // Listener callbacks of the editor's widgets (EditorListeners.cpp).

    /** Any meter (or none, from the reset button): the output meter's held peaks and the held
        ranges of the lathe meters and the peak readout start again; SNR and VU keep theirs. */
    void meterClicked (GenericMeter*) override;
    /** The context menu, headed on the pitch meter by its pitch-type choice. */
    void meterRightClicked (const juce::MouseEvent&, GenericMeter*) override;
    /** The items a meter's right click adds before the context menu's own. */
    juce::PopupMenu makeMeterMenu (GenericMeter*);
    /** The marker list was edited: the marker panel shows while there are marks, and the marks
        are stored as the processor's "markers" and reloaded by the side. */
    void markersChanged() override;
    /** Moves a transport the processor can drive to the `markNumber`-th mark (from 1). */
    void jumpToMarker (int markNumber) override;
    /** Back to the lathe page; the next placement-model query answers even when unchanged. */
    void backToLatheRequested() override;
    /** Holds the side's placement model anew when the processor answers with one, and shows
        the held model's disc statistics with the play head kept. */
    void refreshRequested() override;
    /** Sends the page's project name to the processor. */
    void projectNameChanged() override;
    /** The context menu, as a right click on the editor opens it. */
    void contextMenuRequested (const juce::MouseEvent&) override;
    // GRMeter::Listener
    void grMeterOverRange (GRMeter*) override {}
    /** The context menu headed by the level-meter type and the two calibration sub-menus. */
    void levelMeterRightClicked (LevelMeterComponent*, const juce::MouseEvent&) override;
    /** The items the output meter's right click adds before the context menu's own. */
    juce::PopupMenu makeLevelMeterMenu();

    /** Fades the controls of the sections that are off, bypassed or not monitored (alpha 0.3,
        else 1.0; a disabled control is always faded) and names the defects panel active or
        bypassed (EditorDimming.cpp). */
    void updateSectionDimming() override;

    /** Registers the editor with the meters, the gain-reduction backgrounds and the marker list;
        a registration already made is not made twice. */
    void registerMeterListeners();

    /** Gives one lathe meter its title, unit and scale for the current distance unit (and, for
        the pitch meter, its pitch type), then repaints it; a meter without a configuration is
        only repainted. */
    void updateUnitTexts (GenericMeter& meter);

    /** The millisecond clock of the meters' text refresh and hold times; tests set their own. */
    juce::uint32 (*millisecondClock)() = &juce::Time::getMillisecondCounter;

    //==============================================================================
    // Members, in the order of construction. Other parts of the editor reach them directly.

    /** The product processor this editor was made for. */
    ZemOrvaneTwAudioProcessor& productProcessor;

    /** Cleared by the first frame. */
    bool firstFrame = true;
    /** Set when the teardown begins; a frame that still arrives then does nothing. */
    bool destroying = false;

    // Look-and-feels: declared before every component that uses them.
    LookAndFeelCustom lafCustom;
    LookAndFeelInvertedSlider lafInvertedSlider;
    LookAndFeelNakedButton lafNakedButton;
    LookAndFeelList lafList;
    LookAndFeelCustomSymbol lafCustomSymbol;
    LookAndFeelDiscIconButton lafDiscIconButton;
    LookAndFeelMicroscopeIconButton lafMicroscopeIconButton;
    LookAndFeelGRSlider lafGRSlider;
    LookAndFeelLargeLabel lafLargeLabel;

    // Pages.
    KeptBackground pageBackground;
    /** The inspection page's picture at the current scale, held so that opening the page does
        not decode it. */
    juce::Image inspectionPicture;
    /** The container of the lathe page. */
    juce::Component mainPage;
    InspectionPage inspectionPage;

    // Toolbar row.
    juce::TextButton qualityButton, metricImperialButton;

    // Disc time and position area.
    juce::Label playheadLabel, positionLabel, sideStartLabel, sideEndLabel, discTypeLabel, discConsumptionLabel,
        discCapacityLabel, discCutLabel;
    /** The position, side and disc values, set as the programme plays. */
    widgets::ReadoutLabel positionValueLabel, sideStartValueLabel, sideEndValueLabel, discPositionLabel,
        discPositionDiameterLabel, discDurationLabel, discDurationDiameterLabel, markerInfoLabel, discConsumptionValueLabel,
        discCapacityValueLabel, discCapacityExtraLabel, previewBufferLabel;
    juce::TextButton discTimeConfirm, discTimeSetup;
    widgets::ReadoutLabel fixedPositionLabel;
    BetterSlider fixedPositionSlider;
    juce::TextButton dawSyncButton, manualSyncButton, setSideStartButton, setSideEndButton, editMarkerButton,
        addMarkerButton, microscopeButton, coarseModelButton;
    PlayheadProgressBar playheadProgressBar;
    PlayheadProgressBarTooltipOverlay playheadProgressBarTooltip;

    // Panel openers and disc sides.
    juce::TextButton modelConfigButton, latheCalibrationButton, preprocessorActiveButton;
    juce::Label preprocessorsLabel;
    juce::TextButton bypassButton;
    DiscModelProgressBar modelProgressBar;
    juce::TextButton discSideButton, discSideButtonB, addDiscSideButton, deleteDiscSideButton;
    ComboSlider discDiameterCombo, discRPMCombo;
    juce::Label inputLabel;
    BetterSlider inputTrimSlider;

    // Preprocessor sections: excursion (high-pass), width (elliptical), velocity (low-pass).
    juce::TextButton excursionHPFActiveButton;
    RotaryVUSlider2 excursionHPFreqSlider;
    ComboSlider excursionSlopeCombo;
    juce::TextButton excursionDynamicButton, excursionActiveButton;
    RotaryVUSlider2 excursionLimitSlider;
    juce::Label excursionAttackLabel, excursionReleaseLabel;
    BetterSlider excursionAttackSlider, excursionReleaseSlider;

    juce::TextButton ellipticalHPFActiveButton;
    RotaryVUSlider2 ellipticalHPFreqSlider;
    ComboSlider ellipticalSlopeCombo;
    juce::TextButton ellipticalDynamicButton, widthActiveButton;
    RotaryVUSlider2 widthLimitSlider;
    juce::Label widthAttackLabel, widthReleaseLabel;
    BetterSlider widthAttackSlider, widthReleaseSlider;

    juce::TextButton velocityLPFActiveButton;
    RotaryVUSlider2 velocityLPFreqSlider;
    ComboSlider velocitySlopeCombo;
    juce::TextButton velocityDynamicButton, velocityActiveButton;
    RotaryVUSlider2 velocityLimitSlider;
    juce::Label velocityAttackLabel, velocityReleaseLabel;
    BetterSlider velocityAttackSlider, velocityReleaseSlider;

    // Gain-reduction meters: the background, the bar and the scale of each limiter.
    GRMeterBackground grMeterExcursion, grMeterWidth, grMeterVelocity;
    GRMeter grBarExcursion, grBarWidth, grBarVelocity;
    GRMeterScale grScaleExcursion, grScaleWidth, grScaleVelocity;

    // Lathe.
    juce::TextButton latheActiveButton;
    RotaryVUSlider2 latheGainSlider, latheStereoSlider;

    // Lathe meters.
    LinearMeter latheStereoMeter;
    MainMeterBackground latheMeterPanel;
    /** Colour zones of the temperature (°C), current (A), SNR and THD (dB) and stereo meters;
        the meters point to them. */
    std::array<MeterColourZones, 5> meterColourZones { {
        { 40.0f, 80.0f, 80.0f, 100.0f, juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xfffe8fb5) },
        { 0.55f, 0.9f, 0.9f, 1.5f, juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xfffe8fb5) },
        { -26.0f, -23.0f, -23.0f, -20.0f, juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xfffecb8f) },
        { -26.0f, -23.0f, -23.0f, -20.0f, juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xfffecb8f) },
        { -0.5f, -0.1f, 0.1f, 0.5f, juce::Colour (0xfffe8fb5), juce::Colour (0xff8bb9e7), juce::Colour (0xff8bb9e7) },
    } };
    LinearMeter latheMeterPitch, latheMeterWidth, latheMeterVelocity;
    juce::Label outputOverLabel;
    LEDComponent outputOverLED;
    TempBoxMeter latheMeterBoxTemp;
    BoxMeter latheMeterBoxCurrentL, latheMeterBoxCurrentR, latheMeterBoxTHD, latheMeterBoxSNR, latheMeterBoxPPM,
        latheMeterBoxVU;
    BreakerIndicator breakerIndicator;
    LevelMeterComponent latheOutputMeter;
    LevelMeterScale latheOutputScale;

    // Defects and monitor.
    juce::ToggleButton wearButton, dustButton;
    RotaryVUSlider2 wearSlider, dustSlider;
    juce::TextButton defectsActiveButton, defectsEditButton, pickupDeltaButton;
    juce::Label monitorLabel, monitorLatheLabel, monitorPickupLabel;
    juce::TextButton monitorAButton, monitorBButton, pickupActiveButton;
    ComboSlider pickupType;

    // Heat-map thresholds, lent to the inspection page.
    BetterSlider excursionThresholdSlider, widthThresholdSlider, velocityThresholdSlider, landThresholdSlider;

    // Mode and limiter row.
    ComboSlider processorsOnly;
    juce::Label limitersLabel;
    juce::TextButton limiterDelta;
    juce::Label gainLabel;
    juce::TextButton autoGainButton;

    // Marks, turntable and the rest.
    MarkerPanel markerPanel;
    Turntable turntable;
    juce::TextButton resetButton;
    /** A window of its own on the desktop while the editor lives. */
    juce::BubbleMessageComponent infoBubble;

    // Controls of the configuration panels: cut configuration, lathe calibration, defects.
    BetterSlider basePitchSlider, initialGrooveWidthSlider, landSlider, previewOffsetSlider, dynamicLandControlSlider,
        fixedPitchSlider, minimalGrooveWidthSlider, markPitchSlider, markLengthSlider, calibrationdBFSfor0dBSlider,
        calibrationCmSecfor0dBSlider, previewOffsetLatSlider, previewOffsetVertSlider, previewLookaheadRSlider,
        discDiameterMinSlider, discDiameterMaxSlider;
    juce::Label basePitchLabel, initialGrooveWidthLabel, landLabel, previewOffsetLabel, dynamicLandControlLabel,
        minimalGrooveWidthLabel, markPitchLabel, markLengthLabel, calibrationdBFSLabel, calibrationCmSecLabel,
        previewLookaheadRLabel, discDiameterMinLabel, discDiameterMaxLabel;
    juce::ToggleButton fixedPitchModeButton;
    juce::Label fixedPitchModeLabel, fixedPitchLabel, previewOffsetsLabel;
    juce::ToggleButton trackingAngleButton;
    widgets::ReadoutLabel trackingAngleValueLabel;
    BetterSlider trackingAngleSlider;
    juce::Label crackleLabel, clicksLabel;
    BetterSlider crackleSlider, clicksSlider;
    juce::ToggleButton noiseButton;
    BetterSlider noiseSlider;
    juce::Label riaaDecoderLabel;
    ComboSlider riaaDecoderCombo;

    // Display state of the frame refresh.
    bool discTimeSetupMode = false;
    /** Makes the next frame show the panels for the current sync and disc-time state and lay the
        editor out again; set at construction. */
    bool pendingPanelRefresh = true;
    /** The processor-only mode the editor shows: parameter 67 as last applied by
        applyProcessorOnlyMode(). Layout and visibility follow this, not the live parameter. */
    bool shownProcessorOnly = false;
    /** A change of parameter 67 not yet shown, the time it last changed (millisecondClock), and
        whether the editor's own mode box chose it. */
    bool processorOnlyPending = false;
    juce::uint32 processorOnlyChangeMs = 0;
    bool processorOnlyChosenHere = false;
    /** How long a changed processor-only mode must hold before an editor on screen resizes for it. */
    static constexpr juce::uint32 processorOnlySettleMs = 250;
    /** Set once the processor reported a tripped breaker; the indicator shows while it is. */
    bool breakerTripped = false;
    /** The side state as last shown: selected side and side count (at least one once shown). */
    int seenSelectedSide = -1;
    int seenSideCount = 0;
    /** The side count the processor reported at the last rebuild; -1 before the first. */
    int reportedSideCount = -1;
    /** Times closer than this (seconds) count as equal. */
    static constexpr double timeTolerance = 0.001;
    /** What a meter shows before its first measurement. */
    static constexpr float noLevel = -60.0f;
    static inline const juce::String noLevelText { "..." };
    std::array<float, 9> cachedLevels { noLevel, noLevel, noLevel, noLevel, noLevel, noLevel, noLevel, noLevel, noLevel };
    /** Side begin and end (seconds) as last read; -1 before the first frame. */
    double seenSideBegin = -1.0;
    double seenSideEnd = -1.0;
    /** The play position minus the side begin as last followed on the inspection page. */
    double lastRelativePosition = 0.0;
    /** Times of the last value-text refresh and of the last meter-hold reset (millisecondClock). */
    juce::uint32 valueTextTimeMs = 0;
    juce::uint32 holdResetTimeMs = 0;
    /** This frame's gates: value texts are refreshed, meter holds start again. */
    bool valueTextsDue = false;
    bool holdsDue = false;
    /** The mark length changed in this frame. */
    bool markLengthChanged = false;
    /** The track marks as last shown. */
    std::set<double> marksCache;
    /** Held output levels in dB, floored at the no-level value: the average pair, then the peak
        pair (channels 2, 3, 6 and 7 of the output meter); each grows until the hold gate. */
    std::array<double, 4> levelHoldsDb { noLevel, noLevel, noLevel, noLevel };
    /** The fixed-pitch ruler markers are placed again in this frame. */
    bool pitchMarkersDirty = false;
    /** The frame's mirroring rows, made once. */
    std::vector<MirrorRow> mirrorRows;

    // The configuration panels, after the controls they show.
    ModelConfigPanel modelConfigPanel, latheCalibrationPanel, defectsPanel;

    // Inspection support.
    juce::AudioFormatManager audioFormatManager;
    /** The current side's placement model from query 2; released first in the teardown. */
    CoarsePlacementModel::Ptr coarseModel;
    /** The groove snapshot the microscope shows (prepared once, on the 3D view's worker) and
        the absolute time (seconds) of its first point. Null while a snapshot is prepared. */
    GrooveBuffer::Buffer::Ptr grooveSnapshot;
    double grooveStartSec = 0.0;
    /** The disc statistics handed to the 3D view and the page: one record per groove record of
        the held model, and their four scaled series. */
    std::vector<CoarseRecord> coarseRecords;
    juce::AudioBuffer<float> coarseSeries;
    int inspectionRefreshCount = 0;
    bool sectionDimmingStale = false;

    const juce::String defectsActiveText { "PLAYBACK DEFECTS (active)" };
    const juce::String defectsBypassedText { "PLAYBACK DEFECTS (bypassed)" };

    /** The editor's own parameter behind basePitchSlider; outside the processor's list. */
    std::unique_ptr<DistanceParameter> basePitchParameter;

    /** The editor's copy of the disc map's column states. */
    juce::Array<int> discMapCopy;

private:
    // Frame steps (EditorFrame.cpp, EditorMirroring.cpp).
    void mirrorParameters();
    void showFixedPosition (const MirrorRow&, Parameter&);
    void showQuality (const MirrorRow&, Parameter&);
    void rebindSlider (const MirrorRow&, Parameter&);
    void showMonitorChoice (const MirrorRow&, Parameter&);
    void showDiscSize (const MirrorRow&, Parameter&);
    void showDiscSpeed (const MirrorRow&, Parameter&);
    void showPitchUnits (const MirrorRow&, Parameter&);
    void showHeatMapThreshold (const MirrorRow&, Parameter&);
    void showBasePitch (const MirrorRow&, Parameter&);
    void showBasePitchAndRange (const MirrorRow&, Parameter&);
    void takeMarkLength (const MirrorRow&, Parameter&);
    void markPitchMarkersDirty (const MirrorRow&, Parameter&);
    void markPitchMarkersDirtyWithFixedPitch (const MirrorRow&, Parameter&);
    void placePitchMarkers (const MirrorRow&, Parameter&);
    void showTrackingAngleMode (const MirrorRow&, Parameter&);
    void openTimingGates (const MirrorRow&, Parameter&);
    void showLevelMeterCaptions (const MirrorRow&, Parameter&);
    void switchUnits (const MirrorRow&, Parameter&);
    void readProjectTimes();
    void updateDiscSides (bool forced);
    void updateTrackMarks();
    void followHostOnInspectionPage();
    void rearmQueries();
    // Meter steps (EditorMeters.cpp).
    void showLimiterRings();
    void showStereoMeters();
    void showFilterRings();
    void showMeterDisplays();
    void showOutputLevels();
    void showOutputOver();
    void showDiscPosition();
    void showManualPosition();
    void showSyncedPosition();
    void showHeldModel (const CoarsePlacementModel&);
    void colourMarkerRows (double relativeSec);
    void showMarkCue (double relativeSec, bool playing);
    void showVelocityRulerMarker();
    void showTrackingAngle();
    void showPreviewBuffer();
    void showMicroscopeButton();
    void showOutputOverHint (double peakDb);
    void showBreaker();
    void updateHostRegions();

    // Help region steps (EditorHelpRegions.cpp).
    class HelpRegionWriter;
    void registerPreprocessorRegions (HelpRegionWriter&);
    void registerInspectionRegions (HelpRegionWriter&);
    void registerLathePageRegions (HelpRegionWriter&);

    // Inspection steps (EditorInspectionBridge.cpp).
    void showInspectionMode (bool grooveMicroscope);
    /** Blanks the microscope and has the 3D view's worker take and prepare a new snapshot of
        the groove ring, shown once ready unless the page changed meanwhile. */
    void showGrooveSnapshot();
    struct PreparedGroove;
    /** Hands a prepared snapshot to the page and the view; the play head stays at
        `keptPlayHeadSec` (project time) when the snapshot holds it. */
    void showPreparedGroove (PreparedGroove&, double keptPlayHeadSec);

    // Handler steps (EditorHandlers.cpp, EditorSideTimes.cpp).
    bool sideButtonClicked (juce::Button*);
    bool parameterButtonClicked (juce::Button*);
    void storeDiscDiameters();
    void selectDiscType();
    void closeLatheViews();
    void switchPanel (juce::Button& opener);
    void setSideTimeFromPlayHead (bool setStart);
    void addMarkAtPlayHead();
    void setParameterPlain (int index, double value);
    /** One item per whole value of a choice parameter, id `idBase` + value, the current one
        ticked. */
    static void addChoiceItems (juce::PopupMenu&, const Parameter&, int idBase);
    /** Binds a slider to its parameter again, so that it takes the parameter's range and
        default, and shows its text anew. */
    static void reattachSlider (BetterSlider&);

    // Construction steps (ZemOrvaneTwAudioProcessorEditor.cpp).
    void setUpInfoBubble();
    void setUpPages();
    /** Looks, texts, colours, styles, parameter bindings and items of every control
        (EditorCatalogue.cpp). */
    void applyCatalogue();
    void buildControls();
    /** Ranges, colours, zones and placeholders of the meters (EditorMeters.cpp). */
    void setUpMeters();
    void setUpConfigurationPanels();
    void finishConstruction();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessorEditor)
};
