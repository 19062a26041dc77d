// The processor's background threads (the refresh of the placement models and the analysis of
// audio files), and its destruction, which stops them and may hand the recorded slots of an
// instance that only ever rendered offline to a live instance of the same project.

#include "processor/ProcessorThreads.h"

#include "core/HeldLockWork.h"
#include "framework/processor/InstanceNameRegistry.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"

#include <cmath>
#include <set>

namespace
{
/** How long the refresh thread waits between two rounds. */
constexpr int refreshPeriodMilliseconds = 200;

/** The product instances that may receive a hand-over: entered at the end of construction,
    left at the start of destruction, so that a sibling being destroyed is never chosen (the
    framework's registry still lists it until its base destructor runs). Guarded by the
    registry's mutex. */
std::set<const QuorvaneAudioProcessor*>& openInstances()
{
    static std::set<const QuorvaneAudioProcessor*> instances;
    return instances;
}
} // namespace

bool stopWithinBound (juce::Thread& thread, int boundMs)
{
    thread.signalThreadShouldExit();
    thread.notify();
    if (thread.waitForThreadToExit (boundMs))
        return true;

    juce::Logger::writeToLog ("ZEM Orvane: the \"" + thread.getThreadName() + "\" thread did not stop within "
                              + juce::String (boundMs) + " ms; it is stopped by force");
    thread.stopThread (0);
    return false;
}

//==============================================================================
ZemOrvaneTwAudioProcessor::RefreshThread::RefreshThread (LatheEngine& engineToRefresh)
    : juce::Thread ("model", 0)
    , engine (&engineToRefresh)
{
}

ZemOrvaneTwAudioProcessor::RefreshThread::~RefreshThread()
{
    stopThread (-1);
}

void ZemOrvaneTwAudioProcessor::RefreshThread::run()
{
    for (;;)
    {
        // A notification (stopThread sends one) ends the thread; a timed-out wait runs a round.
        if (wait (refreshPeriodMilliseconds) || threadShouldExit())
            return;

        // The groove ring's pages ahead of the audio thread, before the round can keep this
        // thread waiting for the mutex.
        engine->lathe.grooveBuffer.makeResidentAhead();

        const juce::ScopedNoDenormals noDenormals;
        const juce::ScopedLock lock (processorMutex);

        // A side whose model has not changed only looks at its dirty flag.
        for (auto& side : engine->lathe.sides)
            side->refresh();
    }
}

//==============================================================================
ZemOrvaneTwAudioProcessor::AnalyzerThread::AnalyzerThread (ZemOrvaneTwAudioProcessor& owner,
                                                           std::unique_ptr<juce::AudioFormatReader> fileReader)
    : juce::Thread ("analyzer")
    , processor (owner)
    , reader (std::move (fileReader))
{
}

ZemOrvaneTwAudioProcessor::AnalyzerThread::~AnalyzerThread()
{
    stopThread (-1);
    reader.reset();
}

std::int64_t ZemOrvaneTwAudioProcessor::AnalyzerThread::framesToRead() const noexcept
{
    const double longest = std::floor (GrooveModel::longestSideSeconds * reader->sampleRate);
    return std::min<std::int64_t> (reader->lengthInSamples, (std::int64_t) longest);
}

