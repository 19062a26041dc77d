/*
 * Builds the settings window, with one component per section and a tab for each, and turns clicks
 * and slider moves into stored configuration values or named action messages. The constructor
 * builds the sections once, resized() lays them out together, and showPage() puts the chosen one
 * into the content area; initialiseValues() then fills in the current settings without triggering
 * the listeners. Importing local data runs on a worker thread that shares atomic counters with the
 * overlay's timer, which moves the progress bar and reports the outcome after the worker has
 * finished. File choosers and question boxes answer through callbacks, which must cope with the
 * overlay having been closed in the meantime.
 */
#include "ui/framework/SettingsOverlay.h"

#include "framework/presets/ParamController.h"
#include "framework/processor/QuorvaneAudioProcessor.h"
#include "framework/resources/EmbeddedResources.h"
#include "framework/config/ConfigStore.h"
#include "framework/config/DataFolder.h"
#include "ui/framework/ConfigDirectoryCheck.h"
#include "ui/framework/LocalDataPackage.h"
#include "ui/framework/MakerAddresses.h"
#include "ui/framework/QuorvaneEditor.h"
#include "ui/theme/TypefaceStore.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>

// The position in this array is the section's identity: fillPage(), showPage() and resized() use
// the same numbers as literals, for instance 3 for the AAX tab and 5 for the tab that carries the
// update marker. Reordering the names means changing those numbers too.
const std::array<const char*, 8> SettingsOverlay::sectionNames { "Sliders",    "Graphics", "Processing", "AAX Config",
                                                                   "Local Data", "Updates",  "Help",       "About" };
// Shared by all overlays in the process and kept after one is closed, so the next one opens on the
// section last shown.
int SettingsOverlay::lastPageIndex = 0;

void MenuMarker::paint (juce::Graphics& g)
{
    // The ellipse fills the whole component, so it is a circle only because resized() gives the
    // marker equal width and height. The glyph is drawn after it and in white, otherwise the disc
    // would cover it.
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff0084f2));
    g.fillEllipse (bounds);
    g.setColour (juce::Colours::white);
    drawIconGlyph (g, 0xf12a, (float) getHeight(), bounds);
}

//==============================================================================
/** Imports a package on a thread of its own: unpacking it, backing up the current data and
    putting the new data in its place touch thousands of files for a large package, which the
    message thread must not wait for. */
class SettingsOverlay::LocalDataImport : public juce::Thread
{
public:
    // The thread is started from the constructor body, after the members that run() uses have been
    // initialised. Creating the object is therefore all that startImport() has to do.
    explicit LocalDataImport (const juce::File& packageToUnpack)
        : juce::Thread ("local data import")
        , package (packageToUnpack)
    {
        startThread();
    }

    /** Stops after the current file and waits; the data stays as it was unless the two folders
        were already swapped. */
    ~LocalDataImport() override { stopThread (-1); }

    // The order follows the import. The timer maps unpacking to the first half of the bar,
    // backingUp to the second, and shows a full bar for replacing.
    enum Step
    {
        unpacking,
        backingUp,
        replacing
    };

    /** [any thread] Written by the worker, read by the page's timer: the step it is at and how
        many of how many entries (files, while backing up) that step has done. */
    std::atomic<int> step { unpacking }, done { 0 }, total { 0 };
    // The worker's last write. The two result fields below are plain, not atomic, so the page must
    // see this flag set before it reads them; storing it last makes their values visible to the
    // reading thread.
    std::atomic<bool> finished { false };
    /** Valid once `finished` is set; `replacement` only when the package was unpacked. */
    localdata::UnpackResult result = localdata::UnpackResult::failed;
    // Starts as failed and keeps that value if the replacement is never attempted, which is why
    // finishImport() looks at the unpack result first.
    localdata::ReplaceResult replacement = localdata::ReplaceResult::failed;

private:
    // Serves both steps as their progress callback: it publishes the counts for the timer and
    // answers whether to go on. It returns false once the thread has been asked to stop, which is
    // how stopThread() in the destructor reaches the work in progress.
    bool report (int count, int of)
    {
        done = count;
        total = of;
        return ! threadShouldExit();
    }

    // Runs on the worker thread and must not touch any component. It unpacks into the temporary
    // folder, then lets the replacement back up the old data and swap the folders, and leaves its
    // outcome in the public fields for the timer to collect.
    void run() override
    {
        using namespace localdata;
        result = unpackPackage (package, temporaryFolder(), [this] (int count, int of) { return report (count, of); });

        // The exit request is checked again because it may arrive after the last unpacking
        // callback. The replacement is then skipped; nobody reads the outcome in that case, since
        // an unfinished import is only stopped by the overlay's destructor.
        if (result == UnpackResult::unpacked && ! threadShouldExit())
        {
            // The counts are cleared before the step changes. The timer reads the step first, so
            // once it sees backingUp it cannot still pick up the totals of the unpacking, such as
            // 200 of 200, and jump to a full bar.
            done = 0;
            total = 0;
            step = backingUp;
            replacement = replaceDataFolder (temporaryFolder(), [this] (int count, int of) {
                if (! report (count, of))
                    return false;
                // The swap follows the last file of the backup.
                if (count == of)
                    step = replacing;
                // The step is set before returning, because the swap goes on inside
                // replaceDataFolder() and makes no further progress calls from which the change
                // could be shown.
                return true;
            });
        }

        // Whatever was unpacked and not taken.
        temporaryFolder().deleteRecursively();
        // Set after the temporary folder has been removed, so that a new import started when the
        // page sees the flag does not have its files deleted by this worker.
        finished = true;
    }

    const juce::File package;
};

// The owner may be null. The services then come from the system-wide instance, and the functions
// that use the editor check the pointer first.
SettingsOverlay::SettingsOverlay (const juce::String& titleText, juce::AudioProcessor::WrapperType wrapper, ParamController* controller,
                                  QuorvaneEditor* owner)
    : WindowOverlay (titleText),
      editor (owner),
      wrapperType (wrapper),
      paramController (controller),
      platform (owner != nullptr ? owner->getPlatformServices() : PlatformServices::system())
{
    buildSlidersPage();
    buildGraphicsPage();
    buildProcessingPage();
    buildAaxPage();
    buildHelpPage();
    buildUpdatesPage();
    buildLocalDataPage();
    buildAboutPage();
    buildTabs();

    // Added after the tab buttons, so it is in front of them and visible on top of the Updates
    // tab.
    addAndMakeVisible (updateMarker);
    // addAndMakeVisible() has just shown it; it stays hidden unless the refresh that follows finds
    // an update, and also when there is no editor to ask.
    updateMarker.setVisible (false);
    refreshUpdateMarker();

    addAndMakeVisible (contentArea);
    // Setting the size brings on resized(), which lays out all sections. The factors are truncated
    // after scaling: 460 by 360 at scale 1, 575 by 450 at 1.25. setScale() uses the same two
    // expressions, and they must stay equal or the window would change shape on the first rescale.
    setSize ((int) (460.5f * scale), (int) (360.5f * scale));
    showPage (lastPageIndex);
    checkConfigDirectory (platform);
}

