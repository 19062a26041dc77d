#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "core/CodeResidency.h"
#include "core/HeldLockWork.h"
#include "dsp/RealFft.h"
#include "framework/config/DataFolder.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/ProcessorThreads.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <cmath>

namespace
{
/** The host-bypass fade: 150 ms. */
constexpr double bypassFadeSeconds = 0.15;
/** How often the message thread looks for the work the audio thread left to it (a `Quality`
    change, the changes whose handling allocates). */
constexpr int messageThreadPollMilliseconds = 50;

} // namespace

//==============================================================================
juce::AudioProcessor::BusesProperties ZemOrvaneTwAudioProcessor::busesFor (bool reaper)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    auto buses = BusesProperties().withInput ("Input", stereo, true);

    if (reaper)
        return buses.withOutput ("Monitor", stereo, true).withOutput ("Mod", stereo, true).withOutput ("Preview", stereo, true);

    return buses.withOutput ("Output", stereo, true);
}

ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor()
    : ZemOrvaneTwAudioProcessor (Options {})
{
}

ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor (const Options& options)
    : QuorvaneAudioProcessor (createParamManager(),
                              busesFor (options.hostIsReaper.value_or (juce::PluginHostType().isReaper())), {})
    , engine (options.grooveBufferSeconds)
    , refreshThread (engine)
    , millisecondClock (options.millisecondClock)
{
    seedGenerator.setSeedRandomly();
    seed = options.seed.value_or (seedGenerator.nextInt (seedRange));

    // Nothing that depends on the rate or the mode is sized here: the engine keeps its
    // construction values until prepareToPlay() builds its storage for the host's rate, so that
    // a host opening many instances does not pay for storage at a rate it may never use.

    auto& manager = getParamController().getManager();

    // The first dispatch designs the playback path.
    manager.getParameter (ParamIndex::PickupType).setChangeBits (Parameter::processorChange);

    // A "snap" entry of the configuration file may replace any of these.
    for (const auto& step : productStepSpecs)
        getParamController().setParameterStepSpec (step.index, step.spec, true);

    // The FFT plans this machine measured, so that later sessions start with them.
    RealFft::keepMeasuredPlansIn (dataFolderPath (measuredFftPlansFileName).toStdString());

    formatManager.registerBasicFormats();

    // The side spans (query 6) are the longest list the audio thread may capture for the editor.
    reserveQueryLists (2 * LatheEngine::maximumSides);

    sideValueBatch.assign (perSideParameterIndices.size(), { 0, 0.0f });
    singleSideMode = false;

    // Room for every side the engine may hold: a side added while audio runs only moves in.
    discSides.reserve ((std::size_t) LatheEngine::maximumSides);
    engine.lathe.sides.reserve ((std::size_t) LatheEngine::maximumSides);
    engine.levelRecorders.reserve ((std::size_t) LatheEngine::maximumSides);
    discSides.assign (1, defaultSideEntry (manager));

    // The first side takes the project times it starts with, and its model their span, as a
    // restored session gives it.
    for (const auto& [key, text] : getParamController().getManager().namedValues)
        applyNamedTextToSide (discSides[0], key, text);
    configureSideModel ({}, 0);

    writeSideAttributes (0, 1);

    // Polls for the changes the audio thread left to the message thread (a `Quality` change, the
    // changes that allocate); without a message loop (the headless host, most tests) the next
    // preparation applies them, and offline renders apply everything at once.
    messageThreadWork.start (messageThreadPollMilliseconds);

    refreshThread.startThread();

    // The host reads its first values from the instance it gets: what construction set is
    // nothing to tell it.
    finishConstruction();
    openForHandOver();
}

juce::AudioProcessorEditor* ZemOrvaneTwAudioProcessor::createEditor()
{
    // A new editor is handed the current placement model on its first request, changed or not.
    {
        const juce::ScopedLock lock (getCallbackLock());
        lastPlacementModel = nullptr;
    }

    return new ZemOrvaneTwAudioProcessorEditor (*this);
}

bool ZemOrvaneTwAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono in and out, or stereo in and out; REAPER's further outputs are not looked at.
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    return (input == juce::AudioChannelSet::mono() && output == juce::AudioChannelSet::mono())
        || (input == juce::AudioChannelSet::stereo() && output == juce::AudioChannelSet::stereo());
}

