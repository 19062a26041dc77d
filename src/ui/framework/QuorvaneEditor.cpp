#include "ui/framework/QuorvaneEditor.h"

#include "framework/config/ConfigStore.h"
#include "framework/processor/QuorvaneAudioProcessor.h"

#include <climits>
#include <cstdlib>

namespace
{
/** A one-character text of the icon font. */
juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}
} // namespace

void QuorvaneEditor::Curtain::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds());
}

//==============================================================================
QuorvaneEditor::QuorvaneEditor (QuorvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), paramController (&owner.getParamController())
{
    curtain.setPaintingIsUnclipped (true);

    reconcileVersions();
    setOpaque (true);
    asyncUrl.addListener (this);
    readUIScale();

    // Every component of the process without a look of its own, JUCE's alert windows included,
    // is drawn by it; the editor built last wins. JUCE holds it weakly and falls back to its own
    // once this editor is gone.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeelOverlay);

    tooltipWindow.setLookAndFeel (&lookAndFeelToolbar);
    tooltipWindow.setOpaque (false);

    setUpToolbarButtons();
    setUpPresetComboBox();

    for (auto [button, caret] : { std::pair { &previousPresetButton, 0xf0d8 }, std::pair { &nextPresetButton, 0xf0d7 } })
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&lookAndFeelToolbarSymbol);
        button->setButtonText (glyph ((juce::juce_wchar) caret));
        button->addListener (this);
    }

    // In front of every child, also those the product editor adds later.
    curtain.setAlwaysOnTop (true);
    addAndMakeVisible (curtain);

    addKeyListener (this);

    // The first frame finds every parameter changed for the editor.
    const auto& parameters = paramController->getManager();
    for (int i = 0; i < parameters.getCount(); ++i)
        parameters.getParameter (i).setChangeBits (Parameter::editorChange);

    frames::enterLiveSet (*this);
    juce::Component::unfocusAllComponents();

    readFrameRate();
    timerThread.start (*this, framesPerSecond);
}

QuorvaneEditor::~QuorvaneEditor()
{
    timerThread.stop();
    // Waits for a frame of this editor still running, then queued frames run nothing.
    frames::leaveLiveSet (*this);

    // No menu drawn with the looks below may outlive them.
    juce::PopupMenu::dismissAllActiveMenus();

    if (asyncUrl.isThreadRunning())
        asyncUrl.stop (2000);

    dialogWindow.reset();
    dialogContent = nullptr;

    if (currentOverlay != nullptr)
    {
        removeChildComponent (currentOverlay.get());
        currentOverlay.reset();
        tooltipWindow.setEnabled (true);
    }

    if (infoBanner != nullptr)
    {
        removeChildComponent (infoBanner.get());
        infoBanner->setLookAndFeel (nullptr);
        infoBanner.reset();
    }

    removeKeyListener (this);
}

void QuorvaneEditor::resized()
{
    curtain.setBounds (getLocalBounds());
}

void QuorvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

//==============================================================================
const juce::String& QuorvaneEditor::runningVersion()
{
    static const juce::String version (JucePlugin_VersionString);
    return version;
}

void QuorvaneEditor::reconcileVersions()
{
    juce::String reported, stored;
    paramController->getConfigValue ("last_update_check", "version", {}, reported);
    paramController->getConfigValue ("current_version", "version", {}, stored);

    // A new version forgets what was reported to the previous one.
    if (stored != runningVersion())
    {
        paramController->setConfigValue ("current_version", "version", runningVersion());
        paramController->setConfigValue ("last_update_check", "version", runningVersion());
        reported = runningVersion();
    }

    if (reported != runningVersion())
        latestVersion = reported;
}

float QuorvaneEditor::uiScaleFromText (const juce::String& text)
{
    const auto value = (float) text.replace (",", ".").getDoubleValue();
    if (! (value >= 1.0f)) // also a text that reads as NaN
        return 1.0f;
    return juce::jmin (1.5f, value);
}

void QuorvaneEditor::readUIScale()
{
    juce::String text;
    if (! paramController->getConfigValue ("ui_scale", "scale", {}, text) || text.isEmpty())
    {
        paramController->setConfigValue ("ui_scale", "scale", "1.0");
        return;
    }

    // Read again: another instance may have removed it meanwhile.
    juce::String again;
    uiScale = paramController->getConfigValue ("ui_scale", "scale", {}, again) ? uiScaleFromText (again) : 1.0f;
}

