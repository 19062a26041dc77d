#include "framework/processor/HostNews.h"

#include "core/ThreadMarks.h"

#include "framework/processor/HostThreadHandOver.h"
#include "framework/processor/QuorvaneAudioProcessor.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"

namespace
{
/** How often the message thread looks for news that another thread left for the host. */
constexpr int pollMilliseconds = 50;

/** The shortest time between two hand-overs from a host's parameter writes, which come in streams
    (a host sets every parameter in a row): taking JUCE's message loop over costs a thread's stop
    and start. */
constexpr juce::uint32 streamedHandOverMilliseconds = 25;

/** The threads inside a host's write of a parameter. JUCE's VST 3 client drops every parameter
    news of the library on such a thread meanwhile, whichever instance it is from, also from the
    messages a hand-over runs there: the mark is the thread's, not the instance's. Found by
    thread id, since the audio thread may ask (a program selection there tells values). */
ThreadMarks threadsInsideHostWrite;

bool insideHostWrite() noexcept { return threadsInsideHostWrite.depthOfThisThread() > 0; }

juce::Thread::ThreadID currentThread() noexcept { return juce::Thread::getCurrentThreadId(); }

using Wrapper = juce::AudioProcessor::WrapperType;
} // namespace

HostNews::HostNews (QuorvaneAudioProcessor& owner)
    : processor (owner)
    , creatingThread (currentThread())
    , loadedByVst3Client (HostThreadHandOver::isLoadedByVst3Client())
    , parameterNews (new ParameterNews[(size_t) juce::jmax (1, owner.getParamController().getManager().getCount())])
    , parameterCount (owner.getParamController().getManager().getCount())
{
}

HostNews::~HostNews()
{
    stop();
}

void HostNews::start()
{
    const auto& manager = processor.getParamController().getManager();

    for (int index = 0; index < manager.getCount(); ++index)
        manager.getParameter (index).testAndClearChangeBits (Parameter::hostChange);

    messageThreadPoll.start (pollMilliseconds);
}

void HostNews::stop()
{
    messageThreadPoll.stop();
}

//==============================================================================
bool HostNews::isLibraryMessageThread() const
{
    // JUCE's VST 3 client answers the host from its message thread. On Linux that is a thread
    // of the plug-in library's own until a host lends its run loop to an editor; JUCE's other
    // clients and the applications here do not reach a host's thread-bound interface.
    if (processor.wrapperType != Wrapper::wrapperType_VST3)
        return false;

    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread()
        && HostThreadHandOver::libraryThreadRunsMessages (loadedByVst3Client);
}

bool HostNews::isHostsMessageThread() const
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return true;

    return messageManager->isThisTheMessageThread() && ! isLibraryMessageThread();
}

bool HostNews::mayTellHere() const
{
    // JUCE's other clients pass news on from any thread (LV2 with the next block's output); its
    // VST 3 client reaches the host's component handler from its message thread only.
    return processor.wrapperType != Wrapper::wrapperType_VST3 || isHostsMessageThread();
}

bool HostNews::writesLatencyHere() const
{
    // JUCE's VST 3 client turns the change into a component restart on the message thread, which
    // the host answers by reading the latency there; its LV2 client reads the latency after every
    // block on the audio thread, where blockBegins writes it.
    if (processor.wrapperType == Wrapper::wrapperType_VST3)
        return isHostsMessageThread();

    if (processor.wrapperType == Wrapper::wrapperType_LV2)
        return false;

    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}

bool HostNews::reportsLatencyAtOnce() const
{
    // JUCE's VST 3 client restarts the component, its LV2 client writes the latency port with
    // every block: both take a change at any time, as AAX does.
    const auto type = processor.wrapperType;

    if (type == Wrapper::wrapperType_VST3 || type == Wrapper::wrapperType_LV2 || type == Wrapper::wrapperType_AAX)
        return true;

    if (type == Wrapper::wrapperType_AudioUnit)
    {
        const juce::PluginHostType host;
        return host.isReaper() || host.isLogic();
    }

    return false;
}

