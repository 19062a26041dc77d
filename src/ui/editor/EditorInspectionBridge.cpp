// The switch between the lathe page and the inspection page's two views.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "processor/CommandIds.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

void ZemOrvaneTwAudioProcessorEditor::updateDiscStatistics (int mode)
{
    inspectionPage.projectNameEditor.setText (productProcessor.getProjectName(), juce::dontSendNotification);
    if (productProcessor.getInspectionMode() == mode)
        return;

    // The groove ring stands still while the microscope shows a window of it.
    productProcessor.setInspectionMode (mode);
    productProcessor.sendCommand (CommandId::setGrooveRecording, mode != 1);

    const bool inspecting = mode == 1 || mode == 2;
    mainPage.setVisible (mode == 0);
    inspectionPage.setVisible (inspecting);
    pageBackground.inspectionShown = inspecting;
    if (inspecting)
    {
        inspectionPage.microscopeMode = mode == 1;
        inspectionPage.titleLabel.setText (mode == 1 ? "Microscope" : "Disc Statistics", juce::dontSendNotification);
        inspectionPage.setModeVisibility (mode == 1);
        inspectionPage.resized();
    }
    pageBackground.repaint();
}
