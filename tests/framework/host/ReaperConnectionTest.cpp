/*
 * Runs the REAPER bridge against a fake host that records what reaches it. A ReaperConnection
 * finds the host's functions through a ReaperFunctionTable, and a QuorvaneAudioPlayHead sends
 * transport requests through the connection. The fixture's tests read the outcome from
 * FakeReaperState, whose call list is compared in order and whose fields set the names and audio
 * state the fake reports. That state is shared by the whole process, so it is reset before each
 * fixture test, while the table and connection are new each time.
 */
#include "FakeReaper.h"

#include "framework/host/QuorvaneAudioPlayHead.h"
#include "framework/host/ReaperConnection.h"
#include "support/FixedPlayHead.h"

#include <gtest/gtest.h>

using Calls = std::vector<std::string>;

namespace
{
// Each test connects through a table of its own: the process-wide one loads only once.
struct ReaperConnectionTest : testing::Test
{
    // Calls and names recorded by an earlier test would otherwise still be in the shared state and
    // upset the exact comparisons.
    void SetUp() override { FakeReaperState::get().reset(); }

    ReaperFunctionTable table;
    // Must stay below the table: members are built in declaration order and destroyed in reverse,
    // so the table exists for the connection's whole life.
    ReaperConnection connection { table };
    FakeReaperState& state = FakeReaperState::get();
};

// The order of these five requests is part of the tests, because the recorded calls are compared
// as a sequence.
void driveTransport (juce::AudioPlayHead& playHead)
{
    playHead.transportPlay (true);
    playHead.transportPlay (false);
    playHead.transportRecord (true);
    playHead.transportRecord (false);
    playHead.transportRewind();
}
} // namespace

TEST_F (ReaperConnectionTest, TableIsLoadedOnceAndKeepsWhatTheFirstLookupFound)
{
    // The second host knows no functions at all. A repeated lookup would raise its count and could
    // replace the pointers already found with null.
    FakeHostApplication first (true), second (true, {});
    table.load ([&] (const char* name)
                { return first.getFunction (name); });
    const int firstLookups = first.lookups;
    table.load ([&] (const char* name)
                { return second.getFunction (name); });

    EXPECT_TRUE (table.isLoaded());
    // A lower bound, so the table can grow without breaking the test.
    EXPECT_GE (firstLookups, 17);
    EXPECT_EQ (second.lookups, 0);
    EXPECT_NE (table.get().OnPlayButton, nullptr);
    EXPECT_EQ (table.get().AddProjectMarker2, nullptr) << "a function REAPER does not know stays null";
}

TEST_F (ReaperConnectionTest, WithoutReaperNothingHappens)
{
    FakeHostApplication otherHost (false);
    // Three ways to end up without REAPER: no host object, a VST3 host that is something else, and
    // a VST2 host flagged as not being REAPER.
    connection.attachVst3 (nullptr);
    connection.attachVst3 (&otherHost);
    connection.attachVst2 (false, nullptr, nullptr);

    QuorvaneAudioPlayHead playHead (connection);
    driveTransport (playHead);
    playHead.setTransportPosition (3.0);
    bool renamed = false;
    connection.updateTrackNameFromHost (true, [&] (const juce::String&)
                                        { renamed = true; });

    EXPECT_EQ (connection.getExtensions(), nullptr);
    EXPECT_FALSE (playHead.canControlTransport());
    EXPECT_TRUE (state.calls.empty());
    EXPECT_FALSE (renamed);
    EXPECT_FALSE (table.isLoaded()) << "REAPER was never asked";
    // One is the count before attaching, so a host that turns out not to be REAPER must not stay
    // referenced.
    EXPECT_EQ (otherHost.references, 1);
    EXPECT_TRUE (connection.isAudioRunning (true)) << "falls back to the prepared flag";
    EXPECT_FALSE (connection.isAudioRunning (false));
}

TEST_F (ReaperConnectionTest, ReaperWithoutCursorPositionIsNotKeptAndItsReferenceReleased)
{
    auto functions = allFakeReaperFunctions();
    // One absent function is enough to drop the whole connection, although every other function is
    // still on offer. It is also the first one asked for, as the VST2 test shows.
    functions.erase ("GetCursorPosition");
    FakeHostApplication host (true, functions);

    connection.attachVst3 (&host);

    EXPECT_EQ (connection.getExtensions(), nullptr);
    EXPECT_FALSE (connection.canControlTransport());
    EXPECT_EQ (host.references, 1);
}