SettingsOverlay::~SettingsOverlay()
{
    // The timer goes first, so that no callback can look at the import while it is being taken
    // down. The reset below blocks the message thread until the worker has ended.
    stopTimer();
    // Stops an import after its current file and waits for it; it removes what it unpacked.
    runningImport.reset();
}

//==============================================================================
void SettingsOverlay::heading (juce::Label& label, const juce::String& text, juce::LookAndFeel& look)
{
    // The label refers to the look instead of copying it. Looks are shared between many controls,
    // which lets setScale() rescale them by changing one field per look.
    label.setLookAndFeel (&look);
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setText (text, juce::dontSendNotification);
}

// Group 0 means no group. Toggles with the same non-zero number under the same parent exclude each
// other, and a click on the one that is on does not turn it off.
void SettingsOverlay::choiceToggle (juce::ToggleButton& toggle, int radioGroup, const juce::String& tooltip)
{
    toggle.setLookAndFeel (&overlayLookAndFeel);
    if (radioGroup != 0)
        toggle.setRadioGroupId (radioGroup);
    if (tooltip.isNotEmpty())
        toggle.setTooltip (tooltip);
    toggle.addListener (this);
}

// Tick boxes stay independent of each other, as they get no radio group. Where one has to exclude
// another control, buttonClicked() sets that other control itself.
void SettingsOverlay::tickBox (juce::ToggleButton& toggle, const juce::String& text)
{
    toggle.setLookAndFeel (&checkboxLookAndFeel);
    toggle.addListener (this);
    toggle.setButtonText (text);
}

void SettingsOverlay::textButton (juce::TextButton& button, const juce::String& text)
{
    button.setLookAndFeel (&checkboxLookAndFeel);
    button.setButtonText (text);
    button.addListener (this);
}

// The glyph is set as a one-character button text, so the icon look has to draw it with a font
// that contains that character. The tooltip is the only readable description of such a button.
void SettingsOverlay::iconButton (juce::TextButton& button, juce::juce_wchar glyph, const juce::String& tooltip)
{
    button.setLookAndFeel (&iconLookAndFeel);
    button.setButtonText (juce::String::charToString (glyph));
    button.addListener (this);
    button.setTooltip (tooltip);
}

// Uses a read-only, wrapping text editor as a label, so long text can be scrolled and selected.
// Fonts are not set here: resized() applies them, because they depend on the scale.
void SettingsOverlay::textBlock (juce::TextEditor& block, const juce::String& text, bool hideScrollBars)
{
    block.setLookAndFeel (&textEditorLookAndFeel);
    block.setMultiLine (true, true);
    block.setReadOnly (true);
    block.setBorder ({ 0, 0, 0, 0 });
    block.setCaretVisible (false);
    block.setIndents (0, 0);
    if (hideScrollBars)
        block.setScrollbarsShown (false);
    block.setText (text, true);
}

void SettingsOverlay::slider (juce::Slider& s, double minimum, double maximum, double doubleClickValue, const juce::String& suffix,
                              const juce::String& tooltip)
{
    s.setLookAndFeel (&overlayLookAndFeel);
    s.addListener (this);
    s.setSliderStyle (juce::Slider::LinearBarVertical);
    // The step of 1.0 keeps values whole, so the conversion to int when the frame rate is saved
    // loses nothing.
    s.setRange (minimum, maximum, 1.0);
    s.setDoubleClickReturnValue (true, doubleClickValue);
    s.setTextValueSuffix (suffix);
    s.setColour (0x1000282, juce::Colour (0xff444444));
    if (tooltip.isNotEmpty())
        s.setTooltip (tooltip);
}

// The index must match the section's place in sectionNames. Controls become children of the page
// but stay members of the overlay, so the page does not own or delete them.
void SettingsOverlay::fillPage (int index, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
        pages[(size_t) index].addAndMakeVisible (control);
}

//==============================================================================
void SettingsOverlay::buildSlidersPage()
{
    // Build order within a page does not affect its layout: this heading is created first, yet
    // resized() places it below the drag settings.
    heading (mouseConfigLabel, "Mouse Configuration", buttonLookAndFeel);
    tickBox (invertButtonsToggle, "Invert Left/Right Buttons");
    // Left out of any radio group, since its counterpart is a tick box that must be able to go off
    // by a click. buttonClicked() keeps the two opposite.
    choiceToggle (mouseToggle, 0, {});
    heading (continuousDragLabel, "Continuous Drag", buttonLookAndFeel);
    choiceToggle (linearToggle, 1, "Linear: Control movement proportional to mouse movement.");
    choiceToggle (velocityToggle, 1, "Velocity: Control movement depends on mouse speed.");
    heading (dragSensitivityLabel, "Drag Sensitivity", buttonLookAndFeel);
    slider (sensitivitySlider, 1.0, 200.0, 100.0, "%", "Linear mode mouse sensivity.");

    fillPage (0, { &mouseConfigLabel, &invertButtonsToggle, &mouseToggle, &continuousDragLabel, &linearToggle, &velocityToggle,
                   &dragSensitivityLabel, &sensitivitySlider });
}

void SettingsOverlay::buildGraphicsPage()
{
    heading (uiScaleLabel, "User Interface Scale", buttonLookAndFeel);
    // A common group number makes the three sizes exclusive. It differs from the 1 used for the
    // drag modes, so the two sets remain distinct whatever parent they have.
    for (auto* toggle : { &scale100Toggle, &scale125Toggle, &scale150Toggle })
        choiceToggle (*toggle, 22, {});
    heading (framerateLabel, "Framerate", buttonLookAndFeel);
    slider (framerateSlider, 1.0, 100.0, 25.0, " FPS", {});
    // Called after the slider has its range, because a value set earlier would be limited by the
    // old range.
    readFrameRate();

    fillPage (1, { &uiScaleLabel, &scale100Toggle, &scale125Toggle, &scale150Toggle, &framerateLabel, &framerateSlider });
}

