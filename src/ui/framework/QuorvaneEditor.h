#pragma once

#include "ui/framework/AsyncUrl.h"
#include "ui/framework/DynamicHelpOverlay.h"
#include "ui/framework/FramePacer.h"
#include "ui/framework/InfoBanner.h"
#include "ui/framework/PlatformServices.h"
#include "ui/framework/PresetComboBox.h"
#include "ui/framework/SettingsPage.h"
#include "ui/framework/ZEMDialog.h"
#include "ui/theme/LookAndFeelContextMenu.h"
#include "ui/theme/LookAndFeelOverlay.h"
#include "ui/theme/LookAndFeelToolbar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class AddUserPresetOverlay;
class BetterSlider;
class DeleteUserPresetOverlay;
class OverwriteUserPresetOverlay;
class ParamController;
class QuorvaneAudioProcessor;

/** The framework's editor base: the toolbar strip along the top (preset box, undo and redo,
    previous and next preset, the A/B states and their copies, help, preferences, product
    page), a tooltip window, the black curtain over the editor's first frames, the frame thread
    that paces all periodic work, the update-check fetcher, the look-and-feels of the toolbar
    and the menus, and the slots in which overlays, dialogs and the banner are presented.

    The product editor derives from it and runs this constructor first; it sizes the editor
    itself. Members are declared in the order they must be built: every control after the
    look-and-feel it is drawn with, so that each control goes before its look. [message thread] */
