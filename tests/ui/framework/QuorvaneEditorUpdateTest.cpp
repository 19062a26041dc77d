// The editor base's update check: the request, the stored answer, the version comparison and
// what an open preferences page is told, against a server on the loopback interface.
#include "core/MessagePump.h"
#include "framework/config/ConfigStore.h"
#include "framework/config/FileUpdate.h"
#include "support/EditorFixture.h"
#include "support/FakeSettingsPage.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace
{
using testsupport::EditorFixture;
using testsupport::FakeSettingsPage;
using testsupport::LoopbackHttpServer;
constexpr int waitLimitMs = 15000;

struct UpdateProbe : testsupport::EditorMembers
{
    using EditorMembers::updateAvailable;
    using EditorMembers::updateServiceAddress;

    explicit UpdateProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        timerThread.stop();
        setSize (400, 328);
    }
    ~UpdateProbe() override
    {
        asyncUrl.stop (5000);
        dialogContent = nullptr;
    }

    /** The service's answer as the fetcher hands it over: first on its own thread, then to the
        editor under the message-thread lock. */
    void answer (const juce::String& response)
    {
        asyncUrl.onResponse (response);
        urlFinished (&asyncUrl, response);
    }
};

const juce::String noVersion ("<absent>");

/** An editor whose update service is a loopback server giving `answer` after `delayMs`, with
    a preferences page open. */
struct ServedEditor
{
    LoopbackHttpServer server;
    EditorFixture f;
    UpdateProbe editor { f.processor };
    FakeSettingsPage page;

    explicit ServedEditor (const juce::String& answer, int delayMs = 0) : server (answer, delayMs)
    {
        editor.updateServiceAddress = server.origin();
        editor.dialogContent = &page;
    }

    bool waitForStatuses (int count)
    {
        return messagepump::pumpUntil ([&] { return page.statusShown.size() == count; }, waitLimitMs);
    }
};
} // namespace

TEST (QuorvaneEditorUpdate, StoredVersionsComparedComponentByComponent)
{
    ASSERT_EQ (QuorvaneEditor::runningVersion(), "1.1.1");
    const struct
    {
        const char* stored;
        bool newer;
        bool latestIsStored;
    } cases[] = {
        { "1.1.2", true, true },     { "1.2", true, true },     { "2", true, true },         { "1.1.1.1", true, true },
        { "1.1.1", false, false },   { "1.1", false, false },   { "", false, false },        { "1.1.0", false, true },
        { "1.0.12", false, true },   { "0.9", false, true },    { "1.10.0", true, true },    { "1.1.1b", false, false },
        { "1.1.1 ", false, false },  { "r2.0", false, true },   { "1.2.0\n", true, true },   { "1..2", false, true },
        { "1.", false, true },       { "1.1.1.", false, false }, { "99999999999999999999.0", true, true },
        { "-5", false, true },       { " 2", true, true },
    };

    EditorFixture f;
    UpdateProbe editor (f.processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + juce::String (c.stored) + "\"");
        f.config().setConfigValue ("last_update_check", "version", c.stored);
        editor.updateAvailable = ! c.newer;
        editor.isUpdateAvailable();
        EXPECT_EQ (editor.updateAvailable, c.newer);
        EXPECT_EQ (editor.latestVersion, c.latestIsStored ? juce::String (c.stored) : juce::String ("1.1.1"));
    }
}

TEST (QuorvaneEditorUpdate, ComponentsReadAsAtoiReadsThemWithoutOverflow)
{
    const std::pair<const char*, int> cases[] = {
        { "12", 12 }, { " 12x", 12 }, { "\t+4", 4 },  { "-3", -3 }, { "beta", 0 }, { "", 0 }, { "1b", 1 }, { "0\n", 0 },
        { "99999999999999999999", INT_MAX }, { "-99999999999999999999", INT_MIN }, { "2147483648", INT_MAX },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (QuorvaneEditor::versionComponentValue (text), value) << "\"" << text << "\"";
}

TEST (QuorvaneEditorUpdate, AnswersAreStoredOrIgnoredAndShownOnAnOpenPage)
{
    EditorFixture f;
    UpdateProbe editor (f.processor);
    FakeSettingsPage page;
    editor.dialogContent = &page;

    // No version in the answer: nothing stored, the flag cleared, the page left alone.
    for (const auto* answer : { "Unknown product", "Unknown", "" })
    {
        editor.updateAvailable = true;
        editor.answer (answer);
        EXPECT_FALSE (editor.updateAvailable) << answer;
    }
    EXPECT_EQ (f.value ("last_update_check", "time"), noVersion);
    EXPECT_TRUE (page.statusShown.isEmpty());

    // Control characters other than tab, CR and LF: a failed check.
    editor.answer (juce::String ("1.2.0") + juce::String::charToString (0x1b) + "[2J");
    EXPECT_EQ (f.value ("last_update_check", "time"), noVersion);
    EXPECT_EQ (page.statusShown, juce::StringArray ("http error status: 0"));

    // A version, kept exactly as it came, with the time of the check.
    const auto before = juce::Time::currentTimeMillis();
    editor.answer ("1.2.0\r\n");
    EXPECT_EQ (f.value ("last_update_check", "version"), "1.2.0\r\n");
    const auto storedTime = f.value ("last_update_check", "time").getLargeIntValue();
    EXPECT_GE (storedTime, before);
    EXPECT_LE (storedTime, juce::Time::currentTimeMillis());
    EXPECT_TRUE (editor.updateAvailable);
    EXPECT_EQ (editor.latestVersion, "1.2.0\r\n");
    EXPECT_EQ (page.statusShown, juce::StringArray ({ "http error status: 0", "" }));

    // With the page closed a result is stored and a failure leaves no trace.
    editor.dialogContent = nullptr;
    editor.urlFailed (&editor.asyncUrl, "404");
    editor.answer ("1.3");
    EXPECT_EQ (f.value ("last_update_check", "version"), "1.3");
    EXPECT_EQ (page.statusShown.size(), 2);
}

TEST (QuorvaneEditorUpdate, TheRequestCarriesOnlyTheProductName)
{
    ServedEditor served (LoopbackHttpServer::response (200, "1.2.0\n"));
    auto& [server, f, editor, page] = served;

    editor.startUpdateCheck();
    ASSERT_TRUE (served.waitForStatuses (1));
    EXPECT_EQ (page.statusShown[0], "");
    EXPECT_EQ (f.value ("last_update_check", "version"), "1.2.0\n");
    EXPECT_TRUE (editor.updateAvailable);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1);
    const auto& request = requests[0];
    EXPECT_TRUE (request.startsWith ("GET /api/version.php?p=ZEM%20Orvane HTTP/1.1\r\n")) << request;
    // The head ends the request: no body, no cookie, no length of one.
    EXPECT_TRUE (request.endsWith ("\r\n\r\n"));
    EXPECT_EQ (request.indexOf ("\r\n\r\n"), request.length() - 4);
    EXPECT_FALSE (request.containsIgnoreCase ("cookie:"));
    EXPECT_FALSE (request.containsIgnoreCase ("content-length:"));
    const auto installation = f.processor.getGlobalSettings().getParameter (GlobalParamList::installationId).getIntValue();
    EXPECT_FALSE (request.contains (juce::String (installation)));
}

