#pragma once

#include "lathe/CoarsePlacementModel.h"
#include "ui/view3d/InspectionRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// What the main editor makes of a side's disc statistics before it hands them to the inspection
// page and the 3D view.

/** One coarse record per groove record of the side (the model's record count, at most the
    records it holds), with the land to the previous turn (or,
    for the first turn, to the next one; -1 where neither exists). `rpm` gives the records of
    one turn, floor(60 / rpm × 195 + 0.5). [message thread] Allocates. */
std::vector<CoarseRecord> makeCoarseRecords (const CoarsePlacementModel& model, double rpm);

/** The statistics waveform of the records: four channels (excursion, width, velocity, land),
    one value per record, each divided by its peak magnitude, which is written into
    `normalisers` (1 for a channel of zeros). The excursion is the larger magnitude of the two
    edge displacements. [message thread] Allocates. */
juce::AudioBuffer<float> makeStatisticsWaveform (const std::vector<CoarseRecord>& records,
                                                 std::array<float, numStatisticCategories>& normalisers);
