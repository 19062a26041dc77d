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

    // The side's slots and levels for its new span are built off the locks the audio thread takes.
    if (id == setSideTimes)
    {
        const double begin = element (argument, 0);
        const double end = element (argument, 1);
        if (begin <= end)
            setSideTimesOnCommand (begin, end);
        return;
    }

    // A side's model is built or freed off the locks the audio thread takes.
    if (id == addSide && addSideToList())
        return;
    if (id == removeSide)
    {
        removeSideOnCommand (argument);
        return;
    }

    // The file is opened and read by the analysis's own thread, which installs its side.
    if (id == analyseFile)
    {
        startAnalysis (argument.toString());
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
        case reloadMarkers:
            if (auto* side = lathe.selectedModel())
                side->setMarkers (readMarkerList (controller), false);
            return;

        case setProjectName:
            replaceProjectName (argument.toString());
            return;

        case addSide:
        {
            // The live values, times and marks become the first side of a list.
            if (singleSideMode)
            {
                discSides.resize (1);
                singleSideMode = false;
                selectedSideIndex = 0;
                saveSideValues();
                writeSideAttributes (selectedSideIndex, (int) discSides.size());
            }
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
    // A side cut at another disc speed or preview needs a lathe of other sizes: it is built
    // first, while the audio runs on.
    std::optional<DiscSpeed> speed;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        const juce::ScopedLock controllerLock (getParamController().getLock());
        if (! singleSideMode && isSideIndex (index, discSides))
            if (const auto sideSpeed = speedOf (discSides[(size_t) index], getParamController().getManager()); latheDiffersFrom (sideSpeed))
                speed = sideSpeed;
    }
    auto offered = speed.has_value() ? buildEngineForChange (speed) : PreparedEngine {};

    {
        // Under the callback lock only the values change sides, as in the audio thread's own
        // switch; the side's texts and "side_selected" follow outside it, as after that switch.
        const ChangeLock changeLock (*this);
        const juce::ScopedValueSetter<PreparedEngine*> offer (offeredEngine, offered.engine != nullptr ? &offered : nullptr);
        if (! isSideIndex (index, discSides) || ! switchSideWithoutTexts (index, true))
            return;

        sideSelectionToStore.store (index);
    }

    // What the side before used goes back to the system outside the lock.
    offered = {};
    catchUpWithSeed();
    storeSideSelection();
    syncParametersToHost();
}

void ZemOrvaneTwAudioProcessor::setSideTimesOnCommand (double begin, double end)
{
    // A switch the audio thread made is written before the times go to the side shown.
    storeSideSelection();

    for (;;)
    {
        // The side's slots at its new span (those that stay copied) and its level storage, built
        // while the audio runs on; after the locks, what they replaced.
        GrooveModel::PreparedSpan slots;
        std::vector<LevelSlot> levels;
        GrooveModel* model = nullptr;
        int track = -1;
        bool singleSide = true;
        int side = 0;
        std::size_t sideCount = 0;
        DiscSpeed speed;
        double rate = 0.0;
        std::int64_t factor = 1, beginSample = 0, endSample = 0;
        {
            const juce::ScopedLock processorLock (getProcessorMutex());
            auto& controller = getParamController();
            {
                // The audio thread's side switch writes the selection and reads the texts under the
                // controller's mutex: the times go to the side it finds selected, and a switch after
                // them takes them into the entry of the side it leaves.
                const juce::ScopedLock controllerLock (controller.getLock());
                singleSide = singleSideMode;
                side = selectedSideIndex;
                sideCount = discSides.size();
                if (! singleSide && ! isSideIndex (side, discSides))
                    return;

                // Typed times are bounded as every side's span is, and held to what a saved
                // session keeps of the side beside the others.
                const auto span = spanToSet (singleSide ? noOtherSides() : discSides, (size_t) side, begin, end);
                controller.setNamedValues ({ { NamedValueKey::projectBeginTime, formatTimeText (span.first) },
                                             { NamedValueKey::projectEndTime, formatTimeText (span.second) } },
                                           true);
                rate = getPreparedSampleRate();
                beginSample = (std::int64_t) (span.first * rate);
                endSample = (std::int64_t) (rate * span.second);
                model = engine.lathe.selectedModel();
                track = engine.lathe.selectedSide;
            }

            // As LatheEngine::setDiscSpeed() configures the side, at the speed of the lathe in
            // use: a new disc speed waiting for a lathe of its sizes configures the side again
            // when that lathe is taken in, and the times never rebuild the lathe here.
            speed = latheSpeed();
            factor = (std::int64_t) engine.oversamplingFactor;
            if (model != nullptr && ! model->prepareSpan (beginSample * factor, endSample * factor, speed.rpm, rate * (double) factor, slots))
                continue;

            if (track >= 0 && track < (int) engine.levelRecorders.size())
            {
                const auto count = SideLevelTrack::slotCountFor (endSample - beginSample, rate);
                if (count != engine.levelRecorders[(size_t) track].slots.size())
                    levels.assign (count, LevelSlot { -1.0, -1.0, -1.0, -1.0 });
            }
        }

        {
            const ChangeLock changeLock (*this);
            const auto dropPrepared = [&]
            {
                for (auto& sideModel : engine.lathe.sides)
                    sideModel->dropPreparedSpan (slots);
            };

            // A restore or a side command meanwhile wins; a switch of the audio thread took the times
            // into the entry of the side it left.
            if (singleSideMode != singleSide || discSides.size() != sideCount || selectedSideIndex != side)
            {
                dropPrepared();
                return;
            }

            // Another speed, rate or side model, or slots changed by another thread: built again.
            if (latheDiffersFrom (speed) || getPreparedSampleRate() != rate || (std::int64_t) engine.oversamplingFactor != factor
                || engine.lathe.selectedModel() != model || engine.lathe.selectedSide != track
                || (model != nullptr && ! model->takeSpan (slots, speed.previewFraction)))
            {
                dropPrepared();
                continue;
            }

            if (track >= 0 && track < (int) engine.levelRecorders.size())
                engine.levelRecorders[(size_t) track].setSpanInStorage (beginSample, endSample, rate, levels);

            // The side's storage fits its span already: what is left depends on the disc speed.
            engine.setDiscSpeed (speed.rpm, speed.previewFraction, beginSample, endSample, rate);
        }
        return;
    }
}