//==============================================================================
bool HostNews::hasValuesForHost() const noexcept
{
    const auto& manager = processor.getParamController().getManager();

    for (int index = 0; index < manager.getCount(); ++index)
        if (manager.getParameter (index).testChangeBits (Parameter::hostChange))
            return true;

    return false;
}

bool HostNews::hasNews (bool valuesToo) const noexcept
{
    const bool latency = latencyToTell.load() && processor.wrapperType != Wrapper::wrapperType_LV2;
    return latency || displayToRefresh.load()
        || (valuesToo && (programToAnnounce.load() || snappedToTell.load() || hasValuesForHost()));
}

void HostNews::tellNews (bool valuesToo)
{
    if (writesLatencyHere() && latencyToTell.exchange (false))
        writeLatency (requestedLatency.load());

    if (valuesToo)
    {
        tellChangedValues();
        announceProgramChange();
    }

    if (displayToRefresh.exchange (false))
        processor.updateHostDisplay();
}

void HostNews::handOver (bool valuesToo)
{
    if (! hasNews (valuesToo))
        return;

    if (isHostsMessageThread())
        tellNews (valuesToo);
    else if (processor.wrapperType == Wrapper::wrapperType_VST3)
        HostThreadHandOver::run (loadedByVst3Client, [this, valuesToo] { tellNews (valuesToo); });

    // Elsewhere the message thread's poll tells the host.
}

void HostNews::poll()
{
    // While a hand-over runs JUCE's messages on a host's thread, this may run inside the host's
    // own parameter write.
    if (isHostsMessageThread())
        tellNews (! insideHostWrite());
}

//==============================================================================
void HostNews::hostCallEnds()
{
    handOver (! insideHostWrite());
}

void HostNews::hostCallEndsOnAnyThread()
{
    if (currentThread() == creatingThread)
        hostCallEnds();
}

void HostNews::hostWroteParameter()
{
    if (currentThread() != creatingThread
        || juce::Time::getMillisecondCounter() - lastWriteHandOver.load() < streamedHandOverMilliseconds)
        return;

    lastWriteHandOver = juce::Time::getMillisecondCounter();

    const ThreadMarks::Scope insideWrite (threadsInsideHostWrite);
    handOver (false);
}

void HostNews::blockBegins()
{
    if (processor.wrapperType == Wrapper::wrapperType_LV2 && latencyToTell.exchange (false))
        writeLatency (requestedLatency.load());
}

void HostNews::blockEnds()
{
    // JUCE's LV2 client passes on what it hears now with this block's output; during the host's
    // writes at the block's start it heard nothing.
    if (processor.wrapperType == Wrapper::wrapperType_LV2)
    {
        tellChangedValues();
        return;
    }

    if (processor.wrapperType != Wrapper::wrapperType_VST3)
        return;

    // JUCE's VST 3 client keeps a value told off its message thread for this block's output
    // parameter changes, which hosts read as the plug-in's own move: a host that runs no message
    // loop for the library hears before its next call what the block moved, final values only.
    // The host bits stay for the message side, which tells the same through the host's edit
    // controller (tellChangedValues); a value goes with one block only, unless it moves again.
    const auto& manager = processor.getParamController().getManager();
    const bool anyMoved = snappedToTellInBlock.exchange (false);

    for (int index = 0; index < parameterCount; ++index)
    {
        auto& news = parameterNews[(size_t) index];
        const bool moved = anyMoved && news.toTellInBlock.exchange (false);

        if (! moved && ! manager.getParameter (index).testChangeBits (Parameter::hostChange))
            continue;

        if (const auto value = processor.getHostParameterValue (index); value != news.heldByHost.load())
            notify (index, value);
    }
}

void HostNews::hostWrote (int index, float normalisedValue) noexcept
{
    if (index >= 0 && index < parameterCount)
        parameterNews[(size_t) index].heldByHost = normalisedValue;
}