// Takes the stored frame rate into the slider, limited to 1 to 100. Without a controller or a
// stored value the slider is left as it is. No notification is sent, as otherwise merely opening
// the window would write the value back through sliderValueChanged().
void SettingsOverlay::readFrameRate()
{
    juce::String text;
    if (paramController == nullptr || ! paramController->getConfigValue ("refreshRate", "fps", {}, text))
        return;

    // Read as C's atoi reads it, saturating where it would overflow.
    const long long n = std::strtoll (text.toRawUTF8(), nullptr, 10);
    // Text without a leading number reads as 0 and becomes 1, as do zero and negative numbers. A
    // stored "60" gives 60, "240" gives 100, and a number too large for long long saturates and
    // also gives 100.
    framerateSlider.setValue (n > 0 ? (double) juce::jmin (100LL, n) : 1.0, juce::dontSendNotification);
}

void SettingsOverlay::buildProcessingPage()
{
    textBlock (processingText, {}, false);
    heading (processingLabel, "Processing", buttonLookAndFeel);
    tickBox (highestQualityToggle, "Highest quality rendering");

    fillPage (2, { &processingText, &processingLabel, &highestQualityToggle });
}

// The section is built for every plug-in format, so its toggles exist and can be filled by
// initialiseValues(). Outside an AAX host it just has no tab, since resized() leaves that button
// without bounds.
void SettingsOverlay::buildAaxPage()
{
    heading (aaxLabel, "AAX Configuration", buttonLookAndFeel);
    textBlock (aaxIntroText, "These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.", false);
    textBlock (oldStepModeText, "Enable compatibility with automations created by early AAX versions of this plugin.", false);
    tickBox (oldStepModeToggle, "Force old step mode");
    textBlock (legacyPluginIdText,
               "Fix an AAX Plugin ID issue preventing Protools from identifying " + juce::String (QuorvaneAudioProcessor::productName)
                   + " on recall.",
               false);
    tickBox (legacyPluginIdToggle, "Force legacy plugin ID compatibility");

    fillPage (3, { &aaxLabel, &aaxIntroText, &oldStepModeText, &oldStepModeToggle, &legacyPluginIdText, &legacyPluginIdToggle });
}

void SettingsOverlay::buildHelpPage()
{
    heading (helpLabel, "Documentation and Support", buttonLookAndFeel);
    textButton (manualButton, "User manual");
    textButton (tutorialButton, "Official video tutorial");
    textButton (bugReportButton, "Report a bug");
    textButton (supportButton, "Support");

    fillPage (6, { &helpLabel, &manualButton, &tutorialButton, &bugReportButton, &supportButton });
}

void SettingsOverlay::buildUpdatesPage()
{
    heading (updatesLabel, "Product Updates", buttonLookAndFeel);
    textBlock (updateStatusText, {}, true);
    heading (autoLookupsLabel, "Automatic Lookups", buttonLookAndFeel);
    textButton (downloadButton, "Download latest version");
    textButton (checkUpdatesButton, "Check for updates");
    tickBox (autoLookupsToggle, "Check for updates (once per day)");

    fillPage (5, { &updatesLabel, &updateStatusText, &autoLookupsLabel, &downloadButton, &checkUpdatesButton, &autoLookupsToggle });
}

void SettingsOverlay::buildLocalDataPage()
{
    const juce::String product (QuorvaneAudioProcessor::productName);
    heading (localDataLabel, "Local Data Management", buttonLookAndFeel);
    textBlock (localDataIntroText,
               "Your preferences and presets are kept on this computer as configuration files. The local data manager lets you "
               "look at this data, export it to a zip file and import it again.\n\nImportant: These operations affect *all* ZEM "
               "plugins, not just "
                   + product,
               true);
    heading (importLabel, "Local Data Import", buttonLookAndFeel);
    textBlock (importText, "Imports a zipped local data package. This operation overwrites any previously present local data.", true);
    heading (exportLabel, "Local Data Export", buttonLookAndFeel);
    textBlock (exportText, "Exports a zip file with the local data of all Quorvane plugins: your preferences and presets.", true);
    textButton (importButton, "Import Zip");
    textButton (exportButton, "Export Zip");
    iconButton (deleteButton, 0xf1f8,
                "Deletes the local data of all Quorvane plugins, preferences and user presets included: everything.");
    iconButton (viewFolderButton, 0xf07c, "View the local data directory in the file manager.");

    fillPage (4, { &localDataLabel, &localDataIntroText, &importLabel, &importText, &exportLabel, &exportText, &importButton,
                   &exportButton, &deleteButton, &viewFolderButton, &importProgressBar });
    // Hidden until an import runs. It has the same bounds as the import button, and startImport()
    // and timerCallback() swap the two, so only one of them may be visible at a time.
    importProgressBar.setVisible (false);
}

void SettingsOverlay::buildAboutPage()
{
    heading (productNameLabel, QuorvaneAudioProcessor::productName, bigLabelLookAndFeel);
    // The shape is scaled to the button with its proportions kept. The size that the button takes
    // from the shape here lasts only until resized() sets its bounds.
    logoButton.setShape (makeLogoShape(), true, true, false);
    iconButton (websiteButton, 0xf0ac, "Quorvane website");
    iconButton (facebookButton, 0xf09a, "Quorvane Facebook page");
    iconButton (twitterButton, 0xf099, "Quorvane @ Twitter");

    textBlock (aboutText, {}, false);
    // The About text is framed, unlike the other blocks, so the border, indents and scroll bars
    // that textBlock() has just set are replaced. These lines must therefore come after that call.
    const int border = (int) (2.5f * scale);
    aboutText.setBorder ({ border, border, border, border });
    aboutText.setIndents (4, 4); // JUCE's own
    aboutText.setScrollbarsShown (true);

    fillPage (7, { &productNameLabel, &logoButton, &websiteButton, &facebookButton, &twitterButton, &aboutText });
}

void SettingsOverlay::buildTabs()
{
    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        auto& tab = tabButtons[i];
        tab.setLookAndFeel (&buttonLookAndFeel);
        tab.setButtonText (sectionNames[i]);
        tab.setRepaintsOnMouseActivity (true);
        tab.addListener (this);
        addAndMakeVisible (tab);
    }
    // Only a starting state; showPage() in the constructor sets all the tabs again for the
    // remembered section.
    tabButtons[0].setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void SettingsOverlay::showPage (int index)
{
    // An index outside the sections leaves the current page, the tab states and the remembered
    // index untouched.
    if (index < 0 || index >= (int) pages.size())
        return;

    // The tabs have no radio group, so their on and off states are set here, for a click as well
    // as for a call from the constructor. No notification is sent, which keeps this from coming
    // back through buttonClicked().
    for (int k = 0; k < (int) tabButtons.size(); ++k)
        tabButtons[(size_t) k].setToggleState (k == index, juce::dontSendNotification);

    // Only the sections: the viewport's own scroll bars and content holder stay its children.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        contentArea.removeChildComponent (&*it);
    // Taking a page out does not destroy it, as the array owns the pages. Its controls keep their
    // values and their layout while another section is shown.
    contentArea.addAndMakeVisible (pages[(size_t) index]);
    lastPageIndex = index;
}

