#include "RenderCommand.h"

#include "CutSummary.h"
#include "InputFile.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "processor/ParameterTable.h"
#include "TerminalProgress.h"
#include "framework/config/FileUpdate.h"
#include "framework/parameters/ParameterText.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/inspection/DiscReportExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace orvane
{
namespace
{
enum class SampleFormat
{
    pcm24,
    float32
};

struct RenderSettings
{
    juce::File input, output;
    int blockSize = 512;
    SampleFormat format = SampleFormat::pcm24;
    /** Parameter id and value text, in the order given. */
    std::vector<std::pair<juce::String, juce::String>> values;
    juce::String preset;
    /** "Eco", "Precise" or "Insane"; empty keeps the parameter's value. */
    juce::String quality;
    /** Render as a host bouncing offline, with the plug-in's offline shortcuts; by default the
        whole lathe runs as in a host playing in real time, so the summary measures the cut. */
    bool offline = false;
    /** The side's times from --set; without them the side spans the input file. */
    std::optional<double> sideBegin, sideEnd;
    /** Where --report writes the disc report after the render; none without it. */
    std::optional<juce::File> report;
};

/** The command that gives the selected side its begin and end times. */
constexpr int setSideTimesCommand = 0;

constexpr int maximumBlockSize = 1 << 16;
constexpr double progressThresholdSeconds = 5.0;
/** Seconds of recent groove the render keeps (the groove view alone reads more). */
constexpr double renderGrooveSeconds = 0.5;

/** A time text as the editor writes it ("h:mm:ss.mmm", a leading "-" allowed); anything else
    fails the command, where the lenient reader would take it as 0. */
double parseSideTime (const juce::String& id, const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789:.") || ! digits.containsAnyOf ("0123456789"))
        failWithUsageError ("\"" + text + "\" is no time (h:mm:ss.mmm) for " + id);
    return readTimeText (text);
}

OptionParser makeRenderOptions (RenderSettings& settings)
{
    OptionParser parser;
    parser.addValueOption ("--block", "N", "host block size in frames (default 512)",
                           [&settings] (const juce::String& value)
                           { settings.blockSize = parseIntegerOption ("--block", value, 1, maximumBlockSize); });
    parser.addValueOption ("--format", "24|float", "output samples: 24-bit integer (default) or 32-bit float",
                           [&settings] (const juce::String& value)
                           {
                               if (value == "24")
                                   settings.format = SampleFormat::pcm24;
                               else if (value == "float")
                                   settings.format = SampleFormat::float32;
                               else
                                   failWithUsageError ("--format takes 24 or float, not \"" + value + "\"");
                           });
    parser.addValueOption ("--set", "ID=VALUE", "set a parameter by its id to a value as typed in the editor, or the side's times "
                           "project_begin_time_sec and project_end_time_sec as h:mm:ss.mmm (repeatable)",
                           [&settings] (const juce::String& value)
                           {
                               const auto id = value.upToFirstOccurrenceOf ("=", false, false);
                               const auto text = value.fromFirstOccurrenceOf ("=", false, false);
                               if (! value.containsChar ('=') || id.isEmpty())
                                   failWithUsageError ("--set takes ID=VALUE, not \"" + value + "\"");
                               if (id == NamedValueKey::projectBeginTime)
                                   settings.sideBegin = parseSideTime (id, text);
                               else if (id == NamedValueKey::projectEndTime)
                                   settings.sideEnd = parseSideTime (id, text);
                               else
                                   settings.values.emplace_back (id, text);
                           });
    parser.addValueOption ("--preset", "NAME", "start from the factory or user preset of this name",
                           [&settings] (const juce::String& value) { settings.preset = value; });
    parser.addValueOption ("--quality", "Eco|Precise|Insane", "quality mode (default: the parameter's value)",
                           [&settings] (const juce::String& value)
                           {
                               if (value != "Eco" && value != "Precise" && value != "Insane")
                                   failWithUsageError ("--quality takes Eco, Precise or Insane, not \"" + value + "\"");
                               settings.quality = value;
                           });
    parser.addFlag ("--realtime", "render as a host playing in real time, the whole lathe simulated (the default)",
                    [&settings] { settings.offline = false; });
    parser.addFlag ("--offline", "render as a host bouncing offline: \"always_highest_quality\" selects Insane, and "
                                 "\"Lathe: Input\" passes the lathe by, so the cutter head is not simulated",
                    [&settings] { settings.offline = true; });
    parser.addValueOption ("--report", "FILE.html", "after the render, write the disc report of the cut as an HTML page",
                           [&settings] (const juce::String& value)
                           { settings.report = juce::File::getCurrentWorkingDirectory().getChildFile (value); });
    return parser;
}

/** Whether a value text reads as a number that no one types for a setting: the parameters
    read their texts with strtod, which also takes "nan", "inf" (and numbers too large to be
    finite) and hexadecimal numbers ("0x10"). */
bool isNonDecimalNumber (const juce::String& text)
{
    double value = 0.0;
    if (! ParameterText::scanNumberWithComma (text, value))
        return false; // a label, such as a mode's name

    auto number = text.trimStart();
    if (number.startsWithChar ('+') || number.startsWithChar ('-'))
        number = number.substring (1);
    return ! std::isfinite (value) || number.startsWithIgnoreCase ("0x");
}

/** The preset, the quality and the parameter values of the command line, in this order; an
    unknown preset, id or value fails the command. */
void applySettings (ZemOrvaneTwAudioProcessor& processor, const RenderSettings& settings)
{
    auto& controller = processor.getParamController();
    const auto& manager = controller.getManager();

    if (settings.preset.isNotEmpty())
    {
        int slot = 0;
        while (slot < ParamManager::slotCount && ! controller.getPresetName (slot).equalsIgnoreCase (settings.preset))
            ++slot;
        if (slot == ParamManager::slotCount || settings.preset == "N/A")
            failWithUsageError ("no preset named \"" + settings.preset + "\"");
        processor.setCurrentProgram (slot);
    }

    auto values = settings.values;
    if (settings.quality.isNotEmpty())
        values.insert (values.begin(), { manager.getParameter (ParamIndex::Quality).getId(), settings.quality });

    for (const auto& [id, text] : values)
    {
        int index = 0;
        while (index < manager.getCount() && manager.getParameter (index).getId() != id)
            ++index;
        if (index == manager.getCount())
            failWithUsageError ("no parameter with the id \"" + id + "\"");

        float normalised = 0.0f;
        if (isNonDecimalNumber (text))
            failWithUsageError ("\"" + text + "\" is no finite decimal value of " + id);
        if (! manager.getParameter (index).textWithUnitToNormalised (text, normalised))
            failWithUsageError ("\"" + text + "\" is no value of " + id);
        processor.setParameterFromEditor (index, normalised);
    }
}

/** Whether two paths name one file: the same path, or two names (a link, a hard link) of one
    existing file. */
bool nameOneFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    struct stat statusA {}, statusB {};
    return ::stat (a.getFullPathName().toRawUTF8(), &statusA) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &statusB) == 0
           && statusA.st_dev == statusB.st_dev && statusA.st_ino == statusB.st_ino;
}

