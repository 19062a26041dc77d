// The Standalone's audio devices: JACK beside ALSA, and the processor, made as the Standalone
// makes it, played through a JACK server on its dummy driver (no sound card) exactly as the
// Standalone plays it, through JUCE's device manager and processor player: a tone in, its level out.

#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/PointerList.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

bool onCi() { return juce::SystemStats::getEnvironmentVariable ("CI", {}) == "true"; }

juce::StringArray deviceTypeNames (juce::AudioDeviceManager& devices)
{
    juce::StringArray names;
    for (auto* type : devices.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    return names;
}

juce::AudioIODeviceType* deviceType (juce::AudioDeviceManager& devices, const juce::String& name)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;
    return nullptr;
}

/** A program run with its output silenced, for the life of the object: asked to end when the
    object goes, forced after 5 s. */
class QuietChild
{
public:
    explicit QuietChild (std::vector<std::string> args)
    {
        auto argv = testsupport::nullEndedPointers (args);

        // Its reports (a JACK server's every late period on a loaded machine) stay out of the
        // test's output.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        if (posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&quiet);
    }

    ~QuietChild()
    {
        if (pid <= 0)
            return;

        // JACK removes its shared-memory files when it ends normally.
        kill (pid, SIGTERM);
        const auto end = Clock::now() + std::chrono::seconds (5);
        while (waitpid (pid, nullptr, WNOHANG) == 0)
        {
            if (Clock::now() > end)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    bool started() const noexcept { return pid > 0; }

private:
    pid_t pid = -1;

    JUCE_DECLARE_NON_COPYABLE (QuietChild)
};

/** The name of a JACK server of this process on the dummy driver; clients of this process and
    its children find it through JACK_DEFAULT_SERVER. */
std::string dummyJackServerName()
{
    const auto name = "orvane-test-" + std::to_string (getpid());
    setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    return name;
}

/** A JACK server of its own name on the dummy driver, for the life of the object. */
struct DummyJackServer : QuietChild
{
    DummyJackServer()
        : QuietChild ({ "jackd", "--no-realtime", "-n", dummyJackServerName(), "-d", "dummy",
                        "-r", "48000", "-p", "256", "-C", "2", "-P", "2" })
    {
    }
};

/** JUCE's processor player, as the Standalone plays the processor, with the level of what it
    sends to the device from the moment `measureFrom` is set on. [audio thread] */
struct MeasuredPlayer : juce::AudioProcessorPlayer
{
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        for (int channel = 0; channel < numInputs; ++channel)
            inputPeak = std::max (inputPeak.load(), juce::FloatVectorOperations::findMaximum (inputs[channel], numSamples));

        juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs,
                                                                      numSamples, context);
        if (! measuring)
            return;

        double sum = 0.0;
        for (int channel = 0; channel < numOutputs; ++channel)
            for (int i = 0; i < numSamples; ++i)
                sum += (double) outputs[channel][i] * outputs[channel][i];
        outputEnergy = outputEnergy.load() + sum;
        outputSamples = outputSamples.load() + (std::int64_t) numSamples * std::max (1, numOutputs);
    }

    double outputRmsDb() const
    {
        const auto samples = outputSamples.load();
        return samples > 0 ? juce::Decibels::gainToDecibels (std::sqrt (outputEnergy.load() / (double) samples), -200.0)
                           : -200.0;
    }

    std::atomic<bool> measuring { false };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<double> outputEnergy { 0.0 };
    std::atomic<std::int64_t> outputSamples { 0 };
};

bool jackdInstalled()
{
    return juce::File ("/usr/bin/jackd").existsAsFile() || juce::File ("/usr/local/bin/jackd").existsAsFile();
}
} // namespace

TEST (StandaloneAudio, OffersJackBesideAlsa)
{
    juce::AudioDeviceManager devices;
    const auto names = deviceTypeNames (devices);
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");
}

TEST (StandaloneAudio, ItsFirstStartPlaysAToneInToItsOutputThroughJack)
{
   #if defined(__SANITIZE_THREAD__)
    // A JACK client that closes cancels its process thread asynchronously; under ThreadSanitizer
    // the cancel can land while that thread holds the sanitizer's thread registry, and the
    // closing thread then waits in pthread_join for ever (2 of 21 runs). And JUCE's own
    // channel-mask race, suppressed by its writer's name, is reported whenever the sanitizer
    // has lost the writer's stack (1 of 21 runs). The test runs in the other builds.
    GTEST_SKIP() << "JACK's asynchronous thread cancel can deadlock ThreadSanitizer's runtime";
   #endif

    if (! jackdInstalled())
    {
        if (onCi())
            FAIL() << "jackd is missing: scripts/setup installs jackd2";
        GTEST_SKIP() << "jackd is not installed";
    }

    DummyJackServer server;
    ASSERT_TRUE (server.started());

    juce::AudioDeviceManager devices;
    auto* jack = deviceType (devices, "JACK");
    ASSERT_NE (jack, nullptr);

    // The server is up once its ports can be listed (within seconds on a loaded machine).
    const auto listedWithin20s = [&] (bool inputs, const juce::String& wanted)
    {
        for (const auto end = Clock::now() + std::chrono::seconds (20); Clock::now() < end;)
        {
            jack->scanForDevices();
            const auto names = jack->getDeviceNames (inputs);
            if (wanted.isEmpty() ? ! names.isEmpty() : names.contains (wanted))
                return names;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return juce::StringArray();
    };
    const auto outputs = listedWithin20s (false, {});
    ASSERT_FALSE (outputs.isEmpty()) << "the JACK server did not come up";

    // A tone (JACK's example client: a sine of amplitude 0.2) is the Standalone's input device.
    QuietChild tone ({ "jack_simple_client", "tone" });
    ASSERT_TRUE (tone.started());
    ASSERT_TRUE (listedWithin20s (true, "tone").contains ("tone")) << "the tone's client did not come up";

    devices.setCurrentAudioDeviceType ("JACK", false);
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = outputs[0];
    setup.inputDeviceName = "tone";
    // Two channels in and out, as the Standalone opens its device for the processor's buses.
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getTypeName(), "JACK");

    // Made as the Standalone makes it, with its default settings, and played as it plays it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZemOrvaneTwAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    MeasuredPlayer player;
    player.setProcessor (&processor);
    devices.addAudioCallback (&player);

    // Half a second to settle, then the level of the next second, in the server's periods.
    const auto end = Clock::now() + std::chrono::seconds (30);
    const auto playedUntil = [&] (std::int64_t samples)
    {
        while (processor.getSamplesSincePrepare() < samples && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return processor.getSamplesSincePrepare() >= samples;
    };
    EXPECT_TRUE (playedUntil (24000));
    player.measuring = true;
    EXPECT_TRUE (playedUntil (72000));
    player.measuring = false;

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();

    EXPECT_EQ (processor.getPreparedSampleRate(), 48000.0);
    EXPECT_GT (player.inputPeak.load(), 0.1f) << "no tone came in";
    EXPECT_GT (player.outputRmsDb(), -30.0) << "the Standalone was silent";
}