// The looks get the new scale before setSize(), so that the layout and repainting caused by the
// new size already use it.
void SettingsOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    for (auto* look : std::initializer_list<ScalableLookAndFeel*> { &overlayLookAndFeel, &buttonLookAndFeel, &bigLabelLookAndFeel,
                                                                  &symbolLookAndFeel, &checkboxLookAndFeel, &iconLookAndFeel })
        look->scale = newScale;
    setSize ((int) (460.5f * scale), (int) (360.5f * scale));
}

// Derived from the toggles, not from a stored number. If none of them is on, which happens after
// initialiseValues() was given some other scale, the answer is 1.0.
float SettingsOverlay::getScaleFactor() const
{
    if (scale125Toggle.getToggleState())
        return 1.25f;
    if (scale150Toggle.getToggleState())
        return 1.5f;
    return 1.0f;
}

void SettingsOverlay::refreshUpdateMarker()
{
    if (editor == nullptr)
        return;
    editor->isUpdateAvailable();
    updateMarker.setVisible (editor->hasUpdateAvailable());
}

//==============================================================================
void SettingsOverlay::resized()
{
    WindowOverlay::resized();
    // Lengths are designed at scale 1 and truncated to whole pixels after scaling: 34.5 becomes 34
    // at scale 1, 43 at 1.25 and 51 at 1.5. Rows are mostly placed at sums and multiples of the
    // truncated R and G, which keeps their spacing even where rounding each position by itself
    // could make it differ by a pixel.
    const auto I = [this] (float length) { return (int) (length * scale); };
    const int R = I (34.5f), G = I (24.5f);

    sensitivitySlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, I (50.5f), I (18.5f));

    // The AAX section has a tab only where an AAX host runs the plug-in.
    const bool aax = wrapperType == juce::AudioProcessor::wrapperType_AAX;
    // tabY only advances for tabs that are placed, so a skipped AAX tab leaves no gap. At scale 1
    // the Updates tab is at 15 + 4 * 23 = 107 without it, and at 130 with it.
    int tabY = I (15.5f);
    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        if (i == 3 && ! aax)
            continue;
        tabButtons[i].setBounds (I (15.5f), tabY, I (100.5f), I (22.5f));
        tabY += I (23.5f);
    }
    // Taken from the tab's actual position, and therefore only correct after the loop above; the
    // Updates tab moves with the presence of the AAX tab.
    updateMarker.setBounds (I (66.5f), tabButtons[5].getY() + I (6.5f), I (10.5f), I (10.5f));

    // At scale 1 this gives 325 by 340 pixels. The positions below are relative to the page, not
    // to the window, so each section starts again at 0.
    contentArea.setBounds (I (120.5f), I (15.5f), getWidth() - I (135.5f), getHeight() - I (20.5f));
    const int vw = contentArea.getWidth(), vh = contentArea.getHeight();
    const int lineHeight = I (22.5f);

    continuousDragLabel.setBounds (0, 0, vw, lineHeight);
    velocityToggle.setBounds (0, R, I (110.5f), lineHeight);
    linearToggle.setBounds (velocityToggle.getRight(), R, I (64.5f), lineHeight);
    dragSensitivityLabel.setBounds (0, 2 * R, vw, lineHeight);
    sensitivitySlider.setBounds (0, 3 * R, I (60.5f), I (18.5f));
    mouseConfigLabel.setBounds (0, 4 * R, vw, lineHeight);
    invertButtonsToggle.setBounds (0, 5 * R, vw, lineHeight);
    mouseToggle.setBounds (0, 6 * R, I (30.5f) + vw / 2, I (56.5f));

    uiScaleLabel.setBounds (0, 0, vw, lineHeight);
    // Running offsets, each built on the one before, so a change to one moves everything under it.
    // At scale 1 they are 34, 62, 90 and 134.
    const int a = R, b = a + I (28.5f), c = b + I (28.5f), d = c + R + I (10.5f);
    scale100Toggle.setBounds (0, a, vw, lineHeight);
    scale125Toggle.setBounds (0, b, vw, lineHeight);
    scale150Toggle.setBounds (0, c, vw, lineHeight);
    framerateLabel.setBounds (0, d, vw, lineHeight);
    framerateSlider.setBounds (0, d + R, I (60.5f), lineHeight);

    processingLabel.setBounds (0, 0, vw, lineHeight);
    processingText.setBounds (0, R, vw, I (45.5f));
    highestQualityToggle.setBounds (0, R + I (55.5f), vw, lineHeight);

    if (aax)
    {
        aaxLabel.setBounds (0, 0, vw, lineHeight);
        aaxIntroText.setBounds (0, R, vw, I (35.5f));
    }

    helpLabel.setBounds (0, 0, vw, lineHeight);
    manualButton.setBounds (0, R, vw, lineHeight);
    tutorialButton.setBounds (0, R + G, vw, lineHeight);
    bugReportButton.setBounds (0, 2 * R + G, vw, lineHeight);
    supportButton.setBounds (0, 2 * R + 2 * G, vw, lineHeight);

    updatesLabel.setBounds (0, 0, vw, lineHeight);
    updateStatusText.setBounds (0, R, vw, I (35.5f));
    const int e = R + I (45.5f), f = e + G, g = f + R;
    checkUpdatesButton.setBounds (0, e, vw, lineHeight);
    downloadButton.setBounds (0, f, vw, lineHeight);
    autoLookupsLabel.setBounds (0, g, vw, lineHeight);
    autoLookupsToggle.setBounds (0, g + G, vw, lineHeight);

    deleteButton.setBounds (vw - I (56.5f), 0, I (26.5f), lineHeight);
    viewFolderButton.setBounds (vw - I (28.5f), 0, I (26.5f), lineHeight);
    localDataLabel.setBounds (0, 0, vw, lineHeight);
    localDataIntroText.setBounds (0, R, vw, I (85.5f));
    // Offsets for the export block and the import block under it: 132, 156, 191 and 249 at scale
    // 1. The import button then ends at 249 + 35 + 22 = 306, inside the page height of 340.
    const int h = R + I (98.5f), i = h + G, j = i + I (35.5f), k = j + R + G;
    exportLabel.setBounds (0, h, I (240.5f), lineHeight);
    exportText.setBounds (0, i, vw, I (30.5f));
    exportButton.setBounds (0, j, vw - I (100.5f), lineHeight);
    importLabel.setBounds (0, j + R, vw, lineHeight);
    importText.setBounds (0, k, vw, I (30.5f));
    importButton.setBounds (0, k + I (35.5f), vw, lineHeight);
    importProgressBar.setBounds (importButton.getBounds());

    productNameLabel.setBounds (I (32.5f), 1, vw - I (84.5f), lineHeight);
    logoButton.setBounds (0, 0, I (26.5f), I (25.5f));
    const int m = I (10.5f) + G;
    // Fills the rest of the page under the icon row and reaches 5 pixels past its bottom edge:
    // from 34 to 345 on a page 340 high at scale 1.
    aboutText.setBounds (0, m, vw, vh - m + 5);
    websiteButton.setBounds (vw - I (84.5f), 0, I (26.5f), lineHeight);
    facebookButton.setBounds (vw - I (56.5f), 0, I (26.5f), lineHeight);
    twitterButton.setBounds (vw - I (28.5f), 0, I (26.5f), lineHeight);

    std::vector<juce::TextEditor*> texts { &processingText, &updateStatusText, &localDataIntroText, &importText, &exportText, &aboutText };
    if (aax)
        texts.insert (texts.end(), { &aaxIntroText, &oldStepModeText, &legacyPluginIdText });
    const auto font = TypefaceStore::getRegularFont (14.0f * scale);
    for (auto* text : texts)
    {
        // Both calls are needed: the first sets the font for text inserted later, such as a new
        // update status, the second changes the text already there.
        text->setFont (font);
        text->applyFontToAllText (font);
    }
    aboutText.setScrollBarThickness (I (8.5f));

    // Hidden pages are sized as well, so showPage() can switch to any of them without laying it
    // out.
    for (auto& section : pages)
        section.setBounds (0, 0, vw, vh);
    // Keeps this look in step with the layout when the size is set without going through
    // setScale(), as in the constructor.
    overlayLookAndFeel.scale = scale;
}

