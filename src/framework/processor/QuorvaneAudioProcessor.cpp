#include "framework/processor/QuorvaneAudioProcessor.h"

#include "framework/host/VendorParameterRequests.h"
#include "framework/processor/InstanceNameRegistry.h"

namespace
{
// Process-wide: the plug-in's AAX layer reads them when it describes the plug-in.
std::atomic<bool> aaxForceOldStepMode { false };
std::atomic<bool> aaxUseLegacyPluginId { false };

/** The sample count restarts here, so that an endless session never overflows it. */
constexpr int sampleCountLimit = 1000000000;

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

    // The host parameter wrappers are created here, from the controller's host order, once
    // the host parameter layer exists; until then the host sees no parameters.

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
    InstanceNameRegistry::leave (*this);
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

    // Only a new rate marks the parameters that depend on it; a NaN never equals.
    if (! (rate == paramController.getSampleRate()))
    {
        const auto& manager = paramController.getManager();

        for (int i = 0; i < manager.getCount(); ++i)
        {
            auto& parameter = manager.getParameter (i);

            if ((parameter.getFlags() & Parameter::ReapplyOnPrepare) != 0)
                parameter.setChangeBits (Parameter::valueChange);
        }

        paramController.setSampleRate (rate);
    }

    editorOpenAtPrepare = getActiveEditor() != nullptr;

    // A lookup alone answers from the loaded document; an edit of the file since then (by the
    // user or the preferences of another process) is to count from this preparation on.
    paramController.reloadConfig();
    readRenderingOption (false);

    // The float forwarder's buffer, so that blocks up to this size allocate nothing.
    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    doubleBuffer.setSize (channels, juce::jmax (1, maximumExpectedSamplesPerBlock), false, false, true);

    samplesSincePrepare.store (0, std::memory_order_relaxed);
    prepared = true;
}

void QuorvaneAudioProcessor::releaseResources()
{
    // A latency request still waiting for the host is dropped here as well, once the host
    // parameter layer keeps one.
    prepared = false;
}

void QuorvaneAudioProcessor::addSamplesSincePrepare (int frames) noexcept
{
    auto count = samplesSincePrepare.load (std::memory_order_relaxed) + frames;
    samplesSincePrepare.store (count > sampleCountLimit ? 0 : count, std::memory_order_relaxed);
}

//==============================================================================
void QuorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockFloatAsDouble (buffer, midi, false);
}

void QuorvaneAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processDoubleBlock (buffer, midi, false);
}

void QuorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockFloatAsDouble (buffer, midi, true);
}

void QuorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processDoubleBlock (buffer, midi, true);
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
    const juce::ScopedTryLock callbackLock (getCallbackLock());

    if (callbackLock.isLocked())
        dispatchParameterChanges();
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

void QuorvaneAudioProcessor::dispatchParameterChanges()
{
    if (hasRemoteConnection())
        return;

    const auto& manager = paramController.getManager();

    for (int i = 0; i < manager.getCount(); ++i)
    {
        auto& parameter = manager.getParameter (i);

        if (parameter.testChangeBits (Parameter::processorChange))
        {
            parameterChanged (i);
            parameter.testAndClearChangeBits (Parameter::processorChange);
        }
    }

    paramController.clearChangeKinds();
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
