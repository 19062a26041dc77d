#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cmath>
#include <optional>

ZemOrvaneTwAudioProcessor::BlockPosition ZemOrvaneTwAudioProcessor::startBlockPosition (bool bypassed)
{
    if (processorOnly)
        return {};

    if (engine.lathe.isSynchronised())
        if (auto* model = engine.lathe.selectedModel())
            model->refreshSuspended.store (isNonRealtime());

    if (automatedTransport)
        automatedUnchanged = previousAutomatedPosition == automatedPosition;

    blockStartMs = millisecondClock();

    const auto transport = readTransport();
    if (! transport.has_value())
        return { sampleCounter, ! bypassed };

    if (engine.lathe.isSynchronised() && ! singleSideMode)
        selectSideAutomatically (positionSeconds);

    return { transport->samples, transport->playing && ! bypassed };
}

std::optional<ZemOrvaneTwAudioProcessor::TransportReading> ZemOrvaneTwAudioProcessor::readTransport()
{
    TransportReading reading;
    double seconds = 0.0;
    const double rate = getPreparedSampleRate();

    if (! automatedTransport)
    {
        const auto* head = getPlayHead();
        const auto info = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo> {};

        if (! info.hasValue())
        {
            positionValid = false;
            return std::nullopt;
        }

        reading.samples = info->getTimeInSamples().orFallback (0);
        // JUCE's Standalone has no transport: its play head counts the samples since the audio
        // started and never says "playing". There the stream is the transport, running from then.
        reading.playing = info->getIsPlaying() || wrapperType == wrapperType_Standalone;
        seconds = info->getTimeInSeconds().orFallback (0.0);
    }
    else
    {
        // The transport plays while its position moved since the last block and its last move
        // is under 100 ms old; a move within 0.1 s of the continuation is automation jitter.
        const auto sinceChange = (std::int32_t) (millisecondClock() - automatedChangeMs);
        reading.playing = sinceChange < 100 && ! automatedUnchanged;
        reading.samples = automatedPosition;

        const auto jitter = (std::int64_t) std::floor (rate * 0.1 + 0.5);
        if (reading.playing && std::abs (expectedPosition - automatedPosition) < jitter)
            reading.samples = expectedPosition;

        seconds = (double) reading.samples / rate;
    }

    hostPlaying = reading.playing;
    positionSeconds = seconds;
    positionValid = true;
    return reading;
}

void ZemOrvaneTwAudioProcessor::finishBlockPosition (int numSamples) noexcept
{
    if (processorOnly)
        return;

    sampleCounter += numSamples;

    if (automatedTransport)
    {
        previousAutomatedPosition = automatedPosition;
        expectedPosition = automatedPosition + numSamples;
    }
}

void ZemOrvaneTwAudioProcessor::selectSideAutomatically (double seconds)
{
    int candidate = -1;
    for (size_t i = 0; i < discSides.size(); ++i)
    {
        if (discSides[i].begin - 2.0 <= seconds && seconds <= discSides[i].end)
        {
            candidate = (int) i;
            break;
        }
    }

    // A side the user chose inside the span of the last automatic choice stays chosen.
    if (candidate < 0 || candidate == lastAutoSide)
        return;

    if (candidate != selectedSideIndex)
    {
        // A busy controller moves the switch to the next block; an offline render waits for it,
        // so that the switch keeps its sample.
        if (! switchSideWithoutTexts (candidate, isNonRealtime()))
            return;

        sideSelectionToStore.store (candidate);
        syncParametersToHost();
    }

    lastAutoSide = candidate;
}

void ZemOrvaneTwAudioProcessor::storeSideSelection()
{
    // Taken and written under the mutex, so that a selection taken later is written later.
    const juce::ScopedLock processorLock (getProcessorMutex());
    const int side = sideSelectionToStore.exchange (-1);
    if (side < 0)
        return;

    settleSideTexts();
    writeSideAttributes (side);
}