//==============================================================================
void SettingsOverlay::openAddress (const juce::String& address)
{
    // An empty address is ignored, so a button whose address is left empty does nothing.
    if (address.isNotEmpty())
        platform.openAddress (address);
}

// Stores a flag under "on_load" as "1" or "0", the form that initialiseValues() compares when it
// reads the same keys back. The text is put together from the subject and the advice, as in "Old
// step mode is now active. Please reload the affected session."
void SettingsOverlay::writeAaxFlag (const char* key, bool on, const juce::String& subject, const juce::String& advice)
{
    if (paramController != nullptr)
        paramController->setConfigValue ("on_load", key, on ? "1" : "0");
    // Told after the flag is written; nothing waits for the box.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Flag updated",
                                            subject + " is now " + (on ? "active" : "inactive") + ". " + advice, {}, this);
}

// One listener serves all buttons and tells them apart by address. Tabs are handled first and
// return early. Most settings are announced by a message that carries only a name, so the receiver
// has to fetch the new state from the controls, for example through getScaleFactor().
void SettingsOverlay::buttonClicked (juce::Button* button)
{
    for (int k = 0; k < (int) tabButtons.size(); ++k)
        if (button == &tabButtons[(size_t) k])
        {
            showPage (k);
            return;
        }

    if (button == &velocityToggle || button == &linearToggle)
    {
        sendActionMessage ("changeSettings_sliderMode");
        repaint();
    }
    else if (button == &mouseToggle || button == &invertButtonsToggle)
    {
        // Keeps exactly one of the two on, whichever was clicked. If the tick box is on and is
        // clicked again, it goes off and the mouse toggle comes on; without this line both would
        // be off and no mode would be chosen.
        auto& other = button == &mouseToggle ? static_cast<juce::Button&> (invertButtonsToggle) : mouseToggle;
        other.setToggleState (! button->getToggleState(), juce::dontSendNotification);
        sendActionMessage ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &highestQualityToggle)
        sendActionMessage ("changeSettings_useHighestQualityRendering");
    else if (button == &autoLookupsToggle)
    {
        sendActionMessage ("changeSettings_checkForUpdate");
        repaint();
    }
    else if (button == &manualButton)
        openAddress (makeraddresses::userManual);
    else if (button == &websiteButton || button == &downloadButton)
        openAddress (makeraddresses::productPage);
    else if (button == &facebookButton)
        openAddress (makeraddresses::facebookPage);
    else if (button == &twitterButton)
        openAddress (makeraddresses::twitterPage);
    else if (button == &bugReportButton)
        openAddress (makeraddresses::bugReport);
    else if (button == &tutorialButton)
        openAddress (makeraddresses::videoTutorial);
    else if (button == &supportButton)
    {
        // Only the subject goes into the message; the user writes the rest.
        const juce::String product (QuorvaneAudioProcessor::productName);
        // The parameter is escaped when the address is written out, so the spaces in the subject
        // survive. The true argument includes the parameters; without it the subject would be
        // dropped.
        openAddress (juce::URL (makeraddresses::supportMail).withParameter ("subject", "Technical support for " + product).toString (true));
    }
    else if (button == &checkUpdatesButton)
    {
        // Stands until the next showUpdateStatus() call replaces it with the outcome.
        updateStatusText.setText ("Searching...", false);
        sendActionMessage ("infoOverlay_checkForUpdate");
    }
    else if (button == &importButton)
        importLocalData();
    else if (button == &exportButton)
        exportLocalData();
    else if (button == &deleteButton)
        deleteLocalData();
    else if (button == &viewFolderButton)
        showLocalDataFolder();
    else if (button == &scale100Toggle || button == &scale125Toggle || button == &scale150Toggle)
        sendActionMessage ("changeSettings_scale");
    else if (button == &oldStepModeToggle)
        writeAaxFlag ("AAX_stepped_force_old_behavior", oldStepModeToggle.getToggleState(), "Old step mode",
                      "Please reload the affected session.");
    else if (button == &legacyPluginIdToggle)
        // The host's cache of installed plug-ins that would be removed here exists only where
        // that host runs; on this platform there is none to remove.
        writeAaxFlag ("AAX_useLegacyPluginID", legacyPluginIdToggle.getToggleState(), "Legacy Plugin ID support",
                      "Please restart Pro Tools and reload the affected session.");
}

