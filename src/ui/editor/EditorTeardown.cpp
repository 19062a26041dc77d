// The main editor's teardown.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DistanceParameter.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

ZemOrvaneTwAudioProcessorEditor::~ZemOrvaneTwAudioProcessorEditor()
{
    destroying = true;
    // Its jobs use the processor, the page and the editor: it stops before any of them goes.
    inspectionPage.microscope.getPreparationThread().stop();

    coarseModel = nullptr;
    productProcessor.sendCommand (13, false);
    infoBubble.removeFromDesktop();

    // The members go in reverse order of declaration: the panels before the controls they
    // show, every component before the look-and-feels; nothing here pumps the message loop, so
    // no frame reaches the editor before the framework base stops its frames.
}
