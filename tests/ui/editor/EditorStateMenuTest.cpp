// The context menu's state items: copying a set, pasting a set out of a state text, the meter
// settings, a lathe reference expanded, and pasted texts applied to the parameters.
#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/presets/ParamController.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "processor/ParameterTable.h"
#include "support/FakePlatformServices.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedDataFolder.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace ParamIndex;
using Editor = ZemOrvaneTwAudioProcessorEditor;

/** The editor on a fake clipboard; it records the texts handed to applyPastedText and applies
    them unless told not to. */
struct MenuEditor : Editor
{
    // The base constructor has already run by now and can't have seen the fake. From here on the
    // clipboard is the platform member's, one for each MenuEditor.
    explicit MenuEditor (ZemOrvaneTwAudioProcessor& p) : Editor (p) { platformServices = &platform; }

    void applyPastedText (const juce::String& text) override
    {
        pasted.add (text);
        if (applying)
            Editor::applyPastedText (text);
    }

    testsupport::FakePlatformServices platform;
    juce::StringArray pasted;
    bool applying = true;
};

// One plug-in instance with its editor. The processor is declared first because the editor is
// built on it and has to be destroyed before it.
struct Instance
{
    testsupport::ScriptedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    MenuEditor editor { processor };

    Parameter& parameter (int index) { return processor.getParamController().getManager().getParameter (index); }
    juce::String text (int index) { return parameter (index).getValueText(); }
};

struct EditorStateMenuTest : ::testing::Test
{
    // Declared before the instance, so that the folder is set up before the processor is
    // constructed and outlives it.
    testsupport::ScopedDataFolder data;
    Instance one;

    MenuEditor& editor() { return one.editor; }
    Parameter& parameter (int index) { return one.parameter (index); }

    /** The element of a text: its name and attribute names in order. */
    static juce::StringArray nameAndAttributes (const juce::String& text)
    {
        // Entry 0 is the tag name, so attribute n, counted from one, stands at index n and size()
        // - 1 is the number of attributes. A text that doesn't parse gives an empty array.
        juce::StringArray found;
        const auto element = juce::parseXML (text);
        if (element == nullptr)
            return found;
        found.add (element->getTagName());
        for (int i = 0; i < element->getNumAttributes(); ++i)
            found.add (element->getAttributeName (i));
        return found;
    }

    // Runs a paste item on the given clipboard text and returns the first text handed to
    // applyPastedText. Applying stays switched off afterwards, so a test that wants a later paste
    // to reach the parameters has to switch it on again.
    juce::String pasteSet (int item, const juce::String& clipboard)
    {
        editor().applying = false;
        editor().pasted.clear();
        editor().platform.clipboard = clipboard;
        editor().handleStateMenuResult (item, &editor());
        return editor().pasted.isEmpty() ? juce::String ("<nothing>") : editor().pasted[0];
    }
};
} // namespace

TEST_F (EditorStateMenuTest, CopyingASetWritesItsParametersInIndexOrderAfterThePartialMark)
{
    editor().handleStateMenuResult (Editor::copyProcessorsItem, &editor());
    const auto processors = editor().platform.clipboard;
    EXPECT_TRUE (processors.startsWith ("<ZEMOrvane _Partial_=\"1\" ProcessorActive=\"")) << processors;
    EXPECT_TRUE (processors.endsWith ("/>"));
    EXPECT_FALSE (processors.containsChar ('\n'));
    auto names = nameAndAttributes (processors);
    // The 27 attributes are the mark and 26 parameters; the tag name at index 0 is taken off.
    EXPECT_EQ (names.size() - 1, 27);
    EXPECT_EQ (names[names.size() - 1], "InputTrim");

    editor().handleStateMenuResult (Editor::copyLatheItem, &editor());
    const auto lathe = editor().platform.clipboard;
    names = nameAndAttributes (lathe);
    EXPECT_EQ (names.size() - 1, 59);
    EXPECT_EQ (names[2], "HostPlayHeadSync");
    EXPECT_EQ (names[names.size() - 1], "MasterBypass");
    EXPECT_FALSE (names.contains ("InputTrim"));
}

