#include "ui/framework/ZEMDialog.h"

#include "ui/framework/AbstractOverlay.h"

ZEMDialog::ZEMDialog (const juce::String& title, juce::Colour background, int closeAndOtherButtons, bool addToDesktop)
    : juce::DocumentWindow (title, background, closeAndOtherButtons, addToDesktop)
{
}

ZEMDialog::~ZEMDialog()
{
    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
    listeners.clear();
}

void ZEMDialog::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void ZEMDialog::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void ZEMDialog::setScale (float newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    setTitleBarHeight ((int) (30.5f * newScale));
    resized();
}

void ZEMDialog::present (std::unique_ptr<WindowOverlay> overlay, float uiScale, juce::Component& centreOver)
{
    // Drawn as the component it belongs to, not with the process's default look.
    setLookAndFeel (&centreOver.getLookAndFeel());
    setResizable (false, false);
    setScale (uiScale);
    overlay->setScale (uiScale);
    setUsingNativeTitleBar (false);
    setTitleBarTextCentred (false);
    setContentOwned (overlay.release(), true);
    setResizable (false, false);
    setDropShadowEnabled (true);
    setOpaque (true);
    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    enterModalState (false, nullptr, false);
    centreAroundComponent (&centreOver, getWidth(), getHeight());
}

void ZEMDialog::resized()
{
    juce::DocumentWindow::resized();
    // JUCE asks for a resized window's repaint before its native window takes the new size, and
    // clips it to the old size; the area the window gains would stay unpainted until the window
    // system exposes it, which it need not do. Called once the native window has the new size.
    repaint();
}

int ZEMDialog::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void ZEMDialog::mouseDrag (const juce::MouseEvent& event)
{
    movedByUser = true;
    juce::DocumentWindow::mouseDrag (event);
}

void ZEMDialog::closeButtonPressed()
{
    // Newest first. A listener may delete the window (then nothing more is touched) or remove
    // listeners (then the walk goes on below the ones left).
    const juce::Component::SafePointer<ZEMDialog> self (this);
    for (int i = listeners.size(); i > 0;)
    {
        listeners.getUnchecked (i - 1)->dialogClosed (this);
        if (self == nullptr)
            return;
        if (--i == 0)
            return;
        i = std::min (i, listeners.size());
    }
}
