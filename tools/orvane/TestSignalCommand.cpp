/*
 * Registers a console command that synthesises a test programme and writes it to a WAV file. The
 * command's callback parses the arguments into a settings struct, adds the output path and hands
 * the struct to the writer. The writer then alternates between generating one block of samples and
 * writing it, and commits the file after the last block. The generator keeps its position, sweep
 * phase, filter state and random sequence between calls, so blocks must be requested in order from
 * one instance.
 */
#include "TestSignalCommand.h"

#include "InputFile.h"
#include "OptionParser.h"
#include "OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane
{
namespace
{
struct TestSignalSettings
{
    juce::File output;
    int seconds = 8;
    int sampleRate = 44100;
};

// The callbacks hold a reference to settings, so it must outlive the returned parser. Parsing
// writes straight into it, and an option that is not given leaves its default in place.
OptionParser makeTestSignalOptions (TestSignalSettings& settings)
{
    OptionParser parser;
    parser.addValueOption ("--seconds", "N", "length in seconds (default 8)",
                           [&settings] (const juce::String& value)
                           { settings.seconds = parseIntegerOption ("--seconds", value, 1, 3600); });
    parser.addValueOption ("--rate", "HZ", "sample rate (default 44100)",
                           [&settings] (const juce::String& value)
                           { settings.sampleRate = parseIntegerOption ("--rate", value, (int) lowestSampleRate, (int) highestSampleRate); });
    return parser;
}

/** The programme in three sections that repeat every eight seconds: a decaying A-major chord,
    a 20 Hz to 20 kHz logarithmic sweep, and band-limited noise bursts over a low pulse.
    Generated block by block, so that any length takes the same memory. */
class TestProgramme
{
public:
    explicit TestProgramme (double rate) : sampleRate (rate) {}

    /** Fills the first numFrames frames of both channels with the next part of the programme. */
    void generate (juce::AudioBuffer<float>& buffer, int numFrames)
    {
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        constexpr double sectionSeconds[] = { 2.0, 3.0, 3.0 };
        constexpr double cycleSeconds = sectionSeconds[0] + sectionSeconds[1] + sectionSeconds[2];

        // The frame counter is a member and is not reset, so the next call continues where this
        // one ended, whatever the block size.
        for (int i = 0; i < numFrames; ++i, ++frame)
        {
            const double t = std::fmod ((double) frame / sampleRate, cycleSeconds);
            double left = 0.0, right = 0.0;

            if (t < sectionSeconds[0])
            {
                // The second factor ramps from 0 to 1 in the first 5 ms (0.005 * 200 = 1), so the
                // chord starts without a click. The decay leaves about 5 % after two seconds.
                const double envelope = std::exp (-1.5 * t) * std::min (1.0, t * 200.0);
                for (const double frequency : { 220.0, 277.18, 329.63 })
                {
                    left += 0.18 * envelope * std::sin (twoPi * frequency * t);
                    // The right channel is 0.2 % sharp (220 Hz becomes 220.44 Hz) and offset in
                    // phase, so the two channels differ.
                    right += 0.18 * envelope * std::sin (twoPi * frequency * 1.002 * t + 0.3);
                }
            }
            else if (t < sectionSeconds[0] + sectionSeconds[1])
            {
                const double fraction = (t - sectionSeconds[0]) / sectionSeconds[1];
                // Halfway through the section, fraction 0.5 gives 20 * 31.6, about 632 Hz.
                const double frequency = 20.0 * std::pow (1000.0, fraction);
                // The phase is summed frame by frame because the frequency keeps changing;
                // multiplying the current frequency by t would sweep at the wrong rate. Wrapping
                // keeps the sum small.
                sweepPhase = std::fmod (sweepPhase + twoPi * frequency / sampleRate, twoPi);
                left = 0.35 * std::sin (sweepPhase);
                right = 0.35 * std::sin (sweepPhase + 0.5 * fraction);
            }
            else
            {
                const double local = t - sectionSeconds[0] - sectionSeconds[1];
                const double beat = std::fmod (local, 0.25);
                const double burst = beat < 0.1 ? 1.0 : 0.0;
                const double pulse = 0.4 * std::exp (-beat * 30.0) * std::sin (twoPi * 55.0 * beat);
                for (int channel = 0; channel < 2; ++channel)
                {
                    // Each channel draws its own noise, even between bursts, so the filter keeps
                    // running while the burst gate is closed. The pulse is the same in both.
                    const double noise = random.nextDouble() * 2.0 - 1.0;
                    lowPassState[channel] += 0.2 * (noise - lowPassState[channel]);
                    (channel == 0 ? left : right) = 0.3 * burst * lowPassState[channel] + pulse;
                }
            }

            buffer.setSample (0, i, (float) left);
            buffer.setSample (1, i, (float) right);
        }
    }

private:
    double sampleRate;
    juce::int64 frame = 0;
    // The fixed seed makes the noise repeat from run to run.
    juce::Random random { 1967 };
    double lowPassState[2] = {};
    double sweepPhase = 0.0;
};

void writeTestSignal (const TestSignalSettings& settings)
{
    constexpr int blockFrames = 8192;
    const auto numFrames = (juce::int64) settings.seconds * settings.sampleRate;
    WavOutputFile output (settings.output, settings.sampleRate, 2, 24);
    TestProgramme programme (settings.sampleRate);
    juce::AudioBuffer<float> block (2, blockFrames);

    for (juce::int64 written = 0; written < numFrames; written += blockFrames)
    {
        // The last block may be shorter: 8 s at 44100 Hz is 352800 frames, 43 full blocks and one
        // of 544.
        const auto frames = (int) juce::jmin ((juce::int64) blockFrames, numFrames - written);
        programme.generate (block, frames);
        output.write (block, frames);
    }

    output.commit();
    std::printf ("wrote %lld frames at %d Hz, 2 channels -> %s\n", (long long) numFrames, settings.sampleRate,
                 settings.output.getFullPathName().toRawUTF8());
}
} // namespace

juce::ConsoleApplication::Command makeTestSignalCommand()
{
    // Needed only to build the help text; each run of the command starts from fresh settings.
    TestSignalSettings defaults;
    return { "testsignal",
             "testsignal OUT [options]",
             "Writes a stereo test programme (tones, a sweep, noise bursts) as a 24-bit WAV file",
             "Options:\n" + makeTestSignalOptions (defaults).describe(),
             [] (const juce::ArgumentList& arguments)
             {
                 TestSignalSettings settings;
                 const auto positional = makeTestSignalOptions (settings).parse (arguments, 1);
                 if (positional.size() != 1)
                     failWithUsageError ("testsignal needs one output file (orvane testsignal OUT [options])");
                 // An absolute path is taken as it is, a relative one from the working directory.
                 settings.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
                 writeTestSignal (settings);
             } };
}
} // namespace orvane
