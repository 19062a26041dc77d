/*
 * Checks how the panel closes, lays out its header and paints its frame. The panel keeps a pointer
 * to the toggle button that opened it; closing hides the panel and switches that toggle off
 * without telling its listeners. The tests reach this path both through a triggered click, which
 * arrives over the message queue, and by calling buttonClicked directly.
 */
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "ui/editor/ModelConfigPanel.h"

namespace
{
/** Counts the clicks an opener reports to its listeners. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST (ModelConfigPanel, CloseButtonHidesThePanelAndSwitchesTheOpenerOffSilently)
{
    juce::ToggleButton opener;
    opener.setToggleState (true, juce::dontSendNotification);
    ClickCounter handler;
    opener.addListener (&handler);

    ModelConfigPanel panel;
    panel.opener = &opener;
    panel.setVisible (true);
    // triggerClick only posts the click, so the panel stays visible until messages are pumped.
    panel.closeButton.triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! panel.isVisible(); }, 10000));
    EXPECT_FALSE (opener.getToggleState());
    EXPECT_EQ (handler.clicks, 0);

    // Without an opener it only hides.
    ModelConfigPanel lonePanel;
    lonePanel.setVisible (true);
    lonePanel.buttonClicked (&lonePanel.closeButton);
    EXPECT_FALSE (lonePanel.isVisible());

    // Other buttons are not its business.
    panel.setVisible (true);
    opener.setToggleState (true, juce::dontSendNotification);
    panel.buttonClicked (&opener);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (opener.getToggleState());
    // handler is destroyed before opener, which must not keep a pointer to it.
    opener.removeListener (&handler);
}

TEST (ModelConfigPanel, LaysItsHeaderOutAtTheScale)
{
    ModelConfigPanel panel;
    panel.setScale (1.5f);
    EXPECT_EQ (panel.titleLookAndFeel.scale, 1.5f);
    EXPECT_EQ (panel.symbolLookAndFeel.scale, 1.5f);
    panel.setBounds (0, 0, 300, 200);

    // The 60 is 40 x 1.5. The button is 48 wide, so 12 pixels stay free at its right.
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (300 - 60, 14, 48, 51));
    EXPECT_EQ (panel.iconLabel.getBounds(), juce::Rectangle<int> (23, 18, 45, 30));
    EXPECT_EQ (panel.titleLabel.getBounds(), juce::Rectangle<int> (57, 18, 300 - 60, 30));
    EXPECT_EQ (panel.closeButton.getButtonText(), juce::String::charToString (0xf00d));
}

TEST (ModelConfigPanel, PaintsARoundedFrameThatNeverGoesNegative)
{
    EXPECT_EQ (ModelConfigPanel::frameArea ({ 0, 0, 200, 100 }, 1.0f), juce::Rectangle<int> (4, 4, 192, 92));
    EXPECT_EQ (ModelConfigPanel::frameArea ({ 0, 0, 200, 100 }, 1.5f), juce::Rectangle<int> (6, 6, 188, 88));
    // Insets of 4 pixels per side are more than this area has: 7 - 8 and 5 - 8 are negative, so
    // width and height stop at 0.
    EXPECT_EQ (ModelConfigPanel::frameArea ({ 0, 0, 7, 5 }, 1.0f), juce::Rectangle<int> (4, 4, 0, 0));

    ModelConfigPanel narrow;
    narrow.setBounds (0, 0, 7, 5);
    const auto empty = testsupport::snapshot (narrow);
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (0, 0, 7, 5));

    ModelConfigPanel panel;
    panel.titleLabel.setText ("CUT CONFIGURATION", juce::dontSendNotification);
    panel.iconLabel.setText (juce::String::charToString (0xf0ad), juce::dontSendNotification);
    panel.setBounds (0, 0, 240, 120);
    const auto image = testsupport::paintedOn (panel, juce::Colours::black);
    testsupport::writeArtefact (image);
    // Both points lie inside the frame, which spans 4 to 236 across and 4 to 116 down with a 4
    // pixel inset.
    EXPECT_TRUE (testsupport::pixelIs (image, 120, 80, juce::Colour (0xff343434)));
    EXPECT_TRUE (testsupport::pixelIs (image, 20, 100, juce::Colour (0xff343434)));
    // Outside the frame only the shadow's faint edge or the background shows.
    EXPECT_FALSE (testsupport::pixelIs (image, 1, 60, juce::Colour (0xff343434)));
}
