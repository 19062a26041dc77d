#include "framework/processor/QuorvaneAudioProcessor.h"

#include "core/HeldLockWork.h"

#include "framework/config/FileUpdate.h"
#include "framework/host/VendorParameterRequests.h"
#include "framework/parameters/ParameterText.h"
#include "framework/processor/InstanceNameRegistry.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "framework/processor/SessionState.h"

#include <cmath>

namespace
{
// Process-wide: the plug-in's AAX layer reads them when it describes the plug-in.
std::atomic<bool> aaxForceOldStepMode { false };
std::atomic<bool> aaxUseLegacyPluginId { false };

/** The sample count restarts here, so that an endless session never overflows it. */
constexpr int sampleCountLimit = 1000000000;

/** How often the message thread looks for values a host wrote while no block runs. */
constexpr int hostValuePollMilliseconds = 50;

/** The position of the whole value nearest to the one at `normalised` (halves up, as the
    parameter reads its choice) for a parameter with steps; any other position as it is. */
float nearestStepPosition (const Parameter& parameter, float normalised)
{
    if (parameter.getNumSteps() == 0 || ! std::isfinite (normalised))
        return normalised;

    return parameter.valueToNormalised (ParameterText::roundHalfUp (parameter.normalisedToValue (normalised)));
}

template <typename Source, typename Target>
void convertSamples (const Source* source, Target* target, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        target[i] = static_cast<Target> (source[i]);
}
} // namespace

QuorvaneAudioProcessor::QuorvaneAudioProcessor (std::unique_ptr<ParamManager> manager, const BusesProperties& buses,
                                                const std::vector<int>& hostOrder)
    : juce::AudioProcessor (buses)
    , DataInterface (getCallbackLock())
    , paramController (std::move (manager), configFileName)
{
    if (! hostOrder.empty())
        paramController.setHostOrder (hostOrder);

    // The user's presets are offered beside the factory ones from the start: in the menu, to
    // the step buttons and in the host's program list.
    paramController.loadUserPresets();
    createParameterWrappers();

    // What an instance killed while writing a configuration file left in the maker's folder goes.
    removeStaleConfigurationTemporaries();
    globalSettings.load();
    readRenderingOption (true);
    makeUniqueInstanceName ({}, true);
    readAaxOption (aaxStepModeKey, aaxForceOldStepMode);
    readAaxOption (aaxLegacyIdKey, aaxUseLegacyPluginId);

    // Last: from here on other instances see this one.
    InstanceNameRegistry::enter (*this);
}

QuorvaneAudioProcessor::~QuorvaneAudioProcessor()
{
    stopMessageThreadCalls();
    InstanceNameRegistry::leave (*this);
}

void QuorvaneAudioProcessor::stopMessageThreadCalls()
{
    hostValuePoll.stop();
    hostNews.stop();
}

void QuorvaneAudioProcessor::readRenderingOption (bool writeWhenMissing)
{
    juce::String value;
    const bool found = paramController.getConfigValue (renderingSection, highestQualityKey, {}, value);

    if (found && value.isNotEmpty())
        highestQualityRendering = (value == "yes");
    else if (writeWhenMissing)
        paramController.setConfigValue (renderingSection, highestQualityKey, "no");
    else
        highestQualityRendering = false;
}

void QuorvaneAudioProcessor::readAaxOption (const char* key, std::atomic<bool>& flag)
{
    juce::String value;

    // Leading decimal digits only: "1" sets the option, "0", "" or "yes" clear it.
    if (paramController.getConfigValue (onLoadSection, key, {}, value))
        flag = value.getIntValue() != 0;
    else
        paramController.setConfigValue (onLoadSection, key, "0");
}

void QuorvaneAudioProcessor::createParameterWrappers()
{
    const auto& manager = paramController.getManager();
    const auto& order = paramController.getHostOrder();
    const int count = manager.getCount();

    wrappers.assign ((size_t) count, nullptr);
    hostValues.reset (new HostValueSlot[(size_t) juce::jmax (1, count)]);

    // JUCE's list is in host-position order, so JUCE's index of a wrapper is its host position.
    for (int position = 0; position < count; ++position)
    {
        const int index = order.hostOrderValid ? order.hostOrder[(size_t) position] : position;
        auto* wrapper = new QuorvaneAudioProcessorParameter (*this, index);
        addParameter (wrapper);

        if (index >= 0 && index < count)
            wrappers[(size_t) index] = wrapper;

        if ((manager.getParameter (index).getFlags() & Parameter::HostBypass) != 0)
            bypassWrapper = wrapper;
    }

    for (int index = 0; index < count; ++index)
        if ((manager.getParameter (index).getFlags() & Parameter::DispatchFirst) != 0)
            metaParameters.push_back (index);
}

