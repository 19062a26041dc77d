#include "TestSignalCommand.h"

#include "OptionParser.h"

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

OptionParser makeTestSignalOptions (TestSignalSettings& settings)
{
    OptionParser parser;
    parser.addValueOption ("--seconds", "N", "length in seconds (default 8)",
                           [&settings] (const juce::String& value)
                           { settings.seconds = parseIntegerOption ("--seconds", value, 1, 3600); });
    parser.addValueOption ("--rate", "HZ", "sample rate (default 44100)",
                           [&settings] (const juce::String& value)
                           { settings.sampleRate = parseIntegerOption ("--rate", value, 8000, 384000); });
    return parser;
}

/** The programme in three sections that repeat every eight seconds: a decaying A-major chord,
    a 20 Hz to 20 kHz logarithmic sweep, and band-limited noise bursts over a low pulse. */
void synthesise (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double sectionSeconds[] = { 2.0, 3.0, 3.0 };
    constexpr double cycleSeconds = sectionSeconds[0] + sectionSeconds[1] + sectionSeconds[2];
    juce::Random random (1967);
    double lowPassState[2] = {};
    double sweepPhase = 0.0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = std::fmod (i / sampleRate, cycleSeconds);
        double left = 0.0, right = 0.0;

        if (t < sectionSeconds[0])
        {
            const double envelope = std::exp (-1.5 * t) * std::min (1.0, t * 200.0);
            for (const double frequency : { 220.0, 277.18, 329.63 })
            {
                left += 0.18 * envelope * std::sin (twoPi * frequency * t);
                right += 0.18 * envelope * std::sin (twoPi * frequency * 1.002 * t + 0.3);
            }
        }
        else if (t < sectionSeconds[0] + sectionSeconds[1])
        {
            const double fraction = (t - sectionSeconds[0]) / sectionSeconds[1];
            const double frequency = 20.0 * std::pow (1000.0, fraction);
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
                const double noise = random.nextDouble() * 2.0 - 1.0;
                lowPassState[channel] += 0.2 * (noise - lowPassState[channel]);
                (channel == 0 ? left : right) = 0.3 * burst * lowPassState[channel] + pulse;
            }
        }

        buffer.setSample (0, i, (float) left);
        buffer.setSample (1, i, (float) right);
    }
}

void writeTestSignal (const TestSignalSettings& settings)
{
    const int numFrames = settings.seconds * settings.sampleRate;
    juce::AudioBuffer<float> buffer (2, numFrames);
    synthesise (buffer, settings.sampleRate);

    juce::TemporaryFile temporary (settings.output, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (stream->failedToOpen())
            failWithUsageError ("cannot write " + settings.output.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), settings.sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
            failWithUsageError ("cannot write " + settings.output.getFullPathName());
        stream.release();

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, numFrames))
            failWithUsageError ("cannot write " + settings.output.getFullPathName() + ": write failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        failWithUsageError ("cannot write " + settings.output.getFullPathName() + ": rename failed");

    std::printf ("wrote %d frames at %d Hz, 2 channels -> %s\n", numFrames, settings.sampleRate,
                 settings.output.getFullPathName().toRawUTF8());
}
} // namespace

juce::ConsoleApplication::Command makeTestSignalCommand()
{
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
                 settings.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
                 writeTestSignal (settings);
             } };
}
} // namespace orvane