RenderSettings parseRenderArguments (const juce::ArgumentList& arguments)
{
    RenderSettings settings;
    const auto positional = makeRenderOptions (settings).parse (arguments, 1);

    if (positional.size() != 2)
        failWithUsageError ("render needs an input and an output file (orvane render IN OUT [options])");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    settings.input = cwd.getChildFile (positional[0]);
    settings.output = cwd.getChildFile (positional[1]);

    // The rendered audio would take the place of the audio it is read from.
    if (nameOneFile (settings.output, settings.input))
        failWithUsageError ("the output would replace the input " + settings.input.getFullPathName());
    // The report would silently take the place of the rendered or the read audio.
    if (settings.report && nameOneFile (*settings.report, settings.output))
        failWithUsageError ("--report would replace the output " + settings.output.getFullPathName());
    if (settings.report && nameOneFile (*settings.report, settings.input))
        failWithUsageError ("--report would replace the input " + settings.input.getFullPathName());
    return settings;
}

/** The processor's disc report as the inspection page writes it: UTF-8 without a byte-order
    mark, every line feed as CR LF. */
void writeReport (OutputFile& file, ZemOrvaneTwAudioProcessor& processor)
{
    const auto page = makeDiscReportPage (processor, processor.getProjectName(), juce::Time::getCurrentTime());
    const auto stream = file.createStream();
    stream->writeText (page, false, false, "\r\n");
}

