#include "dsp/RealFft.h"

#include "dsp/AlignedBuffer.h"
#include "support/HelperProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// The DFT by its definition, for one channel of a signal whose channels follow each other.
std::complex<double> directBin (const double* x, int size, int channel, int k)
{
    std::complex<double> sum;
    for (int n = 0; n < size; ++n)
        sum += x[channel * size + n] * std::polar (1.0, -2.0 * M_PI * ((long) k * n % size) / size);
    return sum;
}

/** A process that keeps its plans in the file of argument 0 and prepares a transform of
    argument 1 points. Argument 2 "measure": it measures and exits with 0 once measured plans
    run; "look": it exits with 0 when measured plans ran from the start, 1 when estimates did.
    Either way 3 when the transform of an impulse is wrong. */
const testsupport::HelperProcess planKeeper ("real-fft-plans", [] (const juce::StringArray& arguments)
{
    RealFft::keepMeasuredPlansIn (arguments[0].toStdString());
    RealFft fft;
    if (! fft.prepare (arguments[1].getIntValue()))
        return 4;
    const bool measuredAtOnce = fft.hasMeasuredPlans();

    AlignedBuffer<double> impulse;
    AlignedBuffer<std::complex<double>> spectrum;
    if (! impulse.allocate ((size_t) fft.getSize()) || ! spectrum.allocate ((size_t) fft.getNumBins()))
        return 4;
    impulse[0] = 1.0;
    fft.forward (impulse.data(), spectrum.data());
    for (size_t k = 0; k < spectrum.size(); ++k)
        if (std::abs (spectrum[k] - 1.0) > 1e-12)
            return 3;

    if (arguments[2] == "measure")
    {
        RealFft::finishMeasuring();
        return fft.hasMeasuredPlans() ? 0 : 2;
    }
    return measuredAtOnce ? 0 : 1;
});

int runPlanKeeper (const juce::File& file, const char* mode)
{
    // A size no other test plans, so that only the file can hold measured plans for it.
    const auto process = testsupport::HelperProcess::start ("real-fft-plans", { file.getFullPathName(), "3000", mode });
    if (process == nullptr || ! process->waitForProcessToFinish (120000))
        return -1;
    return (int) process->getExitCode();
}

void fillRandom (AlignedBuffer<double>& buffer, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = noise (random);
}
} // namespace

TEST (RealFft, ForwardMatchesTheDftAndInverseReturnsSizeTimesTheInput)
{
    const struct
    {
        int size, channels;
    } cases[] = { { 1, 1 }, { 2, 1 }, { 45, 1 }, { 64, 1 }, { 4608, 1 }, { 96, 2 }, { 33, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.size << " points, " << c.channels << " channels");
        RealFft fft;
        ASSERT_TRUE (fft.prepare (c.size, c.channels));
        ASSERT_EQ (fft.getNumBins(), c.size / 2 + 1);

        AlignedBuffer<double> signal ((size_t) (c.size * c.channels)), back (signal.size());
        AlignedBuffer<std::complex<double>> spectrum ((size_t) (fft.getNumBins() * c.channels));
        fillRandom (signal, (unsigned) c.size);
        fft.forward (signal.data(), spectrum.data());

        double peak = 0.0;
        for (size_t i = 0; i < spectrum.size(); ++i)
            peak = std::max (peak, std::abs (spectrum[i]));

        const int step = std::max (1, c.size / 40); // a spread of bins for the large size
        for (int channel = 0; channel < c.channels; ++channel)
            for (int k = 0; k < fft.getNumBins(); k += step)
                ASSERT_LE (std::abs (spectrum[(size_t) (channel * fft.getNumBins() + k)] - directBin (signal.data(), c.size, channel, k)), 1.0e-12 * peak) << k;

        fft.inverse (spectrum.data(), back.data());
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (back[i] / c.size, signal[i], 1.0e-12) << i;
    }
}

TEST (RealFft, OrderedLayoutHoldsDcNyquistThenPairs)
{
    const int size = 32;
    RealFft fft;
    ASSERT_TRUE (fft.prepare (size));
    AlignedBuffer<double> signal (size), ordered (size), back (size);
    AlignedBuffer<std::complex<double>> work ((size_t) fft.getNumBins());
    fillRandom (signal, 5);

    fft.forwardOrdered (signal.data(), ordered.data(), work.data());
    EXPECT_NEAR (ordered[0], directBin (signal.data(), size, 0, 0).real(), 1.0e-12);
    EXPECT_NEAR (ordered[1], directBin (signal.data(), size, 0, size / 2).real(), 1.0e-12);
    for (int k = 1; k < size / 2; ++k)
    {
        const auto expected = directBin (signal.data(), size, 0, k);
        EXPECT_NEAR (ordered[2 * (size_t) k], expected.real(), 1.0e-12);
        EXPECT_NEAR (ordered[2 * (size_t) k + 1], expected.imag(), 1.0e-12);
    }

    const double orderedCopy3 = ordered[3];
    fft.inverseOrdered (ordered.data(), back.data(), work.data());
    EXPECT_EQ (ordered[3], orderedCopy3); // the ordered input stays intact
    for (int i = 0; i < size; ++i)
        EXPECT_NEAR (back[(size_t) i] / size, signal[(size_t) i], 1.0e-14);
}

