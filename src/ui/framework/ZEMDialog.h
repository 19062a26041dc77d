#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class WindowOverlay;

/** The desktop window in which the editor shows one dialog overlay at a time: the overlay's
    title in a title bar drawn by the process's default look-and-feel, a close button, and the
    overlay as its owned content. It has no taskbar entry and stays above other windows. The
    close button tells the listeners, newest first, and nothing else: the editor, its listener,
    deletes the window, which deletes the overlay. [message thread] */
class ZEMDialog : public juce::DocumentWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The close button was pressed; the listener may delete `dialog`. */
        virtual void dialogClosed (ZEMDialog* dialog) = 0;
    };

    ZEMDialog (const juce::String& title, juce::Colour background, int closeAndOtherButtons, bool addToDesktop);
    /** Dismisses every popup menu open in the process first, so that none opened from inside
        the dialog outlives it; then deletes the content. */
    ~ZEMDialog() override;

    /** Adds a listener once; adding it again changes nothing. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** A changed UI scale sets the title bar's height, trunc(30.5 × scale), and lays the window
        out; an equal one does nothing. The content's layout is the overlay's business. */
    void setScale (float newScale);

    /** Sets the dialog up around `overlay` (which it then owns) as the editor shows dialogs:
        not resizable, at the UI scale, title on the left of a title bar of its own, sized to the
        overlay, opaque with a drop shadow, always on top, modal without a modal loop, centred
        over `centreOver`. */
    void present (std::unique_ptr<WindowOverlay> overlay, float uiScale, juce::Component& centreOver);

    /** Lays the window out and repaints all of it: a scale change draws the area it gained. */
    void resized() override;
    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

    /** Whether the user dragged the dialog by its title bar since it was made. */
    bool wasMovedByUser() const noexcept { return movedByUser; }
    void mouseDrag (const juce::MouseEvent&) override;

private:
    juce::Array<Listener*> listeners;
    float scale = 0.0f;
    bool movedByUser = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEMDialog)
};
