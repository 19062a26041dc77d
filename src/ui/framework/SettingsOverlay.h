#pragma once

#include "ui/framework/AbstractOverlay.h"
#include "ui/framework/AsyncUrl.h"
#include "ui/framework/MouseToggleButton.h"
#include "ui/framework/PlatformServices.h"
#include "ui/framework/SettingsPage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class ParamController;
class QuorvaneEditor;

/** The small blue circle with a white exclamation mark beside the "Updates" tab while a newer
    version is known. [message thread] */
class MenuMarker : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
    void resized() override {}
};

/** The preferences page ("SETTINGS"): a column of section tabs and one section shown at a time,
    "Sliders", "Graphics", "Processing", "AAX Config", "Local Data", "Updates", "Help" and
    "About". Most settings go to the editor as action strings, which it reads back from the
    page (SettingsPage). A page opened again in the same process shows the section shown last.
    Built for the JUCE wrapper that runs the plug-in; there is no AAX build, so the "AAX Config"
    section is built but its tab is never shown. [message thread] */
class SettingsOverlay : public WindowOverlay,
                        public SettingsPage,
                        public juce::Slider::Listener,
                        public juce::TextEditor::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Timer,
                        public AsyncUrl::Listener
{
public:
    /** Builds every section, shows the update marker when the editor knows a newer version,
        takes the stored frame rate and opens on the section shown last. */
    SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperType, ParamController* paramController,
                     QuorvaneEditor* editor);
    ~SettingsOverlay() override;

    /** Shows section `index` (0 to 7, anything else is ignored), its tab the only one on, and
        remembers it for the next page of the process. */
    void showPage (int index);

    /** As the window overlay; every look of the page takes the scale and the page its size,
        (int) (460.5 × scale) by (int) (360.5 × scale), where it stands. */
    void setScale (float newScale) override;
    /** The tabs in a column at the left (the AAX tab only in an AAX build), the update marker on
        the "Updates" tab, the shown section to their right and every section's controls. */
    void resized() override;

    /** Tabs show their section; toggles and buttons send their settings to the editor, keep the
        mouse picture and the invert box opposite, open the maker's pages and mail, write the AAX
        flags and run the local data operations. */
    void buttonClicked (juce::Button*) override;
    /** The sensitivity slider tells the editor; the frame-rate slider stores the rate, then
        tells the editor. */
    void sliderValueChanged (juce::Slider*) override;

    /** Brings the controls to the current settings (no notification, nothing written back),
        writes the about, latency and update texts and shows the update marker when the editor
        knows a newer version. `showUpdateNotifications` has no control of its own. */
    void initialiseValues (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate, bool showUpdateNotifications,
                           int latencySamples, bool highestQualityRendering, float uiScale, double sampleRate);

    /** "Plugin Latency: <n> samples (<ms, 3 decimals> ms)\n\nI/O Sample-Rate: <rate, %g> Hz". */
    static juce::String latencyText (int latencySamples, double sampleRate);
    /** "Searched for updates <n> day(s) ago." and so on, in the largest whole unit; "just a
        moment ago." under half a second or for a time in the future. */
    static juce::String ageText (juce::int64 ageMs);
    /** The plug-in format as the about text names it: " VST3", " LV2", nothing standalone. */
    static juce::String formatWord (juce::AudioProcessor::WrapperType);

    //==============================================================================
    float getScaleFactor() const override;
    double getFrameRateValue() const override { return framerateSlider.getValue(); }
    double getMouseSensitivityValue() const override { return sensitivitySlider.getValue(); }
    bool isLinearSliderModeOn() const override { return linearToggle.getToggleState(); }
    bool isMousePictureOn() const override { return mouseToggle.getToggleState(); }
    bool isCheckForUpdateOn() const override { return autoLookupsToggle.getToggleState(); }
    bool isHighestQualityRenderingOn() const override { return highestQualityToggle.getToggleState(); }
    void showUpdateStatus (const juce::String& errorText) override;

    void comboBoxChanged (juce::ComboBox*) override {}
    /** While a local data import unpacks, shows how far it came; once it ended, puts its data
        in place or says why not. */
    void timerCallback() override;

    /** Whether a local data import is unpacking its package now. */
    bool isImporting() const noexcept { return runningImport != nullptr; }
    /** An update result: the marker follows the editor's flag again. */
    void urlFinished (AsyncUrl*, const juce::String&) override { refreshUpdateMarker(); }
    void urlFailed (AsyncUrl*, const juce::String&) override { refreshUpdateMarker(); }

    /** The names of the sections, the texts of their tabs. */
    static const std::array<const char*, 8> sectionNames;
    /** The section any page of the process showed last; 0 at first. */
    static int lastPageIndex;

    /** The maker's logo: about 546 × 454 units, seven sub-paths. */
    static juce::Path makeLogoShape();

    //==============================================================================
    LfTextEditor textEditorLookAndFeel;
    LookAndFeelOverlayCheckbox checkboxLookAndFeel;
    LookAndFeelOverlaySymbol iconLookAndFeel;
    QuorvaneEditor* const editor;

    // Section 0, "Sliders".
    juce::Label continuousDragLabel, dragSensitivityLabel, mouseConfigLabel;
    juce::ToggleButton linearToggle { "Linear" }, velocityToggle { "Velocity" };
    juce::Slider sensitivitySlider;
    MouseToggleButton mouseToggle;
    juce::ToggleButton invertButtonsToggle;
    // Section 1, "Graphics".
    juce::Label uiScaleLabel, framerateLabel;
    juce::ToggleButton scale100Toggle { "100%" }, scale125Toggle { "125%" }, scale150Toggle { "150%" };
    juce::Slider framerateSlider;
    // Section 6, "Help".
    juce::Label helpLabel;
    juce::TextButton manualButton, tutorialButton, bugReportButton, supportButton;
    // Section 5, "Updates".
    juce::Label updatesLabel, autoLookupsLabel;
    juce::TextEditor updateStatusText { {}, 0 };
    juce::TextButton checkUpdatesButton, downloadButton;
    juce::ToggleButton autoLookupsToggle { "Check for updates (once per day)" };
    // Section 4, "Local Data".
    juce::Label localDataLabel, importLabel, exportLabel;
    juce::TextEditor localDataIntroText { {}, 0 }, importText { {}, 0 }, exportText { {}, 0 };
    juce::TextButton importButton, exportButton, deleteButton, viewFolderButton;
    /** The share of the package's entries unpacked, which the progress bar shows in place of
        the import button while an import unpacks. */
    double importProgress = 0.0;
    juce::ProgressBar importProgressBar { importProgress };
    // Section 3, "AAX Config".
    juce::Label aaxLabel;
    juce::TextEditor aaxIntroText { {}, 0 }, oldStepModeText { {}, 0 }, legacyPluginIdText { {}, 0 };
    juce::ToggleButton oldStepModeToggle, legacyPluginIdToggle;
    // Section 2, "Processing".
    juce::Label processingLabel;
    juce::TextEditor processingText { {}, 0 };
    juce::ToggleButton highestQualityToggle;
    // Section 7, "About".
    juce::Label productNameLabel;
    juce::ShapeButton logoButton { {}, juce::Colours::black, juce::Colours::black, juce::Colours::black };
    juce::TextEditor aboutText { {}, 0 };
    juce::TextButton websiteButton, twitterButton, facebookButton;

    /** The plug-in's latency in samples and the I/O sample rate, for the processing text. */
    int latencySamples = 0;
    double sampleRate = 0.0;
    const juce::AudioProcessor::WrapperType wrapperType;
    ParamController* const paramController;

    /** Holds the shown section as its only child; it never scrolls. */
    juce::Viewport contentArea;
    std::array<juce::Component, 8> pages;
    std::array<juce::ToggleButton, 8> tabButtons;
    MenuMarker updateMarker;

