/*
 * Runs the plugin window around a product's own controls: toolbar, preset list, context menu,
 * dialogs, banners and the check for a new version. User input goes to the parameter controller or
 * the processor, and most preset and state changes are then passed on to the host. The other
 * direction is polled: each frame reads change flags raised elsewhere and updates toolbar, list
 * and sliders from them. A single slot holds the open dialog; its command arrives first and is
 * carried out with the data of the dialog still in that slot, then its change message closes it.
 * The frame timer starts last and stops first.
 */
#include "ui/framework/QuorvaneEditor.h"

#include "framework/config/ConfigStore.h"
#include "framework/config/ConfigXml.h"
#include "framework/processor/QuorvaneAudioProcessor.h"
#include "framework/processor/StateText.h"
#include "ui/framework/MakerAddresses.h"
#include "ui/framework/NameDialogs.h"
#include "ui/framework/PresetConfirmations.h"
#include "ui/framework/SettingsOverlay.h"
#include "ui/framework/SharePresetOverlay.h"
#include "ui/widgets/BetterSlider.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
/** A one-character text of the icon font. */
juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

/** Whether a text holds a control character other than tab, carriage return and line feed. */
bool hasUnexpectedControlCharacters (const juce::String& text)
{
    // Line breaks pass, so an answer ending in a line feed is still accepted, while one with a
    // zero-width control such as 0x01 or the delete character 0x7f is refused.
    for (auto c : text)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f)
            return true;
    return false;
}

/** Whether the update service answered with a version: the answer is stored in the
    configuration and shown in the banner, so a text that no version looks like is refused. */
bool isVersionAnswer (const juce::String& response)
{
    return response.isNotEmpty() && ! response.startsWith ("Unknown") && ! hasUnexpectedControlCharacters (response);
}

/** Stores a version the update service answered, with the time of the check. */
void storeVersionAnswer (ParamController& controller, const juce::String& response)
{
    // A refused answer writes nothing: the version and the time of the last good check both stay.
    if (! isVersionAnswer (response))
        return;
    controller.setConfigValue ("last_update_check", "version", response);
    controller.setConfigValue ("last_update_check", "time", juce::String (juce::Time::currentTimeMillis()));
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
    // The curtain fills exactly its own bounds, so JUCE can leave out the clipping it otherwise
    // sets up around a component's painting.
    curtain.setPaintingIsUnclipped (true);

    // Comes before any check can start, so an answer stored for a previous version is replaced
    // before anything compares against it.
    reconcileVersions();
    // An opaque component must cover its whole area itself; `paint()` does so by filling it with
    // black.
    setOpaque (true);
    asyncUrl.addListener (this);
    // The answer is stored on the fetching thread: the configuration file's lock may keep the
    // writes waiting, and the message thread must not wait with them.
    asyncUrl.onResponse = [controller = paramController] (const juce::String& response) { storeVersionAnswer (*controller, response); };
    // Fills `uiScale` only. The looks and the registered sliders take the scale later, through
    // `applyUIScale()`.
    readUIScale();

    // The editor's components without a look of their own, and the windows it opens, take it
    // from here; the host's windows (a Standalone's own included) keep theirs.
    setLookAndFeel (&lookAndFeelOverlay);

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

    // Joined before the timer thread starts; the destructor undoes the two in reverse, stopping
    // the thread and then leaving the set.
    frames::enterLiveSet (*this);
    juce::Component::unfocusAllComponents();

    readFrameRate();
    // Started last, with the rate just read, so that a frame finds the buttons, the preset list
    // and the curtain set up above.
    timerThread.start (*this, framesPerSecond);
}

// The order matters: first the sources of callbacks are shut off, then the windows and overlays
// that are drawn with this editor's looks go, and only then do the looks themselves go with the
// other members.
QuorvaneEditor::~QuorvaneEditor()
{
    timerThread.stop();
    // Waits for a frame of this editor still running, then queued frames run nothing.
    frames::leaveLiveSet (*this);

    // No menu drawn with the looks below may outlive them.
    juce::PopupMenu::dismissAllActiveMenus();

    if (asyncUrl.isThreadRunning())
        asyncUrl.stop (2000);

    // These three are also used in normal running and do nothing when there is nothing to close,
    // so no check is needed here.
    closeDialog();
    removeHelpOverlay();
    removeInfoBanner();

    // JUCE requires that no component still refers to a look when the look is destroyed.
    setLookAndFeel (nullptr);

    removeKeyListener (this);
}

void QuorvaneEditor::closeDialog()
{
    // The window owns the content, and `dialogContent` is only a plain pointer into it. Both are
    // cleared together so that a late action message finds null and not a destroyed dialog.
    dialogWindow.reset();
    dialogContent = nullptr;
}

void QuorvaneEditor::removeHelpOverlay()
{
    if (currentOverlay == nullptr)
        return;
    removeChildComponent (currentOverlay.get());
    // Its error box would outlive it (and this editor, whose look draws it) otherwise.
    helpDesktop->closeMessageBoxes (currentOverlay.get());
    currentOverlay.reset();
    tooltipWindow.setEnabled (true);
}

void QuorvaneEditor::showHelpOverlay()
{
    // The new overlay is built and filled before the old one is removed, so opening the help twice
    // replaces the overlay instead of stacking a second one.
    auto overlay = std::make_unique<DynamicHelpOverlay> (*helpDesktop);
    registerHelpRegions (overlay.get());
    overlay->setScale (uiScale);

    removeHelpOverlay();
    currentOverlay = std::move (overlay);
    currentOverlay->addChangeListener (this);
    currentOverlay->addActionListener (this);

    currentOverlay->setScale (uiScale);
    currentOverlay->setBounds (getLocalBounds());
    // Topmost but for the curtain, which is always on top while it is there.
    addAndMakeVisible (*currentOverlay);
    // Must follow `removeHelpOverlay()`, which switches the tooltips on again when it removes an
    // overlay.
    tooltipWindow.setEnabled (false);
}

void QuorvaneEditor::removeInfoBanner()
{
    if (infoBanner == nullptr)
        return;
    removeChildComponent (infoBanner.get());
    // Detached before the banner is destroyed, for the same reason as the editor's own look in the
    // destructor.
    infoBanner->setLookAndFeel (nullptr);
    infoBanner.reset();
}

//==============================================================================
void QuorvaneEditor::resized()
{
    curtain.setBounds (getLocalBounds());
    layOutToolbar();

    // The help overlay and the banner are children and must be resized here. The dialog is a
    // window of its own and is centred again by the frame callback.
    if (currentOverlay != nullptr)
    {
        currentOverlay->setBounds (getLocalBounds());
        currentOverlay->repaint();
    }
    // The banner covers just the toolbar strip, whose height `setUIScale()` sets to 28, 35 or 42.
    if (infoBanner != nullptr)
        infoBanner->setBounds (0, 0, getWidth(), toolbarHeight);
}