//==============================================================================
void HostNews::programChanged() noexcept
{
    programToAnnounce = true;
}

void HostNews::displayChanged()
{
    if (mayTellHere())
        processor.updateHostDisplay();
    else
        displayToRefresh = true;
}

void HostNews::valueSnapped (int index) noexcept
{
    if (index < 0 || index >= parameterCount)
        return;

    parameterNews[(size_t) index].toTell = true;
    snappedToTell = true;

    if (processor.wrapperType == Wrapper::wrapperType_VST3)
    {
        parameterNews[(size_t) index].toTellInBlock = true;
        snappedToTellInBlock = true;
    }
}

void HostNews::notify (int index, float normalisedValue)
{
    if (index >= 0 && index < parameterCount)
        parameterNews[(size_t) index].heldByHost = normalisedValue;

    // The wrapper tells its own listeners and the processor's, at its host position.
    if (auto* wrapper = processor.getParameterWrapper (index))
        wrapper->sendValueChangedMessageToListeners (normalisedValue);
}

void HostNews::tellValue (int index, float normalisedValue)
{
    // JUCE tells the host from its message thread at once; from the library's own, or inside
    // the host's own write, the value waits for the host's next call. Other threads only leave
    // JUCE a value for its host.
    if (isLibraryMessageThread() || insideHostWrite())
    {
        processor.getParamController().getManager().getParameter (index).setChangeBits (Parameter::hostChange);
        return;
    }

    notify (index, normalisedValue);
}

void HostNews::tellChangedValues()
{
    if (isLibraryMessageThread() || insideHostWrite())
        return;

    const auto& manager = processor.getParamController().getManager();
    const bool anyMoved = snappedToTell.exchange (false);

    // A value moved after the host wrote it may have been changed again since (a range narrowed
    // by another parameter): it goes once, with what the host reads now.
    for (int index = 0; index < manager.getCount(); ++index)
    {
        auto& parameter = manager.getParameter (index);
        const bool moved = anyMoved && parameterNews[(size_t) index].toTell.exchange (false);
        const bool marked = parameter.testAndClearChangeBits (Parameter::hostChange);

        if (moved)
            notify (index, processor.getHostParameterValue (index));
        else if (marked)
            notify (index, parameter.getNormalisedValue());
    }
}

void HostNews::announceProgramChange()
{
    if (! programToAnnounce.exchange (false))
        return;

    // The values first: a host that rereads everything on the program change then finds them.
    tellChangedValues();
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

//==============================================================================
void HostNews::writeLatency (int samples)
{
    reportedLatency = samples;
    processor.setLatencySamples (samples);
}

void HostNews::tellLatency()
{
    // Set before it is taken: a request made while another thread takes an older one is told
    // by that thread or left set for the next.
    latencyToTell = true;

    if (writesLatencyHere() && latencyToTell.exchange (false))
        writeLatency (requestedLatency.load());
}

void HostNews::requestLatency (int samples)
{
    if (requestedLatency.exchange (samples) == samples)
        return;

    if (reportsLatencyAtOnce() || ! processor.isAudioRunning())
    {
        latencyChangePending = false;
        tellLatency();
    }
    else
    {
        latencyChangePending = true;
    }
}

void HostNews::setLatencyNow (int samples)
{
    requestedLatency = samples;
    latencyChangePending = false;

    // Under VST 3 the host hears of it with the preparation's hand-over.
    if (processor.wrapperType == Wrapper::wrapperType_VST3 && ! isHostsMessageThread())
    {
        latencyToTell = true;
        return;
    }

    latencyToTell = false;
    writeLatency (samples);
}

void HostNews::dropLatencyRequest() noexcept
{
    latencyChangePending = false;
    latencyToTell = false;
    requestedLatency = reportedLatency.load();
}

bool HostNews::applyPendingLatency()
{
    if (! latencyChangePending.exchange (false))
        return false;

    tellLatency();
    return true;
}
