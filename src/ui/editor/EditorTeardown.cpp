// The main editor's teardown and its frame entry.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/ParameterTable.h"
#include "framework/presets/ParamController.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

ZemOrvaneTwAudioProcessorEditor::~ZemOrvaneTwAudioProcessorEditor()
{
    destroying = true;

    coarseModel = nullptr;
    productProcessor.sendCommand (13, false);
    infoBubble.removeFromDesktop();

    // The members go in reverse order of declaration: the panels before the controls they
    // show, every component before the look-and-feels; nothing here pumps the message loop, so
    // no frame reaches the editor before the framework base stops its frames.
}

void ZemOrvaneTwAudioProcessorEditor::frameCallback()
{
    if (destroying)
        return;

    // The panels for the host sync (or a pending refresh), and the layout that goes with them.
    auto& hostSync = paramController->getManager().getParameter (ParamIndex::HostPlayHeadSync);
    if (hostSync.testAndClearChangeBits (Parameter::editorChange) || pendingPanelRefresh)
    {
        pendingPanelRefresh = false;
        updatePanelVisibility();
        if (! hostSync.getBoolValue())
            infoBubble.setVisible (false);
        resized();
    }

    // The processor-only mode: its controls, the backdrop and the window's size.
    auto& processorOnly = paramController->getManager().getParameter (ParamIndex::ProcessorOnly);
    if (processorOnly.testAndClearChangeBits (Parameter::editorChange))
    {
        processorsOnly.setSelectedId (processorOnly.getBoolValue() ? 2 : 1, juce::dontSendNotification);
        pageBackground.processorOnly = processorOnly.getBoolValue();
        pageBackground.repaint();
        updatePanelVisibility();
        setUIScale (uiScale);
    }

    breakerIndicator.setVisible (breakerTripped);

    QuorvaneEditor::frameCallback();
}
