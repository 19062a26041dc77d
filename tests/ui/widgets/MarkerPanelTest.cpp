#include "core/MessagePump.h"
#include "processor/TimeText.h"
#include "support/GuiSnapshot.h"
#include "support/MouseEvents.h"
#include "ui/theme/LookAndFeelVariants.h"
#include "ui/widgets/MarkerPanel.h"

#include <gmock/gmock.h>

namespace
{
constexpr int pumpLimitMs = 2000;

struct ListListener : MarkerPanelListContent::Listener
{
    int changes = 0;
    std::vector<int> jumps;
    void markersChanged() override { ++changes; }
    void jumpToMarker (int n) override { jumps.push_back (n); }
};

/** The panel as the editor holds it: drawn by the list look-and-feel, inside an editor-sized
    parent at (100, 100), showing, with a listener. */
struct MarkerPanelInEditor : ::testing::Test
{
    MarkerPanelInEditor()
    {
        editor.setSize (500, 600);
        editor.setVisible (true);
        panel.setLookAndFeel (&look);
        editor.addAndMakeVisible (panel);
        panel.setTopLeftPosition (100, 100);
        panel.listContent.addListener (&listener);
    }

    ~MarkerPanelInEditor() override
    {
        panel.listContent.removeListener (&listener);
        panel.setLookAndFeel (nullptr);
    }

    void setMarks (int count)
    {
        panel.listContent.marks.clear();
        for (int i = 0; i < count; ++i)
            panel.listContent.marks.insert (10.0 * (i + 1));
        panel.listContent.rebuildRows();
        panel.updateSize();
    }

    MarkerPanelRow& row (int index) { return *panel.listContent.rows[index]; }

    /** A press at `position` in the coordinates of `target`, as the global listener hears it. */
    void pressOn (juce::Component& target, juce::Point<float> position)
    {
        panel.mouseDown (testsupport::mouseEvent (target, position));
    }

    LookAndFeelList look;
    juce::Component editor;
    MarkerPanel panel;
    ListListener listener;
};

/** Types `text` into the row's end-time editor and presses Return. */
void typeEndTime (MarkerPanelRow& row, const juce::String& text)
{
    row.timeEditor.setText (text, false);
    row.parseMarkerTime();
}
} // namespace

TEST_F (MarkerPanelInEditor, HeightFollowsTheMarksUpToTheScrollingList)
{
    const struct { int marks, height, rowWidth; } cases[] = {
        { 0, 38, 0 }, { 8, 278, 255 }, { 9, 293, 243 }, { 12, 293, 243 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.marks);
        setMarks (c.marks);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (100, 100, 260, c.height));
        EXPECT_EQ (panel.listContent.rows.size(), c.marks);
        if (c.marks > 0)
        {
            EXPECT_EQ (row (0).getBounds(), juce::Rectangle<int> (0, 0, c.rowWidth, 30));
            EXPECT_EQ (row (c.marks - 1).getY(), 30 * (c.marks - 1));
            EXPECT_EQ (row (c.marks - 1).indexLabel.getText(), juce::String (c.marks));
        }
    }
    EXPECT_EQ (panel.viewport.getBounds(), juce::Rectangle<int> (2, 26, 252, 293 - 12 - 24));
}

TEST_F (MarkerPanelInEditor, ScaleTwoRebuildsEveryRowTwiceAsLarge)
{
    setMarks (3);
    row (0).indexLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffecb8f));  // the owner's highlight
    panel.setScale (2.0f);
    EXPECT_EQ (panel.listContent.rowHeight, 60);
    EXPECT_EQ (panel.getWidth(), 520);
    EXPECT_EQ (panel.getHeight(), 76 + 180);
    ASSERT_EQ (panel.listContent.rows.size(), 3);
    EXPECT_EQ (row (0).indexLabel.findColour (juce::Label::textColourId), juce::Colour (0xff808080)) << "a new row";
    EXPECT_EQ (row (2).getBounds(), juce::Rectangle<int> (0, 120, 510, 60));
    EXPECT_EQ (row (0).getScale(), 2.0f);
    EXPECT_EQ (row (0).deleteButton.getBounds(), juce::Rectangle<int> (424, 6, 52, 60));
    EXPECT_FLOAT_EQ (row (0).timeEditor.getFont().getHeight(), 32.0f);
}

