// The preferences page's values, texts, layout and reactions, without a display.
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "support/FakePlatformServices.h"
#include "ui/framework/SettingsOverlay.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;

struct PageProbe : testsupport::EditorMembers
{
    using EditorMembers::updateAvailable;

    explicit PageProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        timerThread.stop();
        // Members are constructed before the constructor's body runs, so the fake already exists
        // when its address is taken.
        platformServices = &platform;
    }

    testsupport::FakePlatformServices platform;

    // Opens a page in two steps, constructor and then initialiseValues, so the tests start from
    // known values: sensitivity 100, scale 1.0, no latency and 48000 Hz. The caller owns the page
    // and must destroy it before this probe, to which it is given a pointer.
    std::unique_ptr<SettingsOverlay> openPage (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
    {
        auto page = std::make_unique<SettingsOverlay> ("SETTINGS", type, paramController, this);
        page->initialiseValues (0, 100, 0, false, false, 0, false, 1.0f, 48000.0);
        return page;
    }
};

/** The action strings a page sends, in order. */
struct Actions : juce::ActionListener
{
    juce::ActionBroadcaster& source;
    juce::StringArray log;
    // Listens from construction to destruction. Declared after the page in the tests, it is
    // destroyed first, so the page still exists when the destructor removes the listener.
    explicit Actions (juce::ActionBroadcaster& s) : source (s) { s.addActionListener (this); }
    ~Actions() override { source.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override { log.add (m); }

    // Action messages are delivered through the message queue, so the queue is pumped for 60 ms
    // before the log is read. The result is a copy and the log is not emptied; a test that wants
    // just the next messages clears it first.
    juce::StringArray settle()
    {
        messagepump::pumpFor (60);
        return log;
    }
};

// The click is posted, not run on the spot. Dispatching here means that its handler has finished
// when this returns, though the action messages it sends may still need settle().
void click (juce::Button& button)
{
    button.triggerClick();
    messagepump::dispatchPending();
}
} // namespace

TEST (SettingsOverlayValues, LatencyTexts)
{
    // The milliseconds are samples / rate * 1000 with three decimals: 512 / 48000 gives 10.667 and
    // 64 / 44100 gives 1.451. A whole rate is written without a decimal point, while 44100.5 keeps
    // its fraction.
    const struct
    {
        int samples;
        double rate;
        const char* ms;
        const char* rateText;
    } cases[] = { { 0, 44100.0, "0.000", "44100" },   { 441, 44100.0, "10.000", "44100" }, { 512, 48000.0, "10.667", "48000" },
                  { 64, 44100.0, "1.451", "44100" }, { 0, 96000.0, "0.000", "96000" },   { 10, 44100.5, "0.227", "44100.5" } };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsOverlay::latencyText (c.samples, c.rate), "Plugin Latency: " + juce::String (c.samples) + " samples ("
                                                                        + c.ms + " ms)\n\nI/O Sample-Rate: " + c.rateText + " Hz");
}

