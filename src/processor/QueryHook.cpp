#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "processor/ParameterTable.h"

#include <cmath>
#include <utility>

namespace
{
/** Query ids of the editor's data interface. */
enum QueryId
{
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

juce::var pair (double first, double second)
{
    juce::Array<juce::var> values;
    values.add (first);
    values.add (second);
    return values;
}

juce::var pair (const StereoFrame& frame)
{
    return pair (frame[0], frame[1]);
}

/** The mode of the transport in which the lathe runs on its own. */
constexpr std::int32_t freeRunning = 1;
} // namespace

bool ZemOrvaneTwAudioProcessor::isServedOutsideCallbackLock (int id) const noexcept
{
    return id == grooveSnapshot;
}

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
    // Outside the callback lock (first, before anything the lock guards is read): the groove
    // buffer copies in chunks under its own lock.
    if (id == grooveSnapshot)
    {
        if (auto snapshot = takeGrooveSnapshot())
            return juce::var (snapshot.get());
        return {};
    }

    auto& lathe = engine.lathe;
    const auto& pitchComputer = lathe.pitchComputer;
    const auto& head = lathe.cutterHead;
    const bool free = lathe.playheadMode == freeRunning;

    switch (id)
    {
        case bypassState:
            return blockBypassed;

        case transport:
            return queryTransport();

        case placementModel:
            return queryPlacementModel();

        case previewFill:
            // The lathe switched off has nothing to wait for.
            if (engine.latheRamp.closing)
                return 1.0;
            return pitchComputer.previewLength > 0 ? (double) pitchComputer.previewFill / (double) pitchComputer.previewLength
                                                   : 0.0;

        case grooveSeconds:
        {
            const double rate = lathe.grooveBuffer.rate;
            return rate > 0.0 ? (double) lathe.grooveBuffer.getRing().fillCount / rate : 0.0;
        }

        case sideSpans:
        {
            juce::Array<juce::var> spans;
            if (! singleSideMode)
            {
                std::vector<std::pair<double, double>> sides;
                engine.getSideSpans (sides);
                for (const auto& [begin, end] : sides)
                {
                    spans.add (begin);
                    spans.add (end);
                }
            }
            return spans;
        }

        case envelope: return pair (lathe.analyser.envelope());
        case correlation: return lathe.analyser.correlation();
        case peakLevel: return pair (lathe.analyser.peakLevel());
        case rmsLevel: return pair (lathe.analyser.rmsLevel());
        case outputPeaks: return pair (engine.peakHold.value[0], engine.peakHold.value[1]);

        case heldVelocity:
        {
            constexpr double peakPerRms = 1.4142135623730951;
            return pair (head.heldVelocity[0] * peakPerRms, head.heldVelocity[1] * peakPerRms);
        }

        case peakVelocity:
        {
            // Read and cleared under the callback lock, so no peak of the audio thread slips in between.
            auto& peaks = lathe.cutterHead.peakVelocity;
            return pair (std::exchange (peaks[0], 0.0), std::exchange (peaks[1], 0.0));
        }

        case coilHeating: return pair (head.coilHeating[0], head.coilHeating[1]);
        case widthFollower: return lathe.widthFollower;
        case pitch: return pitchComputer.pitch;

        case distortion:
        {
            double ratio = 0.5 * std::sqrt (lathe.cutDistortion);
            if (lathe.pickupType >= 2 && lathe.pickupType <= 4)
                ratio += 0.5 * std::sqrt (lathe.playbackDistortion);
            return ratio;
        }

        case noise: return std::sqrt (lathe.playbackNoise);
        case headTemperature: return head.headTemperature;
        case breakerTripped: return head.breakerTripped;

        case playheadRadius:
        {
            const auto* side = lathe.selectedModel();
            if (side == nullptr)
                return 0.0;
            const double p = getParamController().getManager().getParameter (ParamIndex::HostPlayheadDiscPos).getProcessingValue();
            return side->outerRadius + (side->outerRadius - side->innerRadius) * (p / -100.0);
        }

        case turntableAngle:
        {
            // A side whose rate was never configured has no revolution: it stands at 0 degrees.
            const auto* side = lathe.selectedModel();
            const auto perRevolution = side != nullptr ? (std::int64_t) side->samplesPerRevolution : 0;
            if (perRevolution <= 0)
                return 0.0;
            return (double) (lathe.freePosition % perRevolution) / (double) perRevolution * 360.0;
        }

        case sideUsage: return free ? lathe.sideUsage : 0.0;
        case spanSeconds: return free ? lathe.spanSeconds : 0.0;

        case freeRunningPosition:
        {
            const auto* side = lathe.selectedModel();
            if (! free || pitchComputer.radius == 0.0 || side == nullptr)
                return (juce::int64) 0;
            const auto t = (std::int64_t) ((double) lathe.freePosition
                                           * ((side->outerRadius - lathe.freeRadius) / std::abs (pitchComputer.radius)));
            return (juce::int64) (t / (std::int64_t) std::max (engine.oversamplingFactor, 1u));
        }

        case excursionHighPassLift: return engine.excursionHighPassDetector.displayValue;
        case ellipticalLift: return engine.ellipticalDetector.displayValue;
        case velocityLowPassAmount: return engine.velocityLowPass.displayValue;
        case velocityLevel: return engine.velocityLimiter.velocityLevel();
        case velocityGains: return pair (engine.velocityLimiter.gainMeter());

        case excursionLevel:
            if (lathe.fixedPitch != 0.0)
                return 0.5 * (engine.excursionDetector.inputLevel (0) + engine.excursionDetector.inputLevel (1));
            return engine.excursionLimiter.inputLevel();

        case excursionGain:
            if (lathe.fixedPitch != 0.0)
                return 0.5 * (engine.excursionDetector.gainReductionMeter (0) + engine.excursionDetector.gainReductionMeter (1));
            return engine.excursionLimiter.gainReductionMeter();

        case widthLevel: return 2.0 * engine.widthLimiter.inputLevel();
        case widthGain: return engine.widthLimiter.gainReductionMeter();

        default:
            return {};
    }
}

juce::var ZemOrvaneTwAudioProcessor::queryTransport()
{
    const auto now = millisecondClock();
    const auto sinceBlock = (std::int32_t) (now - blockStartMs);

    // The audio thread stopped: the transport is read here; a host without a position leaves
    // the last reading.
    if (sinceBlock > stoppedAfterMs)
    {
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
        seconds = (double) sampleCounter / getPreparedSampleRate();
        playing = getReaperConnection().isAudioRunning (isPrepared());
        fromPlayHead = 0;
    }

    // The host stopped calling the audio thread while it played.
    if (hostPlaying && sinceBlock > stalledAfterMs)
    {
        playing = false;
        fromPlayHead = 0;
    }

    juce::Array<juce::var> result;
    result.add (seconds);
    result.add (playing);
    result.add (fromPlayHead);
    return result;
}

juce::var ZemOrvaneTwAudioProcessor::queryPlacementModel()
{
    if (hasRemoteConnection())
        return {};

    auto* side = engine.lathe.selectedModel();
    if (side == nullptr)
        return {};

    const auto* last = static_cast<const CoarsePlacementModel*> (lastPlacementModel);
    auto model = side->publishPlacement (last);
    if (model == nullptr)
    {
        // Nothing finished yet: the next placement is new to the editor whatever it is.
        if (! side->hasFinishedPlacement())
            lastPlacementModel = nullptr;
        return {};
    }

    lastPlacementModel = model.get();
    return juce::var (model.get());
}
