#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Sanitizer builds: GCC 12's runtime hooks the lookup of a loaded module's thread-local storage
// (the VST3 module has some) and mistakes such a block that starts 16 bytes into a page for one
// laid out by C libraries older than 2.25, with its start and size in a header just before it.
// The leak check at exit then reads that stray range and stops with a fatal error after every test
// passed. Leak checking stays on; only the hook is off.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// The bundled LV2 host library leaks its world data when the world is reloaded (host side
// only); LeakSanitizer reads these suppressions in sanitizer builds.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_load_all\n"
           "leak:lilv_world_set_option\n";
}

// The host test links no product code, so it has a main of its own: one JUCE initialisation (the
// message thread on which plug-ins are created) for the whole run. The hosted plug-in keeps its
// configuration under HOME, which the test registration points at a folder of the build.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