// Works inward from both ends: three buttons from the right edge, undo and redo from the left,
// then the preset box and the state buttons after it. At scale 1 undo spans x 3 to 27 and redo 28
// to 52, the preset box starts at 66, and the help button ends 54 before the right edge.
void QuorvaneEditor::layOutToolbar()
{
    const float s = uiScale;
    // Each length is rounded by itself, halves upward: at scale 1.25, 11 becomes 13.75 and so 14,
    // and 22 becomes 27.5 and so 28.
    const auto r = [s] (float length) { return (int) std::floor (length * s + 0.5f); };
    const int r1 = r (1), r3 = r (3), r11 = r (11), r14 = r (14), r22 = r (22), r24 = r (24), r36 = r (36), r214 = r (214);
    const int w = getWidth();

    productPageButton.setBounds (w - r1 - r3 - r24, r3, r24, r22);
    settingsButton.setBounds (productPageButton.getX() - (r24 + r1), r3, r24, r22);
    helpButton.setBounds (settingsButton.getX() - (r24 + r1), r3, r24, r22);
    undoButton.setBounds (r3, r3, r24, r22);
    redoButton.setBounds (undoButton.getRight() + r1, r3, r24, r22);

    // What is left for the preset box once the arrows, the state and copy buttons and their gaps
    // are taken off. At scale 1 with no extra room reserved this is the width less 271: an editor
    // 460 wide leaves 189 for the box, one 600 wide leaves 329, which is then cut to 214.
    const int available = helpButton.getRight() - toolbarRoomLeftOfHelp() - redoButton.getRight() + r1 - r24 - 2 * r36 - 5 * r14;
    // A NaN on either side counts as a change.
    if (! (presetComboBox.getScale() == s))
    {
        // The box is laid out explicitly because `setBounds()` calls `resized()` only when the
        // size changes, and a new scale can leave the size as it was.
        presetComboBox.setScale (s);
        presetComboBox.resized();
    }
    presetComboBox.setBounds (redoButton.getRight() + r14, r3, juce::jmin (r214, available), r22);

    previousPresetButton.setBounds (presetComboBox.getRight() + r1, r3, r24, r11);
    nextPresetButton.setBounds (presetComboBox.getRight() + r1, previousPresetButton.getBottom(), r24, r11);
    stateAButton.setBounds (previousPresetButton.getRight() + r14, r3, r36, r22);
    // The A and B buttons share one place, as do the two copy buttons below;
    // `updateToolbarStates()` shows just one of each pair.
    stateBButton.setBounds (stateAButton.getBounds());
    copyAToBButton.setBounds (stateAButton.getRight() + r1, r3, r36, r22);
    copyBToAButton.setBounds (copyAToBButton.getBounds());
}

void QuorvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void QuorvaneEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only the platform's popup-menu click opens the menu; other clicks on the background do
    // nothing.
    if (! isEnabled() || ! e.mods.isPopupMenu())
        return;

    // The menu is shown asynchronously with copies of the items it needs.
    const juce::PopupMenu callerItems;
    showContextMenu (e, callerItems);
}

// Returns -1 for a control that is not bound to a parameter, so callers must test the result
// before using it as an index.
int QuorvaneEditor::getControlParameterIndex (juce::Component& control)
{
    if (const auto* bound = dynamic_cast<const ParamManagerComponent*> (&control))
        return bound->parameterIndex;
    return -1;
}

//==============================================================================
QuorvaneAudioProcessor& QuorvaneEditor::frameworkProcessor() const noexcept
{
    // The constructor takes nothing else.
    return static_cast<QuorvaneAudioProcessor&> (processor);
}

// A null slider or one of another class gives -1 as well, since the cast then yields null. The
// three slider callbacks rely on this to ignore sliders without a parameter.
int QuorvaneEditor::boundParameterIndex (juce::Slider* slider)
{
    const auto* bound = dynamic_cast<BetterSlider*> (slider);
    return bound != nullptr ? bound->parameterIndex : -1;
}

void QuorvaneEditor::sliderValueChanged (juce::Slider* slider)
{
    const int index = boundParameterIndex (slider);
    if (index >= 0)
        frameworkProcessor().setParameterFromEditor (index, (float) slider->getValue());
}

void QuorvaneEditor::sliderDragStarted (juce::Slider* slider)
{
    const int index = boundParameterIndex (slider);
    if (index < 0)
        return;
    // The processor's gesture encloses the controller's change: it begins first here and ends last
    // in `sliderDragEnded()`. Keep the two callbacks mirrored, and with the same test of the
    // index, so that each begin gets its end.
    frameworkProcessor().beginParameterGesture (index);
    paramController->beginParameterChange (index);
}

void QuorvaneEditor::sliderDragEnded (juce::Slider* slider)
{
    const int index = boundParameterIndex (slider);
    if (index < 0)
        return;
    paramController->endParameterChange (index);
    frameworkProcessor().endParameterGesture (index);
}

void QuorvaneEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetComboBox)
        return;
    // Item ids are the slot number plus one, because JUCE uses 0 for "nothing selected": id 1
    // selects slot 0. The editor's own updates of the box send no notification and so do not come
    // back here as a user's choice.
    const int id = presetComboBox.getSelectedId();
    if (id == 0)
        return;

    paramController->selectPreset (id - 1);
    frameworkProcessor().syncParametersToHost();
    frameworkProcessor().refreshHostDisplay();
}

void QuorvaneEditor::buttonClicked (juce::Button* button)
{
    auto& owner = frameworkProcessor();
    // For steps that may find nothing to do, such as undo with an empty history: the host hears of
    // it only when the state really changed.
    const auto stepped = [&] (bool changed) {
        if (! changed)
            return;
        owner.syncParametersToHost();
        owner.refreshHostDisplay();
    };

    if (button == &undoButton)
        stepped (paramController->undo());
    else if (button == &redoButton)
        stepped (paramController->redo());
    else if (button == &previousPresetButton)
        stepped (paramController->selectPreviousPreset());
    else if (button == &nextPresetButton)
        stepped (paramController->selectNextPreset());
    else if (button == &stateAButton || button == &stateBButton || button == &copyAToBButton || button == &copyBToAButton)
    {
        // The visible state button names the active state; a click selects the other.
        if (button == &stateAButton)
            paramController->selectStateB();
        else if (button == &stateBButton)
            paramController->selectStateA();
        else if (button == &copyAToBButton)
            paramController->copyAToB();
        else
            paramController->copyBToA();
        // Runs after each of the four actions, without the test in `stepped` and without
        // refreshing the host's display.
        owner.syncParametersToHost();
    }
    else if (button == &helpButton)
    {
        // A toggle button flips its state before it tells its listeners, so this is already the
        // new state: on means the user has just asked for the help.
        if (helpButton.getToggleState())
            showHelpOverlay();
        else
            removeHelpOverlay();
    }
    else if (button == &settingsButton)
        openSettings();
    else if (button == &productPageButton)
        openProductPage();
}

