#pragma once

#include "engine/SideLevelTrack.h"
#include "lathe/GrooveModel.h"
#include "processor/DiscSideEntry.h"

#include <memory>
#include <vector>

class ZemOrvaneTwAudioProcessor;

/** One disc side as it stood at the moment of a copy: its entry, its level slots and a groove
    model that holds the side's settings with a copy of its slots in `live`. The model is never
    cut into; it only lets the side be placed after the processor's own model changed or went. */
struct DiscSideCopy
{
    DiscSideEntry entry;
    std::vector<LevelSlot> levels;
    /** Null when the lathe held no model at the side's index. */
    std::unique_ptr<GrooveModel> model;
};

/** The disc session of a processor, copied for a reader that works on it at leisure (the disc
    report). In single-side mode `sides` holds the one side the lathe cuts, with a default
    entry: the live parameters and named texts describe it. */
struct DiscSessionCopy
{
    bool singleSideMode = true;
    std::vector<DiscSideCopy> sides;
};

/** Copies the processor's disc session: the entries, level slots and model settings under
    JUCE's callback lock, so that neither the audio thread nor a change meets them half copied,
    and each side's slots after it, under the processor mutex, a stretch at a time under the
    side's mutex (GrooveModel::copyLiveSlots). `onlySide` >= 0 copies that side alone (the list
    is then empty when the side does not exist); -1 copies every side.
    [message thread or any thread that holds no lock of the processor] Allocates. */
DiscSessionCopy copyDiscSession (ZemOrvaneTwAudioProcessor& processor, int onlySide = -1);
