// A host that loads both plug-in formats in one process and unloads a module while the other
// runs: nothing the unloaded library started may run on after it is gone, and the two copies of
// the library (each with its own statics, one FFTW between them) plan their transforms safely
// side by side.

#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Longer than the plug-in waits before it measures the plans it was prepared with.
constexpr auto measuringWait = std::chrono::milliseconds (3500);

/** The shared object of a format's bundle, as /proc/self/maps names it when it is mapped. */
std::string moduleFile (const juce::String& format)
{
    const juce::File folder (ORVANE_PLUGIN_FOLDER);
    const auto file = format == "VST3" ? folder.getChildFile ("VST3/ZEM Orvane.vst3/Contents/x86_64-linux/ZEM Orvane.so")
                                       : folder.getChildFile ("LV2/ZEM Orvane.lv2/libZEM Orvane.so");
    return file.getFullPathName().toStdString();
}

/** True while any code of `file` is mapped executable. Only the loader maps a library's code; a
    sanitizer that symbolised a report from the library keeps read-only views of its debug
    sections open after the library is gone, and those run nothing. */
bool isCodeMapped (const std::string& file)
{
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
    {
        // address-range permissions offset device inode path
        std::istringstream fields (line);
        std::string range, permissions;
        fields >> range >> permissions;
        const bool executable = permissions.size() >= 3 && permissions[2] == 'x';
        if (executable && line.size() >= file.size() && line.compare (line.size() - file.size(), file.size(), file) == 0)
            return true;
    }
    return false;
}

/** Lets go of a format's module: JUCE's LV2 hosting closes the library with its last instance;
    its VST3 hosting keeps every module it opened in a cache that goes with JUCE's shutdown
    objects, so those are deleted (JUCE makes them anew when it needs them). */
void unloadModule (const juce::String& format)
{
    if (format == "VST3")
        juce::DeletedAtShutdown::deleteAll();
}

/** The plans the plug-in measured are kept in its maker's folder under HOME; without them every
    load measures again, which is what starts the measuring thread. */
void forgetMeasuredPlans()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "fft-plans.wisdom*", juce::File::findFiles))
        entry.getFile().deleteFile();
}

/** Runs `blocks` blocks of a tone through the plug-in and returns the largest output magnitude,
    or NaN when any output sample is not finite. */
double runBlocks (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double peak = 0.0;
    for (int block = 0, n = 0; block < blocks; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.25f * (float) std::sin (0.05 * n));
        plugin.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (channel, i);
                if (! std::isfinite (x))
                    return std::nan ("");
                peak = std::max (peak, (double) std::abs (x));
            }
    }
    return peak;
}

struct Order
{
    const char* first;
    const char* second;
};
} // namespace

TEST (ModuleUnload, EachFormatRunsOnAfterTheOtherModuleWasUnloaded)
{
    constexpr int repetitions = 20;
    const Order orders[] = { { "LV2", "VST3" }, { "VST3", "LV2" } };

    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        const auto& order = orders[repetition % 2];
        SCOPED_TRACE (testing::Message() << "repetition " << repetition << ": " << order.first << " unloaded, then " << order.second);
        forgetMeasuredPlans();

        {
            BuiltPlugin first (order.first, 48000.0, 512);
            ASSERT_NE (first.getInstance(), nullptr) << first.getError();
            first.getInstance()->prepareToPlay (48000.0, 512);
            EXPECT_TRUE (std::isfinite (runBlocks (*first.getInstance(), 4)));
            ASSERT_TRUE (isCodeMapped (moduleFile (order.first))) << "the check must see a loaded module";
        }
        unloadModule (order.first);
        const auto unloaded = Clock::now();
        ASSERT_FALSE (isCodeMapped (moduleFile (order.first))) << "the module must really be gone for this test to mean anything";

        BuiltPlugin second (order.second, 48000.0, 512);
        ASSERT_NE (second.getInstance(), nullptr) << second.getError();
        second.getInstance()->prepareToPlay (48000.0, 512);

        // The other library's measuring thread would wake in this span, inside unmapped code.
        while (Clock::now() - unloaded < measuringWait)
        {
            ASSERT_FALSE (std::isnan (runBlocks (*second.getInstance(), 8))) << "finite output";
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }
    unloadModule ("VST3");
}

TEST (ModuleUnload, BothFormatsPlanTheirTransformsAtOnce)
{
    // Every rate a host may prepare at makes the engine plan transforms of other sizes; the two
    // copies of the library do it at the same time from two threads.
    forgetMeasuredPlans();
    BuiltPlugin vst3 ("VST3", 44100.0, 512), lv2 ("LV2", 44100.0, 512);
    ASSERT_NE (vst3.getInstance(), nullptr) << vst3.getError();
    ASSERT_NE (lv2.getInstance(), nullptr) << lv2.getError();

    std::atomic<int> failures { 0 };
    const auto prepareAtEveryRate = [&failures] (juce::AudioPluginInstance& plugin, bool upwards) {
        const double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
        for (int i = 0; i < 8; ++i)
        {
            const double rate = rates[upwards ? i : 7 - i];
            plugin.releaseResources();
            plugin.prepareToPlay (rate, 512);
            if (! std::isfinite (runBlocks (plugin, 2)))
                ++failures;
        }
    };

    // The VST3 prepares on this thread, the host's message thread, as hosts do; the LV2 build,
    // whose host side JUCE prepares anywhere, on another thread at the same time.
    std::thread lv2Thread ([&] { prepareAtEveryRate (*lv2.getInstance(), false); });
    prepareAtEveryRate (*vst3.getInstance(), true);
    lv2Thread.join();
    EXPECT_EQ (failures.load(), 0);
}