void QuorvaneEditor::openSettings()
{
    auto& owner = frameworkProcessor();

    juce::String incrementText;
    paramController->getConfigValue ("sliderIncrement", "mode", {}, incrementText);
    // Text without a leading number reads as 0. A number too large for 64 bits is first held to
    // that range and then to int's, so 99999999999 becomes INT_MAX rather than wrapping.
    const auto incrementMode = (int) juce::jlimit<juce::int64> (INT_MIN, INT_MAX, integerFromText (incrementText));
    // A requested latency that the host has not taken yet is the one the page shows.
    const auto& news = owner.getHostNews();
    const int latency = news.isLatencyChangePending() ? news.getRequestedLatency() : news.getReportedLatency();

    auto page = std::make_unique<SettingsOverlay> ("SETTINGS", owner.wrapperType, paramController, this);
    const auto& global = owner.getGlobalSettings();
    page->initialiseValues (global.getParameter (GlobalParamList::sliderMode).getIntValue(),
                            global.getParameter (GlobalParamList::mouseSensitivity).getIntValue(), incrementMode,
                            global.getParameter (GlobalParamList::checkForUpdate).getBoolValue(),
                            global.getParameter (GlobalParamList::showUpdateNotifications).getBoolValue(), latency,
                            owner.isHighestQualityRendering(), uiScale, owner.getSampleRate());
    showOverlayInDialog (std::move (page));
}

void QuorvaneEditor::dialogClosed (ZEMDialog*)
{
    // The only dialog that tells this editor is the one in its slot.
    closeDialog();
}

void QuorvaneEditor::registerHelpRegions (DynamicHelpOverlay* overlay)
{
    if (overlay == nullptr)
        return;
    // The frame callback registers the regions again at each frame while the help is open, so
    // without this they would pile up.
    overlay->clearHelpRegions();

    const auto bounds = [] (const juce::Component& c) { return c.getBounds(); };
    // Buttons that belong together share one region. At scale 1, undo at x 3 and redo at x 28,
    // both 24 wide, give one area from 3 to 52. State B and the other copy button need no entry,
    // as they lie in the same places as the buttons named here.
    const std::pair<juce::Rectangle<int>, const char*> regions[] = {
        { bounds (undoButton).getUnion (bounds (redoButton)), "undoRedo" },
        { bounds (presetComboBox).getUnion (bounds (nextPresetButton).getUnion (bounds (previousPresetButton))), "presetManagement" },
        { bounds (copyAToBButton).getUnion (bounds (stateAButton)), "abStates" },
        { bounds (settingsButton), "settings" },
        { bounds (productPageButton), "twEdition" },
        { bounds (helpButton), "help" },
    };
    for (const auto& [area, id] : regions)
        overlay->addHelpRegion (area, id, 0);
}

bool QuorvaneEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // This is Command on macOS and Ctrl elsewhere. Further modifiers are not looked at, so the
    // same keys with Shift held also copy and paste. Returning false lets the key travel on to
    // other listeners.
    if (! key.getModifiers().isCommandDown())
        return false;

    switch (key.getKeyCode())
    {
        case 'C': copyStateToClipboard(); return true;
        case 'V': pasteStateFromClipboard(); return true;
        default: return false;
    }
}

void QuorvaneEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Compared with the members before anything is removed, because removal destroys the sender. A
    // sender that is neither banner nor help overlay falls through to the dialog.
    if (infoBanner != nullptr && source == infoBanner.get())
        removeInfoBanner();
    else if (currentOverlay != nullptr && source == currentOverlay.get())
        removeHelpOverlay();

    // Whoever sent it, also the dialog's own content asking to close.
    closeDialog();
}

//==============================================================================
void QuorvaneEditor::showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& callerItems)
{
    // The menu opens at the mouse position, given as an area without width or height.
    const auto at = event.getScreenPosition().roundToInt();
    createContextMenu (callerItems)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }),
                        juce::ModalCallbackFunction::forComponent (stateMenuCallback, static_cast<juce::Component*> (this)));
}

juce::PopupMenu QuorvaneEditor::createContextMenu (const juce::PopupMenu& callerItems)
{
    // The caller's items come first in the menu. Their ids arrive in `handleStateMenuResult()`
    // along with the ones added here, so they must not collide with them.
    juce::PopupMenu menu (callerItems);
    menu.setLookAndFeel (&lookAndFeelContextMenu);

    menu.addSectionHeader ("User Interface Scale");
    // Comparing floats exactly works for the ticks because 1, 1.25 and 1.5 have exact binary forms
    // and `setUIScale()` sets nothing else.
    menu.addItem (scale100, "100%", true, uiScale == 1.0f);
    menu.addItem (scale125, "125%", true, uiScale == 1.25f);
    menu.addItem (scale150, "150%", true, uiScale == 1.5f);
    menu.addSeparator();
    menu.addItem (renameInstance, "Instance: " + frameworkProcessor().getInstanceName(), true, false);
    menu.addSeparator();
    PresetComboBox::addStateItems (menu);
    return menu;
}

void QuorvaneEditor::setUIScale (float newScale)
{
    if (newScale == 1.25f)
        toolbarHeight = 35;
    else if (newScale == 1.5f)
        toolbarHeight = 42;
    else
    {
        newScale = 1.0f;
        toolbarHeight = 28;
    }
    uiScale = newScale;

    // Before `setBounds()`, whose layout should already find the looks and sliders at the new
    // scale.
    applyUIScale();
    setBounds (getX(), getY(), (int) std::floor ((float) unscaledWidth * newScale + 0.5f),
               (int) std::floor ((float) unscaledHeight * newScale + 0.5f) + toolbarHeight);
    paramController->setConfigValue ("ui_scale", "scale", juce::String::formatted ("%.*f", 2, (double) newScale));
    passScaleToOpenWindows();
    repaint();
}

void QuorvaneEditor::passScaleToOpenWindows()
{
    if (currentOverlay != nullptr)
        currentOverlay->setScale (uiScale);
    if (infoBanner != nullptr)
        infoBanner->setScale (uiScale);
    if (dialogWindow != nullptr)
    {
        // Window and content each keep a scale of their own, so both are told.
        dialogWindow->setScale (uiScale);
        if (dialogContent != nullptr)
            dialogContent->setScale (uiScale);
        // Resized from its top-left corner: centred again over the editor at its new size.
        centreDialogOverEditor (true);
    }
}

void QuorvaneEditor::centreDialogOverEditor (bool evenIfMovedByUser)
{
    // The frame callback passes false and so leaves a dialog where the user dragged it; a change
    // of scale passes true and centres it regardless. While the editor is not showing there is no
    // position to centre over.
    if (dialogWindow == nullptr || ! isShowing() || (! evenIfMovedByUser && dialogWindow->wasMovedByUser()))
        return;
    // Unchanged bounds are not set again.
    dialogWindow->centreAroundComponent (this, dialogWindow->getWidth(), dialogWindow->getHeight());
}

void QuorvaneEditor::applyUIScale()
{
    for (auto* look : std::initializer_list<ScalableLookAndFeel*> { &lookAndFeelToolbar, &lookAndFeelToolbarAB, &lookAndFeelToolbarBA,
                                                                  &lookAndFeelToolbarSymbol, &lookAndFeelOverlay, &lookAndFeelContextMenu })
        look->scale = uiScale;

    for (auto* slider : registeredSliders)
    {
        // Sliders already at this scale are skipped, so repeated calls cost no new layout. One
        // registered since the last call still has its own scale and is brought level here.
        if (slider->scale == uiScale)
            continue;
        slider->scale = uiScale;
        if (slider->rotaryRuler.scale != uiScale)
        {
            slider->rotaryRuler.scale = uiScale;
            slider->rotaryRuler.resized();
        }
        // Called directly, because the scale changes the inner layout even when the slider's
        // bounds stay the same.
        slider->resized();
    }
}

