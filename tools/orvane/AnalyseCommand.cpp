/*
 * Turns one audio file into a cut disc side and prints that side's figures for the console
 * command. The command's lambda resolves the file name and passes it to analyse, which first reads
 * the whole file to refuse bad samples, then lets a processor's own analyser thread do the
 * cutting. The report is read from the processor's selected side, so the thread has to end and
 * both processor locks have to be held before any figure is taken.
 */
#include "AnalyseCommand.h"

#include "InputFile.h"
#include "OptionParser.h"
#include "framework/config/FileUpdate.h"
#include "processor/DiscSides.h"
#include "processor/ProcessorThreads.h"
#include "processor/TimeText.h"

#include <cmath>

namespace orvane
{
namespace
{
/** The analysis keeps no recent groove. */
constexpr double analysisGrooveSeconds = 0.5;
constexpr int analysisBlockSize = 512;
constexpr int analyseFileCommand = 9;

/** Refuses what the renderer refuses, non-finite or absurd samples included. */
void checkInput (const juce::File& file)
{
    auto reader = openInputFile (file);
    const int channels = (int) reader->numChannels;
    // Two channels even for a mono file: with both channel flags set, JUCE copies the single
    // channel into the second.
    juce::AudioBuffer<float> block (2, ZemOrvaneTwAudioProcessor::AnalyzerThread::blockFrames);

    for (juce::int64 start = 0; start < reader->lengthInSamples; start += block.getNumSamples())
    {
        // The minimum is taken in 64 bits before the cast, so a long file cannot overflow int. A
        // file 100 frames longer than one block gets a second read of 100 frames.
        const int frames = (int) juce::jmin ((juce::int64) block.getNumSamples(), reader->lengthInSamples - start);
        if (! reader->read (&block, 0, frames, start, true, true))
            failWithUsageError ("cannot read " + file.getFullPathName() + ": read failed");
        refuseAbsurdSamples (file, block, channels, frames);
    }
}

// Prints the tracker's first entry, multiplied by scale to get from SI units to the printed unit:
// 0.000025 m with 1.0e6 gives 25.0 um. Its position counts slots, so dividing by the slot rate
// gives seconds.
void printHotspot (const char* what, const ExtremeTracker& tracker, double scale, const char* unit)
{
    const auto& entry = tracker.entries[0];
    if (! entry.isFilled())
    {
        std::printf ("  %-18s none\n", what);
        return;
    }

    const double seconds = (double) entry.position / GrooveModel::slotsPerSecond;
    std::printf ("  %-18s %.1f %s at %s\n", what, entry.value * scale, unit, formatTimeText (seconds).toRawUTF8());
}

void printLevels (const std::vector<LevelSlot>& slots)
{
    double peak = 0.0, meanSquare = 0.0;
    int filled = 0;
    for (const auto& slot : slots)
    {
        // A negative peak marks a slot without levels; it counts in the total but not as filled.
        if (slot.peakLeft < 0.0)
            continue;
        ++filled;
        peak = std::max ({ peak, slot.peakLeft, slot.peakRight });
        meanSquare = std::max ({ meanSquare, slot.meanSquareLeft, slot.meanSquareRight });
    }

    // Zero gain has no logarithm, so silence prints as -999.0; a gain of 0.5 gives -6.0.
    const auto decibels = [] (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -999.0; };
    // The root can wait until here because the largest mean square also has the largest RMS: 0.25
    // becomes 0.5, or -6.0 dBFS.
    std::printf ("  level slots        %d of %d, loudest peak %.1f dBFS, loudest RMS %.1f dBFS\n", filled,
                 (int) slots.size(), decibels (peak), decibels (std::sqrt (meanSquare)));
}

void analyse (const juce::File& file)
{
    // Another run's sweep of stale temporaries leaves the file alone while it is read.
    const FileReadLock inputLock (file);
    checkInput (file);

    double sampleRate = 0.0;
    int channels = 0;
    {
        // The inner scope closes this reader before the processor is given the file.
        auto reader = openInputFile (file);
        sampleRate = reader->sampleRate;
        channels = (int) reader->numChannels;
    }

    ZemOrvaneTwAudioProcessor::Options options;
    options.grooveBufferSeconds = analysisGrooveSeconds;
    ZemOrvaneTwAudioProcessor processor (options);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, analysisBlockSize);
    processor.prepareToPlay (sampleRate, analysisBlockSize);