TEST_F (EditorStateMenuTest, InImperialDisplayTheCopiedDistancesEndInI)
{
    auto& manager = one.processor.getParamController().getManager();
    for (int index = 0; index < manager.getCount(); ++index)
        if (auto* distance = dynamic_cast<BaseDistanceParameter*> (&manager.getParameter (index)))
            distance->setImperial (true);
    editor().handleStateMenuResult (Editor::copyLatheItem, &editor());
    const auto element = juce::parseXML (editor().platform.clipboard);
    ASSERT_NE (element, nullptr);
    for (const char* id : { "InitialGrooveWidthUM", "LandUM", "MinimalGrooveWidthUM" })
        EXPECT_TRUE (element->getStringAttribute (id).endsWith ("i")) << id << " " << element->getStringAttribute (id);
}

TEST_F (EditorStateMenuTest, PastingASetKeepsItsAttributesInPastedOrderWithThePartialMarkLast)
{
    // A full state text, its attributes reversed.
    auto full = juce::parseXML (editor().makeStateCode());
    ASSERT_NE (full, nullptr);
    juce::XmlElement reversed ("ZEMOrvane");
    // A new attribute goes to the end of the element, so walking from the last to the first
    // reverses the order and tells pasted order from index order.
    for (int i = full->getNumAttributes(); --i >= 0;)
        reversed.setAttribute (full->getAttributeName (i), full->getAttributeValue (i));
    const auto processors = nameAndAttributes (pasteSet (Editor::pasteProcessorsItem, reversed.toString (juce::XmlElement::TextFormat().singleLine())));
    // Tag name, 26 parameters and the mark. Copied in index order the set runs from
    // ProcessorActive to InputTrim, so reversed it starts with InputTrim; the lathe's attributes
    // are gone.
    ASSERT_EQ (processors.size(), 28);
    EXPECT_EQ (processors[1], "InputTrim");
    EXPECT_EQ (processors[26], "ProcessorActive");
    EXPECT_EQ (processors[27], "_Partial_");

    editor().handleStateMenuResult (Editor::copyProcessorsItem, &editor());
    // The clipboard holds the processors set, so nothing in it belongs to the lathe. The element
    // is still handed on with the mark alone, and the mark already in the clipboard isn't doubled.
    EXPECT_EQ (pasteSet (Editor::pasteLatheItem, editor().platform.clipboard), "<ZEMOrvane _Partial_=\"1\"/>");

    // Ids are matched with their case, so processoractive is dropped; the tag name is kept even
    // when it is another, and LandUM falls out as a lathe parameter. An empty clipboard, a text
    // that isn't XML and one with a document type declaration are not handed on at all.
    const struct
    {
        const char* clipboard;
        const char* handedOn;
    } cases[] = {
        { "<ZEMOrvane processoractive=\"On\" InputTrim=\"-3.0\"/>", "<ZEMOrvane InputTrim=\"-3.0\" _Partial_=\"1\"/>" },
        { "<Other InputTrim=\"-3.0\" LandUM=\"20\"/>", "<Other InputTrim=\"-3.0\" _Partial_=\"1\"/>" },
        { "", "<nothing>" },
        { "no XML at all", "<nothing>" },
        { "<!DOCTYPE z [<!ENTITY a \"b\">]><ZEMOrvane InputTrim=\"-3.0\"/>", "<nothing>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pasteSet (Editor::pasteProcessorsItem, c.clipboard), c.handedOn) << c.clipboard;
}

TEST_F (EditorStateMenuTest, MeterItemsSetTheirParametersOnlyFromTheEditor)
{
    // Each item id stands for one parameter and one value. The two PPM items are 24 ids and 12.0
    // in value apart, which makes half a unit per id on average.
    const struct
    {
        int item, index;
        double value;
    } cases[] = { { 200001, LatheLevelMeterType, 0.0 }, { 200076, PPMMeterCalibration, -12.0 }, { 200100, PPMMeterCalibration, 0.0 },
                  { 200224, VUMeterCalibration, 12.0 }, { 100002, LatheMeterPitchType, 1.0 } };
    for (const auto& c : cases)
    {
        // The start value has to differ from the expected one, or the item could pass without
        // doing anything: for 0.0 it is 1.0, for the others, such as -12.0, it is 0.0.
        parameter (c.index).setValue (c.value == 0.0 ? 1.0 : 0.0);
        juce::Component other;
        editor().handleStateMenuResult (c.item, &other);
        EXPECT_NE (parameter (c.index).getValue(), c.value) << c.item << " from another component";
        editor().handleStateMenuResult (c.item, &editor());
        EXPECT_DOUBLE_EQ (parameter (c.index).getValue(), c.value) << c.item;
    }
}

TEST_F (EditorStateMenuTest, ALatheReferenceExpandsToItsStandardSetUp)
{
    const juce::String deep ("<ZEMOrvaneREF GrooveWidthPreset=\"Deep\" ImperialDistances=\"Metric\" PitchModePreset=\"Fixed Pitch\" DiscDiameterType=\"12\"/>");
    EXPECT_EQ (Editor::expandLatheReference (deep),
               "<ZEMOrvane MinimalGrooveWidthUM=\"55.0\" MarkPitchMM=\"0.5\" MarkLengthSec=\"2.0\" dBFS_for_0_dB=\"-6.0\" cm_sec_for_0_dB=\"7.0\" "
               "PreviewLookaheadR=\"1/2\" PreviewOffset=\"0.0\" FixedPitchR_mm=\"6.0\" FixedPitchMode=\"1\" DynamicLandControl=\"0\" "
               "InitialGrooveWidthUM=\"75.0\" LandUM=\"25\" DiscDiameterMinMM=\"106.4\" DiscDiameterMaxMM=\"293\" HPType=\"Static\" "
               "EllipticalHPType=\"Static\" VelocityLPType=\"Static\"   GrooveWidthPreset=\"Deep\" ImperialDistances=\"Metric\" "
               "PitchModePreset=\"Fixed Pitch\" DiscDiameterType=\"12\"/>");

    const auto normal = Editor::expandLatheReference (
        "See <ZEMOrvaneREF GrooveWidthPreset=\"Normal\" ImperialDistances=\"Imperial\" PitchModePreset=\"Variable Pitch\" DiscDiameterType=\"7\"/>");
    const auto element = juce::parseXML (normal);
    ASSERT_NE (element, nullptr) << normal;
    EXPECT_TRUE (normal.startsWith ("<ZEMOrvane "));
    // Only the first pair names its type; the others are converted to it. An i marks thousandths
    // of an inch, so 2.00i is 50.8 µm and 0.5i is 12.7 µm.
    for (const auto& [id, value] : { std::pair { "FixedPitchR_mm", "7.0" }, { "FixedPitchMode", "0" }, { "InitialGrooveWidthUM", "2.00i" },
                                     { "LandUM", "0.5i" }, { "DiscDiameterMinMM", "97.4" }, { "DiscDiameterMaxMM", "168" } })
        EXPECT_EQ (element->getStringAttribute (id), value) << id;

    // A reference in lower case brings in the same settings, while its own attributes keep the
    // case they were pasted in. The 14 characters cut off are the bracket, the tag name and the
    // space after it.
    const auto lower = Editor::expandLatheReference (deep.toLowerCase());
    EXPECT_EQ (lower.upToFirstOccurrenceOf ("Static\"   ", true, false), Editor::expandLatheReference (deep).upToFirstOccurrenceOf ("Static\"   ", true, false));
    EXPECT_EQ (lower.fromFirstOccurrenceOf ("Static\"   ", false, false), deep.toLowerCase().substring (14));
    // These come back as they were: one attribute is missing, one value is unknown, one tag isn't
    // closed, and the last text is no reference.
    for (const juce::String unchanged :
         { "<ZEMOrvaneREF GrooveWidthPreset=\"Deep\" ImperialDistances=\"Metric\" PitchModePreset=\"Fixed Pitch\"/>",
           "<ZEMOrvaneREF GrooveWidthPreset=\"Wide\" ImperialDistances=\"Metric\" PitchModePreset=\"Fixed Pitch\" DiscDiameterType=\"12\"/>",
           "<ZEMOrvaneREF", "<ZEMOrvane _Partial_=\"1\" LandUM=\"20\"/>" })
        EXPECT_EQ (Editor::expandLatheReference (unchanged), unchanged);
}

TEST_F (EditorStateMenuTest, ProcessorsCopiedInOneInstanceArriveInAnotherAsOneUndoStep)
{
    Instance two;
    one.parameter (InputTrim).setValue (-7.5);
    one.parameter (WidthLimit).setValue (120.0);
    one.parameter (HPType).setValue (1.0);
    one.editor.handleStateMenuResult (Editor::copyProcessorsItem, &one.editor);

    const auto latheBefore = two.text (LandUM);
    const auto stateBefore = two.editor.makeStateCode();
    // Each fake has its own clipboard, so the copied text is carried over by hand where the system
    // clipboard would be shared.
    two.editor.platform.clipboard = one.editor.platform.clipboard;
    two.editor.handleStateMenuResult (Editor::pasteProcessorsItem, &two.editor);
    for (int index = 0; index < ParamIndex::count; ++index)
        if (Editor::isProcessorsIndex (index))
        {
            EXPECT_EQ (two.text (index), one.text (index)) << index;
        }
    EXPECT_EQ (two.text (LandUM), latheBefore);
    // The host's side must follow as well: the wrapper holds the normalised value, not the -7.5 of
    // the parameter's own range.
    EXPECT_FLOAT_EQ (two.processor.getParameterWrapper (InputTrim)->getValue(), two.parameter (InputTrim).getNormalisedValue());

    // A single undo has to bring back the whole state text; with one step per parameter only the
    // last change would go.
    ASSERT_TRUE (two.processor.getParamController().undo());
    EXPECT_EQ (two.editor.makeStateCode(), stateBefore);
}

TEST_F (EditorStateMenuTest, APastedReferenceSetsItsParametersAndBadTextsChangeNothing)
{
    const auto before = editor().makeStateCode();
    // The last two carry a well-formed LandUM attribute, so it is the document type declaration
    // and the 300 nested elements that get the whole text refused.
    for (const juce::String& bad : { juce::String(), juce::String ("not xml"),
                                    juce::String ("<!DOCTYPE ZEMOrvane><ZEMOrvane LandUM=\"20\"/>"),
                                    "<ZEMOrvane LandUM=\"20\">" + juce::String::repeatedString ("<a>", 300) + juce::String::repeatedString ("</a>", 300) + "</ZEMOrvane>" })
    {
        editor().platform.clipboard = bad;
        editor().pasteStateFromClipboard();
        EXPECT_EQ (editor().makeStateCode(), before);
    }

    editor().platform.clipboard = "<ZEMOrvaneREF GrooveWidthPreset=\"Deep\" ImperialDistances=\"Imperial\" PitchModePreset=\"Fixed Pitch\" DiscDiameterType=\"7\"/>";
    editor().pasteStateFromClipboard();
    EXPECT_DOUBLE_EQ (parameter (ImperialDistances).getValue(), 1.0);
    EXPECT_DOUBLE_EQ (parameter (DiscDiameterType).getValue(), 0.0);
    EXPECT_DOUBLE_EQ (parameter (FixedPitchMode).getValue(), 1.0);
    EXPECT_NEAR (parameter (FixedPitchR_mm).getValue(), 6.0, 1e-6);
    // Imperial settings arrive in micrometres: 76.2 is 3 thousandths of an inch and 25.4 is one.
    // The fixed pitch of 6.0 is the same number as in the metric reference of the expansion test.
    EXPECT_NEAR (parameter (InitialGrooveWidthUM).getValue(), 76.2, 1e-6);
    EXPECT_NEAR (parameter (LandUM).getValue(), 25.4, 1e-6);
    EXPECT_NEAR (parameter (DiscDiameterMaxMM).getValue(), 168.0, 1e-6);
    EXPECT_NEAR (parameter (dBFS_for_0_dB).getValue(), -6.0, 1e-6);
    EXPECT_DOUBLE_EQ (parameter (HPType).getValue(), 0.0);
}
