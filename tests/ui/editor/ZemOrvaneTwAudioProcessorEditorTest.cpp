/*
 * Opens the editor through the processor and checks its type, its size and that the centre of its
 * first picture is black.
 */
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/GuiSnapshot.h"
#include "support/ProcessorHarness.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

TEST (ZemOrvaneTwAudioProcessorEditor, OpensAtItsDesignSize)
{
    testsupport::ScopedDataFolder dataFolder;
    ZemOrvaneTwAudioProcessor processor (testsupport::ProcessorHarness::testOptions());
    ASSERT_TRUE (processor.hasEditor());

    // The caller owns the returned editor. Declared after the processor, the pointer deletes it
    // first, while the processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<ZemOrvaneTwAudioProcessorEditor*> (editor.get()), nullptr);
    // The framework editor with its toolbar under the curtain of the first frames.
    ASSERT_NE (dynamic_cast<QuorvaneEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());

    const auto image = testsupport::snapshot (*editor);
    testsupport::writeArtefact (image);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 400, 328));
    // (200, 164) is the centre of the 400 x 328 image.
    EXPECT_TRUE (testsupport::pixelIs (image, 200, 164, juce::Colours::black));
}