//==============================================================================
namespace
{
/** A box of one button and no icon. */
PlatformServices::Box messageBox (const juce::String& title, const juce::String& message, juce::Component* associated,
                                  const juce::String& button = "Ok")
{
    return { juce::MessageBoxIconType::NoIcon, title, message, { button }, associated };
}

juce::File desktopFolder() { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); }

/** Writes the package once the user has chosen where. */
void exportPackage (PlatformServices& platform, juce::Component* page, const juce::File& target)
{
    using namespace localdata;
    // Runs in the callback of the file chooser, so the calling thread waits while the package is
    // written. The page may be null by then and only serves to associate the result box.
    const bool written = writePackage (dataFolder(), target);
    temporaryFolder().deleteRecursively();
    if (written)
        platform.showBox (messageBox ("Local data export complete", "The local data package has been exported.", page), {});
    else
        platform.showBox (messageBox ("Local data export failed", "The local data package could not be written to " + target.getFullPathName() + ".", page), {});
}

/** Says how an import ended: the package refused or not unpacked, or what its replacement of the
    data did. */
void finishImport (PlatformServices& platform, juce::Component* page, localdata::UnpackResult result,
                   localdata::ReplaceResult replacement)
{
    using namespace localdata;
    // The replacement counts only for an unpacked package; the other results return before it is
    // looked at. A stopped import is silent in both switches, because it was ended from this side
    // and there is nothing to tell the user.
    switch (result)
    {
        case UnpackResult::failed:
            platform.showBox (messageBox ("Opening file failed", "Failed to unzip the provided file.", page), {});
            return;
        case UnpackResult::invalid:
            platform.showBox (messageBox ("Invalid local data package",
                                          "The file doesn't appear to be a valid local data package. Only packages created via the "
                                          "export function can be imported.",
                                          page),
                              {});
            return;
        case UnpackResult::stopped: return;
        case UnpackResult::unpacked: break;
    }

    switch (replacement)
    {
        case ReplaceResult::replaced:
            platform.showBox (messageBox ("Local data import complete",
                                          "The local data package has been imported. Note that the previous local data can be recovered by "
                                          "clicking the \"revert\" button.",
                                          page),
                              {});
            break;
        case ReplaceResult::backupFailed:
            platform.showBox (messageBox ("Local data import failed", "The current local data could not be backed up; nothing was changed.", page), {});
            break;
        case ReplaceResult::failed:
            platform.showBox (messageBox ("Local data import failed", "The local data could not be replaced; nothing was changed.", page), {});
            break;
        case ReplaceResult::stopped: break;
    }
}

/** Deletes the data folder and says what stayed, if anything. */
void deleteDataFolder (PlatformServices& platform)
{
    // The names of files that could not be deleted, so an empty list means success.
    juce::StringArray stayed;
    {
        // Held for the whole deletion, so that code taking the same mutex cannot write a
        // configuration file into a folder that is half removed. The inner braces release it
        // before the store is notified and a box is shown.
        const juce::ScopedLock lock (ConfigStore::getStoreMutex());
        stayed = localdata::deleteFolder (localdata::dataFolder());
    }
    // Called whether or not everything went, since even a partial deletion may have changed the
    // files the store knows about.
    ConfigStore::fileWrittenElsewhere();

    if (stayed.isEmpty())
    {
        platform.showBox (messageBox ("Local data deleted", "Local data has been deleted.", nullptr, "OK"), {});
        return;
    }
    // Keeps the box to a readable height. With 13 files left, the first 10 are named and the last
    // line reads "(and 3 more)".
    constexpr int listed = 10;
    auto list = juce::StringArray (stayed.begin(), juce::jmin (listed, stayed.size())).joinIntoString ("\n");
    if (stayed.size() > listed)
        list << "\n(and " << (stayed.size() - listed) << " more)";
    platform.showBox (messageBox ("Local data not deleted", "These could not be deleted:\n" + list, nullptr, "OK"), {});
}
} // namespace

void SettingsOverlay::exportLocalData()
{
    // The marker file is what makes the folder count as local data. Without it the export stops
    // here, before the user is asked for a target.
    if (! localdata::dataFolder().getChildFile (localdata::markerFileName).exists())
    {
        platform.showBox (messageBox ("Can't find local data", "Error: Invalid local data structure.", this), {});
        return;
    }

    // The answer may come after the overlay was closed, so the callback keeps a SafePointer and a
    // reference to the services instead of this. The export then still goes ahead, with a null
    // page for its box; the services object must outlive the chooser. An empty file means that
    // nothing was chosen.
    platform.chooseFile ({ true, "File to be exported", desktopFolder(), "*.zip" },
                         [&services = platform, page = SafePointer<juce::Component> (this)] (const juce::File& target) {
                             if (target != juce::File())
                                 exportPackage (services, page.getComponent(), target);
                         });
}

void SettingsOverlay::importLocalData()
{
    if (isImporting())
        return;

    // Unlike the export, this needs the overlay itself to own the worker and show progress. If the
    // overlay is gone when the answer arrives, the chosen package is ignored.
    platform.chooseFile ({ false, "Select local data package to be imported", desktopFolder(), "*.zip" },
                         [page = SafePointer<SettingsOverlay> (this)] (const juce::File& package) {
                             if (package != juce::File() && page != nullptr)
                                 page->startImport (package);
                         });
}

void SettingsOverlay::startImport (const juce::File& package)
{
    // Checked again because the chooser answers later, and another import may have begun since it
    // was opened. Replacing runningImport at that point would stop the running worker and block
    // until it ended.
    if (isImporting())
        return;

    // Must go back to zero, since the timer never lets the bar move backwards; after an earlier
    // import it would otherwise remain full.
    importProgress = 0.0;
    importProgressBar.setTextToDisplay ("Unpacking...");
    importButton.setVisible (false);
    importProgressBar.setVisible (true);
    // The worker is running as soon as this returns. The timer started next polls it 20 times a
    // second, so the worker needs no call into the message thread.
    runningImport = std::make_unique<LocalDataImport> (package);
    startTimerHz (20);
}