int QuorvaneEditor::frameRateFromText (const juce::String& text)
{
    // atoi's reading without its undefined overflow: a number beyond int's range is above 99
    // as an unsigned number either way.
    const long long read = std::strtoll (text.toRawUTF8(), nullptr, 10);
    const auto asUnsigned = (read < INT_MIN || read > INT_MAX) ? UINT_MAX : (unsigned int) (int) read;

    if (asUnsigned > 99)
        return 100;
    if (asUnsigned < 6)
        return 5;
    return (int) asUnsigned;
}

void QuorvaneEditor::readFrameRate()
{
    juce::String text;
    if (! paramController->getConfigValue ("refreshRate", "fps", {}, text))
    {
        paramController->setConfigValue ("refreshRate", "fps", "25");
        framesPerSecond = 25;
        return;
    }

    framesPerSecond = frameRateFromText (text);
}

//==============================================================================
void QuorvaneEditor::setUpToolbarButtons()
{
    struct Setup
    {
        juce::ToggleButton& button;
        juce::LookAndFeel& look;
        juce::String text;
        juce::String tooltip;
    };

    const Setup setups[] = {
        { undoButton, lookAndFeelToolbarSymbol, glyph (0xf060), {} },
        { redoButton, lookAndFeelToolbarSymbol, glyph (0xf061), {} },
        { helpButton, lookAndFeelToolbarSymbol, glyph (0xf128), {} },
        { settingsButton, lookAndFeelToolbarSymbol, glyph (0xf013), {} },
        { productPageButton, lookAndFeelToolbarSymbol, glyph (0xf13e), {} },
        { stateAButton, lookAndFeelToolbarAB, {}, "State A" },
        { stateBButton, lookAndFeelToolbarBA, {}, "State B" },
        { copyAToBButton, lookAndFeelToolbar, "A > B", "Copy A to B" },
        { copyBToAButton, lookAndFeelToolbar, "A < B", "Copy B to A" },
    };

    for (const auto& s : setups)
    {
        if (s.tooltip.isNotEmpty())
            s.button.setTooltip (s.tooltip);
        s.button.setLookAndFeel (&s.look);
        if (s.text.isNotEmpty())
            s.button.setButtonText (s.text);
        s.button.addListener (this);
        addAndMakeVisible (s.button);
    }

    // Its glyph turns orange while the inline help is on.
    helpButton.setRepaintsOnMouseActivity (true);
    helpButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffa500));
}

void QuorvaneEditor::listPresetSlots (juce::ComboBox& box, ParamController& controller, int userSlots)
{
    constexpr int firstUserSlot = ParamManager::factorySlotCount;
    constexpr int slotCount = ParamManager::slotCount;

    for (int i = 0; i < juce::jmin (firstUserSlot, slotCount); ++i)
        box.addItem (controller.getPresetName (i), i + 1);

    if (userSlots <= 0)
        return;

    box.addSeparator();
    for (int i = firstUserSlot; i < slotCount; ++i)
    {
        bool inUse = false;
        {
            const juce::ScopedLock lock (controller.getLock());
            inUse = controller.getManager().slots[(size_t) i].inUse;
        }
        box.addItem (controller.getPresetName (i), i + 1);
        box.setItemEnabled (i + 1, inUse);
    }
}

void QuorvaneEditor::setUpPresetComboBox()
{
    presetComboBox.setLookAndFeel (&lookAndFeelToolbar);
    presetComboBox.setEditableText (false);
    presetComboBox.setJustificationType (juce::Justification::centredLeft);

    const int selectedSlot = paramController->getSelectedSlot();

    int userSlots = 0;
    {
        const juce::ScopedLock lock (ConfigStore::getStoreMutex());
        userSlots = ParamManager::userSlotCount;
    }
    listPresetSlots (presetComboBox, *paramController, userSlots);

    presetComboBox.addListener (this);
    presetComboBox.setSelectedId (selectedSlot + 1, juce::dontSendNotification);
    addAndMakeVisible (presetComboBox);
}
