// The editor's commands on the disc session: project times, track marks, the project name,
// selecting, adding, removing and storing sides, clearing a side's recordings, analysing a file,
// a new seed, and resetting the pitch computer, the groove ring and the circuit breaker.

#include "processor/CommandIds.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/ProcessorThreads.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <tuple>

namespace
{
using namespace CommandId;

/** A new side follows the last one with this length. */
constexpr double addedSideSeconds = 1200.0;

bool isSideIndex (int index, const std::vector<DiscSideEntry>& sides) noexcept
{
    return index >= 0 && index < (int) sides.size();
}

/** Element `index` of an array argument; void when the argument is no array or too short (a
    remote editor may send anything). */
juce::var element (const juce::var& argument, int index)
{
    const auto* array = argument.getArray();
    return array != nullptr && juce::isPositiveAndBelow (index, array->size()) ? array->getReference (index) : juce::var();
}
} // namespace

void ZemOrvaneTwAudioProcessor::performCommand (int id, const juce::var& argument)
{
    if (id < setSideTimes || id > rearmPlacementModel)
        return;

    // What a new seed changes is designed before the locks.
    if (id == newSeed)
    {
        drawNewSeed();
        return;
    }

    if (id == selectSide)
    {
        selectSideOnCommand (argument);
        return;
    }

    // No block overlaps a command; the processor mutex keeps the refresh round out of the side
    // list.
    const ChangeLock changeLock (*this);

    // A switch the audio thread made is written before a command writes the selection.
    storeSideSelection();

    auto& controller = getParamController();
    auto& lathe = engine.lathe;

    switch (id)
    {
        case setSideTimes:
        {
            const double begin = element (argument, 0);
            const double end = element (argument, 1);
            if (! (begin <= end))
                return;

            // Typed times are bounded as every side's span is, and held to what a saved session
            // keeps of the side beside the others.
            const auto span = spanToSet (singleSideMode ? noOtherSides() : discSides, (size_t) selectedSideIndex, begin, end);
            const double rate = getPreparedSampleRate();
            engine.setDiscSpeed (currentRpm(), currentPreviewFraction(), (std::int64_t) (span.first * rate),
                                 (std::int64_t) (rate * span.second), rate);
            controller.setNamedValues ({ { NamedValueKey::projectBeginTime, formatTimeText (span.first) },
                                         { NamedValueKey::projectEndTime, formatTimeText (span.second) } },
                                       true);
            return;
        }

        case reloadMarkers:
            if (auto* side = lathe.selectedModel())
                side->setMarkers (readMarkerList (controller), false);
            return;

        case setProjectName:
            replaceProjectName (argument.toString());
            return;

        case removeSide:
        {
            const int index = argument;
            if (! isSideIndex (index, discSides))
                return;

            if (discSides.size() < 2)
            {
                // The last side goes: the live parameters become the one side.
                discSides.clear();
                selectedSideIndex = 0;
                writeSideAttributes (selectedSideIndex, 0);
                singleSideMode = true;
            }
            else
            {
                discSides.erase (discSides.begin() + index);

                if (lathe.sides.size() > 1 && index < (int) lathe.sides.size())
                    lathe.sides.erase (lathe.sides.begin() + index);

                if (index < (int) engine.levelRecorders.size())
                    engine.levelRecorders.erase (engine.levelRecorders.begin() + index);

                // The removed side's values are not stored: the side that takes its place shows.
                selectedSideIndex = std::min (index, (int) discSides.size() - 1);
                writeSideAttributes (selectedSideIndex, (int) discSides.size());
                applySideValues();
            }

            syncParametersToHost();
            return;
        }

        case addSide:
        {
            if (singleSideMode)
            {
                // The live values, times and marks become the first side of a list.
                discSides.resize (1);
                singleSideMode = false;
                selectedSideIndex = 0;
                saveSideValues();
                writeSideAttributes (selectedSideIndex, (int) discSides.size());
                return;
            }

            if ((int) discSides.size() >= LatheEngine::maximumSides || ! isSideIndex (selectedSideIndex, discSides))
                return;

            saveSideValues();

            // A copy of the side shown, placed after the side that ends last.
            auto sides = discSides;
            auto added = sides[(size_t) selectedSideIndex];
            double lastEnd = added.end;
            for (const auto& entry : sides)
                lastEnd = std::max (lastEnd, entry.end);

            // Held to the project's end as every side is: near it the new side is shorter.
            std::tie (added.begin, added.end) = boundedSideSpan (lastEnd, lastEnd + addedSideSeconds);
            added.trackMarks.clear();
            sides.push_back (added);

            // A side that the next restore would cut is not added.
            if (longestSpanFor (sides, sides.size() - 1) < added.end - added.begin)
                return;

            const auto n = discSides.size();
            discSides = std::move (sides);
            engine.setNumSides ((int) n + 1);

            configureSideModel ({}, (int) n);
            writeSideAttributes (selectedSideIndex, (int) discSides.size());
            return;
        }

        case storeSide:
            saveSideValues();
            return;

        case clearSideAudio:
        {
            if (auto* side = lathe.selectedModel())
                side->clearRecordedAudio();

            if (const int index = lathe.selectedSide; index >= 0 && index < (int) engine.levelRecorders.size())
                restoreLevelSlots (engine.levelRecorders[(size_t) index], {});
            return;
        }

        case clearCurrentMarks:
            if (auto* side = lathe.selectedModel())
                side->clearCurrentLevels();
            return;

        case analyseFile:
            startAnalysis (argument.toString());
            return;

        case clearExtremes:
            lathe.clearExtremes();
            return;

        case clearGrooveRing:
            lathe.grooveBuffer.restart();
            return;

        case setGrooveRecording:
            lathe.grooveRecording = (bool) argument;
            return;

        case resetBreaker:
            lathe.clearBreaker();
            lathe.resetSimulation();
            return;

        case rearmPlacementModel:
            lastPlacementModel = nullptr;
            return;

        default:
            return;
    }
}

