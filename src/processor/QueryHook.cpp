/*
 * Answers numbered queries for the editor from the processor's live state. queryData turns one id
 * into a juce::var: captureQuery fills a QueryValue by id, and only afterwards is that value
 * converted. The groove snapshot is dealt with first because it relies on the groove buffer's own
 * lock, while the other ids read engine state that the callback lock guards. Most queries only
 * read, but the peak velocity query clears what it reports, the placement query remembers what it
 * last handed out, and the transport query may take a fresh transport reading when audio blocks
 * have ceased.
 */
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "processor/ParameterTable.h"

#include <cmath>
#include <utility>

namespace
{
/** Query ids of the editor's data interface. */
enum QueryId
{
    // The numbers are the interface itself, since queryData receives a plain int. Renumbering an
    // entry would make a caller receive a different quantity without any error.
    bypassState = 0,
    transport = 1,
    placementModel = 2,
    grooveSnapshot = 3,
    previewFill = 4,
    grooveSeconds = 5,
    sideSpans = 6,
    envelope = 7,
    correlation = 8,
    peakLevel = 9,
    rmsLevel = 10,
    outputPeaks = 11,
    heldVelocity = 12,
    peakVelocity = 13,
    coilHeating = 14,
    widthFollower = 15,
    pitch = 16,
    distortion = 17,
    noise = 18,
    headTemperature = 19,
    breakerTripped = 20,
    playheadRadius = 21,
    turntableAngle = 22,
    sideUsage = 23,
    spanSeconds = 24,
    freeRunningPosition = 25,
    excursionHighPassLift = 26,
    ellipticalLift = 27,
    velocityLowPassAmount = 28,
    velocityLevel = 29,
    velocityGains = 30,
    excursionLevel = 31,
    excursionGain = 32,
    widthLevel = 33,
    widthGain = 34
};

/** After this long without a block the audio thread is taken to have stopped. */
constexpr std::int32_t stoppedAfterMs = 200;
/** A host that stopped calling the audio thread this long while playing counts as stopped. */
constexpr std::int32_t stalledAfterMs = 1000;

/** A stereo pair as a list of two numbers. */
void setPair (QueryValue& out, const StereoFrame& frame) noexcept
{
    out.setPair (frame[0], frame[1]);
}

/** The mode of the transport in which the lathe runs on its own. */
constexpr std::int32_t freeRunning = 1;
} // namespace

// Must agree with the early return in captureQuery: an id reported here may not touch anything
// there that the callback lock guards.
bool ZemOrvaneTwAudioProcessor::isServedOutsideCallbackLock (int id) const noexcept
{
    return id == grooveSnapshot;
}

// Returns null while a remote connection exists, so callers have to test the pointer. The snapshot
// leaves with its statistics marked as not done.
GrooveBuffer::Buffer::Ptr ZemOrvaneTwAudioProcessor::takeGrooveSnapshot()
{
    if (hasRemoteConnection())
        return nullptr;
    auto snapshot = engine.lathe.grooveBuffer.takeSnapshot (engine.lathe.grooveBuffer.getSeed());
    snapshot->statisticsDone = false;
    return snapshot;
}

juce::var ZemOrvaneTwAudioProcessor::queryData (int id)
{
    // Sized for the longest list, the side spans, which take two numbers for each of the maximum
    // number of sides.
    QueryValue value (2 * LatheEngine::maximumSides);
    captureQuery (id, value);
    return value.toVar();
}

