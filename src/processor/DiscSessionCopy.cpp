#include "processor/DiscSessionCopy.h"

#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <optional>

namespace
{
/** The side's entry, level slots and model settings; its slots follow with copySlotsOfSide().
    [callback lock and processor mutex held] */
DiscSideCopy copySideWithoutSlots (const ZemOrvaneTwAudioProcessor& processor, std::size_t index, const DiscSideEntry* entry)
{
    DiscSideCopy side;
    if (entry != nullptr)
        side.entry = *entry;

    const auto& engine = processor.engine;
    if (index < engine.levelRecorders.size())
        side.levels = engine.levelRecorders[index].slots;

    const auto& models = engine.lathe.sides;
    if (index < models.size() && models[index] != nullptr)
    {
        side.model = std::make_unique<GrooveModel>();
        side.model->copySettings (*models[index]);
    }
    return side;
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

    // The entries, level slots and settings under the callback lock, which keeps the audio
    // thread and every change out; the slots after it, under the processor mutex, which keeps
    // the side list and the slot counts still.
    std::optional<ZemOrvaneTwAudioProcessor::ChangeLock> changeLock;
    changeLock.emplace (processor);
    const juce::ScopedLock processorLock (processor.getProcessorMutex());

    copy.singleSideMode = processor.singleSideMode;
    const std::size_t count = copy.singleSideMode ? 1 : processor.discSides.size();
    if (onlySide >= 0)
    {
        if ((std::size_t) onlySide < count)
            indices.push_back ((std::size_t) onlySide);
    }
    else
    {
        for (std::size_t i = 0; i < count; ++i)
            indices.push_back (i);
    }

    copy.sides.reserve (indices.size());
    for (const auto i : indices)
        copy.sides.push_back (copySideWithoutSlots (processor, i, copy.singleSideMode ? nullptr : &processor.discSides[i]));
    changeLock.reset();

    for (std::size_t k = 0; k < indices.size(); ++k)
        copySlotsOfSide (processor, indices[k], copy.sides[k]);
    return copy;
}