// Copies the worker's progress to the bar and, once it has finished, collects the outcome, removes
// the worker and restores the button. Progress is shown before the finished check, so the last
// state is still handled in the same call.
void SettingsOverlay::timerCallback()
{
    if (runningImport == nullptr)
    {
        stopTimer();
        return;
    }

    // The bar runs once over the whole import: the first half unpacks, the second backs up.
    const int step = runningImport->step, done = runningImport->done, total = runningImport->total;
    if (step == LocalDataImport::replacing)
    {
        importProgress = 1.0;
        importProgressBar.setTextToDisplay ("Replacing the local data...");
    }
    else if (total > 0)
    {
        const bool backingUp = step == LocalDataImport::backingUp;
        // Each step covers half of the bar: 50 of 200 gives 0.125 while unpacking and 0.625 while
        // backing up. jmax() holds the bar where it is if a reading falls behind the previous one,
        // and the total > 0 test above avoids a division by zero between the steps.
        importProgress = juce::jmax (importProgress, ((backingUp ? 1.0 : 0.0) + (double) done / (double) total) * 0.5);
        importProgressBar.setTextToDisplay ((backingUp ? "Backing up " : "Unpacking ") + juce::String (done) + " of "
                                            + juce::String (total) + (backingUp ? " files" : " entries"));
    }

    if (! runningImport->finished)
        return;

    stopTimer();
    // The results belong to the worker object, so they are copied before the reset destroys it.
    // Reading them is allowed here because finished has been seen.
    const auto result = runningImport->result;
    const auto replacement = runningImport->replacement;
    runningImport.reset();
    importProgress = 1.0;
    importProgressBar.setVisible (false);
    importButton.setVisible (true);
    // Comes last, so the page is back in its normal state before a box opens over it.
    finishImport (platform, this, result, replacement);
}

// Deletes only after two questions have both been answered with yes; any other answer ends the
// chain. The callbacks do not use this, so they also work if the overlay is closed between the
// questions.
void SettingsOverlay::deleteLocalData()
{
    const auto question = juce::MessageBoxIconType::QuestionIcon;
    const auto first = "You are about to delete all the settings and presets associated with the user \"" + platform.fullUserName()
                       + "\".\n\nDo you really want to proceed?";
    platform.showBox ({ question, "Deletion of local data", first, { "Yes", "Cancel" }, this },
                      [&services = platform, page = SafePointer<juce::Component> (this), question] (bool yes) {
                          if (! yes)
                              return;
                          services.showBox ({ question, "Confirm deletion of local data", "You are absolutely sure?", { "Yes, totally!", "Cancel" },
                                              page.getComponent() },
                                            [&services] (bool sure) {
                                                if (sure)
                                                    deleteDataFolder (services);
                                            });
                      });
}

void SettingsOverlay::showLocalDataFolder()
{
    // Nothing is opened if the folder does not exist, for instance after the local data was
    // deleted.
    if (localdata::dataFolder().isDirectory())
        platform.revealFolder (localdata::dataFolder());
}

// The frame rate is written to the configuration, where readFrameRate() finds it for the next
// overlay, and is also announced. The sensitivity is only announced, so storing it is left to the
// receiver.
void SettingsOverlay::sliderValueChanged (juce::Slider* changed)
{
    if (changed == &sensitivitySlider)
        sendActionMessage ("changeSettings_mouseSensitivity");
    else if (changed == &framerateSlider)
    {
        if (paramController != nullptr)
            paramController->setConfigValue ("refreshRate", "fps", juce::String ((int) framerateSlider.getValue()));
        sendActionMessage ("changeSettings_framerate");
    }
}

//==============================================================================
juce::String SettingsOverlay::formatWord (juce::AudioProcessor::WrapperType type)
{
    // Each word begins with a space so that it joins the architecture text directly: VST3 on ARM
    // gives " VST3 64bit (ARM)". The remaining types give an empty string, and the About text then
    // shows the architecture alone.
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST: return " VST2";
        case juce::AudioProcessor::wrapperType_VST3: return " VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return " AU";
        case juce::AudioProcessor::wrapperType_AAX: return " AAX";
        case juce::AudioProcessor::wrapperType_LV2: return " LV2";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_Standalone:
        default: return {};
    }
}

namespace
{
/** The processor family this build was compiled for. */
const char* architectureWord()
{
#if defined(__aarch64__)
    return " 64bit (ARM)";
#else
    return " 64bit (Intel)";
#endif
}

/** A stored decimal integer read as C's atoll reads it, saturating instead of overflowing. */
juce::int64 storedInteger (const juce::String& text)
{
    // Text without a leading number gives 0 and trailing characters are ignored, so "12abc" is 12.
    // Values out of range stop at the limits of the type, which showUpdateStatus() has to allow
    // for when it subtracts.
    return (juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10);
}
} // namespace

juce::String SettingsOverlay::latencyText (int latencySamples, double sampleRate)
{
    // 512 samples at 48000 Hz give 10.667 ms. With no latency the rate is not used in the
    // calculation, so a rate of 0 that has not been set yet still gives 0.000 ms.
    const double ms = latencySamples >= 1 ? (double) latencySamples * (1000.0 / sampleRate) : 0.0;
    char text[160];
    std::snprintf (text, sizeof (text), "Plugin Latency: %d samples (%.3f ms)\n\nI/O Sample-Rate: %g Hz", latencySamples, ms, sampleRate);
    return text;
}

juce::String SettingsOverlay::ageText (juce::int64 ageMs)
{
    // Picks the largest unit of which at least one whole has passed. 90,000,000 ms is 1.04 days
    // and reads "1 day(s) ago."; 5,400,000 ms is 1.5 hours and reads "1 hour(s) ago."
    const auto age = (float) ageMs;
    // Whole units, truncated toward zero; held to int's range before the conversion.
    const auto whole = [] (float value) { return (juce::int64) juce::jlimit (-2.0e9f, 2.0e9f, value); };
    // The order matters, since the loop takes the first value above zero. Seconds alone are
    // rounded to the nearest by the added 0.5: 600 ms counts as 1 second, while 400 ms falls
    // through to "just a moment ago".
    const std::pair<juce::int64, const char*> units[] = {
        { whole (age / 86400000.0f), " day(s) ago." },
        { whole (age / 3600000.0f), " hour(s) ago." },
        { whole (age / 60000.0f), " minute(s) ago." },
        { whole (age / 1000.0f + 0.5f), " second(s) ago." },
    };
    for (const auto& [value, unit] : units)
        if (value > 0)
            return "Searched for updates " + juce::String (value) + unit;
    // Also reached by a negative age, which a stored time later than the current clock produces.
    return "Searched for updates just a moment ago.";
}