class QuorvaneEditor : public juce::AudioProcessorEditor,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ComboBox::Listener,
                       public juce::ChangeListener,
                       public juce::KeyListener,
                       public juce::ActionListener,
                       public AsyncUrl::Listener,
                       public ZEMDialog::Listener,
                       public PresetComboBox::StateMenuHandler,
                       public FrameTarget
{
public:
    /** The black cover of the whole editor during its first frames. */
    class Curtain : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        void resized() override {}
    };

    /** Reads the versions, the UI scale and the frame rate from the configuration (writing the
        defaults of missing ones), builds the toolbar, makes the editor live and starts its
        frames. The first frame comes one interval later, after the product editor is built. */
    explicit QuorvaneEditor (QuorvaneAudioProcessor& owner);
    /** Ends everything that could still call into the editor: its frames, a running update
        check, open menus and the panels it presents. */
    ~QuorvaneEditor() override;

    /** True while the black curtain over the editor's first frames is up (it goes at the fourth). */
    bool isCurtainShown() const noexcept { return curtain.getParentComponent() == this; }

    /** Lays out the curtain, the toolbar strip at the UI scale, the help overlay and the
        banner. The product editor calls it first from its own layout. */
    void resized() override;
    /** Opaque black behind everything. */
    void paint (juce::Graphics&) override;
    /** A popup-menu click (the right button) on an enabled editor opens the context menu. */
    void mouseDown (const juce::MouseEvent&) override;
    /** The index of the parameter a parameter-bound control holds; -1 for any other control. */
    int getControlParameterIndex (juce::Component& control) override;

    /** The base per-frame work: the curtain's fade, the automatic update check at frame 30,
        the UI scale after configuration changes, pending parameter changes when the audio
        thread is idle, the global settings file, the mouse settings, the toolbar's states and
        tooltips, the preset list, the latency and update banners, the help regions, sliders
        whose default changed and the query requests. The product editor calls it from its own
        frame. */
    void frameCallback() override;

    /** A bound BetterSlider sets its parameter; any other slider is ignored. */
    void sliderValueChanged (juce::Slider*) override;
    /** Opens the host gesture, then the undo entry, of a bound BetterSlider. */
    void sliderDragStarted (juce::Slider*) override;
    /** Closes the undo entry, then the host gesture, of a bound BetterSlider. */
    void sliderDragEnded (juce::Slider*) override;
    /** The toolbar's buttons: undo and redo, the previous and next preset (the host told only
        when something changed), the A/B states and their copies (the host always synchronised,
        never refreshed), the inline help on or off by the help button's state, the preferences
        and the product page. Other buttons are left to the product editor. */
    void buttonClicked (juce::Button*) override;
    /** The preset box selects the preset of its chosen item and tells the host. */
    void comboBoxChanged (juce::ComboBox*) override;
    using juce::Component::keyPressed;
    /** Ctrl+C copies the state, Ctrl+V pastes one (other modifiers may be held too); true for
        those two only. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    /** A presented panel asks to be closed: the banner or the help overlay when it is the
        sender, and the dialog window in every case. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Carries out a command of a presented overlay: the settings of the preferences page
        ("changeSettings_...", only while the page is in the dialog window), the confirmations
        of the preset dialogs (only while the dialog that sent them is there; the overwrite and
        delete ones only while the slot they were opened for is still selected), the default
        preset's revert and overwrite, the update check and the product page. Exact,
        case-sensitive texts; anything else is ignored. */
    void actionListenerCallback (const juce::String& message) override;
    /** Carries out a choice of the preset box's state menu or the context menu: reset, copy,
        paste and the UI scales at once; the preset, sharing and rename items open their
        dialogs (all user slots taken: the notice instead of the create dialog). Any other id,
        0 for a dismissed menu among them, does nothing. `origin` is not used here. */
    void handleStateMenuResult (int itemId, juce::Component* origin) override;
    /** The update service answered [fetch thread, holding the message-thread lock]: a version
        is stored with the time of the check, compared with the running one and shown on an
        open preferences page. An empty answer or one beginning with "Unknown" only clears the
        update flag; one with control characters other than tab, CR and LF counts as a failure. */
    void urlFinished (AsyncUrl* source, const juce::String& response) override;
    /** The update check failed [fetch thread, holding the message-thread lock]: an open
        preferences page shows the status code; nothing else changes. */
    void urlFailed (AsyncUrl* source, const juce::String& statusText) override;
    /** The dialog window's close button: the window and its overlay are deleted. */
    void dialogClosed (ZEMDialog*) override;

    /** Takes 1.25 or 1.5 as they are and anything else as 1.0; scales the looks and the
        registered sliders (applyUIScale), sizes the editor to its unscaled size times the scale
        plus the toolbar, stores the scale ("1.00", "1.25", "1.50") and rescales the help
        overlay, the banner and the dialog with its overlay. */
    virtual void setUIScale (float newScale);
    /** Gives the UI scale to the six looks and to the registered sliders and their rulers. */
    virtual void applyUIScale();
    /** Makes size and layout again at the current UI scale. */
    virtual void refreshUIScale() { setUIScale (uiScale); }
    /** Gives the UI scale to the open help overlay, the banner and the dialog with its overlay;
        each only while it is shown. */
    void passScaleToOpenWindows();
    /** Gives every registered slider the drag mode (0 velocity, 1 linear), the drag
        sensitivity (1 to 200) and the increment mode (1: a plain drag snaps to the detents and
        Ctrl or the right button frees it; anything else: the reverse). No repaint. */
    virtual void applyMouseSettings (int sliderMode, int mouseSensitivity, int incrementMode);
    /** Makes the text boxes of the registered sliders read-only. */
    virtual void setSliderTextBoxesReadOnly();
    /** Dims the controls of inactive sections; called every frame. */
    virtual void updateSectionDimming() {}
    /** Replaces the help overlay's regions with the toolbar's six (undo and redo, the preset
        controls, the A/B controls, preferences, product page, help), each the union of its
        controls' bounds, empty ones included. The product editor adds its controls' after
        them. Called when help is turned on and every frame while it is on. */
    virtual void registerHelpRegions (DynamicHelpOverlay* overlay);
    /** Asks the update service for the latest version unless a request runs; without a
        service address it asks nothing and an open preferences page shows status 0. */
    virtual void startUpdateCheck();
    /** Compares the stored latest version with the running one, component by component as
        numbers: sets the update flag when it is newer, and `latestVersion` to it when it
        differs (else to the running version). */
    void isUpdateAvailable();
    /** Whether a newer version than the running one is known. */
    bool hasUpdateAvailable() const noexcept { return updateAvailable; }
    /** The clipboard and the opening of addresses, for the editor's panels too. */
    PlatformServices& getPlatformServices() const noexcept { return *platformServices; }
    /** The leading decimal integer of a version component as C's atoi reads it, saturating
        instead of overflowing. */
    static int versionComponentValue (const juce::String& component);

    /** Ids of the context menu's own items; the state items share the preset box's ids. */
    enum ContextMenuId
    {
        scale100 = 20,
        scale125 = 21,
        scale150 = 22,
        renameInstance = 99
    };

    /** The right-click menu at the mouse: the caller's items, the three UI scales, the
        instance's name and the state commands; shown asynchronously, its result handed to
        handleStateMenuResult while the editor lives. */
    virtual void showContextMenu (const juce::MouseEvent&, const juce::PopupMenu& callerItems);
    /** The context menu: the caller's items, then the scale header, "100%", "125%" and "150%"
        (the current one ticked), "Instance: " with the instance's name and the state items,
        drawn with the context-menu look. */
    juce::PopupMenu createContextMenu (const juce::PopupMenu& callerItems);
    /** Puts the state code on the clipboard. */
    virtual void copyStateToClipboard();
    /** Hands the clipboard's text to applyPastedText; a text over 1 MiB is dropped. */
    virtual void pasteStateFromClipboard();
    /** Applies a pasted state text; the base does nothing. */
    virtual void applyPastedText (const juce::String& text) { juce::ignoreUnused (text); }

    /** The state as one line of XML without declaration: the element "ZEMOrvane" with one
        attribute per parameter kept in presets, in index order, then the named values in key
        order. */
    juce::String makeStateCode() const;

    /** The largest clipboard text handed to applyPastedText, in bytes of UTF-8. */
    static constexpr size_t maximumPastedTextBytes = 1u << 20;
    /** The clipboard's text, or nothing when it is over `maximumPastedTextBytes`: outside input,
        a text far larger than any state is not looked at. */
    std::optional<juce::String> pastedStateText() const;

    /** Shows `overlay` in a new dialog window that owns it, after deleting an open one: at the
        editor's UI scale, painted through a cached image, modal, centred over the editor. The
        editor listens to the overlay's change and action messages and to the window's close
        button. */
    void showOverlayInDialog (std::unique_ptr<WindowOverlay> overlay);
    /** Shows a banner over the toolbar strip in place of a shown one. `colour` is ARGB;
        `durationMs` 0 shows it until it is closed or replaced; `closeOnPrepare` lets the frames
        remove it once the processor was prepared again. */
    void showInfoBanner (juce::uint32 colour, const juce::String& message, const juce::String& action, int durationMs,
                         bool closeOnPrepare);
    /** The result callback of the preset box's and the context menu's popup menus: hands the
        chosen id to the editor `target`; a null target (the editor was deleted while the menu
        was open) or another component does nothing. */
    static void stateMenuCallback (int result, juce::Component* target);

    /** The UI scale stored as text: a comma read as a decimal point, limited to 1.0 ...
        `upperLimit`; a text that is no number gives 1.0. */
    static float uiScaleFromText (const juce::String& text, float upperLimit = 1.5f);
    /** A decimal text read as C's atoll reads it, saturating instead of overflowing. */
    static juce::int64 integerFromText (const juce::String& text);
    /** The frame rate stored as text, read as C's atoi reads it and taken as an unsigned
        number: above 99 (so every negative number) gives 100, below 6 gives 5. */
    static int frameRateFromText (const juce::String& text);

    /** The version of this build. */
    static const juce::String& runningVersion();

    /** Fills an empty preset box: the factory slots by name with ids slot + 1, then, when there
        are user slots, a separator and the user slots, each enabled only while in use. */
    static void listPresetSlots (juce::ComboBox& box, ParamController& controller, int userSlots);