TEST_F (ReaperConnectionTest, TransportReachesReapersFunctions)
{
    FakeHostApplication host (true);
    {
        // The inner scope destroys this connection while the host is still alive, so the count
        // after the brace shows what the destructor gave back.
        ReaperConnection attached (table);
        attached.attachVst3 (&host);
        ASSERT_NE (attached.getExtensions(), nullptr);
        EXPECT_EQ (host.references, 2) << "the record holds one reference";

        QuorvaneAudioPlayHead playHead (attached);
        EXPECT_TRUE (playHead.canControlTransport());
        driveTransport (playHead);
        playHead.setTransportPosition (12.5);

        // Play and record each map to a start and a stop function, rewind to a single one. Setting
        // the position moves the edit cursor with both the view and the seek option on.
        EXPECT_EQ (state.calls, (Calls { "OnPlayButton", "OnStopButton", "CSurf_OnRecord", "CSurf_OnStop",
                                         "CSurf_GoStart", "SetEditCurPos 12.5 view seek" }));

        // The flag passed in is the opposite of the fake's state in both checks, so an answer
        // taken from the flag would fail.
        state.audioRunning = 1;
        EXPECT_TRUE (attached.isAudioRunning (false));
        state.audioRunning = 0;
        EXPECT_FALSE (attached.isAudioRunning (true)) << "REAPER's answer wins over the prepared flag";
    }
    EXPECT_EQ (host.references, 1) << "released with the connection";
}

TEST_F (ReaperConnectionTest, TransportPairNeedsBothFunctions)
{
    auto functions = allFakeReaperFunctions();
    functions.erase ("OnStopButton");
    functions.erase ("CSurf_GoStart");
    FakeHostApplication host (true, functions);
    connection.attachVst3 (&host);
    ASSERT_NE (connection.getExtensions(), nullptr);

    QuorvaneAudioPlayHead playHead (connection);
    driveTransport (playHead);

    // OnPlayButton is still available but stays uncalled, since half a pair would let playback
    // start with no way to stop it. Rewind lost its only function and is silent, while the record
    // pair is complete and works.
    EXPECT_EQ (state.calls, (Calls { "CSurf_OnRecord", "CSurf_OnStop" }));
}

TEST_F (ReaperConnectionTest, NamesTheInstanceAfterItsTakeOrTrack)
{
    struct Case
    {
        const char* take;
        const char* track;
        bool trackFound;
        const char* expected; // null: no rename
    };
    // A take name that is neither null nor empty wins. Otherwise the track name is used, provided
    // it was found and is not empty. The lone byte E9 is not valid UTF-8 and becomes the character
    // U+00E9, which is C3 A9 in UTF-8.
    const Case cases[] = {
        { "Lead Vocal", "Drums", true, "ZEM Orvane \"Lead Vocal\"" },
        { "", "Drums", true, "ZEM Orvane \"Drums\"" },
        { nullptr, "Drums", true, "ZEM Orvane \"Drums\"" },
        { nullptr, "Drums", false, nullptr },
        { "", "", true, nullptr },
        { "Bl\xc3\xa4ser", "", false, "ZEM Orvane \"Bl\xc3\xa4ser\"" }, // UTF-8 text
        { "Caf\xe9", "", false, "ZEM Orvane \"Caf\xc3\xa9\"" }, // not UTF-8: one byte, one character
    };

    FakeHostApplication host (true);
    connection.attachVst3 (&host);

    for (const auto& c : cases)
    {
        state.takeName = c.take;
        state.trackName = c.track;
        state.trackNameFound = c.trackFound;
        // Fresh for each case, so it stays empty when the callback does not run and a name from
        // the previous case cannot pass for a new one.
        juce::String newName;
        connection.updateTrackNameFromHost (true, [&] (const juce::String& name)
                                            { newName = name; });

        EXPECT_EQ (newName, c.expected != nullptr ? juce::String::fromUTF8 (c.expected) : juce::String())
            << "take " << (c.take != nullptr ? c.take : "(null)") << ", track " << c.track;
    }
    // The fake noted which objects it was asked about: they must be the host's own take and track,
    // not swapped or null.
    EXPECT_EQ (state.takeAsked, &host.take);
    EXPECT_EQ (state.trackAsked, &host.track);
}