bool QuorvaneAudioProcessor::isAaxForceOldStepMode() noexcept { return aaxForceOldStepMode.load(); }
bool QuorvaneAudioProcessor::isAaxUseLegacyPluginId() noexcept { return aaxUseLegacyPluginId.load(); }

//==============================================================================
const juce::String QuorvaneAudioProcessor::getName() const
{
    return productName;
}

void QuorvaneAudioProcessor::prepareToPlay (double rate, int maximumExpectedSamplesPerBlock)
{
    updateTrackNameFromHost();

    prepared = false;
    sampleRate.store (rate, std::memory_order_relaxed);
    blockPeriodSeconds.store (rate > 0.0 && maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock / rate : 0.0,
                              std::memory_order_relaxed);

    // Only a new rate marks the parameters that depend on it; a NaN never equals.
    if (! (rate == paramController.getSampleRate()))
    {
        markRateDependentParameters();
        paramController.setSampleRate (rate);
    }

    editorOpenAtPrepare = getActiveEditor() != nullptr;

    // A lookup alone answers from the loaded document; an edit of the file since then (by the
    // user or the preferences of another process) is to count from this preparation on.
    paramController.reloadConfig();
    readRenderingOption (false);

    // The float forwarder's buffer, so that blocks up to this size allocate nothing, written
    // once when its size changes so that its pages are in memory before the audio thread's first
    // block. A buffer of the size it has is left alone: a block may be using it.
    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const auto frames = juce::jmax (1, maximumExpectedSamplesPerBlock);
    if (doubleBuffer.getNumChannels() != channels || doubleBuffer.getNumSamples() != frames)
    {
        doubleBuffer.setSize (channels, frames, false, false, true);
        doubleBuffer.setNotClear();
        doubleBuffer.clear();
    }

    samplesSincePrepare.store (0, std::memory_order_relaxed);
    prepared = true;
}

void QuorvaneAudioProcessor::markRateDependentParameters()
{
    const auto& manager = paramController.getManager();

    // Their values stay where they are: no news for the host, which would take it as the
    // plug-in's own move and may apply it again over a session it restores meanwhile.
    for (int i = 0; i < manager.getCount(); ++i)
    {
        auto& parameter = manager.getParameter (i);

        if ((parameter.getFlags() & Parameter::ReapplyOnPrepare) != 0)
            parameter.setChangeBits (Parameter::valueChange & ~(uint32_t) Parameter::hostChange);
    }
}

void QuorvaneAudioProcessor::releaseResources()
{
    prepared = false;

    // A request still waiting for the host is dropped: the product requests again when it is
    // prepared the next time.
    hostNews.dropLatencyRequest();
}

void QuorvaneAudioProcessor::addSamplesSincePrepare (int frames) noexcept
{
    auto count = samplesSincePrepare.load (std::memory_order_relaxed) + frames;
    samplesSincePrepare.store (count > sampleCountLimit ? 0 : count, std::memory_order_relaxed);
}

//==============================================================================
void QuorvaneAudioProcessor::beginBlock() noexcept
{
    blockBegan.store (true);
    blockGap.blockBegins();

    // Automation the host wrote while the controller was busy reaches this block.
    applyHostParameterValues();
    hostNews.blockBegins();
}

void QuorvaneAudioProcessor::endBlock() noexcept
{
    hostNews.blockEnds();
    blockGap.blockEnds();
}

void QuorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    beginBlock();
    processBlockFloatAsDouble (buffer, midi, false);
    endBlock();
}

void QuorvaneAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    beginBlock();
    processDoubleBlock (buffer, midi, false);
    endBlock();
}

void QuorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    beginBlock();
    processBlockFloatAsDouble (buffer, midi, true);
    endBlock();
}

void QuorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    beginBlock();
    processDoubleBlock (buffer, midi, true);
    endBlock();
}

void QuorvaneAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool)
{
}

