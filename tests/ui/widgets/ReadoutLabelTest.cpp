/*
 * Checks that a ReadoutLabel takes new text without leaving a message in the queue, and that a
 * listener still hears synchronous changes.
 */
#include "core/MessagePump.h"
#include "ui/widgets/ReadoutLabel.h"

#include <gtest/gtest.h>

// A readout shows each new text as a plain label does, without the message a plain label posts
// to itself for each change.
TEST (ReadoutLabel, ANewTextIsShownAndPostsNothing)
{
    // Empties the queue first, so that the count after the loop holds just what the readout
    // posted.
    messagepump::dispatchPending();
    widgets::ReadoutLabel readout ("readout", "-");
    EXPECT_EQ (readout.getText(), "-");

    for (int frame = 0; frame < 10; ++frame)
    {
        readout.setText (juce::String (frame) + ".0 dB", juce::dontSendNotification);
        EXPECT_EQ (readout.getText(), juce::String (frame) + ".0 dB");
        EXPECT_EQ (readout.getTextValue().toString(), readout.getText());
    }
    EXPECT_EQ (messagepump::dispatchPending(), 0);

    // The same check has to count one message here, or the zero above would prove nothing.
    juce::Label plain;
    plain.setText ("1.0 dB", juce::dontSendNotification);
    EXPECT_EQ (messagepump::dispatchPending(), 1) << "the check tells a posting label";
}

TEST (ReadoutLabel, ListenersHearATextSetWithNotification)
{
    struct Heard : juce::Label::Listener
    {
        void labelTextChanged (juce::Label* label) override { texts.add (label->getText()); }
        juce::StringArray texts;
    } heard;
    widgets::ReadoutLabel readout;
    readout.addListener (&heard);
    readout.setText ("12.5", juce::sendNotificationSync);
    // The same text again is no change: three calls, two texts heard.
    readout.setText ("12.5", juce::sendNotificationSync);
    readout.setText ("13.0", juce::sendNotificationSync);
    EXPECT_EQ (heard.texts, juce::StringArray ({ "12.5", "13.0" }));
    readout.removeListener (&heard);
}
