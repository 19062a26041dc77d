// Files of the maker's folder that are no regular files: a FIFO that no one writes, a device.
// An instance never waits for them, works, and leaves them as they are.
#include "framework/config/DataFolder.h"
#include "framework/processor/GlobalParamList.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
enum class Kind
{
    fifo,
    device
};

/** Makes `file` a FIFO, or a character device that reads endless zeros (a link to /dev/zero
    where this process may not make device nodes). */
bool makeSpecialFile (const juce::File& file, Kind kind)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    if (kind == Kind::fifo)
        return ::mkfifo (path, 0644) == 0;
    return ::mknod (path, S_IFCHR | 0644, makedev (1, 5)) == 0 || ::symlink ("/dev/zero", path) == 0;
}

bool isSpecialFile (const juce::File& file, Kind kind)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (kind == Kind::fifo ? S_ISFIFO (info.st_mode) : S_ISCHR (info.st_mode));
}

/** Ends a wait for a writer on the FIFOs if one still runs after a generous bound, so that a
    fault fails the test instead of hanging it; records whether it had to. */
class FifoRelease
{
public:
    explicit FifoRelease (std::vector<juce::File> fifos)
        : thread ([this, fifos]
                  {
                      for (int waitedMs = 0; ! done; waitedMs += 10)
                      {
                          std::this_thread::sleep_for (std::chrono::milliseconds (10));
                          if (waitedMs < 30000)
                              continue;
                          // A reader and a writer at once: the open returns at once, and a
                          // waiting reader gets a writer, then the end of the file.
                          for (const auto& fifo : fifos)
                              if (const int descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK); descriptor >= 0)
                              {
                                  released = true;
                                  ::close (descriptor);
                              }
                      } })
    {
    }

    ~FifoRelease()
    {
        done = true;
        thread.join();
    }

    std::atomic<bool> released { false };

private:
    std::atomic<bool> done { false };
    std::thread thread;
};
/** The last block of a second of a sine through a prepared processor. */
juce::AudioBuffer<float> renderSine (ZemOrvaneTwAudioProcessor& processor)
{
    constexpr int blockSize = 256;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 48000 / blockSize; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.25f * std::sin (0.05f * (float) (block * blockSize + i)));
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }
    return buffer;
}
} // namespace

TEST (SpecialMakerFiles, AFifoOrADeviceAsAConfigurationFileNeitherStopsNorBreaksAnInstance)
{
    const juce::String names[] = { ZemOrvaneTwAudioProcessor::configFileName, GlobalParamList::settingsFileName,
                                   ZemOrvaneTwAudioProcessor::measuredFftPlansFileName };

    juce::AudioBuffer<float> reference;
    {
        testsupport::ScopedDataFolder data;
        ZemOrvaneTwAudioProcessor processor (testsupport::ProcessorHarness::testOptions());
        reference = renderSine (processor);
    }

    for (const auto kind : { Kind::fifo, Kind::device })
    {
        SCOPED_TRACE (kind == Kind::fifo ? "FIFO" : "device");
        testsupport::ScopedDataFolder data;
        ASSERT_TRUE (createDataFolder());

        std::vector<juce::File> files;
        for (const auto& name : names)
        {
            files.push_back (data.file (name));
            ASSERT_TRUE (makeSpecialFile (files.back(), kind)) << name;
        }

        FifoRelease release (kind == Kind::fifo ? files : std::vector<juce::File> {});
        {
            ZemOrvaneTwAudioProcessor processor (testsupport::ProcessorHarness::testOptions());
            EXPECT_FALSE (release.released) << "the instance waited for a writer";

            // It works: audio runs through it as through an instance with ordinary files, and
            // its session saves and restores.
            const auto output = renderSine (processor);
            EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.01f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (channel, i), reference.getSample (channel, i)) << "channel " << channel << " frame " << i;

            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock again;
            processor.getStateInformation (again);
            EXPECT_EQ (again, state);

            // A setting is kept in memory; the file is not replaced.
            auto& controller = processor.getParamController();
            EXPECT_FALSE (controller.setConfigValue ("special", "key", "value"));
            juce::String value;
            EXPECT_TRUE (controller.getConfigValue ("special", "key", {}, value));
            EXPECT_EQ (value, "value");
            EXPECT_FALSE (processor.getGlobalSettings().save());
            processor.releaseResources();
        }
        EXPECT_FALSE (release.released) << "the instance waited for a writer";

        for (const auto& file : files)
            EXPECT_TRUE (isSpecialFile (file, kind)) << file.getFullPathName();
    }
}
