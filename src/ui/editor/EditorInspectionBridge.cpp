// The switch between the lathe page and the inspection page's two views, and the data each
// view gets: the prepared groove snapshot in the microscope, the side's placement model in the
// disc statistics.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "processor/CommandIds.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/editor/GrooveSnapshotPreparation.h"
#include "ui/inspection/InspectionHandOver.h"
#include "framework/parameters/ParameterText.h"

namespace
{
constexpr int grooveSnapshotQuery = 3;
} // namespace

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
        showInspectionMode (mode == 1);
    pageBackground.repaint();

    if (mode == 1)
        showGrooveSnapshot();
    else if (mode == 2)
        refreshInspectionData (false);

    if (currentOverlay != nullptr)
        registerHelpRegions (currentOverlay.get());
}

void ZemOrvaneTwAudioProcessorEditor::showInspectionMode (bool grooveMicroscope)
{
    auto& page = inspectionPage;
    page.switchMode (grooveMicroscope);
    page.restoreViewSettings();
    page.microscope.resetAnimation();

    // The page applies the selected category again once the clicks arrive.
    for (auto category : { StatisticCategory::width, StatisticCategory::excursion, StatisticCategory::velocity, StatisticCategory::land })
        if (auto& button = page.categoryButtons[(std::size_t) category]; button.getToggleState())
            button.triggerClick();
    page.resized();
}

void ZemOrvaneTwAudioProcessorEditor::showGrooveSnapshot()
{
    auto& page = inspectionPage;
    page.clearStatistics();
    if (! productProcessor.queryNow (grooveSnapshotQuery))
        return;
    GrooveBuffer::Buffer::Ptr snapshot = dynamic_cast<GrooveBuffer::Buffer*> (productProcessor.getQueryResult (grooveSnapshotQuery).getObject());
    if (snapshot == nullptr)
        return;

    const bool showable = groovesnapshot::isShowable (*snapshot);
    const double rate = showable ? snapshot->rate : 1.0;
    const auto count = showable ? snapshot->fillCount : (std::uint64_t) 0;
    const double unevenness = paramController->getManager().getParameter (ParamIndex::LacquerUnevenness).getValue() / 100.0;

    // Prepared before the hand-over: a new snapshot is not the view's yet, and one it already
    // shows was prepared when it came.
    groovesnapshot::prepare (*snapshot, unevenness);

    // The view builds its meshes on this thread, but it offers its mesh lock for exactly this
    // hand-over: points and count change together under it.
    {
        const juce::ScopedLock lock (page.microscope.meshLock);
        grooveSnapshot = snapshot;
        page.microscope.groovePoints = &grooveSnapshot->points;
        page.microscope.groovePointCount = count;
    }
    page.softenedGroovePoints = groovesnapshot::softenedPointCount (rate);

    const double seconds = (double) count / rate;
    const auto text = "Inspect last " + ParameterText::formatFixed (seconds, 1) + " sec";
    microscopeButton.setButtonText (text);

    const double newestSec = (double) snapshot->lastPosition / rate;
    const double startSec = ((double) snapshot->lastPosition - (double) count + 1.0) / rate;
    const double playHeadSec = page.playHeadOverlay.getPositionSec() + grooveStartSec;
    grooveStartSec = startSec;

    page.microscope.grooveDuration = seconds;
    page.microscope.dataRate = rate;
    page.microscope.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });

    float* channels[] = { grooveSnapshot->lateralLevel.data(), grooveSnapshot->verticalLevel.data() };
    grooveSignal.setDataToReferTo (channels, 2, (int) count);
    page.updateWaveform (grooveSignal, rate, startSec);
    page.setPlayHeadSec (0, startSec <= playHeadSec && playHeadSec <= newestSec ? playHeadSec - startSec : 0.0);
    page.setHotspotData (snapshot->minLand, snapshot->maxExcursion, snapshot->minWidth, snapshot->maxWidth,
                         snapshot->maxVelocity, rate);
}

void ZemOrvaneTwAudioProcessorEditor::refreshInspectionData (bool keepPlayHead)
{
    auto& page = inspectionPage;
    const double keptPlayHeadSec = page.playHeadOverlay.getPositionSec();
    page.clearStatistics();

    auto& manager = paramController->getManager();
    const bool synced = manager.getParameter (ParamIndex::HostPlayHeadSync).getBoolValue();
    const double rpm = ZemOrvaneTwAudioProcessor::rpmFor (manager.getParameter (ParamIndex::DiscSpeedRPM).getIntValue());
    // Built outside the view's mesh lock, which only covers the swap; the old records go after it.
    std::vector<CoarseRecord> records;
    if (synced && coarseModel != nullptr)
        records = makeCoarseRecords (*coarseModel, rpm);
    {
        const juce::ScopedLock lock (page.microscope.meshLock);
        coarseRecords.swap (records);
        page.microscope.coarseRecords = &coarseRecords;
    }
    page.microscope.dataRate = coarseRecordsPerSecond;
    page.microscope.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });

    if (! synced || coarseModel == nullptr)
    {
        // The strip empties too rather than keep another side's or an earlier model's data.
        coarseSeries.setSize (juce::jmax (1, coarseSeries.getNumChannels()), 0);
        page.updateWaveform (coarseSeries, coarseRecordsPerSecond, seenSideBegin);
        page.setPlayHeadSec (0, 0.0);
        return;
    }

    page.updateInfoArea();
    coarseSeries = makeStatisticsWaveform (coarseRecords, page.categoryNormalisers);
    page.updateWaveform (coarseSeries, coarseRecordsPerSecond, seenSideBegin);
    page.setPlayHeadSec (0, keepPlayHead ? keptPlayHeadSec : lastRelativePosition);
    page.setHotspotData (coarseModel->minLand, coarseModel->maxExcursion, coarseModel->minWidth, coarseModel->maxWidth,
                         coarseModel->maxVelocity, coarseRecordsPerSecond);
    productProcessor.refreshHostDisplay();
    page.microscope.updateView (false, true);
}

void ZemOrvaneTwAudioProcessorEditor::showSelectedSideModel()
{
    // The side's model may have reached a poll before the side showed here, and the processor
    // answers only a model it has not handed out yet unless asked to. A side without a finished
    // model shows none rather than the side before it.
    productProcessor.sendCommand (CommandId::rearmPlacementModel, {});
    coarseModel = nullptr;
    refreshRequested();
    if (coarseModel == nullptr)
        refreshInspectionData (false);
}
