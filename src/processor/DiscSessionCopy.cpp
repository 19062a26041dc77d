#include "processor/DiscSessionCopy.h"

#include "processor/ZemOrvaneTwAudioProcessor.h"

namespace
{
DiscSideCopy copySide (const ZemOrvaneTwAudioProcessor& processor, std::size_t index, const DiscSideEntry* entry)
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
        const GrooveModel& source = *models[index];
        side.model = std::make_unique<GrooveModel>();
        side.model->copySettings (source);

        const juce::ScopedLock sideLock (source.sideMutex);
        GrooveModel::copySlots (side.model->live, source.live);
    }
    return side;
}
} // namespace

DiscSessionCopy copyDiscSession (ZemOrvaneTwAudioProcessor& processor, int onlySide)
{
    DiscSessionCopy copy;

    const juce::ScopedLock callbackLock (processor.getCallbackLock());
    copy.singleSideMode = processor.singleSideMode;

    const std::size_t count = copy.singleSideMode ? 1 : processor.discSides.size();
    const auto entryAt = [&] (std::size_t i) { return copy.singleSideMode ? nullptr : &processor.discSides[i]; };

    if (onlySide >= 0)
    {
        if ((std::size_t) onlySide < count)
            copy.sides.push_back (copySide (processor, (std::size_t) onlySide, entryAt ((std::size_t) onlySide)));
        return copy;
    }

    copy.sides.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
        copy.sides.push_back (copySide (processor, i, entryAt (i)));
    return copy;
}
