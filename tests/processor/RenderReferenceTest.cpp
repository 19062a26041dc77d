// Renders through the whole lathe and the pickup that must come out the same every time: two
// instances with one seed render the same output bit for bit, and the output of fixed settings
// stays within a stated tolerance of the reference rendered when it was last reviewed.
//
// The references (processor/references/) hold, per output channel, the mean and the RMS of each
// window of the render. Regenerate them only after a change meant to alter the sound:
// ORVANE_WRITE_RENDER_REFERENCES=1 build/tests/orvane_tests --gtest_filter='RenderReference.*'

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using testsupport::ProcessorHarness;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr int referenceWindow = 512;
constexpr double pickupHifi = 2.0; // the choice "Pickup: Hifi"

using Settings = std::vector<std::pair<int, double>>;

/** Bypass Off, the lathe on and "Pickup: Hifi" with every pickup defect off. */
Settings pickupWithoutDefects (int mode)
{
    using namespace ParamIndex;
    return { { Quality, mode },           { Bypass, 0 },           { LatheActive, 1 },       { PickupType, pickupHifi },
             { PickupDefectActive, 0 },   { PickupNoiseActive, 0 }, { PickupDustActive, 0 }, { PickupWearActive, 0 },
             { dBFS_for_0_dB, -6.0 },     { cm_sec_for_0_dB, 7.0 } };
}

/** The same with the width, excursion and velocity limiters at their lowest limits, so that all
    of them work on the programme. */
Settings pickupWithLimiters (int mode)
{
    using namespace ParamIndex;
    auto settings = pickupWithoutDefects (mode);
    settings.insert (settings.end(), { { WidthActive, 1 }, { WidthLimit, 45.0 }, { ExcursionActive, 1 }, { ExcursionLimit, 5.0 },
                                       { VelocityActive, 1 }, { VelocityLimit, 2.5 } });
    return settings;
}

/** A loud programme that moves the groove in every way: a bass tone and a treble tone whose
    levels swell, out of phase between the channels in part, and a rising sweep. */
StereoFrame programme (int n)
{
    const double t = n / rate;
    const double swell = 0.5 + 0.5 * std::sin (2.0 * M_PI * 3.0 * t);
    const double bass = 0.45 * std::sin (2.0 * M_PI * 110.0 * t);
    const double treble = 0.3 * swell * std::sin (2.0 * M_PI * 6300.0 * t);
    const double sweep = 0.2 * std::sin (2.0 * M_PI * (500.0 + 4000.0 * t) * t);
    return { bass + treble + sweep, bass - treble + 0.5 * sweep };
}

/** `frames` of the programme through a fresh instance with `seed` and `settings`, as a host
    playing in real time; returns the output, channel after channel. */
std::vector<std::vector<double>> render (int seed, const Settings& settings, int frames)
{
    auto options = ProcessorHarness::testOptions();
    options.seed = seed;
    ProcessorHarness host (options);
    for (const auto& [index, value] : settings)
        host.setValue (index, value);
    host.prepare (rate, blockSize);
    host.playHead.playing = true;

    std::vector<std::vector<double>> output (2);
    juce::AudioBuffer<double> block (2, blockSize);
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        juce::AudioBuffer<double> view (block.getArrayOfWritePointers(), 2, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                view.setSample (c, i, programme (start + i)[(size_t) c]);
        host.playHead.samples = start;
        host.process (view);
        for (int c = 0; c < 2; ++c)
            output[(size_t) c].insert (output[(size_t) c].end(), view.getReadPointer (c), view.getReadPointer (c) + n);
    }
    return output;
}

double energy (const std::vector<double>& signal)
{
    double sum = 0.0;
    for (const double x : signal)
        sum += x * x;
    return sum;
}

/** The level of `a - b` relative to `a`, dB. */
double differenceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> difference (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        difference[i] = a[i] - b[i];
    return 10.0 * std::log10 (energy (difference) / energy (a));
}

/** Mean and RMS of each reference window of one channel. */
std::vector<double> windowFigures (const std::vector<double>& channel)
{
    std::vector<double> figures;
    for (size_t start = 0; start + referenceWindow <= channel.size(); start += referenceWindow)
    {
        double sum = 0.0, squares = 0.0;
        for (size_t i = start; i < start + referenceWindow; ++i)
        {
            sum += channel[i];
            squares += channel[i] * channel[i];
        }
        figures.push_back (sum / referenceWindow);
        figures.push_back (std::sqrt (squares / referenceWindow));
    }
    return figures;
}

std::string referencePath (const std::string& name, int channel)
{
    return std::string (ORVANE_RENDER_REFERENCES) + "/" + name + "-channel" + std::to_string (channel + 1) + ".txt";
}

/** Compares each channel of `output` with its stored reference: every window's mean and RMS
    within `tolerance` of the channel's overall RMS. Writes the references instead when asked. */
void expectMatchesReference (const std::vector<std::vector<double>>& output, const std::string& name, double tolerance)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto figures = windowFigures (output[(size_t) c]);
        const auto path = referencePath (name, c);
        if (std::getenv ("ORVANE_WRITE_RENDER_REFERENCES") != nullptr)
        {
            std::ofstream file (path);
            file.precision (12);
            for (size_t i = 0; i < figures.size(); i += 2)
                file << figures[i] << ' ' << figures[i + 1] << '\n';
            continue;
        }

        std::ifstream file (path);
        ASSERT_TRUE (file.good()) << path;
        std::vector<double> stored;
        for (double value; file >> value;)
            stored.push_back (value);
        ASSERT_EQ (stored.size(), figures.size()) << path;

        const double scale = std::sqrt (energy (output[(size_t) c]) / (double) output[(size_t) c].size());
        ASSERT_GT (scale, 0.01) << path;
        for (size_t i = 0; i < figures.size(); ++i)
            ASSERT_NEAR (figures[i], stored[i], tolerance * scale)
                << path << ", window " << i / 2 << (i % 2 == 0 ? " mean" : " RMS");
    }
}
} // namespace

TEST (RenderReference, OneSeedRendersThePickupBitForBitAndAnotherSeedVariesTheComponents)
{
    // The pickup's components get tolerances drawn from the instance's seed (a random one per
    // instance in a host): renders differ between seeds, never between runs with one seed.
    const int frames = (int) (1.0 * rate);
    const auto first = render (4711, pickupWithoutDefects (LatheEngine::precise), frames);
    const auto second = render (4711, pickupWithoutDefects (LatheEngine::precise), frames);
    const auto otherSeed = render (4712, pickupWithoutDefects (LatheEngine::precise), frames);

    for (size_t c = 0; c < 2; ++c)
    {
        ASSERT_GT (energy (first[c]), 1.0) << c;
        EXPECT_EQ (first[c], second[c]) << c;
        EXPECT_GT (differenceDb (first[c], otherSeed[c]), -60.0) << c;
    }
}

TEST (RenderReference, ThePickupWithEveryLimiterWorkingRendersItsReferenceInPreciseAndInsane)
{
    // Tolerance per output channel: each window's mean and RMS within 1e-9 of the channel's RMS
    // (rounding of a reordered sum; a change in the sound moves them by far more).
    const int frames = (int) (2.0 * rate);
    expectMatchesReference (render (4711, pickupWithLimiters (LatheEngine::precise), frames), "pickup-limiters-precise", 1e-9);
    expectMatchesReference (render (4711, pickupWithLimiters (LatheEngine::insane), frames), "pickup-limiters-insane", 1e-9);
}
