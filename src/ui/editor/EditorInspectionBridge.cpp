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
/** The lane of the 3D view's worker on which the groove snapshot is prepared. */
constexpr int grooveSnapshotLane = 1;
} // namespace

/** What the worker prepares for the groove microscope: the snapshot with its statistics, and
    the waveform of its levels. */
struct ZemOrvaneTwAudioProcessorEditor::PreparedGroove
{
    GrooveBuffer::Buffer::Ptr snapshot;
    InspectionPage::Waveform waveform;
};

void ZemOrvaneTwAudioProcessorEditor::updateDiscStatistics (int mode)
{
    inspectionPage.projectNameEditor.setText (productProcessor.getProjectName(), juce::dontSendNotification);
    if (productProcessor.getInspectionMode() == mode)
        return;

    // A snapshot still being prepared is not shown any more.
    inspectionPage.microscope.getPreparationThread().cancel (grooveSnapshotLane);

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
    auto& view = page.microscope;
    page.clearStatistics();
    // The play head's place in the project: it stays there when the new snapshot holds it.
    const double keptPlayHeadSec = page.playHeadOverlay.getPositionSec() + grooveStartSec;

    // The new snapshot is taken into the buffer the old one lives in: from here on nothing reads
    // the old one. The page shows its background and blanks until the new one is ready.
    view.setGroovePoints (nullptr, 0);
    grooveSnapshot = nullptr;
    page.showWaveform ({}, 1.0, grooveStartSec);

    // Copying a full ring of millions of points, its statistics and its waveform take far longer
    // than a frame: the view's worker prepares them, and the meters move on meanwhile.
    const double unevenness = paramController->getManager().getParameter (ParamIndex::LacquerUnevenness).getValue() / 100.0;
    view.getPreparationThread().post (grooveSnapshotLane, [this, unevenness, keptPlayHeadSec] (const PreparationThread::StopCheck& stop) {
        auto prepared = std::make_shared<PreparedGroove>();
        prepared->snapshot = productProcessor.takeGrooveSnapshot();
        if (prepared->snapshot == nullptr || stop.shouldStop())
            return PreparationThread::Delivery();

        auto& snapshot = *prepared->snapshot;
        groovesnapshot::prepare (snapshot, unevenness);
        if (groovesnapshot::isShowable (snapshot) && ! stop.shouldStop())
        {
            float* channels[] = { snapshot.lateralLevel.data(), snapshot.verticalLevel.data() };
            const juce::AudioBuffer<float> levels (channels, 2, (int) snapshot.fillCount);
            prepared->waveform = inspectionPage.makeWaveform (levels, snapshot.rate);
        }
        if (stop.shouldStop())
            return PreparationThread::Delivery();
        return PreparationThread::Delivery ([this, prepared, keptPlayHeadSec] { showPreparedGroove (*prepared, keptPlayHeadSec); });
    });
}

bool ZemOrvaneTwAudioProcessorEditor::isPreparingGrooveSnapshot() const
{
    return inspectionPage.microscope.getPreparationThread().isBusy (grooveSnapshotLane);
}

void ZemOrvaneTwAudioProcessorEditor::showPreparedGroove (PreparedGroove& prepared, double keptPlayHeadSec)
{
    auto& page = inspectionPage;
    auto& view = page.microscope;
    grooveSnapshot = prepared.snapshot;
    const auto& snapshot = *grooveSnapshot;

    const bool showable = groovesnapshot::isShowable (snapshot);
    const double rate = showable ? snapshot.rate : 1.0;
    const auto count = showable ? snapshot.fillCount : (std::uint64_t) 0;
    const double seconds = (double) count / rate;
    view.grooveDuration = seconds;
    view.dataRate = rate;
    view.setGroovePoints (&grooveSnapshot->points, count);
    view.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });
    page.softenedGroovePoints = groovesnapshot::softenedPointCount (rate);

    microscopeButton.setButtonText ("Inspect last " + ParameterText::formatFixed (seconds, 1) + " sec");

    const double newestSec = (double) snapshot.lastPosition / rate;
    const double startSec = ((double) snapshot.lastPosition - (double) count + 1.0) / rate;
    grooveStartSec = startSec;

    page.showWaveform (std::move (prepared.waveform), rate, startSec);
    page.setPlayHeadSec (0, startSec <= keptPlayHeadSec && keptPlayHeadSec <= newestSec ? keptPlayHeadSec - startSec : 0.0);
    page.setHotspotData (snapshot.minLand, snapshot.maxExcursion, snapshot.minWidth, snapshot.maxWidth, snapshot.maxVelocity, rate);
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
