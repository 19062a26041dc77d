#include "processor/ZemOrvaneTwAudioProcessor.h"

void ZemOrvaneTwAudioProcessor::dispatchAfterSubBlock (int frames) noexcept
{
    const auto& manager = getParamController().getManager();
    const juce::ScopedValueSetter<bool> between (dispatchingBetweenSubBlocks, true);

    // The values a restore wrote wait for its session, so that the restore is heard whole.
    const bool restoreUnderWay = restoresUnderWay.load() > 0;

    // The change bit is cleared before the handler runs, so that a change arriving meanwhile
    // stays pending.
    if (! restoreUnderWay)
        for (const int index : getMetaParameters())
            if (manager.getParameter (index).testAndClearChangeBits (Parameter::processorChange))
                parameterChanged (index);

    // One probe per sub-block: every parameter is looked at once per 32 frames times the count.
    addSamplesSincePrepare (frames);

    if (const int count = manager.getCount(); count > 0 && ! restoreUnderWay)
    {
        const int index = (getSamplesSincePrepare() / StereoBlock::maxFrames) % count;
        if (manager.getParameter (index).testAndClearChangeBits (Parameter::processorChange))
            parameterChanged (index);
    }
}
