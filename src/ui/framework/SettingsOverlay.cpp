#include "ui/framework/SettingsOverlay.h"

#include "framework/presets/ParamController.h"
#include "framework/processor/QuorvaneAudioProcessor.h"
#include "ui/framework/QuorvaneEditor.h"
#include "ui/theme/TypefaceStore.h"

#include <climits>
#include <cstdlib>

const std::array<const char*, 8> SettingsOverlay::sectionNames { "Sliders",    "Graphics", "Processing", "AAX Config",
                                                                   "Local Data", "Updates",  "Help",       "About" };
int SettingsOverlay::lastPageIndex = 0;

void MenuMarker::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff0084f2));
    g.fillEllipse (bounds);
    g.setColour (juce::Colours::white);
    drawIconGlyph (g, 0xf12a, (float) getHeight(), bounds);
}

//==============================================================================
SettingsOverlay::SettingsOverlay (const juce::String& titleText, juce::AudioProcessor::WrapperType wrapper, ParamController* controller,
                                  QuorvaneEditor* owner)
    : WindowOverlay (titleText), editor (owner), wrapperType (wrapper), paramController (controller)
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

    addAndMakeVisible (updateMarker);
    updateMarker.setVisible (false);
    if (editor != nullptr)
    {
        editor->isUpdateAvailable();
        updateMarker.setVisible (editor->hasUpdateAvailable());
    }

    addAndMakeVisible (contentArea);
    setSize ((int) (460.5f * scale), (int) (360.5f * scale));
    showPage (lastPageIndex);
    checkConfigurationDirectory();
}

SettingsOverlay::~SettingsOverlay()
{
    stopTimer();
}

//==============================================================================
void SettingsOverlay::heading (juce::Label& label, const juce::String& text, juce::LookAndFeel& look)
{
    label.setLookAndFeel (&look);
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setText (text, juce::dontSendNotification);
}

void SettingsOverlay::choiceToggle (juce::ToggleButton& toggle, int radioGroup, const juce::String& tooltip)
{
    toggle.setLookAndFeel (&overlayLookAndFeel);
    if (radioGroup != 0)
        toggle.setRadioGroupId (radioGroup);
    if (tooltip.isNotEmpty())
        toggle.setTooltip (tooltip);
    toggle.addListener (this);
}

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

void SettingsOverlay::iconButton (juce::TextButton& button, juce::juce_wchar glyph, const juce::String& tooltip)
{
    button.setLookAndFeel (&iconLookAndFeel);
    button.setButtonText (juce::String::charToString (glyph));
    button.addListener (this);
    button.setTooltip (tooltip);
}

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
    s.setRange (minimum, maximum, 1.0);
    s.setDoubleClickReturnValue (true, doubleClickValue);
    s.setTextValueSuffix (suffix);
    s.setColour (0x1000282, juce::Colour (0xff444444));
    if (tooltip.isNotEmpty())
        s.setTooltip (tooltip);
}

void SettingsOverlay::fillPage (int index, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
        pages[(size_t) index].addAndMakeVisible (control);
}

//==============================================================================
void SettingsOverlay::buildSlidersPage()
{
    heading (mouseConfigLabel, "Mouse Configuration", buttonLookAndFeel);
    tickBox (invertButtonsToggle, "Invert Left/Right Buttons");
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
    for (auto* toggle : { &scale100Toggle, &scale125Toggle, &scale150Toggle })
        choiceToggle (*toggle, 22, {});
    heading (framerateLabel, "Framerate", buttonLookAndFeel);
    slider (framerateSlider, 1.0, 100.0, 25.0, " FPS", {});
    readFrameRate();

    fillPage (1, { &uiScaleLabel, &scale100Toggle, &scale125Toggle, &scale150Toggle, &framerateLabel, &framerateSlider });
}

void SettingsOverlay::readFrameRate()
{
    juce::String text;
    if (paramController == nullptr || ! paramController->getConfigValue ("refreshRate", "fps", {}, text))
        return;

    // Read as C's atoi reads it, saturating where it would overflow.
    const long long n = std::strtoll (text.toRawUTF8(), nullptr, 10);
    framerateSlider.setValue (n > 0 ? (double) juce::jmin (100LL, n) : 1.0, juce::dontSendNotification);
}

void SettingsOverlay::buildProcessingPage()
{
    textBlock (processingText, {}, false);
    heading (processingLabel, "Processing", buttonLookAndFeel);
    tickBox (highestQualityToggle, "Highest quality rendering");

    fillPage (2, { &processingText, &processingLabel, &highestQualityToggle });
}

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
                   &exportButton, &deleteButton, &viewFolderButton });
}

void SettingsOverlay::buildAboutPage()
{
    heading (productNameLabel, QuorvaneAudioProcessor::productName, bigLabelLookAndFeel);
    logoButton.setShape (makeLogoShape(), true, true, false);
    iconButton (websiteButton, 0xf0ac, "Quorvane website");
    iconButton (facebookButton, 0xf09a, "Quorvane Facebook page");
    iconButton (twitterButton, 0xf099, "Quorvane @ Twitter");

    textBlock (aboutText, {}, false);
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
    tabButtons[0].setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void SettingsOverlay::showPage (int index)
{
    if (index < 0 || index >= (int) pages.size())
        return;

    for (int k = 0; k < (int) tabButtons.size(); ++k)
        tabButtons[(size_t) k].setToggleState (k == index, juce::dontSendNotification);

    // Only the sections: the viewport's own scroll bars and content holder stay its children.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        contentArea.removeChildComponent (&*it);
    contentArea.addAndMakeVisible (pages[(size_t) index]);
    lastPageIndex = index;
}

void SettingsOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    for (auto* look : std::initializer_list<ScalableLookAndFeel*> { &overlayLookAndFeel, &buttonLookAndFeel, &bigLabelLookAndFeel,
                                                                  &symbolLookAndFeel, &checkboxLookAndFeel, &iconLookAndFeel })
        look->scale = newScale;
    setSize ((int) (460.5f * scale), (int) (360.5f * scale));
}

float SettingsOverlay::getScaleFactor() const
{
    if (scale125Toggle.getToggleState())
        return 1.25f;
    if (scale150Toggle.getToggleState())
        return 1.5f;
    return 1.0f;
}

void SettingsOverlay::showUpdateStatus (const juce::String& errorText)
{
    // The stored version with the age of the check comes with the page's value initialiser;
    // until then a failure is shown as it is.
    if (errorText.isNotEmpty())
        updateStatusText.setText ("Can't check update, " + errorText + "\n", true);
}

//==============================================================================
juce::Path SettingsOverlay::makeLogoShape()
{
    // A record seen from above inside a rounded frame: frame, its opening, the disc, its
    // label hole, the label, the spindle hole and a tone arm. About 546 × 454 units.
    // Nested parts alternate between filled and open: even-odd winding.
    juce::Path logo;
    logo.setUsingNonZeroWinding (false);
    logo.addRoundedRectangle (0.0f, 0.0f, 546.0f, 454.0f, 60.0f);
    logo.addRoundedRectangle (24.0f, 24.0f, 498.0f, 406.0f, 40.0f);
    logo.addEllipse (60.0f, 37.0f, 380.0f, 380.0f);
    logo.addEllipse (190.0f, 167.0f, 120.0f, 120.0f);
    logo.addEllipse (205.0f, 182.0f, 90.0f, 90.0f);
    logo.addEllipse (242.0f, 219.0f, 16.0f, 16.0f);
    logo.addRoundedRectangle (450.0f, 60.0f, 26.0f, 250.0f, 13.0f);
    return logo;
}