void ZemOrvaneTwAudioProcessor::AnalyzerThread::run()
{
    const std::int64_t length = framesToRead();
    const double fileRate = reader->sampleRate;

    // The parameters are read without a lock: a change meanwhile only changes what the model is
    // configured with, never the slot summaries the analysis produces.
    GrooveModel model;
    model.configure (0, length, processor.currentRpm(), processor.currentPreviewFraction(), fileRate);

    SideLevelTrack levels;
    levels.slotLength = SideLevelTrack::slotLengthFor (fileRate);
    if (levels.slotLength > 0)
        levels.slots.resize (SideLevelTrack::slotCountFor (length, fileRate));
    restoreLevelSlots (levels, {});

    juce::AudioBuffer<float> buffer (2, blockFrames);
    StereoBlock block;

    for (std::int64_t start = 0; start < length; start += blockFrames)
    {
        if (threadShouldExit())
            break;

        const int n = (int) std::min<std::int64_t> (blockFrames, length - start);
        buffer.clear();
        reader->read (&buffer, 0, n, start, true, true);

        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (1);

        for (int done = 0; done < n; done += StereoBlock::maxFrames)
        {
            block.count = std::min (StereoBlock::maxFrames, n - done);

            for (int i = 0; i < block.count; ++i)
            {
                const double l = left[done + i];
                const double r = right[done + i];
                block[i] = { l, r };

                double lateral = (l + r) * 0.5;
                double vertical = (l - r) * 0.5;
                model.sideFilter.processFrame (lateral, vertical);
                model.writeSample (start + done + i, lateral, vertical);
            }

            levels.accumulate (block, start + done);
        }
    }

    juce::MemoryBlock audio;
    {
        const juce::ScopedLock lock (model.sideMutex);
        GrooveModel::snapshotSlots (audio, model.live);
    }

    install (audio, levels, (double) length / fileRate);

    // The audio thread applies the disc speed and the new span at its next dispatch.
    processor.getParamController().getManager().getParameter (ParamIndex::DiscSpeedRPM).setChangeBits (Parameter::processorChange);
}