// Chooses one of several states by a fixed precedence: an error, no stored version, no stored
// time, an available update, and finally up to date. The download button is disabled where there
// is nothing newer to fetch. Callers pass an empty text when there is no error.
void SettingsOverlay::showUpdateStatus (const juce::String& errorText)
{
    if (errorText.isNotEmpty())
    {
        updateStatusText.setText ("Can't check update, " + errorText + "\n", false);
        checkUpdatesButton.setEnabled (true);
        downloadButton.setEnabled (true);
        return;
    }

    juce::String version, time;
    if (paramController != nullptr)
    {
        paramController->getConfigValue ("last_update_check", "version", {}, version);
        paramController->getConfigValue ("last_update_check", "time", {}, time);
    }

    // Without a stored version there is nothing to say, so the text is cleared; the buttons keep
    // whatever state they had.
    if (version.isEmpty())
    {
        updateStatusText.setText ({}, false);
        return;
    }
    if (time.isEmpty())
    {
        updateStatusText.setText ("Haven't searched for updates yet", false);
        checkUpdatesButton.setEnabled (true);
        downloadButton.setEnabled (false);
        return;
    }
    if (editor != nullptr && editor->hasUpdateAvailable())
    {
        updateStatusText.setText ("A product update is available!\nPlease download version " + version, false);
        checkUpdatesButton.setEnabled (true);
        downloadButton.setEnabled (true);
        return;
    }

    // A stored time far in the past or future must not overflow the difference.
    const auto now = juce::Time::currentTimeMillis();
    const auto stored = storedInteger (time);
    juce::int64 age = 0;
    // The builtin returns true when the difference does not fit. With a clock after 1970 that
    // takes a hugely negative stored time, and the age becomes the largest value; ageText() then
    // limits it to 2000000000 days.
    if (__builtin_sub_overflow (now, stored, &age))
        age = stored < 0 ? std::numeric_limits<juce::int64>::max() : std::numeric_limits<juce::int64>::min();
    updateStatusText.setText ("Product is up to date.\n" + ageText (age), false);
    checkUpdatesButton.setEnabled (true);
    downloadButton.setEnabled (false);
}

// Loads the controls from the current settings. Values are set without notification, so filling
// the window does not send the messages or make the writes that a user's change would. The unnamed
// bool parameter is ignored.
void SettingsOverlay::initialiseValues (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate, bool,
                                        int latency, bool highestQualityRendering, float uiScale, double rate)
{
    // Mode 1 is linear and 0 is velocity. Any other number leaves both toggles as they are.
    if (sliderMode == 0 || sliderMode == 1)
    {
        linearToggle.setToggleState (sliderMode == 1, juce::dontSendNotification);
        velocityToggle.setToggleState (sliderMode == 0, juce::dontSendNotification);
    }
    // Exact comparison works because 1, 1.25 and 1.5 are represented exactly in a float. A scale
    // such as 1.2 switches all three off.
    scale100Toggle.setToggleState (uiScale == 1.0f, juce::dontSendNotification);
    scale125Toggle.setToggleState (uiScale == 1.25f, juce::dontSendNotification);
    scale150Toggle.setToggleState (uiScale == 1.5f, juce::dontSendNotification);
    // Mode 0 selects the mouse toggle and everything else the tick box, so the two start out
    // opposite, as buttonClicked() expects when it flips them.
    mouseToggle.setToggleState (incrementMode == 0, juce::dontSendNotification);
    invertButtonsToggle.setToggleState (incrementMode != 0, juce::dontSendNotification);
    sensitivitySlider.setValue (mouseSensitivity, juce::dontSendNotification);
    autoLookupsToggle.setToggleState (checkForUpdate, juce::dontSendNotification);
    highestQualityToggle.setToggleState (highestQualityRendering, juce::dontSendNotification);
    // Stored before latencyText() uses them further down to fill the Processing page.
    latencySamples = latency;
    sampleRate = rate;

    for (const auto& [key, toggle] : { std::pair { "AAX_stepped_force_old_behavior", &oldStepModeToggle },
                                       std::pair { "AAX_useLegacyPluginID", &legacyPluginIdToggle } })
    {
        // Only the exact text "1" switches a flag on, so a missing entry, an empty one or an
        // absent controller all leave it off.
        juce::String value ("0");
        if (paramController != nullptr)
            paramController->getConfigValue ("on_load", key, {}, value);
        toggle->setToggleState (value == "1", juce::dontSendNotification);
    }

    // Filled in by the lookup but not used afterwards: fromUTF8() reads the credits up to their
    // terminating zero, so the resource has to end with one. If it is not found, that part of the
    // text stays empty.
    int creditsSize = 0;
    const auto* credits = findEmbeddedResource ("authors_txt", creditsSize);
    const juce::String buildDate (__DATE__);
    aboutText.setText ("Version: " + QuorvaneEditor::runningVersion() + "\n" + "Build date: " + buildDate + ", " + __TIME__ + "\n"
                       + "Format: " + formatWord (wrapperType) + architectureWord() + "\n\n"
                       + (credits != nullptr ? juce::String::fromUTF8 (credits) : juce::String()) + "\n\n" + juce::String::fromUTF8 ("\xc2\xa9 ")
                       + buildDate.getLastCharacters (4) + " Quorvane\n");

    processingText.setText (latencyText (latencySamples, sampleRate), false);
    showUpdateStatus ({});
    refreshUpdateMarker();
}

//==============================================================================
juce::Path SettingsOverlay::makeLogoShape()
{
    // A record seen from above inside a rounded frame: frame, its opening, the disc, its
    // label hole, the label, the spindle hole and a tone arm. About 546 × 454 units.
    // Nested parts alternate between filled and open: even-odd winding.
    juce::Path logo;
    // Must be set to even-odd for the holes to appear. A point in the frame lies in one shape and
    // is filled, in the opening in two and is open, on the disc in three and is filled again, and
    // so on to the spindle hole with six.
    logo.setUsingNonZeroWinding (false);
    logo.addRoundedRectangle (0.0f, 0.0f, 546.0f, 454.0f, 60.0f);
    logo.addRoundedRectangle (24.0f, 24.0f, 498.0f, 406.0f, 40.0f);
    // This circle and the three after it share the centre 250, 227, as in 60 + 380 / 2 and 190 +
    // 120 / 2. Moving one means moving all four, or the rings become uneven.
    logo.addEllipse (60.0f, 37.0f, 380.0f, 380.0f);
    logo.addEllipse (190.0f, 167.0f, 120.0f, 120.0f);
    logo.addEllipse (205.0f, 182.0f, 90.0f, 90.0f);
    logo.addEllipse (242.0f, 219.0f, 16.0f, 16.0f);
    // Lies inside the opening but clear of the disc, which ends at x = 440, so it counts as the
    // third layer and is filled. Any part overlapping the disc would be cut out instead.
    logo.addRoundedRectangle (450.0f, 60.0f, 26.0f, 250.0f, 13.0f);
    return logo;
}