void QuorvaneAudioProcessor::processBlockFloatAsDouble (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                        bool bypassed)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto hostChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Keeps the allocation made by prepareToPlay; only a larger block than announced grows it.
    doubleBuffer.setSize (juce::jmax (ins, outs), numSamples, false, false, true);

    // Every channel is written: a preallocated buffer would otherwise hand the product the
    // previous block's samples where the host gave none.
    for (int c = 0; c < doubleBuffer.getNumChannels(); ++c)
    {
        if (c < ins && c < hostChannels)
            convertSamples (buffer.getReadPointer (c), doubleBuffer.getWritePointer (c), numSamples);
        else
            doubleBuffer.clear (c, 0, numSamples);
    }

    processDoubleBlock (doubleBuffer, midi, bypassed);

    for (int c = 0; c < juce::jmin (outs, hostChannels); ++c)
        convertSamples (doubleBuffer.getReadPointer (c), buffer.getWritePointer (c), numSamples);
}

//==============================================================================
int QuorvaneAudioProcessor::getNumPrograms()
{
    return ParamManager::slotCount;
}

int QuorvaneAudioProcessor::getCurrentProgram()
{
    const juce::ScopedLock lock (paramController.getLock());
    return paramController.getManager().currentSlot;
}

void QuorvaneAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= ParamManager::slotCount)
        return;

    {
        const juce::ScopedLock lock (paramController.getLock());
        const auto& manager = paramController.getManager();

        // A free user slot has nothing to select.
        if (index < ParamManager::factorySlotCount || manager.slots[(size_t) index].inUse)
            paramController.selectPreset (index);
    }

    // Never waits for the audio thread: a busy lock leaves the changes to the next block.
    {
        const juce::ScopedTryLock callbackLock (getCallbackLock());

        if (callbackLock.isLocked())
        {
            const HeldLockWork::Section heldLock;
            dispatchingProgram.store (true, std::memory_order_relaxed);
            dispatchParameterChanges();
            dispatchingProgram.store (false, std::memory_order_relaxed);
        }
    }

    // No editor may be open: the host learns the new values from here, or it keeps showing,
    // automating and comparing against the old ones. The host also selects programs from its
    // audio thread (a program parameter); only its own thread hands the news over at once.
    hostNews.programChanged();
    hostNews.hostCallEndsOnAnyThread();
}

const juce::String QuorvaneAudioProcessor::getProgramName (int index)
{
    const auto name = paramController.getPresetName (index);

    // JUCE's LV2 wrapper writes the program names into a quoted Turtle string of the bundle's
    // manifest as they are; a factory name such as 12" would end the string and make the whole
    // bundle unreadable. The names are asked for nowhere else in that format.
    if (wrapperType == wrapperType_LV2)
        return name.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r");

    return name;
}

void QuorvaneAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (index >= 0 && index < ParamManager::slotCount)
        paramController.renamePreset (index, newName);
}

//==============================================================================
juce::pointer_sized_int QuorvaneAudioProcessor::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                                               void* ptr, float opt)
{
    return answerVstManufacturerSpecific (paramController.getManager(), index, value, ptr, opt);
}

//==============================================================================
void QuorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    updateTrackNameFromHost();
    applyHostParameterValuesBeforeState();
    SessionState::write (param, paramController, destData);
}

void QuorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    updateTrackNameFromHost();
    applyHostParameterValuesBeforeState();
    SessionState::restore (data, sizeInBytes, param, paramController);

    // Every value may have changed. JUCE's LV2 client tells its host only what it hears from
    // here; its VST 3 client reads the values back itself and ignores these notifications.
    syncParametersToHost();
}

//==============================================================================
void QuorvaneAudioProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    juce::AudioProcessor::setPlayHead (transportPlayHead.setHostPlayHead (newPlayHead));
}

void QuorvaneAudioProcessor::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    reaper.attachVst3 (hostContext);
}

void QuorvaneAudioProcessor::setVst2HostCallback (ReaperExtensions::Vst2HostCallback callback, void* effect)
{
    reaper.attachVst2 (juce::PluginHostType().isReaper(), callback, effect);
}

//==============================================================================
juce::AudioProcessorParameter* QuorvaneAudioProcessor::getBypassParameter() const
{
    return bypassWrapper;
}

QuorvaneAudioProcessorParameter* QuorvaneAudioProcessor::getParameterWrapper (int index) const noexcept
{
    return index >= 0 && index < (int) wrappers.size() ? wrappers[(size_t) index] : nullptr;
}

int QuorvaneAudioProcessor::getHostPosition (int index) const noexcept
{
    const auto& order = paramController.getHostOrder();

    if (index < 0 || index >= (int) wrappers.size())
        return -1;

    return order.hostOrderValid ? order.hostOrderInverse[(size_t) index] : index;
}