protected:
    /** How far left of the help button's left edge a derived editor's own toolbar controls
        reach at the current scale. The preset box gives way to them as it gives way to the help
        button on a narrow editor, so the A/B controls end left of them. */
    virtual int toolbarRoomLeftOfHelp() const { return 0; }
    /** Repaints the whole editor once its window has taken a new size: a host's window follows
        a new editor size (a scale change) later than the editor asked, and the area it gains is
        drawn only when asked for. Keeps the open dialog centred. Called every frame. */
    void repaintAfterWindowResize();
    /** Centres the open dialog over the editor; with `evenIfMovedByUser` false only when the
        user has not dragged it. A window manager moves an enlarged window onto the screen after
        the editor took its new size, and places a new dialog as it likes: the dialog follows. */
    void centreDialogOverEditor (bool evenIfMovedByUser);

    LookAndFeelToolbar lookAndFeelToolbar;
    LookAndFeelToolbarAB lookAndFeelToolbarAB;
    LookAndFeelToolbarBA lookAndFeelToolbarBA;
    LookAndFeelToolbarSymbol lookAndFeelToolbarSymbol;
    LookAndFeelOverlay lookAndFeelOverlay;
    LookAndFeelContextMenu lookAndFeelContextMenu;
    /** The newest version known; starts as the running one. */
    juce::String latestVersion { runningVersion() };
    /** A newer version than the running one is known. */
    bool updateAvailable = false;
    TimerThread timerThread;
    AsyncUrl asyncUrl;
    /** The content's size at scale 1.0, the toolbar not counted. */
    int unscaledWidth = 400;
    int unscaledHeight = 300;
    int toolbarHeight = 28;
    /** 1.0 to 1.5. */
    float uiScale = 1.0f;
    /** The sliders that follow the UI scale and the mouse settings; the product editor fills it. */
    juce::Array<BetterSlider*> registeredSliders;
    /** The mouse settings are applied to the registered sliders at the next frame. */
    bool mouseSettingsChanged = true;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    Curtain curtain;
    juce::ToggleButton undoButton;
    juce::ToggleButton redoButton;
    juce::ToggleButton copyAToBButton;
    juce::ToggleButton copyBToAButton;
    juce::ToggleButton helpButton;
    juce::ToggleButton settingsButton;
    /** Shown while state A is active; a click selects state B. */
    juce::ToggleButton stateAButton;
    /** Shown while state B is active; a click selects state A. */
    juce::ToggleButton stateBButton;
    juce::ToggleButton previousPresetButton;
    juce::ToggleButton nextPresetButton;
    juce::ToggleButton productPageButton;
    PresetComboBox presetComboBox;
    /** The inline help laid over the whole editor while it is on. */
    std::unique_ptr<DynamicHelpOverlay> currentOverlay;
    /** The open dialog window and the overlay it shows (owned by the window). */
    std::unique_ptr<ZEMDialog> dialogWindow;
    WindowOverlay* dialogContent = nullptr;
    /** The banner over the toolbar strip. */
    std::unique_ptr<InfoBanner> infoBanner;
    /** The banner shown goes once the processor was prepared again. */
    bool infoBannerClosesOnPrepare = false;
    ParamController* const paramController;
    /** Frames delivered, counting up to 50 and staying there. */
    int frameCounter = 0;
    /** The size of the editor's window on the screen at the last frame. */
    juce::Rectangle<int> lastWindowBounds;
    /** The update service's scheme, host and port (fixed by the build, empty for none); tests
        point it at a local server. */
    juce::String updateServiceAddress { builtUpdateServiceAddress() };
    /** The desktop the inline help shows its tip and error box on; tests replace it. */
    HelpDesktop* helpDesktop = &HelpDesktop::system();
    /** The frame count modulo 200, for the update notice. */
    int noticeCycle = 0;
    /** 5 to 100. */
    int framesPerSecond = 25;
    /** The clipboard and the opening of addresses; tests replace it. */
    PlatformServices* platformServices = &PlatformServices::system();
    /** The wall clock in milliseconds of the frames' time checks; tests replace it. */
    juce::int64 (*millisecondClock)() = &juce::Time::currentTimeMillis;