//==============================================================================
double ZemOrvaneTwAudioProcessor::previewFractionFor (int choice) noexcept
{
    constexpr int sixTenths = 10;
    const int k = juce::jlimit (1, 16, choice);
    return k == sixTenths ? 0.6 : (double) k / 16.0;
}

double ZemOrvaneTwAudioProcessor::rpmFor (int choice) noexcept
{
    return discSpeedsRpm[juce::jlimit (0, (int) std::size (discSpeedsRpm) - 1, choice)];
}

double ZemOrvaneTwAudioProcessor::currentRpm() noexcept
{
    return rpmFor (getParamController().getManager().getParameter (ParamIndex::DiscSpeedRPM).getIntValue());
}

double ZemOrvaneTwAudioProcessor::currentPreviewFraction() noexcept
{
    return previewFractionFor (getParamController().getManager().getParameter (ParamIndex::PreviewLookaheadR).getIntValue());
}

int ZemOrvaneTwAudioProcessor::computeReportedLatency() const noexcept
{
    auto latency = engine.baseLatency();

    if (reportPreviewLatency && engine.isPreviewHeard())
        latency += engine.previewLatency() / std::max (engine.oversamplingFactor, 1u);

    return (int) latency;
}

void ZemOrvaneTwAudioProcessor::alignBypassDelay()
{
    // The processed signal carries the preview delay whenever the engine's dry path does.
    const auto length = engine.baseLatency() + engine.previewAlignDelay.getLength();
    if (length == bypassDelay.getLength())
        return;

    StereoDelayLine realigned;
    realigned.resize (length, 0.0, 0.0, {});
    // Without memory for the new length the delay stays as it was.
    if (realigned.getLength() == length)
        realignBypassDelay (realigned);
}

void ZemOrvaneTwAudioProcessor::realignBypassDelay (StereoDelayLine& line) noexcept
{
    // The first realignment since the audio ran keeps the delay as it ran; those that follow
    // before it runs again take their history from there too, not from a shorter line between.
    if (! bypassRealignedSinceRun)
    {
        std::swap (bypassDelayAsRun, bypassDelay);
        bypassRealignedSinceRun = true;
    }
    line.takeHistoryOf (bypassDelayAsRun, {});
    std::swap (bypassDelay, line);
    ++bypassRealignments;
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::prepareToPlay (double newRate, int samplesPerBlock)
{
    // Outside both locks: the framework may take the instance registry's mutex, which a sibling
    // being destroyed holds while it takes this instance's locks.
    QuorvaneAudioProcessor::prepareToPlay (newRate, samplesPerBlock);

    auto& quality = getParamController().getManager().getParameter (ParamIndex::Quality);
    const bool renderHighest = isNonRealtime() && isHighestQualityRendering();
    const int mode = renderHighest ? (int) LatheEngine::insane : quality.getIntValue();

    // The whole engine for the new rate and mode is built before the locks: a sibling's editor
    // or a query that tries them meanwhile is not kept waiting, nor would an audio thread be.
    auto built = buildPreparedEngine (mode, newRate);
    // Nor does the audio thread meet a code page the process has not mapped yet.
    CodeResidency::makeAudioCodeResident();

    {
        const ChangeLock changeLock (*this);

        quality.testAndClearChangeBits (Parameter::processorChange);
        dropRequestedQualityMode();

        // A rate that is no rate leaves the engine at its last one.
        if (built.engine != nullptr)
            exchangePreparedEngine (built, true);
        sampleCounter = 0;

        // What changed meanwhile, and the processor's own part of every parameter: the engine
        // took the values it was built with, which the dispatch finds as they are.
        remarkChangesLeftForMessageThread();
        dispatchAllParameterChanges();
        dispatchAllParameterChanges();

        const double rate = std::isfinite (newRate) && newRate > 0.0 ? newRate : engine.hostSampleRate;
        setLatencyNow (computeReportedLatency());
        bypassRamp.setLength ((std::uint32_t) std::floor (rate * bypassFadeSeconds + 0.5));

        if (auto* side = engine.lathe.selectedModel())
            side->refreshSuspended.store (false);

        lastAutoSide = -1;
    }

    // The placements of the sides at the rate they now run at, as the refresh thread makes them:
    // under the processor mutex only.
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        if (engine.lathe.isSynchronised())
            for (auto& side : engine.lathe.sides)
                side->refresh();
    }

    // What the rate or mode before used goes back to the system outside the locks.
    built = {};
    engine.lathe.grooveBuffer.releaseRetired();
    catchUpWithSeed();

    // The latency reported above, and what a change left while stopped, reach the host.
    getHostNews().hostCallEnds();
}