private:
    void buildSlidersPage();
    void buildGraphicsPage();
    void buildProcessingPage();
    void buildAaxPage();
    void buildHelpPage();
    void buildUpdatesPage();
    void buildLocalDataPage();
    void buildAboutPage();
    void buildTabs();
    void readFrameRate();
    void refreshUpdateMarker();
    void writeAaxFlag (const char* key, bool on, const juce::String& subject, const juce::String& advice);
    /** Opens an address of the maker; an empty one opens nothing. */
    void openAddress (const juce::String& address);
    // The local data operations on the maker's folder as a whole. Each is a chain of steps: a
    // box or a file chooser answers later and the next step runs then, also when the page has
    // closed meanwhile (its boxes are then centred on the screen).
    /** Asks for a file and writes the folder into it as a zip package. */
    void exportLocalData();
    /** Asks for a package, checks and unpacks it on a worker while the page shows the progress,
        then keeps the current data in "Quorvane.old" and puts the package's data in its place.
        A page closed meanwhile stops the unpack and changes nothing. */
    void importLocalData();
    /** Starts the worker that unpacks `package` into the temporary folder. */
    void startImport (const juce::File& package);
    /** Deletes the folder after two confirmations. */
    void deleteLocalData();
    /** Shows the folder in the file manager when it exists. */
    void showLocalDataFolder();

    PlatformServices& platform;

    /** The worker of a running import; stopped and joined when the page closes. */
    class LocalDataImport;
    std::unique_ptr<LocalDataImport> runningImport;

    void heading (juce::Label&, const juce::String& text, juce::LookAndFeel&);
    void choiceToggle (juce::ToggleButton&, int radioGroup, const juce::String& tooltip);
    void tickBox (juce::ToggleButton&, const juce::String& text);
    void textButton (juce::TextButton&, const juce::String& text);
    void iconButton (juce::TextButton&, juce::juce_wchar glyph, const juce::String& tooltip);
    void textBlock (juce::TextEditor&, const juce::String& text, bool hideScrollBars);
    void slider (juce::Slider&, double minimum, double maximum, double doubleClickValue, const juce::String& suffix,
                 const juce::String& tooltip);
    /** Adds the controls to page `index`, in this order. */
    void fillPage (int index, std::initializer_list<juce::Component*> controls);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