TEST (RealFft, RefusesBadSizesAndMovesItsPlans)
{
    RealFft fft;
    EXPECT_FALSE (fft.prepare (-4));
    EXPECT_FALSE (fft.prepare (64, 3));
    EXPECT_EQ (fft.getSize(), 0);
    EXPECT_TRUE (fft.prepare (0));
    EXPECT_EQ (fft.getNumBins(), 0);

    ASSERT_TRUE (fft.prepare (16, 2));
    RealFft moved (std::move (fft));
    EXPECT_EQ (moved.getSize(), 16);
    EXPECT_EQ (moved.getNumChannels(), 2);
    EXPECT_EQ (fft.getSize(), 0);
}

TEST (RealFft, ASizePreparedAgainWhileItIsMeasuredIsMeasuredOnce)
{
    // A size of its own, so that its measurement starts only when this test asks for it. Under
    // LeakSanitizer a second measurement shows as the first measured pair never freed.
    constexpr int size = 5000;
    RealFft first;
    ASSERT_TRUE (first.prepare (size, 2));

    std::thread hurry ([] { RealFft::finishMeasuring(); });
    RealFft again;
    for (int attempt = 0; attempt < 1000000 && ! first.hasMeasuredPlans(); ++attempt)
        ASSERT_TRUE (again.prepare (size, 2));
    hurry.join();
    RealFft::finishMeasuring();
    ASSERT_TRUE (first.hasMeasuredPlans());

    AlignedBuffer<double> impulse, output;
    AlignedBuffer<std::complex<double>> spectrum;
    ASSERT_TRUE (impulse.allocate (2 * size) && output.allocate (2 * size) && spectrum.allocate (2 * (size_t) first.getNumBins()));
    impulse[0] = 1.0;
    impulse[size + 7] = 1.0;
    again.forward (impulse.data(), spectrum.data());
    again.inverse (spectrum.data(), output.data());
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i] / size, impulse[i], 1e-12) << i;
}

TEST (RealFft, MeasuredPlansAreKeptForTheNextProcessAndAFileFromOutsideIsChecked)
{
    testsupport::TemporaryFolder folder;
    const auto plans = folder.file ("plans");

    EXPECT_EQ (runPlanKeeper (plans, "look"), 1) << "estimates without a file";
    ASSERT_EQ (runPlanKeeper (plans, "measure"), 0);
    EXPECT_TRUE (plans.loadFileAsString().startsWith ("(fftw-3."));
    EXPECT_EQ (runPlanKeeper (plans, "look"), 0) << "the measured plans at once";
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left";

    // What the file holds comes from outside: whatever it is, the transforms stay right. A file
    // that is cut or altered may still give some plans.
    const auto kept = plans.loadFileAsString();
    juce::MemoryBlock binary;
    for (int i = 0; i < 4096; ++i)
        binary.append (&i, 1);
    const struct
    {
        juce::MemoryBlock content;
        bool givesNoPlans;
    } files[] = { { {}, true },
                  { binary, true },
                  { juce::MemoryBlock ("hello", 5), true },
                  { juce::MemoryBlock (kept.toRawUTF8(), 24), true },
                  { juce::MemoryBlock (2 << 20, true), true },
                  { juce::MemoryBlock (kept.toRawUTF8(), kept.getNumBytesAsUTF8() / 2), false },
                  { juce::MemoryBlock (kept.replace ("#x", "#y").toRawUTF8(), kept.getNumBytesAsUTF8()), false } };
    for (const auto& file : files)
    {
        ASSERT_TRUE (plans.replaceWithData (file.content.getData(), file.content.getSize()));
        const auto result = runPlanKeeper (plans, "look");
        const auto shown = file.content.toString().substring (0, 40);
        if (file.givesNoPlans)
            EXPECT_EQ (result, 1) << shown;
        else
            EXPECT_TRUE (result == 0 || result == 1) << shown << ": " << result;
    }
}

TEST (RealFft, APlansFileThatIsNoRegularFileNeverHoldsAProcessUp)
{
    // A FIFO would hold a reader that opens it plainly until someone writes to it; a device
    // never ends. Both are passed over, and the process starts with estimates.
    testsupport::TemporaryFolder folder;
    const auto fifo = folder.file ("fifo-plans");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.file ("device-plans");
    ASSERT_EQ (symlink ("/dev/zero", device.getFullPathName().toRawUTF8()), 0);

    for (const auto& file : { fifo, device })
        EXPECT_EQ (runPlanKeeper (file, "look"), 1) << file.getFileName();
}