void render (const RenderSettings& settings)
{
    // Another run's sweep of stale temporaries leaves the input alone while this one reads it.
    const FileReadLock inputLock (settings.input);
    auto reader = openInputFile (settings.input);
    const auto sampleRate = reader->sampleRate;
    const auto fileChannels = (int) reader->numChannels;
    const auto inputFrames = reader->lengthInSamples;
    const auto block = settings.blockSize;

    // No groove view watches a render: a short ring of recent groove spares its 254 MB.
    ZemOrvaneTwAudioProcessor::Options options;
    options.grooveBufferSeconds = renderGrooveSeconds;
    ZemOrvaneTwAudioProcessor processor (options);
    applySettings (processor, settings); // before the output file, so that a refusal leaves none

    // The side spans the input file unless --set gives its times: an empty file spans none.
    if (inputFrames == 0 && ! settings.sideBegin && ! settings.sideEnd)
        failWithUsageError ("nothing to render: " + settings.input.getFullPathName() + " holds no audio (0 frames)");
    const double inputSeconds = (double) inputFrames / sampleRate;
    const double sideBegin = settings.sideBegin.value_or (0.0);
    const double sideEnd = settings.sideEnd.value_or (inputSeconds);
    if (! (sideEnd > sideBegin))
        failWithUsageError ("the side ends at " + formatTimeText (sideEnd) + ", not after it begins at "
                            + formatTimeText (sideBegin));

    // Checked before the render, so that a report that cannot be written leaves no output.
    std::vector<juce::File> filesOfTheRun { settings.input, settings.output };
    if (settings.report)
        filesOfTheRun.push_back (*settings.report);
    WavOutputFile output (settings.output, sampleRate, fileChannels, settings.format == SampleFormat::float32 ? 32 : 24, filesOfTheRun);
    std::optional<OutputFile> report;
    if (settings.report)
        report.emplace (*settings.report, filesOfTheRun);

    const int hostChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    const bool useDouble = processor.supportsDoublePrecisionProcessing();
    processor.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision);
    processor.setNonRealtime (settings.offline);
    processor.setRateAndBufferSizeDetails (sampleRate, block);
    processor.prepareToPlay (sampleRate, block);

    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.performCommand (setSideTimesCommand, juce::Array<juce::var> { sideBegin, sideEnd });
    }
    CutSummary summary;

    const auto latency = (juce::int64) juce::jmax (0, processor.getLatencySamples());
    const auto tailSeconds = processor.getTailLengthSeconds();
    const auto tailFrames = std::isfinite (tailSeconds) && tailSeconds > 0.0
                                ? (juce::int64) std::ceil (juce::jmin (tailSeconds, 60.0) * sampleRate)
                                : (juce::int64) 0;
    const auto outputFrames = inputFrames + tailFrames;
    const auto framesToFeed = outputFrames + latency;

    juce::AudioBuffer<float> fileBlock (2, block);
    juce::AudioBuffer<float> floatBlock (hostChannels, block);
    juce::AudioBuffer<double> doubleBlock (hostChannels, block);
    juce::MidiBuffer midi;

    TerminalProgress progress ((double) inputFrames / sampleRate > progressThresholdSeconds);
    juce::int64 framesWritten = 0;
    float peakIn = 0.0f, peakOut = 0.0f;

    for (juce::int64 position = 0; position < framesToFeed; position += block)
    {
        const int frames = (int) juce::jmin ((juce::int64) block, framesToFeed - position);
        const int framesFromFile = (int) juce::jlimit ((juce::int64) 0, (juce::int64) frames, inputFrames - position);

        fileBlock.clear();
        if (framesFromFile > 0)
        {
            if (! reader->read (&fileBlock, 0, framesFromFile, position, true, true)) // mono fills both
                failWithUsageError ("cannot read " + settings.input.getFullPathName() + ": read failed");

            refuseAbsurdSamples (settings.input, fileBlock, fileChannels, framesFromFile);
        }

        for (int channel = 0; channel < fileChannels; ++channel)
            peakIn = juce::jmax (peakIn, fileBlock.getMagnitude (channel, 0, frames));

        floatBlock.clear();
        for (int channel = 0; channel < juce::jmin (2, hostChannels); ++channel)
            floatBlock.copyFrom (channel, 0, fileBlock, channel, 0, frames);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (useDouble)
            {
                juce::AudioBuffer<double> view (doubleBlock.getArrayOfWritePointers(), hostChannels, frames);
                view.makeCopyOf (juce::AudioBuffer<float> (floatBlock.getArrayOfWritePointers(), hostChannels, frames), true);
                processor.processBlock (view, midi);
                floatBlock.makeCopyOf (view, true);
            }
            else
            {
                juce::AudioBuffer<float> view (floatBlock.getArrayOfWritePointers(), hostChannels, frames);
                processor.processBlock (view, midi);
            }
            summary.takeBlock (processor);
        }

        // The first `latency` frames the processor returns precede the input: drop them.
        const auto firstKept = juce::jlimit ((juce::int64) 0, (juce::int64) frames, latency - position);
        const auto keep = (int) juce::jmin ((juce::int64) frames - firstKept, outputFrames - framesWritten);

        if (keep > 0)
        {
            juce::AudioBuffer<float> kept (floatBlock.getArrayOfWritePointers(), fileChannels, (int) firstKept, keep);
            for (int channel = 0; channel < fileChannels; ++channel)
                peakOut = juce::jmax (peakOut, kept.getMagnitude (channel, 0, keep));

            output.write (kept, keep);
            framesWritten += keep;
        }

        progress.update ((double) (position + frames) / (double) juce::jmax ((juce::int64) 1, framesToFeed));
    }

    progress.finish();
    if (report)
    {
        // The audio and its report replace the old ones together, or neither does.
        auto& audio = output.completeAudio();
        writeReport (*report, processor);
        OutputFile::commitTogether (audio, *report);
    }
    else
    {
        output.commit();
    }

    std::printf ("rendered %lld frames at %.0f Hz, %d channel%s, block %d, latency %lld, peak in %.4f, peak out %.4f -> %s\n",
                 (long long) framesWritten, sampleRate, fileChannels, fileChannels == 1 ? "" : "s", block,
                 (long long) latency, (double) peakIn, (double) peakOut, settings.output.getFullPathName().toRawUTF8());
    summary.print (processor, sideEnd - sideBegin);
    processor.releaseResources();
}
} // namespace

juce::ConsoleApplication::Command makeRenderCommand()
{
    RenderSettings defaults;
    return { "render",
             "render IN OUT [options]",
             "Renders an audio file (WAV, AIFF, FLAC, Ogg) through the plug-in into a WAV file",
             "  Runs IN through the processor as a host playing in real time would, the whole lathe simulated,\n"
             "  and writes OUT with the same rate and channels; then prints what the cut did to the disc side.\n"
                 "  IN: mono or stereo at " + juce::String (lowestSampleRate, 0) + " to " + juce::String (highestSampleRate, 0)
                 + " Hz; a file cut short is rendered as far as it goes, with a warning.\n"
                   "Options:\n"
                 + makeRenderOptions (defaults).describe(),
             [] (const juce::ArgumentList& arguments)
             { render (parseRenderArguments (arguments)); } };
}
} // namespace orvane