private:
    /** The bound parameter index of a BetterSlider, -1 for any other slider. */
    static int boundParameterIndex (juce::Slider*);
    QuorvaneAudioProcessor& frameworkProcessor() const noexcept;
    /** The first free user preset slot, searched under the preset store lock; -1 when every
        user slot is taken. */
    int findFreeUserSlot() const;
    static juce::String builtUpdateServiceAddress();
    /** The preferences page when it is the overlay of the open dialog, else null. */
    SettingsPage* openSettingsPage() const;
    /** Opens the product page, unless its address is empty. */
    void openProductPage();
    void applySettingsChange (const juce::String& message, const SettingsPage& page);
    /** Sets a global setting (forced, every change bit raised) to `value` in its unit. */
    void setGlobalSetting (int index, double value);
    void addUserPresetFrom (const AddUserPresetOverlay& dialog);
    void overwriteUserPresetFrom (const OverwriteUserPresetOverlay& dialog);
    void deleteUserPresetFrom (const DeleteUserPresetOverlay& dialog);
    void removeInfoBanner();
    /** Builds a new help overlay over the whole editor (it reads the help sources and puts its
        tip on the desktop), registers the regions, and switches the tooltip window off. */
    void showHelpOverlay();
    /** Deletes the help overlay with any error box it opened, and switches the tooltip window
        on again. */
    void removeHelpOverlay();
    /** Opens a new preferences page, filled with the current settings, in place of an open
        dialog. */
    void openSettings();
    void closeDialog();
    void layOutToolbar();

    void fadeCurtain();
    void followConfigurationChanges();
    void dispatchPendingParameterChanges();
    void watchGlobalSettingsFile();
    void followMouseSettings();
    void updateToolbarStates();
    void updateUndoToolTips();
    void updatePresetList();
    void announceLatencyChange();
    /** Tells the user, in the banner, once per copy, where a configuration file that could not
        be read and was replaced is kept; waits while another banner is up. */
    void announceKeptCopies();
    void showUpdateNotice();
    void rebindSlidersWithNewDefaults();

    void reconcileVersions();
    void readUIScale();
    void readFrameRate();
    void setUpToolbarButtons();
    void setUpPresetComboBox();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneEditor)
};