bool ZemOrvaneTwAudioProcessor::addSideToList()
{
    // A switch the audio thread made is written, and the side shown keeps what the editor
    // shows, before it is copied. The audio thread's side selection reads the spans under the
    // callback lock only, so the entry takes the live times under it, as a save does.
    storeSideSelection();
    {
        const ChangeLock changeLock (*this);
        saveSideValues();
    }

    std::vector<DiscSideEntry> sides;
    PreparedSide added;
    std::size_t count = 0;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        // The single-side form becomes a list under the command's own locks.
        if (singleSideMode)
            return false;
        count = discSides.size();
        if ((int) count >= LatheEngine::maximumSides)
            return true;

        // A copy of the side shown, placed after the side that ends last.
        sides.reserve ((std::size_t) LatheEngine::maximumSides);
        int shown = -1;
        {
            // The audio thread's side switch writes the entries and the selection under the
            // controller's mutex.
            const juce::ScopedLock controllerLock (getParamController().getLock());
            shown = selectedSideIndex;
            if (! isSideIndex (shown, discSides))
                return true;
            sides = discSides;
        }
        auto entry = sides[(size_t) shown];
        double lastEnd = entry.end;
        for (const auto& side : sides)
            lastEnd = std::max (lastEnd, side.end);

        // Held to the project's end as every side is: near it the new side is shorter.
        std::tie (entry.begin, entry.end) = boundedSideSpan (lastEnd, lastEnd + addedSideSeconds);
        entry.trackMarks.clear();
        sides.push_back (entry);

        // A side that the next restore would cut is not added.
        if (longestSpanFor (sides, sides.size() - 1) < entry.end - entry.begin)
            return true;

        added = prepareSide (&sides.back(), {}, {});
    }

    {
        // A restore or another command that changed the list meanwhile wins.
        const ChangeLock changeLock (*this);
        if (singleSideMode || discSides.size() != count)
            return true;

        {
            const juce::ScopedLock controllerLock (getParamController().getLock());
            // The entries the audio thread's switches wrote since the copy.
            for (std::size_t i = 0; i < count; ++i)
            {
                sides[i].begin = discSides[i].begin;
                sides[i].end = discSides[i].end;
                sides[i].values = discSides[i].values;
            }
            std::swap (discSides, sides);
        }
        takeSide ((int) count, added);
    }

    const juce::ScopedLock processorLock (getProcessorMutex());
    int selected = -1;
    {
        const juce::ScopedLock controllerLock (getParamController().getLock());
        selected = selectedSideIndex;
    }
    writeSideAttributes (selected, (int) discSides.size());
    return true;
}

void ZemOrvaneTwAudioProcessor::removeSideOnCommand (int index)
{
    // What the removed side held goes back to the system after the locks.
    std::unique_ptr<GrooveModel> removedModel;
    SideLevelTrack removedLevels;
    DiscSideEntry removedEntry;
    bool lastSide = false;

    // A switch the audio thread made is written before the command writes the selection.
    storeSideSelection();
    {
        const ChangeLock changeLock (*this);
        if (! isSideIndex (index, discSides))
            return;

        lastSide = discSides.size() < 2;
        if (! lastSide)
        {
            auto& lathe = engine.lathe;
            {
                const juce::ScopedLock controllerLock (getParamController().getLock());
                removedEntry = std::move (discSides[(size_t) index]);
                discSides.erase (discSides.begin() + index);
            }
            if (lathe.sides.size() > 1 && index < (int) lathe.sides.size())
            {
                removedModel = std::move (lathe.sides[(size_t) index]);
                lathe.sides.erase (lathe.sides.begin() + index);
            }
            if (index < (int) engine.levelRecorders.size())
            {
                removedLevels = std::move (engine.levelRecorders[(size_t) index]);
                engine.levelRecorders.erase (engine.levelRecorders.begin() + index);
            }

            // The removed side's values are not stored: the side that takes its place shows,
            // its values now, its texts after the lock, as after a switch.
            const int shown = std::min (index, (int) discSides.size() - 1);
            {
                const juce::ScopedLock controllerLock (getParamController().getLock());
                selectedSideIndex = shown;
                engine.lathe.selectedSide = shown;
                sideOfNamedTexts = -1;
                loadSideParameterValues (discSides[(size_t) shown]);
            }
            dispatchAllParameterChanges();
            sideSelectionToStore.store (shown);
        }
    }

    if (lastSide)
    {
        // The last side goes: the live parameters become the one side.
        const ChangeLock changeLock (*this);
        if (discSides.size() != 1)
            return;
        removedEntry = std::move (discSides[0]);
        discSides.clear();
        selectedSideIndex = 0;
        singleSideMode = true;
    }

    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        writeSideAttributes (selectedSideIndex, singleSideMode ? 0 : (int) discSides.size());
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