TEST (SettingsOverlayValues, AgeTexts)
{
    // Seconds are rounded and larger units are cut off: 500 ms already reads 1 second, but 90
    // minutes read 1 hour. The unit is chosen before rounding, so 59,600 ms reads 60 seconds and
    // not 1 minute. A negative age, from a time stored in the future, counts as just now, down to
    // the smallest 64-bit value.
    const std::pair<juce::int64, const char*> cases[] = {
        { 0, "just a moment ago." },       { 499, "just a moment ago." },        { 500, "1 second(s) ago." },
        { 59'600, "60 second(s) ago." },   { 60'000, "1 minute(s) ago." },       { 90 * 60'000, "1 hour(s) ago." },
        { 25 * 3'600'000LL, "1 day(s) ago." }, { 30 * 86'400'000LL, "30 day(s) ago." }, { -5'000, "just a moment ago." },
        { std::numeric_limits<juce::int64>::min(), "just a moment ago." },
    };
    for (const auto& [age, text] : cases)
        EXPECT_EQ (SettingsOverlay::ageText (age), juce::String ("Searched for updates ") + text) << age;
    // The largest age must still come out in days. The number itself is left open.
    EXPECT_TRUE (SettingsOverlay::ageText (std::numeric_limits<juce::int64>::max()).endsWith (" day(s) ago."));
}

TEST (SettingsOverlayValues, UpdateStatusRows)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    auto page = editor.openPage();
    auto& status = page->updateStatusText;
    auto& check = page->checkUpdatesButton;
    auto& download = page->downloadButton;
    // Writes both values each time, so no row depends on what an earlier one stored.
    const auto store = [&] (const char* version, const juce::String& time) {
        f.config().setConfigValue ("last_update_check", "version", version);
        f.config().setConfigValue ("last_update_check", "time", time);
    };

    // Nothing stored: cleared, the buttons as they were.
    store ("", "");
    // Old text and an enabled button are set up first. Otherwise an empty text or an unchanged
    // button could not be told from a call that did nothing.
    status.setText ("old", false);
    download.setEnabled (true);
    page->showUpdateStatus ({});
    EXPECT_EQ (status.getText(), "");
    EXPECT_TRUE (download.isEnabled());

    // A version without a time means that no search is on record, so the download is switched off
    // although the text is not about a version.
    store ("1.1.1", "");
    page->showUpdateStatus ({});
    EXPECT_EQ (status.getText(), "Haven't searched for updates yet");
    EXPECT_TRUE (check.isEnabled());
    EXPECT_FALSE (download.isEnabled());

    const auto now = juce::Time::currentTimeMillis();
    // The extra second puts the age clearly past two full days, so cutting off to whole days gives
    // 2.
    store ("1.1.1", juce::String (now - 2 * 86'400'000LL - 1000));
    page->showUpdateStatus ({});
    EXPECT_EQ (status.getText(), "Product is up to date.\nSearched for updates 2 day(s) ago.");
    EXPECT_FALSE (download.isEnabled());

    // A time that is not a number counts from 1970; one beyond any range does not overflow.
    store ("1.1.1", "soon");
    page->showUpdateStatus ({});
    // "soon" reads as 0, which makes the age the whole time since 1970. The expected text is built
    // from a second clock reading, which agrees because the text counts in days.
    EXPECT_EQ (status.getText(), "Product is up to date.\n" + SettingsOverlay::ageText (juce::Time::currentTimeMillis()));
    store ("1.1.1", "-99999999999999999999");
    page->showUpdateStatus ({});
    // The day count is left open here, as the stored number fits no 64-bit integer and what
    // matters is that the age stays a large positive one.
    EXPECT_TRUE (status.getText().endsWith (" day(s) ago."));

    store ("1.2", juce::String (now));
    // The result is dropped; the call is made for its effect on the editor, now that a newer
    // version is stored, before the page is asked to show its status.
    editor.isUpdateAvailable();
    page->showUpdateStatus ({});
    EXPECT_EQ (status.getText(), "A product update is available!\nPlease download version 1.2");
    EXPECT_TRUE (download.isEnabled());

    // Switched off first, so that the check below shows the error case enabling the button itself.
    download.setEnabled (false);
    // A text that is not empty is taken as an error and replaces the status, even though version
    // 1.2 is still stored. An empty one, as above, lets the stored values decide.
    page->showUpdateStatus ("http error status: 404");
    EXPECT_EQ (status.getText(), "Can't check update, http error status: 404\n");
    EXPECT_TRUE (check.isEnabled());
    EXPECT_TRUE (download.isEnabled());
}

TEST (SettingsOverlayValues, InitialiserSetsTheControlsWithoutWritingAnything)
{
    EditorFixture f;
    f.config().setConfigValue ("on_load", "AAX_useLegacyPluginID", "1");
    // Only the exact text "1" counts as on. "01" would be 1 if read as a number, yet its toggle
    // must stay off below.
    f.config().setConfigValue ("on_load", "AAX_stepped_force_old_behavior", "01");
    PageProbe editor (f.processor);
    // Built directly instead of through openPage, which would run initialiseValues before the
    // listener is attached and so hide messages from it.
    auto page = std::make_unique<SettingsOverlay> ("SETTINGS", juce::AudioProcessor::wrapperType_Standalone, &f.config(), &editor);
    Actions actions (*page);

    // Values that match no choice are used on purpose: mode 2 belongs to neither drag toggle and
    // 1.1 to none of the three scales, so both radio groups must end up with nothing on.
    page->initialiseValues (2, 150, 7, true, false, 512, true, 1.1f, 48000.0);
    EXPECT_FALSE (page->linearToggle.getToggleState());
    EXPECT_FALSE (page->velocityToggle.getToggleState());
    for (auto* toggle : { &page->scale100Toggle, &page->scale125Toggle, &page->scale150Toggle })
        EXPECT_FALSE (toggle->getToggleState());
    EXPECT_TRUE (page->invertButtonsToggle.getToggleState());
    EXPECT_FALSE (page->mouseToggle.getToggleState());
    EXPECT_EQ (page->sensitivitySlider.getValue(), 150.0);
    EXPECT_TRUE (page->autoLookupsToggle.getToggleState());
    EXPECT_TRUE (page->highestQualityToggle.getToggleState());
    EXPECT_TRUE (page->legacyPluginIdToggle.getToggleState());
    EXPECT_FALSE (page->oldStepModeToggle.getToggleState());
    EXPECT_EQ (page->processingText.getText(), SettingsOverlay::latencyText (512, 48000.0));

    const auto about = page->aboutText.getText();
    EXPECT_TRUE (about.startsWith ("Version: 1.1.1\nBuild date: ")) << about;
    EXPECT_TRUE (about.contains ("\nFormat:  64bit (Intel)\n\nZEM Orvane is built with")) << about;
    EXPECT_TRUE (about.contains ("JUCE") && about.contains ("FFTW") && about.contains ("libcurl") && about.contains ("Open Sans")
                 && about.contains ("Font Awesome 4.7"));
    EXPECT_TRUE (about.endsWith (" Quorvane\n"));

    // A second call on the same page must replace what the first one set, in both directions:
    // toggles that were off go on, and the inverted buttons go off.
    page->initialiseValues (1, 100, 0, false, false, 0, false, 1.25f, 44100.0);
    EXPECT_TRUE (page->linearToggle.getToggleState());
    EXPECT_TRUE (page->scale125Toggle.getToggleState());
    EXPECT_TRUE (page->mouseToggle.getToggleState());
    EXPECT_FALSE (page->invertButtonsToggle.getToggleState());
    // Checked once at the end, so it covers both calls. A control set with notification would have
    // left a message here.
    EXPECT_TRUE (actions.settle().isEmpty());

    // The word brings its own leading space.
    EXPECT_EQ (SettingsOverlay::formatWord (juce::AudioProcessor::wrapperType_VST3), " VST3");
    EXPECT_EQ (SettingsOverlay::formatWord (juce::AudioProcessor::wrapperType_LV2), " LV2");
}

TEST (SettingsOverlayValues, ANewerVersionShowsTheMarkerAndTheOffer)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    // The line break at the end of the stored version must not keep it from being recognised as
    // newer than 1.1.1.
    f.config().setConfigValue ("last_update_check", "version", "1.2.0\n");
    f.config().setConfigValue ("last_update_check", "time", juce::String (juce::Time::currentTimeMillis()));
    auto page = editor.openPage();
    EXPECT_TRUE (page->updateMarker.isVisible());
    // No test code asks for the status here, so opening the page has to fill in the text and
    // enable the button by itself.
    EXPECT_TRUE (page->updateStatusText.getText().startsWith ("A product update is available!"));
    EXPECT_TRUE (page->downloadButton.isEnabled());
}