void ZemOrvaneTwAudioProcessor::captureQuery (int id, QueryValue& out)
{
    // Outside the callback lock (first, before anything the lock guards is read): the groove
    // buffer copies in chunks under its own lock.
    if (id == grooveSnapshot)
    {
        // With no snapshot, the output stays as the caller passed it in. The same holds for a
        // placement query with nothing to deliver and for an unknown id.
        if (auto snapshot = takeGrooveSnapshot())
            out.setObject (snapshot.get());
        return;
    }

    auto& lathe = engine.lathe;
    const auto& pitchComputer = lathe.pitchComputer;
    const auto& head = lathe.cutterHead;
    // Side usage, span seconds and the free-running position have a meaning only in this mode; in
    // the others they report 0.
    const bool free = lathe.playheadMode == freeRunning;

    switch (id)
    {
        case bypassState: out.set (blockBypassed); return;
        case transport: captureTransport (out); return;
        case placementModel: capturePlacementModel (out); return;

        // A fraction of the preview that is filled: 480 of 1920 samples gives 0.25. A preview
        // length of 0 reports 0 and avoids the division.
        case previewFill:
            // The lathe switched off has nothing to wait for.
            if (engine.latheRamp.closing)
                out.set (1.0);
            else
                out.set (pitchComputer.previewLength > 0 ? (double) pitchComputer.previewFill / (double) pitchComputer.previewLength
                                                         : 0.0);
            return;

        case grooveSeconds:
        {
            const double rate = lathe.grooveBuffer.rate;
            out.set (rate > 0.0 ? (double) lathe.grooveBuffer.getRing().fillCount / rate : 0.0);
            return;
        }

        case sideSpans:
        {
            // In seconds of the oversampled rate the sides are cut at, two numbers per side.
            out.startList();
            // In single-side mode the list stays empty, which differs from a list holding a span
            // of zeros.
            if (! singleSideMode)
            {
                // Side positions count oversampled samples. At 4 times 48000 Hz, sample 384000
                // lies at 2 seconds.
                const double oversampledRate = (double) engine.oversamplingFactor * engine.hostSampleRate;
                for (const auto& side : lathe.sides)
                {
                    out.add ((double) side->beginSample / oversampledRate);
                    out.add ((double) side->endSample / oversampledRate);
                }
            }
            return;
        }

        case envelope: setPair (out, lathe.analyser.envelope()); return;
        case correlation: out.set (lathe.analyser.correlation()); return;
        case peakLevel: setPair (out, lathe.analyser.peakLevel()); return;
        case rmsLevel: setPair (out, lathe.analyser.rmsLevel()); return;
        case outputPeaks: out.setPair (engine.peakHold.value[0], engine.peakHold.value[1]); return;

        case heldVelocity:
        {
            // The square root of two, the peak of a sine whose RMS is 1. A held value of 10 is
            // reported as about 14.14.
            constexpr double peakPerRms = 1.4142135623730951;
            out.setPair (head.heldVelocity[0] * peakPerRms, head.heldVelocity[1] * peakPerRms);
            return;
        }

        // Each query starts a new measuring period: a second one straight after it returns 0 for
        // both channels, so two independent readers would take peaks from each other.
        case peakVelocity:
        {
            // Read and cleared under the callback lock, so no peak of the audio thread slips in between.
            auto& peaks = lathe.cutterHead.peakVelocity;
            out.setPair (std::exchange (peaks[0], 0.0), std::exchange (peaks[1], 0.0));
            return;
        }

        case coilHeating: out.setPair (head.coilHeating[0], head.coilHeating[1]); return;
        case widthFollower: out.set (lathe.widthFollower); return;
        case pitch: out.set (pitchComputer.pitch); return;

        case distortion:
        {
            // Each part is the square root of its stored value, halved; playback counts only for
            // pickup types 2 to 4. A cut value of 0.04 gives 0.1, and a playback value of 0.01
            // adds 0.05, making 0.15.
            double ratio = 0.5 * std::sqrt (lathe.cutDistortion);
            if (lathe.pickupType >= 2 && lathe.pickupType <= 4)
                ratio += 0.5 * std::sqrt (lathe.playbackDistortion);
            out.set (ratio);
            return;
        }

        case noise: out.set (std::sqrt (lathe.playbackNoise)); return;
        case headTemperature: out.set (head.headTemperature); return;
        case breakerTripped: out.set (head.breakerTripped); return;

        case playheadRadius:
        {
            const auto* side = lathe.selectedModel();
            if (side == nullptr)
            {
                out.set (0.0);
                return;
            }
            // The parameter runs as a percentage from the outer radius inwards: 0 gives the outer
            // radius, 100 the inner one, and 50 the middle between them.
            const double p = getParamController().getManager().getParameter (ParamIndex::HostPlayheadDiscPos).getProcessingValue();
            out.set (side->outerRadius + (side->outerRadius - side->innerRadius) * (p / -100.0));
            return;
        }

        case turntableAngle:
        {
            // A side whose rate was never configured has no revolution: it stands at 0 degrees.
            const auto* side = lathe.selectedModel();
            const auto perRevolution = side != nullptr ? (std::int64_t) side->samplesPerRevolution : 0;
            if (perRevolution <= 0)
                out.set (0.0);
            else
                out.set ((double) (lathe.freePosition % perRevolution) / (double) perRevolution * 360.0);
            // The remainder keeps only the part of the current turn: position 2250 with 1000
            // samples per revolution leaves 250, or 90 degrees.
            return;
        }

        case sideUsage: out.set (free ? lathe.sideUsage : 0.0); return;
        case spanSeconds: out.set (free ? lathe.spanSeconds : 0.0); return;

        case freeRunningPosition:
        {
            const auto* side = lathe.selectedModel();
            if (! free || pitchComputer.radius == 0.0 || side == nullptr)
            {
                out.set ((juce::int64) 0);
                return;
            }
            // Scales the free position by the radius already travelled over the size of the
            // computed radius, then converts to host samples. Position 96000 with a ratio of 0.5
            // gives 48000, and 4 times oversampling makes it 12000. The radius was tested against
            // 0 above, and the lower bound of 1 on the factor prevents an integer division by
            // zero.
            const auto t = (std::int64_t) ((double) lathe.freePosition
                                           * ((side->outerRadius - lathe.freeRadius) / std::abs (pitchComputer.radius)));
            out.set ((juce::int64) (t / (std::int64_t) std::max (engine.oversamplingFactor, 1u)));
            return;
        }

        case excursionHighPassLift: out.set (engine.excursionHighPassDetector.displayValue); return;
        case ellipticalLift: out.set (engine.ellipticalDetector.displayValue); return;
        case velocityLowPassAmount: out.set (engine.velocityLowPass.displayValue); return;
        case velocityLevel: out.set (engine.velocityLimiter.velocityLevel()); return;
        case velocityGains: setPair (out, engine.velocityLimiter.gainMeter()); return;

        // A fixed pitch other than 0 selects the two-channel detector, whose channels are
        // averaged: 0.2 and 0.4 show as 0.3. Otherwise the limiter supplies the value. The gain
        // query below makes the same choice, so that level and gain describe the same stage.
        case excursionLevel:
            if (lathe.fixedPitch != 0.0)
                out.set (0.5 * (engine.excursionDetector.inputLevel (0) + engine.excursionDetector.inputLevel (1)));
            else
                out.set (engine.excursionLimiter.inputLevel());
            return;

        case excursionGain:
            if (lathe.fixedPitch != 0.0)
                out.set (0.5 * (engine.excursionDetector.gainReductionMeter (0) + engine.excursionDetector.gainReductionMeter (1)));
            else
                out.set (engine.excursionLimiter.gainReductionMeter());
            return;

        case widthLevel: out.set (2.0 * engine.widthLimiter.inputLevel()); return;
        case widthGain: out.set (engine.widthLimiter.gainReductionMeter()); return;

        default:
            return;
    }
}

