#pragma once

#include "lathe/GrooveBuffer.h"
#include "ui/inspection/InspectionHandOver.h"
#include "ui/inspection/InspectionPage.h"

#include <vector>

namespace testsupport
{
/** Plays the main editor's part towards an InspectionPage: it switches the page's mode, keeps
    the data the page and its 3D view point at and hands it over in the editor's order.
    [message thread] */
class InspectionDriver
{
public:
    explicit InspectionDriver (InspectionPage& pageToDrive) : page (pageToDrive) {}

    /** The view's worker may still be reading the snapshot's points: it lets go of them before
        the snapshot goes, as the editor stops the worker before its snapshot goes. */
    ~InspectionDriver() { page.microscope.setGroovePoints (nullptr, 0); }

    /** Shows the page in a mode: true the groove microscope, false the disc statistics. */
    void switchMode (bool grooveMicroscope)
    {
        page.microscope.resetAnimation();
        page.switchMode (grooveMicroscope);
    }

    /** New groove data in the groove microscope mode: the snapshot's points in use and its sum
        and difference signals, then the hotspots of its trackers. */
    void showGroove (GrooveBuffer::Buffer::Ptr newSnapshot, double startSec)
    {
        page.clearStatistics();
        page.microscope.setGroovePoints (nullptr, 0);
        snapshot = newSnapshot;
        const auto count = (int) snapshot->fillCount;
        page.microscope.grooveDuration = (double) count / snapshot->rate;
        page.microscope.dataRate = snapshot->rate;
        page.microscope.setGroovePoints (&snapshot->points, snapshot->fillCount);
        page.microscope.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });

        float* channels[] = { snapshot->lateralLevel.data(), snapshot->verticalLevel.data() };
        waveform = juce::AudioBuffer<float> (channels, 2, count);
        page.updateWaveform (waveform, snapshot->rate, startSec);
        page.setHotspotData (snapshot->minLand, snapshot->maxExcursion, snapshot->minWidth, snapshot->maxWidth,
                             snapshot->maxVelocity, snapshot->rate);
    }

    /** New disc statistics of the side shown. */
    void showDiscStatistics (const CoarsePlacementModel& model, double rpm, double startSec)
    {
        page.clearStatistics();
        page.applyStatisticCategory();
        {
            const juce::ScopedLock lock (page.microscope.meshLock);
            records = makeCoarseRecords (model, rpm);
            page.microscope.coarseRecords = &records;
        }
        page.microscope.dataRate = coarseRecordsPerSecond;
        page.microscope.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });
        page.microscope.updateView (false, true);
        waveform = makeStatisticsWaveform (records, page.categoryNormalisers);
        page.updateWaveform (waveform, coarseRecordsPerSecond, startSec);
        page.setHotspotData (model.minLand, model.maxExcursion, model.minWidth, model.maxWidth, model.maxVelocity,
                             coarseRecordsPerSecond);
    }

    GrooveBuffer::Buffer::Ptr snapshot;
    std::vector<CoarseRecord> records;
    juce::AudioBuffer<float> waveform;

private:
    InspectionPage& page;
};
} // namespace testsupport
