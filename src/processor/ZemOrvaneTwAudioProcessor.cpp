#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "dsp/RealFft.h"
#include "framework/config/DataFolder.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/ProcessorThreads.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <chrono>
#include <cmath>
#include <thread>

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

    sideValueBatch.assign (perSideParameterIndices.size(), { 0, 0.0f });
    singleSideMode = false;

    discSides.assign (1, DiscSideEntry {});
    for (const int index : perSideParameterIndices)
    {
        const auto& parameter = manager.getParameter (index);
        discSides[0].values[(size_t) index] = parameter.valueToNormalised (parameter.getInitialDefault());
    }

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
    bypassDelay.resize (engine.baseLatency() + engine.previewAlignDelay.getLength(), 0.0, 0.0, {});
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

    // The engine's largest storage is built before the locks: a sibling's editor or a query
    // that tries them meanwhile is not kept waiting.
    auto storage = buildPreparedStorage (mode, newRate);

    {
        const juce::ScopedLock callbackLock (getCallbackLock());
        const juce::ScopedLock processorLock (getProcessorMutex());

        quality.testAndClearChangeBits (Parameter::processorChange);
        dropRequestedQualityMode();

        // The mode only: the preparation below builds the engine for it once, at the new rate.
        selectQualityMode (mode);

        engine.exchangePreparedStorage (storage);
        engine.prepareEngine (newRate, seed);
        engine.resetEngine();
        sampleCounter = 0;

        // The handler marks dependent parameters (the free radius after the disc diameters, the
        // width limit after the groove widths, the defect switches after their master switch); the
        // second pass applies those that the first had passed already.
        {
            const juce::ScopedValueSetter<bool> atOnce (applyingEveryChangeAtOnce, true);
            remarkChangesLeftForMessageThread();
            dispatchAllParameterChanges();
            dispatchAllParameterChanges();
            // The latency lines follow the prepared chain even when no setting changed.
            engine.computeLatency();
        }

        // The switches the dispatch set rest at their ends, as after any preparation, instead of
        // fading from the values they had before it.
        engine.resetEngine();

        // A rate that is no rate leaves the engine at its last one; the delays follow the engine.
        const double rate = std::isfinite (newRate) && newRate > 0.0 ? newRate : engine.hostSampleRate;
        const double previewSeconds = 60.0 / currentRpm() * currentPreviewFraction();
        previewDelay.resize (0, previewSeconds, rate, {});
        previewDelay.clear();

        setLatencyNow (computeReportedLatency());

        alignBypassDelay();
        bypassDelay.clear();

        bypassRamp.setLength ((std::uint32_t) std::floor (rate * bypassFadeSeconds + 0.5));

        if (auto* side = engine.lathe.selectedModel())
            side->refreshSuspended.store (false);

        if (engine.lathe.isSynchronised())
            for (auto& side : engine.lathe.sides)
                side->refresh();

        lastAutoSide = -1;
        engine.exchangePreparedStorage (storage);
    }

    // What the rate or mode before used goes back to the system outside the locks.
    storage = {};
    engine.lathe.grooveBuffer.releaseRetired();

    // The latency reported above, and what a change left while stopped, reach the host.
    handOverToHost();
}

LatheEngine::PreparedStorage ZemOrvaneTwAudioProcessor::buildPreparedStorage (int mode, double rate, bool withNewRate)
{
    // The ring's length in seconds is fixed at construction.
    return LatheEngine::buildPreparedStorage (mode, rate, currentRpm(), currentPreviewFraction(),
                                              engine.lathe.grooveBuffer.lengthSeconds, withNewRate);
}

bool ZemOrvaneTwAudioProcessor::selectQualityMode (int mode)
{
    if (mode == engine.qualityMode)
        return false;

    const juce::ScopedLock processorLock (getProcessorMutex());

    engine.qualityMode = mode;
    for (auto& tracer : engine.lathe.playback.chain.tracers)
        tracer.setQuality (mode);

    markRateDependentParameters();
    return true;
}

void ZemOrvaneTwAudioProcessor::setQualityMode (int mode)
{
    if (! selectQualityMode (mode))
        return;

    const juce::ScopedLock processorLock (getProcessorMutex());

    engine.prepareEngine (getPreparedSampleRate(), seed);
    engine.computeLatency();
    engine.resetEngine();

    alignBypassDelay();
    requestLatency (computeReportedLatency());
}

void ZemOrvaneTwAudioProcessor::requestQualityMode (int mode) noexcept
{
    const auto number = ++qualityRequestsMade;

    // The mode in use is applied already: nothing is built, and an older request that a thread
    // is still building storage for is overtaken, as by any newer one.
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

    // The storage of the new mode is built while the audio runs on; under the lock the engine
    // only exchanges it for its own.
    auto storage = buildPreparedStorage (mode, getPreparedSampleRate());

    // The processor mutex is only tried while the callback lock is held: a refresh round of the
    // placement models holding it keeps this thread waiting, never the audio thread.
    for (;;)
    {
        {
            const juce::ScopedLock callbackLock (getCallbackLock());
            const juce::ScopedTryLock processorLock (getProcessorMutex());
            if (processorLock.isLocked())
            {
                // Another thread took a newer request while this one built its storage and has
                // applied it already, or a preparation has: the older mode is not brought back.
                if (number > qualityRequestApplied)
                {
                    qualityRequestApplied = number;
                    engine.exchangePreparedStorage (storage);
                    setQualityMode (mode);
                    engine.exchangePreparedStorage (storage);
                }
                break;
            }
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // What the mode before used goes back to the system outside the locks.
    storage = {};
    engine.lathe.grooveBuffer.releaseRetired();
}

void ZemOrvaneTwAudioProcessor::applyWorkLeftForMessageThread()
{
    applyRequestedQualityMode();
    applyChangesLeftForMessageThread();
    // What a quality change from the editor's parameter path replaced.
    engine.lathe.grooveBuffer.releaseRetired();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZemOrvaneTwAudioProcessor();
}