TEST (QuorvaneEditorUpdate, ASecondStartWhileOneRunsIsDropped)
{
    ServedEditor served (LoopbackHttpServer::response (200, "1.4"), 1000);
    auto& [server, f, editor, page] = served;

    editor.startUpdateCheck();
    ASSERT_TRUE (editor.asyncUrl.isThreadRunning());
    editor.startUpdateCheck();
    ASSERT_TRUE (served.waitForStatuses (1));
    messagepump::pumpFor (300);

    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_EQ (page.statusShown, juce::StringArray (""));
    EXPECT_EQ (f.value ("last_update_check", "version"), "1.4");
}

TEST (QuorvaneEditorUpdate, FailuresReachOnlyAnOpenPage)
{
    ServedEditor served (LoopbackHttpServer::response (404, "Not found"));
    auto& [server, f, editor, page] = served;

    editor.startUpdateCheck();
    ASSERT_TRUE (served.waitForStatuses (1));
    EXPECT_EQ (page.statusShown[0], "http error status: 404");
    EXPECT_EQ (f.value ("last_update_check", "time"), noVersion);

    // No service built in: nothing is asked, and the page says so instead of a network error.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! editor.asyncUrl.isThreadRunning(); }, waitLimitMs));
    editor.updateServiceAddress = {};
    editor.startUpdateCheck();
    EXPECT_FALSE (editor.asyncUrl.isThreadRunning());
    EXPECT_EQ (page.statusShown, juce::StringArray ({ "http error status: 404", "no update address is configured" }));
    EXPECT_EQ (server.requests().size(), 1);
}

TEST (QuorvaneEditorUpdate, ANewerVersionRaisesTheBannerInTheFrames)
{
    EditorFixture f;
    UpdateProbe editor (f.processor);
    auto& notifications = f.processor.getGlobalSettings().getParameter (GlobalParamList::showUpdateNotifications);
    notifications.setNormalisedValue (notifications.valueToNormalised (1.0), true);

    editor.answer ("2.0");
    for (int frame = 0; frame < 200 && editor.infoBanner == nullptr; ++frame)
        editor.frameCallback();
    ASSERT_NE (editor.infoBanner, nullptr);
    EXPECT_EQ (editor.infoBanner->getMessage(), "Version 2.0 now available! Click here to open the product page.");
    EXPECT_FALSE (editor.updateAvailable);
}

// Another process holds the configuration file's update lock: the answer waits for it on the
// fetching thread while the message thread runs on, and is stored once the lock is free.
TEST (QuorvaneEditorUpdate, TheAnswerWaitsForTheConfigurationFileWithoutHoldingTheMessageThread)
{
    ServedEditor served (LoopbackHttpServer::response (200, "2.5"));
    auto& [server, f, editor, page] = served;

    std::atomic<bool> holding { false }, release { false };
    std::thread otherProcess ([&, file = f.data.file ("ZEM Orvane.conf")]
                              {
                                  const FileUpdateLock lock (file);
                                  holding = lock.isLocked();
                                  while (! release)
                                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                              });
    while (! holding)
        std::this_thread::yield();

    // The fetching thread waits for the file inside the store's mutex; the message thread sees
    // that from its own loop, so it is not held.
    editor.startUpdateCheck();
    auto& store = ConfigStore::getStoreMutex();
    const bool seenWaiting = messagepump::pumpUntil (
        [&]
        {
            if (! store.tryEnter())
                return true;
            store.exit();
            return false;
        },
        waitLimitMs);
    EXPECT_TRUE (page.statusShown.isEmpty());

    release = true;
    otherProcess.join();
    ASSERT_TRUE (seenWaiting);
    ASSERT_TRUE (served.waitForStatuses (1));
    EXPECT_EQ (page.statusShown[0], "");
    EXPECT_EQ (f.value ("last_update_check", "version"), "2.5");
    EXPECT_TRUE (editor.updateAvailable);
}