ZemOrvaneTwAudioProcessor::DiscSpeed ZemOrvaneTwAudioProcessor::speedOf (const DiscSideEntry& entry, const ParamManager& manager) noexcept
{
    const auto choice = [&] (int index)
    { return (int) std::lround (manager.getParameter (index).normalisedToValue (entry.values[(std::size_t) index])); };
    return { rpmFor (choice (ParamIndex::DiscSpeedRPM)), previewFractionFor (choice (ParamIndex::PreviewLookaheadR)) };
}

ZemOrvaneTwAudioProcessor::PreparedEngine ZemOrvaneTwAudioProcessor::buildPreparedEngine (int mode, double rate,
                                                                                          std::optional<DiscSpeed> speed,
                                                                                          bool withRing,
                                                                                          std::optional<int> engineSeed)
{
    PreparedEngine result;
    if (! (std::isfinite (rate) && rate > 0.0) || LatheEngine::oversamplingFactorFor (mode, rate) == 0)
        return result;

    // Values the host wrote while the controller was busy are taken in first, and every value
    // is noted before the engine reads it: one that moves after is handed on again when the
    // engine is taken in. The seed is read where the commands write it.
    {
        const juce::ScopedLock lock (getParamController().getLock());
        applyHostParameterValues();
        const auto& manager = getParamController().getManager();
        result.builtValues.resize ((std::size_t) manager.getCount());
        for (int i = 0; i < manager.getCount(); ++i)
            result.builtValues[(std::size_t) i] = manager.getParameter (i).getNormalisedValue();
    }
    std::pair<double, double> sideSpan;
    {
        // Restores and side commands write the side list under the processor mutex, the audio
        // thread's switch the selection under the controller's.
        const juce::ScopedLock processorLock (getProcessorMutex());
        if (! engineSeed.has_value())
            engineSeed = seed;
        sideSpan = selectedSideSpan();
    }
    const auto discSpeed = speed.value_or (currentSpeed());

    // No groove ring of its own: the groove buffer in use takes `ring` when the engine comes in.
    auto built = std::make_unique<LatheEngine> (0.0);
    built->qualityMode = mode;
    for (auto& tracer : built->lathe.playback.chain.tracers)
        tracer.setQuality (mode);
    built->lathe.rpm = discSpeed.rpm;
    built->lathe.previewFraction = discSpeed.previewFraction;
    built->prepareEngine (rate, *engineSeed);

    applyEveryParameter ({ *built, false, *engineSeed, rate, discSpeed, sideSpan });
    built->computeLatency();
    built->resetEngine();

    if (withRing)
        result.ring.build (engine.lathe.grooveBuffer.lengthSeconds, built->lathe.sampleRate);
    result.previewDelay.resize (0, 60.0 / discSpeed.rpm * discSpeed.previewFraction, rate, {});
    result.bypassDelay.resize (built->baseLatency() + built->previewAlignDelay.getLength(), 0.0, 0.0, {});
    result.engine = std::move (built);
    result.speed = discSpeed;
    return result;
}

ZemOrvaneTwAudioProcessor::PreparedEngine ZemOrvaneTwAudioProcessor::buildEngineForChange (std::optional<DiscSpeed> speed,
                                                                                           std::optional<int> engineSeed)
{
    int mode = 0;
    {
        // Preparations and quality changes write both under the processor mutex.
        const juce::ScopedLock processorLock (getProcessorMutex());
        if (! isPrepared())
            return {};
        mode = engine.qualityMode;
    }
    return buildPreparedEngine (mode, getPreparedSampleRate(), speed, false, engineSeed);
}

void ZemOrvaneTwAudioProcessor::exchangePreparedEngine (PreparedEngine& replacement, bool newRate) noexcept
{
    engine.exchangePrepared (*replacement.engine);
    flagValuesMovedSince (replacement.builtValues);

    auto& grooveBuffer = engine.lathe.grooveBuffer;
    grooveBuffer.setLength (engine.lathe.sampleRate, &replacement.ring);
    if (! engine.lathe.isSynchronised())
        grooveBuffer.restart();

    // The dry path of the host bypass starts silent at the new latency, and a realignment
    // before the audio runs keeps that silence.
    std::swap (bypassDelay, replacement.bypassDelay);
    ++bypassRealignments;
    bypassRealignedSinceRun = false;
    if (newRate)
        std::swap (previewDelay, replacement.previewDelay);
}

