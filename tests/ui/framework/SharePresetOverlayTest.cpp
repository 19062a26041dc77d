// The state sharing dialog: the code with the optional name, the clipboard, the mail link and
// the layout, without a display.
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "support/FakePlatformServices.h"
#include "support/GuiSnapshot.h"
#include "ui/framework/SharePresetOverlay.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;

/** A state code as the editor makes it, from a fresh processor. */
juce::String freshStateCode()
{
    // The fixture and the editor live only inside this function; the code is returned as a string
    // of its own and outlasts both.
    EditorFixture f;
    testsupport::EditorMembers editor (f.processor);
    // Stopped first, so that the editor's timer thread does not run beside the call that makes the
    // code.
    editor.timerThread.stop();
    return editor.makeStateCode();
}

/** Types one character at a time through the field's input filter, each change delivered. */
void typeKeys (juce::TextEditor& field, const juce::String& text)
{
    for (auto c : text)
    {
        // The field announces a change through a posted message, so without the dispatch the
        // overlay's code would still lack this character when a test reads it.
        field.insertTextAtCaret (juce::String::charToString (c));
        messagepump::dispatchPending();
    }
}

// Erases backwards from the caret, which stands at the end after typing. Presses beyond the start
// of the text change nothing, so a count that is too high simply empties the field.
void pressBackspace (juce::TextEditor& field, int times)
{
    for (int i = 0; i < times; ++i)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        messagepump::dispatchPending();
    }
}
} // namespace

TEST (SharePresetOverlay, OpensWithTheStateCodeAndAnEmptyNameField)
{
    const auto stateCode = freshStateCode();
    // The space after the element name matters: the name attribute goes in at the first space, and
    // the tests below build their expected texts on this head.
    ASSERT_TRUE (stateCode.startsWith ("<ZEMOrvane "));

    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay (stateCode, platform);
    messagepump::dispatchPending();

    EXPECT_EQ (overlay.title, "SHARE PRESET");
    EXPECT_EQ (overlay.codeEditor.getText(), stateCode);
    EXPECT_EQ (overlay.code, stateCode);
    EXPECT_TRUE (overlay.codeEditor.isReadOnly());
    EXPECT_TRUE (overlay.codeEditor.isMultiLine());
    EXPECT_TRUE (overlay.nameEditor.isEmpty());
    EXPECT_EQ (overlay.nameEditor.getTextToShowWhenEmpty(), "Preset Name (optional)");

    // The hint is drawn in plain grey: no ink in the field is darker or coloured.
    const auto image = testsupport::paintedOn (overlay, juce::Colours::white);
    const auto field = overlay.nameEditor.getBounds();
    // The search area is shrunk by 3 pixels to keep the field's border out, and a pixel just
    // inside the corner supplies the background to compare with.
    const auto ink = testsupport::inkBox (image, field.reduced (3), image.getPixelAt (field.getX() + 2, field.getY() + 2), 24);
    ASSERT_FALSE (ink.isEmpty());
    // Starts at white and falls to the lowest red value. Red can stand for the brightness because
    // the loop holds green and blue within 2 of it.
    int darkest = 255;
    for (int y = ink.getY(); y < ink.getBottom(); ++y)
        for (int x = ink.getX(); x < ink.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            EXPECT_NEAR (p.getRed(), p.getBlue(), 2) << x << "," << y;
            EXPECT_NEAR (p.getRed(), p.getGreen(), 2) << x << "," << y;
            darkest = juce::jmin (darkest, (int) p.getRed());
        }
    // 0x80 is 128, so 116 to 140 passes. The darkest pixel is the one to test, since smoothed
    // glyph edges blend with the background and come out lighter.
    EXPECT_NEAR (darkest, 0x80, 12);
}

TEST (SharePresetOverlay, TheNameBecomesTheFirstAttributeAndErasingItRestoresTheCode)
{
    const auto stateCode = freshStateCode();
    // Everything behind the element name, including its leading space, so that head, attribute and
    // this rest join without a further separator.
    const auto afterName = stateCode.fromFirstOccurrenceOf ("<ZEMOrvane", false, false);
    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay (stateCode, platform);

    // Every keystroke changes only the attribute's value; the field follows at once.
    juce::String typed;
    for (auto c : juce::String ("My Mix (v2) +3,-1"))
    {
        typeKeys (overlay.nameEditor, juce::String::charToString (c));
        typed += c;
        // After the first key the attribute holds just M, after the second My. The old value has
        // to be replaced each time; adding a second attribute would fail at the second key.
        const auto expected = "<ZEMOrvane _preset_name=\"" + typed + "\"" + afterName;
        ASSERT_EQ (overlay.code, expected) << typed;
        ASSERT_EQ (overlay.codeEditor.getText(), expected);
    }

    // Takes off the five characters +3,-1 and leaves a name that ends in a space, which must stay
    // in the attribute untrimmed.
    pressBackspace (overlay.nameEditor, 5);
    EXPECT_EQ (overlay.code, "<ZEMOrvane _preset_name=\"My Mix (v2) \"" + afterName);

    // Twelve characters are left but 17 presses follow, so the last five meet an empty field. The
    // whole attribute has to go, with its leading space, not just its value.
    pressBackspace (overlay.nameEditor, typed.length());
    EXPECT_EQ (overlay.code, stateCode);
    EXPECT_EQ (overlay.codeEditor.getText(), stateCode);
}