void ZemOrvaneTwAudioProcessor::captureTransport (QueryValue& out)
{
    const auto now = millisecondClock();
    const auto sinceBlock = (std::int32_t) (now - blockStartMs);

    // The audio thread stopped: the transport is read here; a host without a position leaves
    // the last reading.
    if (sinceBlock > stoppedAfterMs)
    {
        // readTransport clears positionValid when the play head offers no position. Restoring the
        // earlier flag keeps the last seconds and playing state in use instead of switching to the
        // sample counter. A successful reading replaces them, and the checks below then see the
        // new values.
        const bool wasValid = positionValid;
        if (! readTransport().has_value())
            positionValid = wasValid;
    }

    double seconds;
    bool playing;
    int fromPlayHead;

    if (positionValid)
    {
        seconds = positionSeconds;
        playing = hostPlaying;
        fromPlayHead = 1;
    }
    else
    {
        // Without a host position, time is the count of processed samples: 96000 at 48000 Hz is 2
        // seconds.
        seconds = (double) sampleCounter / getPreparedSampleRate();
        playing = getReaperConnection().isAudioRunning (isPrepared());
        fromPlayHead = 0;
    }

    // The host stopped calling the audio thread while it played.
    if (hostPlaying && sinceBlock > stalledAfterMs)
    {
        // Overrides even a valid position. At 1500 ms since the last block with hostPlaying set,
        // the reply keeps its seconds but says not playing, with a source flag of 0.
        playing = false;
        fromPlayHead = 0;
    }

    // The reader depends on this order: seconds, playing, then 1 for a play head position or 0
    // otherwise.
    out.startList();
    out.add (seconds);
    out.add (playing);
    out.add (fromPlayHead);
}

void ZemOrvaneTwAudioProcessor::capturePlacementModel (QueryValue& out)
{
    if (hasRemoteConnection())
        return;

    auto* side = engine.lathe.selectedModel();
    if (side == nullptr)
        return;

    const auto* last = static_cast<const CoarsePlacementModel*> (lastPlacementModel);
    // The model handed out last goes in for comparison; a null result means there is nothing to
    // send for this query.
    auto model = side->publishPlacement (last);
    if (model == nullptr)
    {
        // Nothing finished yet: the next placement is new to the editor whatever it is.
        if (! side->hasFinishedPlacement())
            lastPlacementModel = nullptr;
        return;
    }

    // Remembered so that the next query passes it to publishPlacement as the one the editor
    // already has.
    lastPlacementModel = model.get();
    out.setObject (model.get());
}