void ZemOrvaneTwAudioProcessor::AnalyzerThread::install (const juce::MemoryBlock& audio, const SideLevelTrack& levels,
                                                         double seconds)
{
    auto& p = processor;
    const auto levelSlots = convertToFloatVector (levels.slots);

    // The side's model is built with the file's slots and levels while the audio runs on; under
    // the locks it only moves in, and what it replaces goes back to the system after them.
    int side = 0;
    bool singleSide = true;
    PreparedSide prepared;
    std::pair<double, double> span;
    {
        const juce::ScopedLock processorLock (p.getProcessorMutex());
        singleSide = p.singleSideMode;
        side = singleSide ? 0 : p.selectedSideIndex;
        if (! singleSide && (side < 0 || side >= (int) p.discSides.size()))
            return;

        // The file's length is held as typed times are.
        span = spanToSet (singleSide ? noOtherSides() : p.discSides, (size_t) side, 0.0, seconds);

        DiscSideEntry entry;
        if (! singleSide)
        {
            const juce::ScopedLock controllerLock (p.getParamController().getLock());
            entry = p.discSides[(size_t) side];
        }
        else
        {
            p.getParamController().setNamedValues ({ { NamedValueKey::projectBeginTime, formatTimeText (span.first) },
                                                     { NamedValueKey::projectEndTime, formatTimeText (span.second) } },
                                                   true);
        }
        entry.begin = span.first;
        entry.end = span.second;
        prepared = p.prepareSide (singleSide ? nullptr : &entry, audio, levelSlots);
    }

    {
        // A restore or a side command meanwhile wins.
        const ChangeLock changeLock (p);
        if (p.singleSideMode != singleSide || (! singleSide && p.selectedSideIndex != side)
            || side >= (int) p.engine.lathe.sides.size())
            return;

        if (! singleSide)
        {
            const juce::ScopedLock controllerLock (p.getParamController().getLock());
            p.discSides[(size_t) side].begin = span.first;
            p.discSides[(size_t) side].end = span.second;
        }
        p.takeSide (side, prepared);
    }

    // The side keeps its values, which the audio thread hands to the new model at its next
    // dispatches, with the span; its texts show its new times.
    for (const int index : perSideParameterIndices)
        p.getParamController().getManager().getParameter (index).setChangeBits (Parameter::processorChange);
    if (! singleSide)
    {
        p.settleSideTexts();
        const juce::ScopedLock processorLock (p.getProcessorMutex());
        const juce::ScopedLock controllerLock (p.getParamController().getLock());
        if (! p.singleSideMode && p.selectedSideIndex == side && side < (int) p.discSides.size())
        {
            p.getParamController().setNamedValues (sideNamedTexts (p.discSides[(size_t) side]), false);
            p.sideOfNamedTexts = side;
        }
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::startAnalysis (const juce::String& path)
{
    if (analyzerThread != nullptr && analyzerThread->isThreadRunning())
        return;

    // Only a full path names a file; anything else would be read relative to whatever folder
    // the host runs in.
    if (! juce::File::isAbsolutePath (path))
        return;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (juce::File (path)));

    // The file is outside input: a reader that claims no rate, no channels or a negative length
    // is refused, and nothing changes.
    if (reader == nullptr || ! (std::isfinite (reader->sampleRate) && reader->sampleRate > 0.0)
        || reader->numChannels < 1 || reader->lengthInSamples < 0)
        return;

    analyzerThread = std::make_unique<AnalyzerThread> (*this, std::move (reader));
    analyzerThread->startThread();
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::openForHandOver()
{
    const juce::ScopedLock registryLock (InstanceNameRegistry::getMutex());
    openInstances().insert (this);
}

ZemOrvaneTwAudioProcessor::~ZemOrvaneTwAudioProcessor()
{
    // The framework's message-thread calls reach the handlers, whose state goes before its own.
    stopMessageThreadCalls();

    {
        // From here on no sibling hands anything over to this instance.
        const juce::ScopedLock registryLock (InstanceNameRegistry::getMutex());
        openInstances().erase (this);
    }

    messageThreadWork.stop();

    // Both threads look at their exit flag at least once per round and per block, so they end
    // long before the bound; only a hung one is stopped by force.
    stopWithinBound (refreshThread, backgroundThreadStopBoundMs);
    if (analyzerThread != nullptr)
        stopWithinBound (*analyzerThread, backgroundThreadStopBoundMs);

    if (neverRealtime)
        handOverRecordedSides();
}

void ZemOrvaneTwAudioProcessor::handOverRecordedSides()
{
    // No thread of this instance runs any more, so its own slots need no lock.
    std::vector<std::pair<double, double>> ownSpans, spans;
    engine.getSideSpans (ownSpans);
    spans.reserve ((std::size_t) LatheEngine::maximumSides);

    // What is handed over is copied before any sibling's lock.
    std::vector<juce::MemoryBlock> audio, levels;
    snapshotAudioSlots (audio);
    for (size_t i = 0; i < audio.size(); ++i)
        levels.push_back (i < engine.levelRecorders.size() ? convertToFloatVector (engine.levelRecorders[i].slots) : juce::MemoryBlock());

    const juce::ScopedLock registryLock (InstanceNameRegistry::getMutex());

    for (const auto* instance : InstanceNameRegistry::getInstances())
    {
        if (instance == this || openInstances().count (instance) == 0)
            continue;

        // Only product instances are open, so the cast is exact.
        auto& sibling = *static_cast<ZemOrvaneTwAudioProcessor*> (const_cast<QuorvaneAudioProcessor*> (instance));

        // A sibling of the same seed and sides takes them; its audio thread writes its spans
        // under its callback lock, so they are compared under it, in storage kept for them.
        const auto sameSides = [&]
        {
            const ChangeLock siblingLock (sibling);
            if (sibling.seed != seed)
                return false;
            sibling.engine.getSideSpans (spans);
            return spans == ownSpans;
        };
        if (! sameSides())
            continue;

        // Its new models are built before its locks, and its old ones freed after them.
        std::vector<PreparedSide> newSides;
        {
            const juce::ScopedLock siblingProcessorLock (sibling.getProcessorMutex());
            std::vector<DiscSideEntry> entries;
            {
                const juce::ScopedLock controllerLock (sibling.getParamController().getLock());
                if (! sibling.singleSideMode)
                    entries = sibling.discSides;
            }
            for (std::size_t i = 0; i < audio.size(); ++i)
                newSides.push_back (sibling.prepareSide (i < entries.size() ? &entries[i] : nullptr, audio[i], levels[i]));
        }

        const ChangeLock siblingLock (sibling);
        if (sibling.seed != seed || sibling.engine.lathe.sides.size() != newSides.size())
            return;
        sibling.engine.getSideSpans (spans);
        if (spans != ownSpans)
            return;
        for (std::size_t i = 0; i < newSides.size(); ++i)
            sibling.takeSide ((int) i, newSides[i]);
        return;
    }
}