bool QuorvaneAudioProcessor::dispatchIfPending (int index)
{
    // Cleared before the handler runs, so that a change made meanwhile by another thread stays
    // pending for the next dispatch instead of being lost.
    if (! paramController.getManager().getParameter (index).testAndClearChangeBits (Parameter::processorChange))
        return false;
    parameterChanged (index);
    return true;
}

void QuorvaneAudioProcessor::dispatchMetaParameters()
{
    for (const int index : metaParameters)
        dispatchIfPending (index);
}

void QuorvaneAudioProcessor::setParameterFromEditor (int index, float normalisedValue)
{
    paramController.setParameterNormalised (index, normalisedValue);

    if (! hasRemoteConnection())
    {
        const juce::ScopedTryLock callbackLock (getCallbackLock());

        if (callbackLock.isLocked())
        {
            const HeldLockWork::Section heldLock;
            dispatchParameterChanges();
        }
    }
    applyWorkAfterEditorChange();

    paramController.getManager().getParameter (index).testAndClearChangeBits (Parameter::hostChange);
    hostNews.tellValue (index, normalisedValue);
}

void QuorvaneAudioProcessor::syncParametersToHost()
{
    {
        const juce::ScopedLock callbackLock (getCallbackLock());
        const HeldLockWork::Section heldLock;
        const juce::ScopedNoDenormals noDenormals;
        dispatchMetaParameters();
    }

    hostNews.tellChangedValues();
}

void QuorvaneAudioProcessor::finishConstruction()
{
    hostNews.start();
    hostValuePoll.start (hostValuePollMilliseconds);
}

void QuorvaneAudioProcessor::dispatchHostValuesWhileNoBlockRuns()
{
    // While blocks run, the audio thread hands the values on between its sub-blocks. A host also
    // writes while it runs none: without a dispatch here a mode or a disc speed written then
    // would reach the signal processing only with the first block, and the host would keep
    // reading the latency of the settings before.
    if (blockBegan.exchange (false) || ! hostValuesToDispatch.load() || hasRemoteConnection())
        return;

    const juce::ScopedTryLock callbackLock (getCallbackLock());

    if (! callbackLock.isLocked())
        return;

    const HeldLockWork::Section heldLock;
    hostValuesToDispatch = false;
    dispatchChanges (paramController.getManager().getCount());
}

void QuorvaneAudioProcessor::beginParameterGesture (int index)
{
    if (auto* wrapper = getParameterWrapper (index))
        wrapper->beginChangeGesture();
}

void QuorvaneAudioProcessor::endParameterGesture (int index)
{
    if (auto* wrapper = getParameterWrapper (index))
        wrapper->endChangeGesture();
}

void QuorvaneAudioProcessor::refreshHostDisplay()
{
    {
        const juce::ScopedTryLock callbackLock (getCallbackLock());

        if (callbackLock.isLocked())
        {
            const HeldLockWork::Section heldLock;
            dispatchParameterChanges();
        }
    }

    hostNews.displayChanged();
}

void QuorvaneAudioProcessor::dispatchParameterChanges()
{
    if (hasRemoteConnection())
        return;

    // While audio runs, the hook calls share the audio thread's time: one per 32 frames of a
    // block. Otherwise nothing waits, and everything pending goes now.
    const int frames = getBlockSize();
    dispatchChanges (frames >= 32 && isAudioRunning() ? frames / 32 : paramController.getManager().getCount());
}

void QuorvaneAudioProcessor::dispatchChanges (int budget)
{
    const juce::ScopedNoDenormals noDenormals;
    applyHostParameterValues();
    dispatchMetaParameters();

    const auto& manager = paramController.getManager();
    const int count = manager.getCount();
    int dispatched = 0;

    // A handler may mark other parameters; later passes pick those up, lowest index first.
    for (int pass = 0; pass < 3 && dispatched < budget; ++pass)
    {
        const int before = dispatched;

        for (int index = 0; index < count && dispatched < budget; ++index)
        {
            if (manager.getParameter (index).testAndClearChangeBits (Parameter::processorChange))
            {
                parameterChanged (index);
                ++dispatched;
            }
        }

        if (dispatched == before)
            break;
    }

    paramController.clearChangeKinds();
}