TEST (SharePresetOverlay, TheNameFieldRefusesQuotesAccentsAndA33rdCharacter)
{
    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay ("<ZEMOrvane A=\"1\"/>", platform);

    // Eight characters go in and three stay. The two escaped bytes are one accented letter in
    // UTF-8, hence fromUTF8(). A quote let through would end the attribute's value early.
    typeKeys (overlay.nameEditor, juce::String::fromUTF8 ("a\"b\xc3\xa9&<c>"));
    EXPECT_EQ (overlay.nameEditor.getText(), "abc");
    EXPECT_EQ (overlay.code, "<ZEMOrvane _preset_name=\"abc\" A=\"1\"/>");

    // Pasted text is filtered the same way and cut at 32 characters.
    overlay.nameEditor.selectAll();
    // The paste replaces the selected abc, so the whole limit of 32 is free for it. Without the
    // selection only 29 would fit behind the old text.
    overlay.nameEditor.insertTextAtCaret (juce::String::repeatedString ("x", 40));
    messagepump::dispatchPending();
    EXPECT_EQ (overlay.nameEditor.getText().length(), 32);
    EXPECT_EQ (overlay.code, "<ZEMOrvane _preset_name=\"" + juce::String::repeatedString ("x", 32) + "\" A=\"1\"/>");
    // The field is full and nothing is selected, so a further key must be dropped and must not
    // push out an earlier character.
    typeKeys (overlay.nameEditor, "y");
    EXPECT_EQ (overlay.nameEditor.getText(), juce::String::repeatedString ("x", 32));
}

TEST (SharePresetOverlay, NameAppliedToUnusualCodes)
{
    // The attribute goes in before the first space, whatever the code looks like. The last two
    // rows start with a name already present: a new name replaces its value, an empty one removes
    // the attribute and its space.
    const struct
    {
        const char* code;
        const char* name;
        const char* expected;
    } cases[] = {
        { "<ZEMOrvane A=\"1\"/>", "", "<ZEMOrvane A=\"1\"/>" },
        { "<ZEMOrvane/>", "n", " _preset_name=\"n\"<ZEMOrvane/>" }, // no space: no head, the name goes in front
        { "", "n", " _preset_name=\"n\"" },                 // an empty code, as a state that wrote nothing
        { " A=\"1\"", "n", " _preset_name=\"n\" A=\"1\"" }, // a leading space: an empty head
        { "<X _preset_name=\"old\" A=\"1\"/>", "new", "<X _preset_name=\"new\" A=\"1\"/>" },
        { "<X _preset_name=\"old\" A=\"1\"/>", "", "<X A=\"1\"/>" },
    };
    testsupport::FakePlatformServices platform;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        SharePresetOverlay overlay (c.code, platform);
        // Passing false sends no change message, so the result checked below comes from the direct
        // call and not from the field's listener.
        overlay.nameEditor.setText (c.name, false);
        EXPECT_EQ (overlay.applyPresetNameToCode(), c.expected);
    }
}

TEST (SharePresetOverlay, CopyPutsTheNamedCodeOnTheClipboardAndSelectsIt)
{
    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay ("<ZEMOrvane A=\"1\"/>", platform);
    typeKeys (overlay.nameEditor, "Loud");

    // triggerClick() only posts the click; the button's action runs during the dispatch on the
    // next line.
    overlay.copyButton.triggerClick();
    messagepump::dispatchPending();

    EXPECT_EQ (platform.clipboard, "<ZEMOrvane _preset_name=\"Loud\" A=\"1\"/>");
    // The selection has to span the longer code with the name in it, from 0 to its full length.
    EXPECT_EQ (overlay.codeEditor.getHighlightedRegion(), juce::Range<int> (0, overlay.code.length()));
    EXPECT_TRUE (platform.openedAddresses.isEmpty());
}

