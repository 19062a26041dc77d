#pragma once

#include "core/MessagePump.h"
#include "ui/view3d/MicroscopeComponent.h"

#include <vector>

namespace testsupport
{
/** Plays the main editor's part towards a MicroscopeComponent: it keeps the groove points and
    coarse records the view points at, hands them over with their rates and flags, switches the
    mode and sets the disc's size and speed, as the editor does. [message thread] */
class MicroscopeDriver
{
public:
    explicit MicroscopeDriver (MicroscopeComponent& viewToDrive) : view (viewToDrive) {}

    /** The view's worker may still be reading the points: it lets go of them before they go. */
    ~MicroscopeDriver() { view.setGroovePoints (nullptr, 0); }

    /** New groove data: the points, all of them to use, at `pointsPerSecond`. The view lets go
        of the old points before they are replaced, as a mesh build may be reading them; it
        builds the new mesh on its worker (waitForGrooveMesh). */
    void showGroove (std::vector<GroovePoint> newPoints, double pointsPerSecond)
    {
        view.setGroovePoints (nullptr, 0);
        points = std::move (newPoints);
        view.grooveDuration = (double) points.size() / pointsPerSecond;
        view.dataRate = pointsPerSecond;
        view.setGroovePoints (&points, points.size());
        view.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });
    }

    /** Pumps the message loop until the view has published the groove mesh it builds. */
    bool waitForGrooveMesh (int limitMs = 30000)
    {
        return messagepump::pumpUntil ([this] { return ! view.isBuildingGrooveMesh(); }, limitMs);
    }

    /** New coarse data for the disc statistics mode; the view updates and rebuilds. */
    void showCoarse (std::vector<CoarseRecord> newRecords)
    {
        {
            const juce::ScopedLock lock (view.meshLock);
            records = std::move (newRecords);
            view.coarseRecords = &records;
        }
        view.dataRate = coarseRecordsPerSecond;
        view.changeInputs ([] (ViewFrameInputs& in) { in.staticMeshesDirty = true; });
        view.updateView (false, true);
    }

    /** Shows the page in a mode: true the groove microscope, false the disc statistics. */
    void switchMode (bool grooveMicroscope)
    {
        view.resetAnimation();
        view.changeInputs ([grooveMicroscope] (ViewFrameInputs& in) {
            in.grooveMicroscopeMode = grooveMicroscope;
            in.skipNextFrame = true;
        });
    }

    /** The disc's radius in metres (the editor takes it from the disc-size table). */
    void setDiscRadius (float radius)
    {
        view.changeInputs ([radius] (ViewFrameInputs& in) {
            in.discRadius = radius;
            in.staticMeshesDirty = true;
        });
    }

    std::vector<GroovePoint> points;
    std::vector<CoarseRecord> records;

private:
    MicroscopeComponent& view;
};
} // namespace testsupport