void QuorvaneAudioProcessor::dispatchAllParameterChanges()
{
    if (hasRemoteConnection())
        return;

    const juce::ScopedLock callbackLock (getCallbackLock());
    const HeldLockWork::Section heldLock;
    const juce::ScopedNoDenormals noDenormals;
    applyHostParameterValues();
    dispatchMetaParameters();

    const int count = paramController.getManager().getCount();

    // A handler may mark parameters the pass has gone by (a handler that took storage built for
    // other values hands those on again; a new disc size moves the free radius): further passes
    // apply them in this same dispatch, at most three in all, as handlers may mark one another.
    bool anotherPass = true;
    for (int pass = 0; pass < 3 && anotherPass; ++pass)
    {
        anotherPass = false;
        for (int index = 0; index < count; ++index)
            anotherPass = dispatchIfPending (index) || anotherPass;
    }

    paramController.clearChangeKinds();
}

//==============================================================================
void QuorvaneAudioProcessor::setParameterFromHost (int index, float normalisedValue)
{
    if (index < 0 || index >= (int) wrappers.size())
        return;

    // A choice or switch written between its steps takes the nearest one at once, as the value
    // the host reads back, the text, the engine and the saved state all show it.
    const auto& parameter = paramController.getManager().getParameter (index);
    const auto value = nearestStepPosition (parameter, normalisedValue);

    // The host holds what it wrote until it is told otherwise.
    hostNews.hostWrote (index, normalisedValue);

    auto& slot = hostValues[(size_t) index];
    slot.value.store (value);
    slot.pending.store (true);
    hostValuesPending.store (true);
    hostValuesToDispatch.store (true);

    // The host still holds what it wrote, and its wrapper ignores news during its own write:
    // it is told the step at its next call that may take news, or by the message thread's poll.
    if (value != normalisedValue)
        hostNews.valueSnapped (index);

    applyHostParameterValues();
}

float QuorvaneAudioProcessor::getHostParameterValue (int index) const noexcept
{
    if (index >= 0 && index < (int) wrappers.size())
    {
        const auto& slot = hostValues[(size_t) index];

        if (slot.pending.load())
            return slot.value.load();
    }

    return paramController.getManager().getParameter (index).getNormalisedValue();
}

void QuorvaneAudioProcessor::applyHostParameterValues()
{
    if (! hostValuesPending.load())
        return;

    // The message thread may hold the controller's mutex for a while (a preset from the file):
    // the audio thread never waits for it, the values simply wait in their slots.
    const juce::ScopedTryLock controllerLock (paramController.getLock());

    if (! controllerLock.isLocked())
        return;

    takeHostParameterValues();
}

void QuorvaneAudioProcessor::applyHostParameterValuesBeforeState()
{
    if (! hostValuesPending.load())
        return;

    // Every try of the audio thread may have found the mutex held: the values still wait.
    const juce::ScopedLock controllerLock (paramController.getLock());
    takeHostParameterValues();
}

void QuorvaneAudioProcessor::takeHostParameterValues()
{
    // Cleared before the scan: a value handed over during it raises the flag again.
    hostValuesPending.store (false);

    for (size_t index = 0; index < wrappers.size(); ++index)
    {
        auto& slot = hostValues[index];

        if (! slot.pending.exchange (false))
            continue;

        const auto value = slot.value.load();
        paramController.setParameterFromHost ((int) index, value);
        hostValueSet ((int) index);

        // A value beyond the active range reads as its end: the host is told that end, as a step.
        if (paramController.getManager().getParameter ((int) index).getNormalisedValue() != value)
            hostNews.valueSnapped ((int) index);
    }
}

void QuorvaneAudioProcessor::updateTrackNameFromHost()
{
    reaper.updateTrackNameFromHost (isInstanceNameDefault(),
                                    [this] (const juce::String& name)
                                    { makeUniqueInstanceName (name, true); });
}

//==============================================================================
void QuorvaneAudioProcessor::makeUniqueInstanceName (const juce::String& name, bool makeUnique)
{
    InstanceNameRegistry::makeUniqueInstanceName (*this, name, makeUnique);
}

bool QuorvaneAudioProcessor::isInstanceNameFree (const juce::String& name) const
{
    return InstanceNameRegistry::isInstanceNameFree (name);
}

juce::String QuorvaneAudioProcessor::getInstanceName() const
{
    const juce::ScopedLock lock (InstanceNameRegistry::getMutex());
    return instanceName;
}

bool QuorvaneAudioProcessor::isInstanceNameDefault() const
{
    const juce::ScopedLock lock (InstanceNameRegistry::getMutex());
    return instanceNameIsDefault;
}
