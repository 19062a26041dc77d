#include "processor/DiscSessionCopy.h"

#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <optional>

namespace
{
/** The copy sized for the sides at `indices`: their entries with their marks, a model per side
    the lathe holds with the side's marks, storage for every side's level slots. [processor mutex
    held] Allocates. */
DiscSessionCopy sizeCopy (const ZemOrvaneTwAudioProcessor& processor, const std::vector<std::size_t>& indices,
                          std::vector<std::vector<LevelSlot>>& levels)
{
    DiscSessionCopy copy;
    copy.singleSideMode = processor.singleSideMode;
    levels = processor.levelSlotStorage();

    // The audio thread's side switch writes the entries under the controller's mutex.
    const juce::ScopedLock controllerLock (processor.getParamController().getLock());
    const auto& models = processor.engine.lathe.sides;
    copy.sides.resize (indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
    {
        const auto i = indices[k];
        auto& side = copy.sides[k];
        if (! copy.singleSideMode)
            side.entry = processor.discSides[i];
        if (i < models.size() && models[i] != nullptr)
        {
            side.model = std::make_unique<GrooveModel>();
            side.model->copyMarks (*models[i]);
        }
    }
    return copy;
}

/** What the audio thread and the handlers write of each side, into the copy sized for it: the
    entry's values and times, the level slots, the model's settings. False, with the copy
    unfinished, when a side came or went or changed its level slots since the sizing.
    [callback lock and processor mutex held] Never allocates. */
bool fillCopy (const ZemOrvaneTwAudioProcessor& processor, const std::vector<std::size_t>& indices,
               std::vector<std::vector<LevelSlot>>& levels, DiscSessionCopy& copy) noexcept
{
    const auto& models = processor.engine.lathe.sides;
    if (copy.singleSideMode != processor.singleSideMode || ! processor.copyLevelSlotsInto (levels))
        return false;

    for (std::size_t k = 0; k < indices.size(); ++k)
    {
        const auto i = indices[k];
        auto& side = copy.sides[k];
        if ((i < models.size() && models[i] != nullptr) != (side.model != nullptr))
            return false;
        if (! copy.singleSideMode)
        {
            const auto& entry = processor.discSides[i];
            side.entry.begin = entry.begin;
            side.entry.end = entry.end;
            side.entry.values = entry.values;
        }
        if (side.model != nullptr)
            side.model->copySettings (*models[i]);
    }
    return true;
}

/** The slots of the side at `index` into its copy, a stretch at a time under the side's mutex.
    [processor mutex held] */
void copySlotsOfSide (const ZemOrvaneTwAudioProcessor& processor, std::size_t index, DiscSideCopy& side)
{
    const auto& models = processor.engine.lathe.sides;
    if (side.model != nullptr && index < models.size() && models[index] != nullptr)
        models[index]->copyLiveSlots (side.model->live);
}
} // namespace

DiscSessionCopy copyDiscSession (ZemOrvaneTwAudioProcessor& processor, int onlySide)
{
    DiscSessionCopy copy;
    std::vector<std::size_t> indices;
    std::vector<std::vector<LevelSlot>> levels;

    // Everything is sized before the callback lock, under the processor mutex; under both only
    // what the audio thread and the handlers write is copied into it (a change between the two
    // sizes it again). The slots follow after the callback lock, under the processor mutex,
    // which keeps the side list and the slot counts still.
    std::optional<ZemOrvaneTwAudioProcessor::ChangeLock> changeLock;
    std::optional<juce::ScopedLock> processorLock;
    for (;;)
    {
        {
            const juce::ScopedLock sizingLock (processor.getProcessorMutex());
            const std::size_t count = processor.singleSideMode ? 1 : processor.discSides.size();
            indices.clear();
            for (std::size_t i = 0; i < count; ++i)
                if (onlySide < 0 || (std::size_t) onlySide == i)
                    indices.push_back (i);
            copy = sizeCopy (processor, indices, levels);
        }

        changeLock.emplace (processor);
        processorLock.emplace (processor.getProcessorMutex());
        const std::size_t count = processor.singleSideMode ? 1 : processor.discSides.size();
        const std::size_t expected = onlySide < 0 ? count : ((std::size_t) onlySide < count ? 1 : 0);
        const bool indicesHold = indices.size() == expected;
        if (indicesHold && fillCopy (processor, indices, levels, copy))
            break;
        processorLock.reset();
        changeLock.reset();
    }
    changeLock.reset();

    for (std::size_t k = 0; k < indices.size(); ++k)
    {
        copy.sides[k].levels = std::move (levels[indices[k]]);
        copySlotsOfSide (processor, indices[k], copy.sides[k]);
    }
    return copy;
}