void ZemOrvaneTwAudioProcessor::selectSideOnCommand (int index)
{
    {
        // Under the callback lock only the values change sides, as in the audio thread's own
        // switch; the side's texts and "side_selected" follow outside it, as after that switch.
        const ChangeLock changeLock (*this);
        if (! isSideIndex (index, discSides) || ! switchSideWithoutTexts (index, true))
            return;

        sideSelectionToStore.store (index);
    }

    storeSideSelection();
    syncParametersToHost();
}

LatheSimulation::SeedDesigns ZemOrvaneTwAudioProcessor::designSeed (int newSeed)
{
    // Changes of the rate hold the processor mutex too.
    double rate = 0.0;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        rate = engine.lathe.sampleRate;
    }
    return LatheSimulation::designForSeed (rate, newSeed);
}

bool ZemOrvaneTwAudioProcessor::seedDesignsFit (const LatheSimulation::SeedDesigns& designs) const noexcept
{
    return ! isPrepared() || designs.sampleRate == engine.lathe.sampleRate;
}

void ZemOrvaneTwAudioProcessor::takeSeed (const LatheSimulation::SeedDesigns& designs) noexcept
{
    seed = designs.seed;
    // Before the first preparation the seed waits for it.
    if (isPrepared())
        engine.lathe.takeSeed (designs);
    getParamController().getManager().getParameter (ParamIndex::PickupType).setChangeBits (Parameter::processorChange);
}

void ZemOrvaneTwAudioProcessor::handOverSeed (int newSeed, const std::function<void (const LatheSimulation::SeedDesigns&)>& take)
{
    for (;;)
    {
        const auto designs = designSeed (newSeed);
        const ChangeLock changeLock (*this);
        if (! seedDesignsFit (designs))
            continue;

        take (designs);
        return;
    }
}

void ZemOrvaneTwAudioProcessor::drawNewSeed()
{
    int drawn = 0;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        drawn = seedGenerator.nextInt (seedRange);
    }

    handOverSeed (drawn, [this] (const LatheSimulation::SeedDesigns& designs)
    {
        // A switch the audio thread made is written before the selection may be read.
        storeSideSelection();
        takeSeed (designs);
    });
}

void ZemOrvaneTwAudioProcessor::catchUpWithSeed()
{
    int wanted = 0;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        if (! isPrepared() || engine.lathe.seed == seed)
            return;
        wanted = seed;
    }

    handOverSeed (wanted, [this, wanted] (const LatheSimulation::SeedDesigns& designs)
    {
        // A newer seed meanwhile is handed over by the thread that took it.
        if (seed != wanted)
            return;

        storeSideSelection();
        takeSeed (designs);
    });
}
