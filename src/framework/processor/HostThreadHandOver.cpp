#include "framework/processor/HostThreadHandOver.h"

// The message thread of a plug-in library on Linux starts JUCE's X11 window system, declared
// only with these headers, as in JUCE's own plug-in clients.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

#if JUCE_LINUX || JUCE_BSD
 // JUCE's message thread of a plug-in library and its host-driven loop, as JUCE's own plug-in
 // clients use them; the same classes as the VST 3 client's, so that the same thread is meant.
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#endif

namespace HostThreadHandOver
{
bool isLoadedByVst3Client()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3;
}

bool libraryThreadRunsMessages (bool loadedByVst3Client)
{
   #if JUCE_LINUX || JUCE_BSD
    // Only a library that JUCE's VST 3 client loaded has that thread; asking elsewhere (an
    // application, a test that names its processor a VST 3) would start one.
    if (! loadedByVst3Client)
        return false;

    const juce::SharedResourcePointer<juce::MessageThread> libraryThread;
    return libraryThread->isRunning();
   #else
    return false;
   #endif
}

bool run (bool loadedByVst3Client, const std::function<void()>& work)
{
   #if JUCE_LINUX || JUCE_BSD
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock (oneAtATime);

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager() || ! libraryThreadRunsMessages (loadedByVst3Client))
        return false;

    juce::HostDrivenEventLoop loop;
    work();
    loop.processPendingEvents();
    return true;
   #else
    juce::ignoreUnused (loadedByVst3Client, work);
    return false;
   #endif
}
} // namespace HostThreadHandOver