TEST (SharePresetOverlay, ReturnInTheNameFieldChangesNothing)
{
    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay ("<ZEMOrvane A=\"1\"/>", platform);
    typeKeys (overlay.nameEditor, "Loud");
    const auto before = overlay.code;

    int changeMessages = 0;
    struct Counter : juce::ChangeListener
    {
        // Refers to the test's own counter, which is declared earlier and therefore outlives this
        // listener.
        int& count;
        explicit Counter (int& c) : count (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter (changeMessages);
    // Registered after the typing, so that changes caused by the name itself are not counted.
    overlay.addChangeListener (&counter);

    // True means the key was consumed; otherwise it would travel on to the parent components.
    EXPECT_TRUE (overlay.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Change messages arrive asynchronously, so a count of zero means something only after the
    // queue has had time to deliver.
    messagepump::pumpFor (50);
    // The listener is declared after the overlay and destroyed before it, so it must be taken off
    // the list while it still exists.
    overlay.removeChangeListener (&counter);

    EXPECT_EQ (overlay.code, before);
    EXPECT_EQ (changeMessages, 0);
    EXPECT_EQ (platform.copies, 0);
    EXPECT_TRUE (platform.openedAddresses.isEmpty());
}

TEST (SharePresetOverlay, TheMailLinkCarriesTheCodeBetweenTheMarkers)
{
    const auto stateCode = freshStateCode();
    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay (stateCode, platform);

    overlay.emailButton.triggerClick();
    messagepump::dispatchPending();
    // Stops the test on any other count, since the next line reads the first entry.
    ASSERT_EQ (platform.openedAddresses.size(), 1);
    const auto link = platform.openedAddresses[0];

    const juce::String subjectPart ("mailto:?subject=ZEM%20Orvane%20Preset&body=");
    ASSERT_TRUE (link.startsWith (subjectPart)) << link;
    const auto encodedBody = link.substring (subjectPart.length());
    // One link, no further parameters and nothing unescaped that a mail client would split at.
    EXPECT_FALSE (encodedBody.containsAnyOf ("&?# \n\"<>"));

    // This also turns a plus sign into a space, so a plus in the code survives the round trip only
    // if the link carries it in escaped form.
    const auto body = juce::URL::removeEscapeChars (encodedBody);
    EXPECT_EQ (body, "This e-mail contains a ZEM Orvane Preset. To load it, just copy and paste the code below into a ZEM "
                     "Orvane instance.\n\n-------- copy code below this line --------\n\n"
                         + stateCode + "\n\n-------- copy code above this line --------\n\n\n");
    EXPECT_EQ (platform.copies, 0);
}

TEST (SharePresetOverlay, SizesAndLayoutFollowTheScale)
{
    testsupport::FakePlatformServices platform;
    SharePresetOverlay overlay (freshStateCode(), platform);
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 440, 370));

    using Bounds = juce::Rectangle<int>;
    EXPECT_EQ (overlay.nameEditor.getBounds(), Bounds (15, 75, 410, 20));
    EXPECT_EQ (overlay.copyButton.getBounds(), Bounds (15, 329, 197, 26));
    EXPECT_EQ (overlay.emailButton.getBounds(), Bounds (227, 329, 197, 26));
    // The code field ends at 104 + 215 = 319, which leaves 10 pixels above the buttons; these end
    // at 355, 15 above the lower edge.
    EXPECT_EQ (overlay.codeEditor.getBounds(), Bounds (12, 104, 416, 215));

    // At 2.0 the size is one pixel more each way than twice 440 by 370, so it cannot be worked out
    // from the rounded size at 1.0. Going back to 1.0 last shows that rounding does not build up.
    for (const auto& [scale, width, height] : { std::tuple { 1.5f, 660, 555 }, std::tuple { 2.0f, 881, 741 }, std::tuple { 1.0f, 440, 370 } })
    {
        overlay.setScale (scale);
        EXPECT_EQ (overlay.getWidth(), width) << scale;
        EXPECT_EQ (overlay.getHeight(), height) << scale;
        EXPECT_EQ (overlay.codeEditor.getFont().getHeight(), 13.0f * scale) << scale;
    }

    testsupport::ContactSheet sheet ({ 1.0f, 1.5f });
    // Passing true sends the change message, and the dispatch after it puts the name into the code
    // before the pictures are taken.
    overlay.nameEditor.setText ("Loud Master", true);
    messagepump::dispatchPending();
    sheet.addRow ("share preset, named", [&] (float scale) {
        overlay.setScale (scale);
        return testsupport::snapshot (overlay);
    });
    sheet.write();
}