juce::String QuorvaneEditor::makeStateCode() const
{
    // Spaces are taken out of the product name because an XML tag name cannot contain any.
    juce::XmlElement element (juce::String (QuorvaneAudioProcessor::productName).removeCharacters (" "));
    paramController->writeStateXml (element);
    return StateText::toText (element);
}

void QuorvaneEditor::copyStateToClipboard()
{
    platformServices->copyText (makeStateCode());
}

std::optional<juce::String> QuorvaneEditor::pastedStateText() const
{
    auto text = platformServices->pasteText();
    // The limit counts UTF-8 bytes, not characters, and is tested before anything tries to read
    // the text. An empty clipboard is not refused here: it comes back as empty text, whereas text
    // that is too long comes back as no value.
    if (text.getNumBytesAsUTF8() > maximumPastedTextBytes)
        return std::nullopt;
    return text;
}

void QuorvaneEditor::pasteStateFromClipboard()
{
    if (const auto text = pastedStateText())
        applyPastedText (*text);
}

// Turns the sensitivity, 1 to 200, into the two measures JUCE uses. At 100, `f` is 0.5, which
// gives 150 + 400 = 550 pixels for a full drag and a velocity sensitivity of 0.6 + 0.75 = 1.35; at
// 200, `f` is 0, which gives 150 pixels and 2.1. A higher setting therefore means a shorter drag
// and a stronger reaction to speed.
void QuorvaneEditor::applyMouseSettings (int sliderMode, int mouseSensitivity, int incrementMode)
{
    const float f = 1.0f - (float) mouseSensitivity / 200.0f;
    const int dragPixels = 150 + (int) (800.0f * f);
    const auto velocitySensitivity = (double) (0.6f + 1.5f * (1.0f - f));
    const bool invertedButtons = incrementMode == 1;

    for (auto* slider : registeredSliders)
    {
        // Velocity dragging needs slider mode 0 and is off whenever increment mode 1 makes the
        // sliders stepped, whatever the slider mode says.
        slider->setVelocityBasedMode (sliderMode == 0 && ! invertedButtons);
        slider->setMouseDragSensitivity (dragPixels);
        // The false stops the user from swapping between velocity and plain dragging with a
        // modifier key.
        slider->setVelocityModeParameters (velocitySensitivity, 1, 0.02, false, juce::ModifierKeys::ctrlAltCommandModifiers);
        slider->steppedMode = invertedButtons;
    }
}

void QuorvaneEditor::setSliderTextBoxesReadOnly()
{
    // JUCE sets all text box properties in one call, so the current position and size are handed
    // back and only the read-only flag changes.
    for (auto* slider : registeredSliders)
        slider->setTextBoxStyle (slider->getTextBoxPosition(), true, slider->getTextBoxWidth(), slider->getTextBoxHeight());
}

void QuorvaneEditor::showOverlayInDialog (std::unique_ptr<WindowOverlay> overlay)
{
    // One dialog at a time: opening a new one discards the old without carrying out its command. A
    // null overlay therefore just closes what is open.
    closeDialog();
    if (overlay == nullptr)
        return;

    // Kept as a plain pointer because `present()` below takes over the ownership.
    auto* content = overlay.get();
    content->setBufferedToImage (true);

    auto window = std::make_unique<ZEMDialog> (content->title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true);
    window->present (std::move (overlay), uiScale, *this);

    dialogContent = content;
    dialogWindow = std::move (window);

    // Attached once the slot is filled, since the action handler looks for the sender's data in
    // `dialogContent`.
    content->addChangeListener (this);
    content->addActionListener (this);
    dialogWindow->addListener (this);
}

void QuorvaneEditor::showInfoBanner (juce::uint32 colour, const juce::String& message, const juce::String& action, int durationMs,
                                     bool closeOnPrepare)
{
    auto banner = std::make_unique<InfoBanner> (juce::Colour (colour), message, action);
    // A duration of 0 starts no timer, so the banner stays until it is closed or replaced.
    if (durationMs != 0)
        banner->startTimer (durationMs);
    banner->setBounds (0, 0, getWidth(), toolbarHeight);

    removeInfoBanner();
    infoBanner = std::move (banner);
    infoBanner->addChangeListener (this);
    infoBanner->addActionListener (this);
    // Set with each banner, so the choice made for an earlier one does not carry over to its
    // successor.
    infoBannerClosesOnPrepare = closeOnPrepare;

    infoBanner->setScale (uiScale);
    // The bounds were set before the scale, so the inside is laid out once more at the right
    // scale.
    infoBanner->resized();
    // The last child: in front of every child but the curtain, which is always on top.
    addAndMakeVisible (*infoBanner);
}

int QuorvaneEditor::findFreeUserSlot() const
{
    // The search runs under the configuration store's mutex. A negative result means that no slot
    // is free; the number is only a snapshot, as the mutex is released on return.
    const juce::ScopedLock lock (ConfigStore::getStoreMutex());
    return paramController->getManager().findFreeUserSlot (paramController->getConfigFileName());
}