TEST (SettingsOverlayValues, TogglesAndSlidersTellTheEditor)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    // The first click below is meant for the tab that is already shown, so the page has to open on
    // section 0.
    SettingsOverlay::lastPageIndex = 0;
    auto page = editor.openPage();
    Actions actions (*page);

    // The tab of the shown section stays on.
    click (page->tabButtons[0]);
    // A plain toggle would go off when clicked a second time. The shown section's tab has to stay
    // on, or no tab would mark it.
    EXPECT_TRUE (page->tabButtons[0].getToggleState());
    click (page->tabButtons[6]);
    EXPECT_TRUE (page->tabButtons[6].getToggleState());
    EXPECT_FALSE (page->tabButtons[0].getToggleState());
    EXPECT_EQ (SettingsOverlay::lastPageIndex, 6);

    // The two buttons show one setting from opposite sides, so clicking either must flip the other
    // and they may never agree.
    for (auto* button : { (juce::Button*) &page->mouseToggle, (juce::Button*) &page->invertButtonsToggle, (juce::Button*) &page->mouseToggle })
    {
        click (*button);
        EXPECT_NE (page->mouseToggle.getToggleState(), page->invertButtonsToggle.getToggleState());
    }
    // Three clicks give exactly three messages, so the partner that is flipped along with the
    // clicked button sends none of its own.
    EXPECT_EQ (actions.settle(), juce::StringArray ({ "changeSettings_sliderIncrementMode", "changeSettings_sliderIncrementMode",
                                                      "changeSettings_sliderIncrementMode" }));

    // Each choice sends its setting; the choice of a radio group that the click turns off is
    // clicked off by JUCE and sends the same again.
    const std::pair<juce::Button*, const char*> choices[] = {
        { &page->scale125Toggle, "changeSettings_scale" },          { &page->scale150Toggle, "changeSettings_scale" },
        { &page->scale100Toggle, "changeSettings_scale" },          { &page->linearToggle, "changeSettings_sliderMode" },
        { &page->highestQualityToggle, "changeSettings_useHighestQualityRendering" },
        { &page->autoLookupsToggle, "changeSettings_checkForUpdate" },
    };
    for (const auto& [button, message] : choices)
    {
        // Emptied before each click, so that the messages read afterwards belong to this button
        // alone.
        actions.log.clear();
        click (*button);
        const auto sent = actions.settle();
        // How many messages arrive depends on whether another choice was turned off, so the test
        // demands at least one and then checks that all carry the same text. Without this line an
        // empty list would pass.
        ASSERT_FALSE (sent.isEmpty()) << message;
        for (const auto& m : sent)
            EXPECT_EQ (m, message);
    }

    actions.log.clear();
    for (const auto& [value, stored] : { std::pair { 60.0, "60" }, std::pair { 1.0, "1" } })
    {
        // With synchronous notification the handler has run when setValue returns, so the stored
        // text can be read on the next line. The rate is stored as a whole number, "60" and not
        // "60.0".
        page->framerateSlider.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (f.value ("refreshRate", "fps"), stored);
    }
    // The page was opened with a sensitivity of 100. Setting the same value again would send
    // nothing, so another one is used.
    page->sensitivitySlider.setValue (120.0, juce::sendNotificationSync);
    EXPECT_EQ (actions.settle(),
               juce::StringArray ({ "changeSettings_framerate", "changeSettings_framerate", "changeSettings_mouseSensitivity" }));

    // "Searching..." at once, then the check is asked for.
    actions.log.clear();
    click (page->checkUpdatesButton);
    // Read before settle() pumps the queue, so the text must come from the click's own handler and
    // not from whoever receives the request.
    EXPECT_EQ (page->updateStatusText.getText(), "Searching...");
    EXPECT_EQ (actions.settle(), juce::StringArray ("infoOverlay_checkForUpdate"));
    SettingsOverlay::lastPageIndex = 0;
}