TEST_F (ReaperConnectionTest, TakesAHostNameOnlyOnceAndNeverAfterAUserRename)
{
    FakeHostApplication host (true);
    connection.attachVst3 (&host);

    // Stands in for the registry's numbered rename, which clears the default flag.
    bool nameIsDefault = true;
    juce::StringArray names;
    auto update = [&]
    {
        // The flag is read anew on each call, so clearing it in the callback is what makes the
        // next update do nothing.
        connection.updateTrackNameFromHost (nameIsDefault, [&] (const juce::String& name)
                                            {
            names.add (name);
            nameIsDefault = false; });
    };

    state.takeName = "Lead Vocal";
    update();
    state.takeName = "Lead Vocal 2";
    update();
    EXPECT_EQ (names, juce::StringArray ("ZEM Orvane \"Lead Vocal\""));

    names.clear();
    nameIsDefault = false; // a user name
    // The fake still offers "Lead Vocal 2", so only the cleared flag can keep the list empty.
    update();
    EXPECT_TRUE (names.isEmpty());
}

TEST_F (ReaperConnectionTest, Vst2FormAsksThroughTheHostCallback)
{
    struct Request
    {
        void* effect;
        juce::int32 opcode, index;
        juce::pointer_sized_int value;
        std::string name;
    };
    // Static because the callback captures nothing: a lambda that is to become a plain function
    // pointer cannot use the test's local variables. Being static, the list must also be cleared
    // by hand.
    static std::vector<Request> requests;
    static FakeHostApplication reaper (true);
    requests.clear();

    // Plays the host's side. One index asks for a function whose name is in ptr, the other for the
    // object selected by value, and either answer returns as a pointer packed into an integer.
    auto callback = [] (void* effect, juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr,
                        float) -> juce::pointer_sized_int
    {
        const std::string name = ptr != nullptr ? static_cast<const char*> (ptr) : "";
        requests.push_back ({ effect, opcode, index, value, name });
        if (index == (juce::int32) 0xdeadf00d)
            return reinterpret_cast<juce::pointer_sized_int> (reaper.getFunction (name.c_str()));
        return reinterpret_cast<juce::pointer_sized_int> (reaper.getContext ((Steinberg::uint32) value));
    };
    int effect = 0;

    connection.attachVst2 (false, callback, &effect);
    EXPECT_TRUE (requests.empty()) << "a host JUCE does not report as REAPER is not asked";

    connection.attachVst2 (true, callback, &effect);
    ASSERT_NE (connection.getExtensions(), nullptr);
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].effect, nullptr);
    EXPECT_EQ (requests[0].opcode, (juce::int32) 0xdeadbeef);
    EXPECT_EQ (requests[0].index, (juce::int32) 0xdeadf00d);
    EXPECT_EQ (requests[0].value, 0);
    EXPECT_EQ (requests[0].name, "GetCursorPosition");

    requests.clear();
    state.takeName = "Lead Vocal";
    EXPECT_EQ (connection.getHostTrackName(), "Lead Vocal");
    // A single request is enough, because the take already has a name and the track need not be
    // asked for.
    ASSERT_EQ (requests.size(), 1u);
    // Unlike the function lookups, which pass null, the context request carries the effect's
    // address.
    EXPECT_EQ (requests[0].effect, &effect);
    EXPECT_EQ (requests[0].opcode, (juce::int32) 0xdeadbeef);
    EXPECT_EQ (requests[0].index, (juce::int32) 0xdeadf00e);
    EXPECT_EQ (requests[0].value, ReaperExtensions::takeContext);
    EXPECT_EQ (state.takeAsked, &reaper.take);
}

TEST (QuorvaneAudioPlayHead, ForwardsThePositionOfTheHostPlayHeadOnly)
{
    testsupport::FixedPlayHead host;

    ReaperConnection noReaper;
    QuorvaneAudioPlayHead playHead (noReaper);
    EXPECT_FALSE (playHead.getPosition().hasValue());

    // The return value is what the processor should publish: this play head while a host play head
    // is set, null otherwise.
    EXPECT_EQ (playHead.setHostPlayHead (&host), &playHead);
    ASSERT_TRUE (playHead.getPosition().hasValue());
    EXPECT_EQ (*playHead.getPosition()->getTimeInSamples(), 4800);
    EXPECT_TRUE (playHead.getPosition()->getIsPlaying());

    EXPECT_EQ (playHead.setHostPlayHead (nullptr), nullptr) << "with no host play head the processor publishes none";
    EXPECT_FALSE (playHead.getPosition().hasValue());
}