void ZemOrvaneTwAudioProcessor::setQualityMode (int mode)
{
    if (mode == engine.qualityMode)
        return;

    auto built = buildPreparedEngine (mode, getPreparedSampleRate());
    if (built.engine == nullptr)
        return;

    {
        const ChangeLock changeLock (*this);
        takeQualityMode (built);
    }

    built = {};
    engine.lathe.grooveBuffer.releaseRetired();
    catchUpWithSeed();
}

void ZemOrvaneTwAudioProcessor::takeQualityMode (PreparedEngine& replacement) noexcept
{
    exchangePreparedEngine (replacement, false);

    // The engine took every value at the new mode; the editor reads the ones that depend on it
    // again, and the host hears the new latency.
    const auto& manager = getParamController().getManager();
    for (int i = 0; i < manager.getCount(); ++i)
    {
        auto& parameter = manager.getParameter (i);
        if ((parameter.getFlags() & Parameter::ReapplyOnPrepare) != 0)
            parameter.setChangeBits (Parameter::valueChange & ~(std::uint32_t) (Parameter::hostChange | Parameter::processorChange));
    }
    requestLatency (computeReportedLatency());
}

void ZemOrvaneTwAudioProcessor::requestQualityMode (int mode) noexcept
{
    const auto number = ++qualityRequestsMade;

    // The mode in use is applied already: nothing is built, and an older request that a thread
    // is still building an engine for is overtaken, as by any newer one.
    if (mode == engine.qualityMode)
    {
        requestedQuality = 0;
        qualityRequestApplied = number;
        return;
    }
    requestedQuality = (number << 8) | (std::uint64_t) (mode & 0xff);
}

void ZemOrvaneTwAudioProcessor::dropRequestedQualityMode() noexcept
{
    requestedQuality = 0;
    qualityRequestApplied = qualityRequestsMade;
}

void ZemOrvaneTwAudioProcessor::applyRequestedQualityMode()
{
    const auto request = requestedQuality.exchange (0);
    if (request == 0)
        return;
    const int mode = (int) (request & 0xff);
    const auto number = request >> 8;

    // The engine of the new mode is built while the audio runs on; under the lock the engine in
    // use only exchanges it for its own.
    auto built = buildPreparedEngine (mode, getPreparedSampleRate());

    {
        const ChangeLock changeLock (*this);

        // Another thread took a newer request while this one built its engine and has applied
        // it already, or a preparation has: the older mode is not brought back.
        if (number > qualityRequestApplied)
        {
            qualityRequestApplied = number;
            if (built.engine != nullptr && mode != engine.qualityMode)
                takeQualityMode (built);
        }
    }

    // What the mode before used goes back to the system outside the locks.
    built = {};
    engine.lathe.grooveBuffer.releaseRetired();
    catchUpWithSeed();
}

void ZemOrvaneTwAudioProcessor::applyWorkLeftForMessageThread()
{
    if (sideSelectionToStore.load() >= 0)
        storeSideSelection();

    applyRequestedQualityMode();
    applyChangesLeftForMessageThread();
    // What a quality change from the editor's parameter path replaced.
    engine.lathe.grooveBuffer.releaseRetired();
}

ZemOrvaneTwAudioProcessor::ChangeLock::BothLocks::BothLocks (ZemOrvaneTwAudioProcessor& owner)
    : callbackLock (owner.getCallbackLock())
    , processorMutex (owner.getProcessorMutex())
{
    for (;;)
    {
        // Entered right after a block, the lock is let go before the next block wants it. An
        // offline render has no period to keep.
        if (owner.isNonRealtime())
            callbackLock.enter();
        else
            owner.getBlockGap().enterInGap (callbackLock, owner.getBlockPeriodSeconds());
        if (processorMutex.tryEnter())
            return;
        callbackLock.exit();

        // The holder is waited for with the callback lock free for the audio thread.
        const juce::ScopedLock waitForHolder (processorMutex);
    }
}

ZemOrvaneTwAudioProcessor::ChangeLock::BothLocks::~BothLocks()
{
    processorMutex.exit();
    callbackLock.exit();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZemOrvaneTwAudioProcessor();
}
