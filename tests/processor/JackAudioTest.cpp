// The Standalone's audio devices: JACK beside ALSA, and the processor played through a JACK
// server on its dummy driver (no sound card) exactly as the Standalone plays it, through JUCE's
// device manager and processor player.

#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/PointerList.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

/** A JACK server of its own name on the dummy driver, for the life of the object. Clients of this
    process find it through JACK_DEFAULT_SERVER. */
class DummyJackServer
{
public:
    DummyJackServer()
        : name ("orvane-test-" + std::to_string (getpid()))
    {
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

        std::vector<std::string> args { "jackd", "--no-realtime", "-n", name, "-d", "dummy",
                                        "-r", "48000", "-p", "256", "-C", "2", "-P", "2" };
        auto argv = testsupport::nullEndedPointers (args);

        // Its reports (every late period on a loaded machine) stay out of the test's output.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        if (posix_spawnp (&pid, "jackd", &quiet, nullptr, argv.data(), environ) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&quiet);
    }

    ~DummyJackServer()
    {
        if (pid <= 0)
            return;

        // JACK removes its shared-memory files when it ends normally: asked first, forced after 5 s.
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
    std::string name;
    pid_t pid = -1;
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

TEST (StandaloneAudio, PlaysThroughAJackServerOnTheDummyDriver)
{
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
    juce::StringArray outputs;
    for (const auto end = Clock::now() + std::chrono::seconds (20); outputs.isEmpty() && Clock::now() < end;)
    {
        jack->scanForDevices();
        outputs = jack->getDeviceNames (false);
        if (outputs.isEmpty())
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    ASSERT_FALSE (outputs.isEmpty()) << "the JACK server did not come up";

    devices.setCurrentAudioDeviceType ("JACK", false);
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = outputs[0];
    setup.inputDeviceName = jack->getDeviceNames (true)[0];
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getTypeName(), "JACK");

    ZemOrvaneTwAudioProcessor processor;
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    devices.addAudioCallback (&player);

    // Half a second of audio at the server's rate, in its periods.
    const auto end = Clock::now() + std::chrono::seconds (20);
    while (processor.getSamplesSincePrepare() < 24000 && Clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    EXPECT_GE (processor.getSamplesSincePrepare(), 24000);
    EXPECT_EQ (processor.getPreparedSampleRate(), 48000.0);

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();
}