    processor.sendCommand (analyseFileCommand, file.getFullPathName());
    // Without a thread there is nothing to wait for, and the next statement would dereference
    // null.
    if (processor.analyzerThread == nullptr)
        failWithUsageError ("cannot analyse " + file.getFullPathName() + ": no reader takes it");
    // -1 waits without a time limit, however long the file is.
    processor.analyzerThread->waitForThreadToExit (-1);

    // Callback lock first, then the processor mutex, the same order as in CutSummary::print.
    const juce::ScopedLock callbackLock (processor.getCallbackLock());
    const juce::ScopedLock processorLock (processor.getProcessorMutex());

    const int side = processor.engine.lathe.selectedSide;
    auto& model = *processor.engine.lathe.sides[(size_t) side];
    // Refreshing comes first so that the published placement includes what the thread has just
    // cut.
    model.refresh();
    const auto placement = model.publishPlacement (nullptr);
    const auto* entry = side < (int) processor.discSides.size() ? &processor.discSides[(size_t) side] : nullptr;

    std::printf ("analysed %s: %d channel%s at %.0f Hz\n", file.getFullPathName().toRawUTF8(), channels,
                 channels == 1 ? "" : "s", sampleRate);
    std::printf ("  side               %s to %s, %d of %d slots recorded\n", formatTimeText (parseTimeText (processor, entry)).toRawUTF8(),
                 formatTimeText (parseEndTimeText (processor, entry)).toRawUTF8(), (int) model.live.writtenCount, (int) model.live.slotCount);
    printLevels (processor.engine.levelRecorders[(size_t) side].slots);

    if (placement == nullptr)
        return;

    // The groove runs inwards: from 146 mm to a limit of 60 mm, an end at 103 mm uses 43 of 86 mm,
    // or 50 %. A width of zero reports 0 instead of dividing.
    const double width = placement->outerRadius - placement->innerRadius;
    const double used = width > 0.0 ? (placement->outerRadius - placement->endRadius) / width : 0.0;
    std::printf ("  disc               %.1f to %.1f mm at %.2f rpm, groove ends at %.2f mm, %.1f %% of the side used\n",
                 placement->outerRadius * 1000.0, placement->innerRadius * 1000.0, placement->rpm,
                 placement->endRadius * 1000.0, used * 100.0);
    printHotspot ("peak excursion", placement->maxExcursion, 1.0e6, "um");
    printHotspot ("minimum land", placement->minLand, 1.0e6, "um");
    printHotspot ("narrowest groove", placement->minWidth, 1.0e6, "um");
    printHotspot ("widest groove", placement->maxWidth, 1.0e6, "um");
    printHotspot ("peak velocity", placement->maxVelocity, 100.0, "cm/s");
}
} // namespace

juce::ConsoleApplication::Command makeAnalyseCommand()
{
    return { "analyse",
             "analyse FILE",
             "Cuts an audio file (WAV, AIFF, FLAC, Ogg) into a disc side and prints the side's disc statistics",
             "  FILE: mono or stereo at " + juce::String (lowestSampleRate, 0) + " to " + juce::String (highestSampleRate, 0)
                 + " Hz, read as the plug-in's analysis reads it, with the default settings.\n",
             [] (const juce::ArgumentList& arguments)
             {
                 const auto positional = OptionParser().parse (arguments, 1);
                 if (positional.size() != 1)
                     failWithUsageError ("analyse needs one audio file (orvane analyse FILE)");
                 analyse (juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]));
             } };
}
} // namespace orvane