TEST_F (MarkerPanelInEditor, TypedEndTimesMoveTheStart)
{
    panel.listContent.markLength = 2.0;
    const struct { const char* typed; double start, startOnTwoHours; } cases[] = {
        { "1:05", 63.0, 63.0 },
        { "1:5.5", 63.5, 63.5 },
        { "2.5", 0.5, 0.5 },
        { "0:75", 73.0, 73.0 },
        { "1.5:0", 898.0, 898.0 },    // dots leave every field but the last
        { "::5", 3.0, 3.0 },          // empty fields count as 0
        { "1:2:3", 1198.0, 3721.0 },  // 3723 s, cut to the project's end
        { "75:00", 1198.0, 3598.0 },  // the leading field is capped at 60
        { "1:05,5", 63.5, 63.5 },     // a comma set by the program reads as a point
        { "00:01.000", -1.0, -1.0 },  // shorter than the mark: the start lies before zero
    };
    for (const auto projectLength : { 0.0, 1200.0, 7200.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.typed) + " on a project of " + juce::String (projectLength));
            panel.listContent.projectLength = projectLength;
            setMarks (1);
            typeEndTime (row (0), c.typed);
            const auto expected = projectLength > 1200.0 ? c.startOnTwoHours : c.start;
            EXPECT_DOUBLE_EQ (row (0).markTime, expected);
            EXPECT_EQ (panel.listContent.marks, std::set<double> { expected });
            EXPECT_EQ (row (0).startLabel.getText(), formatMinSecMs (expected));
            EXPECT_EQ (row (0).timeEditor.getText(), formatMinSecMs (expected + 2.0));
        }
    EXPECT_EQ (row (0).startLabel.getText(), "-00:01.000");
}

TEST_F (MarkerPanelInEditor, EmptyOrUnchangedEndTimeLeavesTheMark)
{
    setMarks (2);
    listener.changes = 0;
    typeEndTime (row (0), "");
    typeEndTime (row (1), "00:22.000");  // the end it already has
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (panel.listContent.marks, (std::set<double> { 10.0, 20.0 }));

    // Typing only takes digits, ':' and '.', at most 11 of them.
    row (0).timeEditor.setText ({}, false);
    row (0).timeEditor.insertTextAtCaret ("1a:0b5 x-y,9999999999");
    EXPECT_EQ (row (0).timeEditor.getText(), "1:059999999");
}

TEST_F (MarkerPanelInEditor, ReturnEscapeAndFocusLoss)
{
    setMarks (1);
    listener.changes = 0;
    auto& editorField = row (0).timeEditor;

    editorField.setText ("1:05", false);
    editorField.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editorField.getText() == "00:12.000"; }, pumpLimitMs));
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (row (0).markTime, 10.0);

    editorField.setText ("1:05", false);
    editorField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return listener.changes == 1; }, pumpLimitMs));
    EXPECT_EQ (row (0).markTime, 63.0);
}

TEST_F (MarkerPanelInEditor, DeleteNotifiesOnceAndKeepsTheRowUntilARebuild)
{
    setMarks (3);
    listener.changes = 0;
    row (1).deleteButton.triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return listener.changes > 0; }, pumpLimitMs));
    messagepump::dispatchPending();
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (panel.listContent.marks, (std::set<double> { 10.0, 30.0 }));
    EXPECT_EQ (panel.listContent.rows.size(), 3);
    EXPECT_EQ (row (1).deleteButton.getButtonText(), juce::String::charToString (0xf1f8));
}

TEST_F (MarkerPanelInEditor, PressesAroundThePanel)
{
    setMarks (3);

    // On row 3's number: a jump to the third mark, the panel stays.
    pressOn (row (2).indexLabel, { 5.0f, 5.0f });
    EXPECT_THAT (listener.jumps, ::testing::ElementsAre (3));
    EXPECT_TRUE (panel.isVisible());

    // On another label that reads "3", inside or outside the panel: no jump.
    juce::Label three ({}, "3");
    editor.addAndMakeVisible (three);
    three.setBounds (110, 105, 40, 20);
    pressOn (three, { 5.0f, 5.0f });
    pressOn (row (2).startLabel, { 5.0f, 5.0f });
    EXPECT_EQ (listener.jumps.size(), 1u);
    EXPECT_TRUE (panel.isVisible());

    // In the strip above the panel (where the owner's button reaches in): stays.
    pressOn (editor, { 110.0f, 80.0f });
    EXPECT_TRUE (panel.isVisible());

    // Box A, 200 to the right inside that strip: hides.
    pressOn (editor, { 305.0f, 90.0f });
    EXPECT_FALSE (panel.isVisible());

    // Hidden: a press on its number jumps nowhere.
    pressOn (row (2).indexLabel, { 5.0f, 5.0f });
    EXPECT_EQ (listener.jumps.size(), 1u);

    // Anywhere else outside: hides.
    panel.setVisible (true);
    pressOn (editor, { 450.0f, 550.0f });
    EXPECT_FALSE (panel.isVisible());
}

TEST (MarkerPanel, ContactSheet)
{
    LookAndFeelList look;
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    for (const auto count : { 3, 12 })
        sheet.addRow (juce::String (count) + " marks", [&look, count] (float scale)
        {
            MarkerPanel panel;
            panel.setLookAndFeel (&look);
            look.scale = scale;
            panel.setVisible (true);
            for (int i = 0; i < count; ++i)
                panel.listContent.marks.insert (95.25 * i + 12.5);
            panel.setScale (scale);
            if (count > 2)
                panel.listContent.rows[1]->indexLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffecb8f));
            auto image = testsupport::snapshot (panel);
            panel.setLookAndFeel (nullptr);
            return image;
        });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