TEST (SettingsOverlayValues, LinksAndTheSupportMailGoToThePlatform)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    auto page = editor.openPage();
    page->downloadButton.setEnabled (true); // disabled while no newer version is known

    for (auto* button : { &page->manualButton, &page->tutorialButton, &page->bugReportButton, &page->websiteButton,
                          &page->downloadButton, &page->facebookButton, &page->twitterButton, &page->supportButton })
        click (*button);
    // Compared whole and in click order. The website and download buttons lead to the same page,
    // hence its two entries, and the tutorial button adds none. The mail's subject is
    // percent-encoded, with %20 for each space.
    EXPECT_EQ (editor.platform.openedAddresses,
               juce::StringArray ({ "https://quorvane.invalid/zem-orvane/manual", "https://quorvane.invalid/bug-report",
                                    "https://quorvane.invalid/zem-orvane", "https://quorvane.invalid/zem-orvane",
                                    "https://facebook.quorvane.invalid/", "https://twitter.quorvane.invalid/",
                                    "mailto:support@quorvane.invalid?subject=Technical%20support%20for%20ZEM%20Orvane" }));
}

TEST (SettingsOverlayValues, LayoutAtScaleOne)
{
    EditorFixture f;
    PageProbe editor (f.processor);
    auto page = editor.openPage();
    // Going to 1.5 and back forces the layout to be computed anew, and shows that nothing from the
    // larger scale is left in the positions.
    page->setScale (1.5f);
    page->setScale (1.0f);
    ASSERT_EQ (page->getBounds().getWidth(), 460);

    // Tab 3 has no row on this standalone page and the later tabs move up: tab 4 takes row 3, at y
    // 15 + 23 * 3 = 84.
    const int shownTabs[] = { 0, 1, 2, 4, 5, 6, 7 };
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ (page->tabButtons[(size_t) shownTabs[row]].getBounds(), juce::Rectangle<int> (15, 15 + 23 * row, 100, 22)) << row;
    EXPECT_TRUE (page->tabButtons[3].getBounds().isEmpty());
    EXPECT_EQ (page->contentArea.getBounds(), juce::Rectangle<int> (120, 15, 460 - 135, 360 - 20));
    // Tab 5 is in row 4, so its y is 15 + 92 = 107 and the marker's is 113. With 6 above, 10 for
    // the marker and 6 below, it sits in the middle of the tab's 22.
    EXPECT_EQ (page->updateMarker.getBounds(), juce::Rectangle<int> (66, page->tabButtons[5].getY() + 6, 10, 10));
    // Integer division cuts 325 / 2 to 162, so the width is 192; the y is 204.
    EXPECT_EQ (page->mouseToggle.getBounds(), juce::Rectangle<int> (0, 6 * 34, 30 + 325 / 2, 56));
    EXPECT_EQ (page->aboutText.getBounds(), juce::Rectangle<int> (0, 34, 325, 340 - 34 + 5));
    // The section without a visible tab is laid out as well, at the full size of the content area,
    // 460 - 135 by 360 - 20.
    EXPECT_EQ (page->pages[3].getBounds(), juce::Rectangle<int> (0, 0, 325, 340));
}