void QuorvaneEditor::handleStateMenuResult (int itemId, juce::Component*)
{
    auto& owner = frameworkProcessor();
    // Most preset entries only open a dialog here; the work follows in `actionListenerCallback()`
    // once the user confirms. A menu dismissed without a choice reports 0, which JUCE does not
    // allow as an item id, and ends in the default case.
    switch (itemId)
    {
        case PresetComboBox::resetToOriginal:
            paramController->resetToOriginalState();
            owner.syncParametersToHost();
            owner.refreshHostDisplay();
            break;

        case PresetComboBox::saveAsNewUserPreset:
            // The slot found is not kept: the confirmation searches again before it saves.
            if (findFreeUserSlot() < 0)
                showOverlayInDialog (std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"));
            else
                showOverlayInDialog (std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", paramController));
            break;

        case PresetComboBox::overwriteUserPreset:
        {
            auto dialog = std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", paramController);
            // The slot and the name it shows are read together: its confirmation acts on that
            // slot only.
            juce::String name;
            {
                const juce::ScopedLock lock (paramController->getLock());
                dialog->slotIndex = paramController->getSelectedSlot();
                name = paramController->getSelectedPresetName();
            }
            dialog->confirmButton.setEnabled (false);
            // The name is given to the dialog directly as well as to its text editor, because the
            // text is set below without a change notification. The confirm button is likewise
            // enabled by hand, so the unchanged name can be confirmed at once.
            dialog->presetName = name;
            dialog->confirmed = false;
            dialog->nameEditor.setText (name, false);
            dialog->confirmButton.setEnabled (true);
            showOverlayInDialog (std::move (dialog));
            break;
        }

        case PresetComboBox::deleteUserPreset:
        {
            auto dialog = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
            {
                // Slot and name come from under one lock, so the name the user reads belongs to
                // the slot that `deleteUserPresetFrom()` compares later.
                const juce::ScopedLock lock (paramController->getLock());
                dialog->slotIndex = paramController->getSelectedSlot();
                dialog->presetName = paramController->getSelectedPresetName();
            }
            dialog->confirmed = false;
            showOverlayInDialog (std::move (dialog));
            break;
        }

        case PresetComboBox::copyState: copyStateToClipboard(); break;
        case PresetComboBox::pasteState: pasteStateFromClipboard(); break;

        case PresetComboBox::shareState:
            // The text is made before the dialog opens and is a snapshot: turning a control while
            // the dialog is open does not change what is shared.
            showOverlayInDialog (std::make_unique<SharePresetOverlay> (makeStateCode(), *platformServices));
            break;

        case PresetComboBox::saveAsDefault:
            showOverlayInDialog (std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"));
            break;

        case PresetComboBox::revertDefault:
            showOverlayInDialog (std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"));
            break;

        case scale100: setUIScale (1.0f); break;
        case scale125: setUIScale (1.25f); break;
        case scale150: setUIScale (1.5f); break;

        case renameInstance: showOverlayInDialog (std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", &owner)); break;

        default: break;
    }
}

//==============================================================================
void QuorvaneEditor::actionListenerCallback (const juce::String& message)
{
    auto& owner = frameworkProcessor();

    // Commands are told apart by their text, so these strings must match what the dialogs send.
    // Those that need data take it from the open dialog; if that has been closed or replaced by
    // another kind, the cast gives null and the command is dropped.
    if (message.startsWith ("changeSettings_"))
    {
        if (const auto* page = openSettingsPage())
            applySettingsChange (message, *page);
    }
    else if (message == "addUserPresetOverlay_add")
    {
        if (const auto* dialog = dynamic_cast<const AddUserPresetOverlay*> (dialogContent))
            addUserPresetFrom (*dialog);
    }
    else if (message == "overwriteUserPresetOverlay_add")
    {
        if (const auto* dialog = dynamic_cast<const OverwriteUserPresetOverlay*> (dialogContent))
            overwriteUserPresetFrom (*dialog);
    }
    else if (message == "deleteUserPresetOverlay_delete")
    {
        if (const auto* dialog = dynamic_cast<const DeleteUserPresetOverlay*> (dialogContent))
            deleteUserPresetFrom (*dialog);
    }
    else if (message == "revertDefaultPresetOverlay_revert")
    {
        paramController->revertDefaultPreset();
        owner.syncParametersToHost();
    }
    else if (message == "overwriteDefaultPresetOverlay_overwrite")
    {
        paramController->overwriteDefaultPreset();
    }
    else if (message == "infoOverlay_checkForUpdate")
    {
        startUpdateCheck();
    }
    else if (message == "updateNotificationBanner_download")
    {
        openProductPage();
    }
}

namespace
{
/** A slider's value truncated toward zero and held to `lowest` .. `highest`; a NaN gives
    `lowest`. */
int truncatedWithin (double value, int lowest, int highest)
{
    // Written as a negation because a comparison with NaN is false, which sends NaN to `lowest`.
    // Both limits are tested before the cast, as converting a double outside int's range is
    // undefined. With limits 5 and 100, 33.9 gives 33, 4.9 gives 5 and 250 gives 100.
    if (! (value >= (double) lowest))
        return lowest;
    if (value >= (double) highest)
        return highest;
    return (int) value;
}
} // namespace

SettingsPage* QuorvaneEditor::openSettingsPage() const
{
    // Null when no dialog is open or when the open one is not a settings page; callers use this to
    // skip status texts nobody would see.
    return dynamic_cast<SettingsPage*> (dialogContent);
}

void QuorvaneEditor::applySettingsChange (const juce::String& message, const SettingsPage& page)
{
    auto& global = frameworkProcessor().getGlobalSettings();

    if (message == "changeSettings_scale")
    {
        // The page that sent this stays open and is itself rescaled by `setUIScale()`.
        setUIScale (page.getScaleFactor());
    }
    else if (message == "changeSettings_framerate")
    {
        // The page has stored the rate; the frame thread starts again at it.
        framesPerSecond = truncatedWithin (page.getFrameRateValue(), 5, 100);
        timerThread.start (*this, framesPerSecond);
    }
    else if (message == "changeSettings_sliderMode")
    {
        // 1 stands for linear dragging; `applyMouseSettings()` takes 0 as velocity mode.
        setGlobalSetting (GlobalParamList::sliderMode, page.isLinearSliderModeOn() ? 1.0 : 0.0);
        global.save();
    }
    else if (message == "changeSettings_sliderIncrementMode")
    {
        // "1" is the value that makes the sliders stepped in `applyMouseSettings()`.
        paramController->setConfigValue ("sliderIncrement", "mode", page.isMousePictureOn() ? "0" : "1");
        // Applied at the next frame even when the stored text stayed the same.
        mouseSettingsChanged = true;
    }
    else if (message == "changeSettings_mouseSensitivity")
    {
        setGlobalSetting (GlobalParamList::mouseSensitivity, truncatedWithin (page.getMouseSensitivityValue(), 1, 200));
        global.save();
    }
    else if (message == "changeSettings_checkForUpdate")
    {
        // One switch on the page drives two settings: whether the editor asks for a new version at
        // all, and whether it shows a notice about one.
        setGlobalSetting (GlobalParamList::checkForUpdate, page.isCheckForUpdateOn() ? 1.0 : 0.0);
        setGlobalSetting (GlobalParamList::showUpdateNotifications, page.isCheckForUpdateOn() ? 1.0 : 0.0);
        global.save();
    }
    else if (message == "changeSettings_useHighestQualityRendering")
    {
        const bool highest = page.isHighestQualityRenderingOn();
        frameworkProcessor().setHighestQualityRendering (highest);
        paramController->setConfigValue ("rendering", "always_highest_quality", highest ? "yes" : "no");
    }
}

void QuorvaneEditor::setGlobalSetting (int index, double value)
{
    auto& setting = frameworkProcessor().getGlobalSettings().getParameter (index);
    // Settings are stored normalised. Converting through the setting's own range lets callers pass
    // plain values such as a sensitivity of 150.
    setting.setNormalisedValue (setting.valueToNormalised (value), true, Parameter::valueChange);
}

void QuorvaneEditor::addUserPresetFrom (const AddUserPresetOverlay& dialog)
{
    // Searched again: another instance may have taken the slot while the dialog was open.
    const int slot = findFreeUserSlot();
    // With no slot left the request ends here: nothing is saved and no existing preset is touched.
    if (slot < 0)
        return;
    paramController->addUserPreset (slot, dialog.presetName);
    frameworkProcessor().refreshHostDisplay();
}

void QuorvaneEditor::overwriteUserPresetFrom (const OverwriteUserPresetOverlay& dialog)
{
    int slot = 0;
    juce::String storedName;
    {
        const juce::ScopedLock lock (paramController->getLock());
        slot = paramController->getSelectedSlot();
        storedName = paramController->getSelectedPresetName();
    }
    // The host may have selected another preset while the dialog was open: that one is left
    // alone.
    if (slot != dialog.slotIndex)
        return;

    // A changed name is stored before the preset is saved and is also passed on to the host's
    // display; with the same name only the content is saved.
    if (dialog.presetName != storedName)
    {
        paramController->renamePreset (paramController->getSelectedSlot(), dialog.presetName);
        paramController->saveCurrentPreset();
        frameworkProcessor().refreshHostDisplay();
    }
    else
    {
        paramController->saveCurrentPreset();
    }
}

void QuorvaneEditor::deleteUserPresetFrom (const DeleteUserPresetOverlay& dialog)
{
    // Only the preset the user was asked about, never one the host selected meanwhile.
    if (paramController->getSelectedSlot() != dialog.slotIndex)
        return;
    paramController->deleteSelectedUserPreset();
    frameworkProcessor().syncParametersToHost();
    frameworkProcessor().refreshHostDisplay();
}

void QuorvaneEditor::openProductPage()
{
    const juce::String address (makeraddresses::productPage);
    if (address.isNotEmpty())
        platformServices->openAddress (address);
}

void QuorvaneEditor::stateMenuCallback (int result, juce::Component* target)
{
    // The target is null once the editor was deleted while its menu was open.
    if (auto* editor = dynamic_cast<QuorvaneEditor*> (target))
        editor->handleStateMenuResult (result, target);
}

//==============================================================================
juce::String QuorvaneEditor::builtUpdateServiceAddress()
{
    return ORVANE_UPDATE_URL;
}

void QuorvaneEditor::startUpdateCheck()
{
    // The check is started both from the frame callback and from the settings page. While one is
    // running, a second request is dropped.
    if (asyncUrl.isThreadRunning())
        return;

    // The page would otherwise wait for an answer that cannot come, so it is told at once; the
    // check at startup has no page open and passes silently.
    if (updateServiceAddress.isEmpty())
    {
        // No service to ask: a check on the preferences page ends as one without an answer.
        if (auto* page = openSettingsPage())
            page->showUpdateStatus ("no update address is configured");
        return;
    }

    // Only the product's name goes out: no installation number, no setting of the user.
    asyncUrl.start (juce::URL (updateServiceAddress + "/api/version.php")
                        .withParameter ("p", QuorvaneAudioProcessor::productName));
}

void QuorvaneEditor::urlFinished (AsyncUrl* source, const juce::String& response)
{
    // An empty answer or one starting with "Unknown" names no version, so a notice still waiting
    // from an earlier check is withdrawn.
    if (response.isEmpty() || response.startsWith ("Unknown"))
    {
        updateAvailable = false;
        return;
    }

    // A text that no version looks like is refused as a failed check; a version was stored
    // before this call.
    if (! isVersionAnswer (response))
    {
        urlFailed (source, {});
        return;
    }

    // Compares the version in the configuration, not `response`, which is why the answer has to be
    // stored before this call.
    isUpdateAvailable();

    if (auto* page = openSettingsPage())
        page->showUpdateStatus ({});
}

void QuorvaneEditor::urlFailed (AsyncUrl* source, const juce::String&)
{
    // Only an open settings page hears of a failure; without one it is ignored. A missing source
    // is reported as status 0.
    if (auto* page = openSettingsPage())
        page->showUpdateStatus ("http error status: " + juce::String (source != nullptr ? source->getStatusCode() : 0));
}

// Reads the leading digits only: "12b" gives 12, and a text without digits, or an empty one, gives
// 0.
int QuorvaneEditor::versionComponentValue (const juce::String& component)
{
    // strtol saturates at the long's range, which is then held to int's.
    const long value = std::strtol (component.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit<long> (INT_MIN, INT_MAX, value);
}

// Compares the stored version with the running one number by number, and the first difference
// decides. Stored 1.10 beats running 1.9 because 10 is more than 9, which a comparison as text
// would get wrong.
void QuorvaneEditor::isUpdateAvailable()
{
    juce::String stored;
    paramController->getConfigValue ("last_update_check", "version", {}, stored);

    juce::StringArray storedComponents, runningComponents;
    storedComponents.addTokens (stored, ".", {});
    runningComponents.addTokens (runningVersion(), ".", {});

    latestVersion = runningVersion();
    updateAvailable = false;

    for (int i = 0; i < storedComponents.size(); ++i)
    {
        const int a = versionComponentValue (storedComponents[i]);
        const int b = i < runningComponents.size() ? versionComponentValue (runningComponents[i]) : 0;
        if (a == b)
            continue;
        updateAvailable = a > b;
        // Also taken over when the stored version is the older one; `updateAvailable` is what says
        // whether it is newer.
        latestVersion = stored;
        return;
    }
}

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
        // An empty entry differs from the running version too, so a first start takes this path.
        // Going from 1.9 to 2.0 sets both entries to 2.0, and `latestVersion` is then left alone
        // below.
        paramController->setConfigValue ("current_version", "version", runningVersion());
        paramController->setConfigValue ("last_update_check", "version", runningVersion());
        reported = runningVersion();
    }

    if (reported != runningVersion())
        latestVersion = reported;
}

// Accepts a decimal comma, so "1,25" reads as 1.25. Anything below 1, including text without a
// number, gives 1, and larger values are cut at the limit: "3" with a limit of 2 gives 2.
float QuorvaneEditor::uiScaleFromText (const juce::String& text, float upperLimit)
{
    const auto value = (float) text.replace (",", ".").getDoubleValue();
    if (! (value >= 1.0f)) // also a text that reads as NaN
        return 1.0f;
    return juce::jmin (upperLimit, value);
}

juce::int64 QuorvaneEditor::integerFromText (const juce::String& text)
{
    // strtoll saturates where atoll would overflow.
    return (juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10);
}

void QuorvaneEditor::readUIScale()
{
    juce::String text;
    // With no usable entry, the default is written for the next reader and `uiScale` keeps the
    // value it already has.
    if (! paramController->getConfigValue ("ui_scale", "scale", {}, text) || text.isEmpty())
    {
        paramController->setConfigValue ("ui_scale", "scale", "1.0");
        return;
    }

    // Read again: another instance may have removed it meanwhile.
    juce::String again;
    uiScale = paramController->getConfigValue ("ui_scale", "scale", {}, again) ? uiScaleFromText (again) : 1.0f;
}

// Holds the rate to 5 to 100 by looking at it as an unsigned number: "60" stays 60, "0" and text
// without a number give 5, and "-1" turns into a huge unsigned value and so gives 100.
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
        // Empty entries in the table are skipped, so those buttons keep the text or tooltip they
        // have.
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
    // Slots below this bound are the factory ones. They are listed first and stand alone, without
    // a separator, when there are no user slots.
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
        // Free user slots are listed too, only disabled. `updatePresetList()` changes items that
        // are already there and adds none, so a slot missing here could not appear after a preset
        // is saved into it.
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
    // Without notification: otherwise opening the editor would select the preset again through
    // `comboBoxChanged()` and could overwrite changes made to it.
    presetComboBox.setSelectedId (selectedSlot + 1, juce::dontSendNotification);
    addAndMakeVisible (presetComboBox);
}

//==============================================================================
void QuorvaneEditor::frameCallback()
{
    auto& owner = frameworkProcessor();

    // Counts up to 50 and stays there, so the steps tied to frames 3, 4 and 30 each run once in an
    // editor's life and the counter cannot overflow.
    if (frameCounter < 50)
        ++frameCounter;

    fadeCurtain();

    // Frame 30 is 1.2 seconds after the first at the default rate of 25, which keeps the request
    // out of the opening of the window.
    if (frameCounter == 30 && owner.getGlobalSettings().getParameter (GlobalParamList::checkForUpdate).getIntValue() == 1)
        startUpdateCheck();

    followConfigurationChanges();
    dispatchPendingParameterChanges();
    // Before `followMouseSettings()`, so that settings saved by another instance are applied in
    // the frame that reads them.
    watchGlobalSettingsFile();
    followMouseSettings();
    updateToolbarStates();
    updateUndoToolTips();
    updatePresetList();
    updateSectionDimming();

    // A prepare closes the banner that asked for one.
    if (owner.testAndClearEditorOpenAtPrepare() && infoBannerClosesOnPrepare)
        removeInfoBanner();

    // After the test for a prepare, so a notice raised now is not closed by a prepare that came
    // before it. The order of the three calls is also their priority: the last two do not replace
    // a banner that is already up.
    announceLatencyChange();
    announceKeptCopies();
    showUpdateNotice();

    if (currentOverlay != nullptr)
        registerHelpRegions (currentOverlay.get());

    // Runs at each frame but touches only sliders whose parameter reports a new default.
    rebindSlidersWithNewDefaults();
    repaintAfterWindowResize();
    owner.sendQueryRequests();
}

void QuorvaneEditor::repaintAfterWindowResize()
{
    centreDialogOverEditor (false);

    auto* peer = getPeer();
    // Bounds include the position, so moving the window repaints the editor as well as resizing
    // it. Without a window the rectangle is empty, and the first frame that has one therefore
    // counts as a change.
    const auto windowBounds = peer != nullptr ? peer->getBounds() : juce::Rectangle<int>();
    if (windowBounds == lastWindowBounds)
        return;
    lastWindowBounds = windowBounds;
    repaint();
}

void QuorvaneEditor::fadeCurtain()
{
    // Black for two frames, half covered at the third, gone from the fourth.
    if (frameCounter == 3 && curtain.getAlpha() != 0.5f)
        curtain.setAlpha (0.5f);
    else if (frameCounter == 4)
        removeChildComponent (&curtain);
}

void QuorvaneEditor::followConfigurationChanges()
{
    // Any configuration write in the process re-applies the scale at the next frame.
    const int generation = ConfigStore::getGeneration();
    if (generation == paramController->getConfigGenerationSeen())
        return;
    paramController->setConfigGenerationSeen (generation);

    juce::String text;
    const bool present = paramController->getConfigValue ("ui_scale", "scale", {}, text);
    // A missing entry means scale 1. The limit of 2 only bounds the reading: `setUIScale()` still
    // turns anything but 1.25 and 1.5 into 1.
    setUIScale (present ? uiScaleFromText (text, 2.0f) : 1.0f);
}

void QuorvaneEditor::dispatchPendingParameterChanges()
{
    const auto& parameters = paramController->getManager();
    // The first parameter with a pending change is enough, because the dispatch is not limited to
    // that one. The bit is only tested here, not cleared, so if the lock is taken the change is
    // found again at the next frame.
    for (int i = 0; i < parameters.getCount(); ++i)
    {
        if (! parameters.getParameter (i).testChangeBits (Parameter::processorChange))
            continue;

        // Never wait for the audio thread: it dispatches by itself while it runs.
        auto& owner = frameworkProcessor();
        const juce::ScopedTryLock lock (owner.getCallbackLock());
        if (lock.isLocked())
            owner.dispatchParameterChanges();
        return;
    }
}

void QuorvaneEditor::watchGlobalSettingsFile()
{
    auto& global = frameworkProcessor().getGlobalSettings();
    const auto now = millisecondClock();
    // Looks at the file at most once a second, whatever the frame rate: after a check at 5000 ms,
    // a frame at 5999 does nothing and one at 6000 checks again.
    if (now - global.getLastCheckTime() < 1000)
        return;
    global.setLastCheckTime (now);

    // Another instance saved it: reading it raises every setting's change bits.
    if (global.currentFileTime() != global.getFileTime())
        global.load();
}

void QuorvaneEditor::followMouseSettings()
{
    auto& global = frameworkProcessor().getGlobalSettings();
    auto& mode = global.getParameter (GlobalParamList::sliderMode);
    auto& sensitivity = global.getParameter (GlobalParamList::mouseSensitivity);

    // One at a time: a second changed setting is taken up at the next frame.
    if (! (mode.testAndClearChangeBits (Parameter::editorChange) || sensitivity.testAndClearChangeBits (Parameter::editorChange)
           || mouseSettingsChanged))
        return;

    juce::String incrementText;
    paramController->getConfigValue ("sliderIncrement", "mode", {}, incrementText);
    const auto incrementMode = (int) juce::jlimit<juce::int64> (INT_MIN, INT_MAX, integerFromText (incrementText));
    // All three values are applied together, whichever of them changed, because the drag mode
    // depends on both the slider mode and the increment mode.
    applyMouseSettings (mode.getIntValue(), sensitivity.getIntValue(), incrementMode);
    mouseSettingsChanged = false;
}

void QuorvaneEditor::updateToolbarStates()
{
    // Everything is read in one go under the controller's lock, so the buttons show one consistent
    // state; the components are changed only after the lock is released.
    bool linked, showsA, statesEqual, presetModified, userSlotSelected, selectedInUse, defaultStored;
    bool previousSelectable = false, nextSelectable = false;
    {
        const juce::ScopedLock lock (paramController->getLock());
        const auto& manager = paramController->getManager();
        const int selected = manager.currentSlot;

        linked = manager.abLinked;
        showsA = manager.abIndex == 0;
        statesEqual = paramController->areABStatesEqual();
        presetModified = paramController->isPresetModified();
        userSlotSelected = ParamManager::isUserSlot (selected);
        // The test for a user slot comes first and guards the index into `slots`.
        selectedInUse = userSlotSelected && manager.slots[(size_t) selected].inUse;
        defaultStored = ! manager.slots.empty() && manager.slots[0].inUse;

        // Only whether some selectable slot exists on this side matters, so each search stops at
        // the first hit. With slot 0 selected this loop does not run and the previous button is
        // disabled.
        for (int slot = 0; slot < selected && ! previousSelectable; ++slot)
            previousSelectable = manager.isSelectable (slot);
        for (int slot = selected + 1; slot < ParamManager::slotCount && ! nextSelectable; ++slot)
            nextSelectable = manager.isSelectable (slot);
    }

    int userSlots = 0;
    {
        const juce::ScopedLock lock (ConfigStore::getStoreMutex());
        userSlots = ParamManager::userSlotCount;
    }

    undoButton.setEnabled (paramController->canUndo());
    redoButton.setEnabled (paramController->canRedo());

    // Copying is pointless only when both states are equal and not linked. While they are linked
    // the copy buttons stay enabled, although the state buttons below are disabled.
    const bool copyEnabled = ! (statesEqual && ! linked);
    copyAToBButton.setEnabled (copyEnabled);
    copyBToAButton.setEnabled (copyEnabled);
    stateAButton.setEnabled (! linked);
    stateBButton.setEnabled (! linked);
    stateAButton.setVisible (showsA);
    stateBButton.setVisible (! showsA);
    copyAToBButton.setVisible (showsA);
    copyBToAButton.setVisible (! showsA);

    presetComboBox.resetEnabled = presetModified;
    presetComboBox.userPresetSelected = userSlotSelected;
    presetComboBox.deleteEnabled = selectedInUse;
    presetComboBox.userPresetsAvailable = userSlots > 0;
    presetComboBox.revertDefaultEnabled = defaultStored;

    previousPresetButton.setEnabled (previousSelectable);
    nextPresetButton.setEnabled (nextSelectable);
}

void QuorvaneEditor::updateUndoToolTips()
{
    // The test clears the flag, so the texts are rebuilt only after the undo history has changed
    // and not at each frame.
    if (! paramController->testAndClearUndoChanged())
        return;
    undoButton.setTooltip (paramController->getUndoToolTip());
    redoButton.setTooltip (paramController->getRedoToolTip());
}

void QuorvaneEditor::updatePresetList()
{
    auto& manager = paramController->getManager();

    // The flag is cleared before the slots are read. A change that arrives during the loop sets it
    // again and is picked up at the next frame instead of being lost.
    if (manager.slotListChanged.exchange (false))
    {
        for (int slot = 0; slot < ParamManager::slotCount; ++slot)
        {
            const int id = slot + 1;
            // User slots are missing from the box when it was filled without them; changing an
            // item that is not there is avoided.
            if (presetComboBox.indexOfItemId (id) < 0)
                continue;

            bool selectable = false;
            {
                const juce::ScopedLock lock (paramController->getLock());
                selectable = manager.isSelectable (slot);
            }
            presetComboBox.changeItemText (id, paramController->getPresetName (slot));
            presetComboBox.setItemEnabled (id, selectable);
        }
        // Changing an item's text does not alter what the closed box displays, so the name of a
        // renamed current preset is set here.
        presetComboBox.setText (paramController->getSelectedPresetName(), juce::dontSendNotification);
    }

    bool selectionChanged = false;
    int selected = 0;
    {
        const juce::ScopedLock lock (paramController->getLock());
        // Flag and slot are read under the same lock, so a cleared flag goes with the slot it
        // announced.
        selectionChanged = manager.currentSlotChanged.exchange (false);
        selected = manager.currentSlot;
    }
    if (selectionChanged)
        presetComboBox.setSelectedId (selected + 1, juce::dontSendNotification);
}

void QuorvaneEditor::announceLatencyChange()
{
    auto& owner = frameworkProcessor();
    auto& news = owner.getHostNews();
    if (! news.isLatencyChangePending())
        return;

    const int requested = news.getRequestedLatency();
    // The request came back to the value the host already has, for instance from 0 to 64 and back
    // to 0 before it was taken. A restart is no longer needed, so a notice asking for one goes
    // too.
    if (requested == news.getReportedLatency())
    {
        news.applyPendingLatency(); // only clears the request
        removeInfoBanner();
        return;
    }

    const auto message = juce::String::formatted ("The plugin latency has been changed to %d samples.", requested);
    constexpr juce::uint32 noticeColour = 0xffcdff80;

    // VST and VST3 hosts take a latency change while audio runs: the editor reports it, and the
    // short notice stays over a prepare.
    if (owner.wrapperType == juce::AudioProcessor::wrapperType_VST || owner.wrapperType == juce::AudioProcessor::wrapperType_VST3)
    {
        showInfoBanner (noticeColour, message, {}, 2000, false);
        news.applyPendingLatency();
        owner.refreshHostDisplay();
        return;
    }

    // Elsewhere the host reads the latency when it prepares the processor again, which then
    // reports the new one and closes the notice.
    news.clearPendingLatency();
    showInfoBanner (noticeColour, message + " Please restart playback to refresh DAW latency compensation.", {}, 6000, true);
}

void QuorvaneEditor::announceKeptCopies()
{
    if (infoBanner != nullptr)
        return;

    // Fetched only after the test for a banner above, so a list taken here is shown at once and
    // not dropped because the place is occupied.
    const auto copies = ConfigXml::takeKeptCopies();
    if (copies.isEmpty())
        return;

    // Stays until closed: the user may want to rescue presets from the copy.
    constexpr juce::uint32 warningColour = 0xffffa040;
    showInfoBanner (warningColour, "A settings file could not be read and was replaced; its original is kept as "
                                       + copies.joinIntoString (", "),
                    {}, 0, false);
}

void QuorvaneEditor::showUpdateNotice()
{
    // Gives one attempt in 200 frames, every 8 seconds at 25 frames a second. If help or another
    // banner is in the way at that frame, the notice waits for the next round.
    noticeCycle = (noticeCycle + 1) % 200;
    if (noticeCycle != 100 || currentOverlay != nullptr || infoBanner != nullptr || ! updateAvailable)
        return;
    if (frameworkProcessor().getGlobalSettings().getParameter (GlobalParamList::showUpdateNotifications).getIntValue() != 1)
        return;

    constexpr juce::int64 dayMs = 86'400'000;
    juce::String stored;
    paramController->getConfigValue ("last_update_check", "last_popup_time", {}, stored);
    // A missing time reads as 0 and lets the notice through. After one shown at time T, T +
    // 86,400,000 is still too early and one millisecond later is not; a stored time in the future
    // holds the notice back.
    const auto lastShown = integerFromText (stored);
    const auto now = millisecondClock();
    // Once a day across instances; compared without overflowing on absurd stored times.
    if (! (lastShown < now - dayMs))
        return;

    // Stored before the banner goes up, so another instance that checks from now on sees that the
    // notice has been given today.
    paramController->setConfigValue ("last_update_check", "last_popup_time", juce::String (now));
    showInfoBanner (0xff9acd32, "Version " + latestVersion + " now available! Click here to open the product page.",
                    "updateNotificationBanner_download", 0, false);
    // Shown once for each successful check: the notice returns only after `isUpdateAvailable()`
    // has found a newer version again.
    updateAvailable = false;
}

void QuorvaneEditor::rebindSlidersWithNewDefaults()
{
    for (auto* slider : registeredSliders)
    {
        auto* parameter = slider->parameter;
        if (parameter == nullptr || ! parameter->testAndClearChangeBits (Parameter::defaultChange))
            continue;
        // Attached again to the same parameter so that the slider takes over the new default; text
        // and drawing are then refreshed to match.
        slider->attachToParameter (parameter, slider->parameterIndex);
        slider->updateText();
        slider->repaint();
    }
}
