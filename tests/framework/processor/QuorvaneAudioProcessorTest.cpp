/*
 * Runs one processor after another against a data folder of its own and checks what the host, the
 * disk and the product side get to see of it. A case writes the files that construction should
 * find, creates a RecordingProcessor, drives it through the calls a host makes, and reads back its
 * name, its programs, its pending parameter marks or the blocks and queries that its hooks
 * recorded. Some state outlives a single processor: the loaded configuration document, the static
 * AAX flags, the user presets in the store and the REAPER fake. The order in which instances are
 * created and destroyed is therefore part of what the cases test.
 */
#include "framework/config/ConfigXml.h"
#include "framework/config/FileUpdate.h"
#include "framework/host/FakeReaper.h"
#include "support/FixedPlayHead.h"
#include "support/LockHeldElsewhere.h"
#include "support/RecordingProcessor.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>

using testsupport::RecordingProcessor;

namespace
{
// Holds the data folder but no processor, because construction reads the configuration: a case
// first writes the files it needs and creates its instances afterwards.
struct ProcessorTest : ::testing::Test
{
    /** Writes the product configuration file with the given sections. */
    void writeConfig (const juce::String& sections)
    {
        // A case may write before a processor has used the folder; createDirectory also succeeds
        // when the folder is there already, so the helper can be called again and again.
        data.folder().createDirectory();
        // A failing ASSERT leaves only this helper, not the case that called it, so later failures
        // in the same case may follow from this one.
        ASSERT_TRUE (data.file ("ZEM Orvane.conf").replaceWithText ("<Quorvane>" + sections + "</Quorvane>"));
    }

    /** The value of a key in the product configuration file as it stands on disk. */
    juce::String configOnDisk (const juce::String& section, const juce::String& key)
    {
        // Goes to the file instead of asking a processor, since a living instance may answer from
        // the document it loaded earlier.
        const auto root = ConfigXml::parseFile (data.file ("ZEM Orvane.conf"));
        auto* element = root != nullptr ? root->getChildByName (section) : nullptr;
        // A null root, an absent section and an absent key all give "<missing>", which keeps them
        // apart from a key that is stored with an empty value.
        return element != nullptr ? element->getStringAttribute (key, "<missing>") : "<missing>";
    }

    /** The indices whose processor change bit is set. */
    static std::vector<int> pending (RecordingProcessor& processor)
    {
        std::vector<int> result;
        // Testing leaves the bits set, so a case can look at the pending changes and still have
        // them dispatched afterwards.
        auto& manager = processor.getParamController().getManager();
        for (int i = 0; i < manager.getCount(); ++i)
            if (manager.getParameter (i).testChangeBits (Parameter::processorChange))
                result.push_back (i);
        return result;
    }

    // The parameters flagged to be applied again on preparation, in the same ascending order as
    // pending() gives. The two vectors are equal only when precisely the flagged parameters are
    // marked.
    static std::vector<int> reapplyIndices (RecordingProcessor& processor)
    {
        std::vector<int> result;
        auto& manager = processor.getParamController().getManager();
        for (int i = 0; i < manager.getCount(); ++i)
            if ((manager.getParameter (i).getFlags() & Parameter::ReapplyOnPrepare) != 0)
                result.push_back (i);
        return result;
    }

    // A fixture member outlives the local variables of the test body, so the processors of a case
    // are destroyed while their folder is still in place.
    testsupport::ScopedDataFolder data;
};

} // namespace

//==============================================================================
TEST_F (ProcessorTest, InstancesTakeTheFirstFreeNumberAndShareTheProductName)
{
    // Held by pointer so that single instances can be destroyed in the middle of the case, in
    // another order than that of their creation.
    auto first = std::make_unique<RecordingProcessor>();
    auto second = std::make_unique<RecordingProcessor>();
    auto third = std::make_unique<RecordingProcessor>();
    EXPECT_EQ (first->getInstanceName(), "ZEM Orvane (1)");
    EXPECT_EQ (second->getInstanceName(), "ZEM Orvane (2)");
    EXPECT_EQ (third->getInstanceName(), "ZEM Orvane (3)");
    EXPECT_TRUE (third->isInstanceNameDefault());

    // Numbers 1 and 3 are still taken; the next instance fills the gap at 2 instead of becoming
    // number 4.
    second.reset();
    RecordingProcessor fourth;
    EXPECT_EQ (fourth.getInstanceName(), "ZEM Orvane (2)");

    // Now 2 and 3 are taken, so the lowest free number is 1 again.
    first.reset();
    RecordingProcessor fifth;
    EXPECT_EQ (fifth.getInstanceName(), "ZEM Orvane (1)");
    EXPECT_EQ (fifth.getName(), "ZEM Orvane");
}

TEST_F (ProcessorTest, PreparationNamesTheInstanceAfterItsReaperTakeOnce)
{
    // The state of the fake is shared by everything that calls get(), so it is reset before use
    // and again at the end; otherwise the take name could carry over into another case.
    auto& reaper = FakeReaperState::get();
    reaper.reset();
    reaper.takeName = "Lead Vocal";
    FakeHostApplication host (true);
    RecordingProcessor processor;
    processor.getReaperConnection().attachVst3 (&host);
    // Without an attached REAPER there is no take to name the instance after, so the case stops
    // here instead of failing on the names below.
    ASSERT_TRUE (processor.getReaperConnection().canControlTransport());

    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (processor.getInstanceName(), "ZEM Orvane \"Lead Vocal\" (1)");
    EXPECT_FALSE (processor.isInstanceNameDefault());

    // The instance has a name of its own by now. A second preparation must leave it alone,
    // although the take is called something else.
    reaper.takeName = "Renamed";
    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (processor.getInstanceName(), "ZEM Orvane \"Lead Vocal\" (1)");
    reaper.reset();
}

TEST_F (ProcessorTest, RenderingOptionIsWrittenWhenMissingAndReadAtEveryPreparation)
{
    {
        // The folder holds no configuration yet: construction has to choose "no" and also write it
        // to the file.
        RecordingProcessor processor;
        EXPECT_FALSE (processor.isHighestQualityRendering());
        EXPECT_EQ (configOnDisk ("rendering", "always_highest_quality"), "no");
    }

    // No instance is alive at this point, so the next one constructed loads the new text.
    writeConfig (R"(<rendering always_highest_quality="yes"/>)");
    {
        RecordingProcessor processor;
        EXPECT_TRUE (processor.isHighestQualityRendering());
        processor.prepareToPlay (48000.0, 256);
        EXPECT_TRUE (processor.isHighestQualityRendering());

        // This time the file changes under a living instance, and the preparation that follows has
        // to read it again for the option to go from true to false.
        writeConfig (R"(<rendering always_highest_quality="no"/>)");
        processor.prepareToPlay (48000.0, 256);
        EXPECT_FALSE (processor.isHighestQualityRendering());
    }

    // An empty value counts as missing at construction.
    writeConfig (R"(<rendering always_highest_quality=""/>)");
    RecordingProcessor processor;
    EXPECT_FALSE (processor.isHighestQualityRendering());
    EXPECT_EQ (configOnDisk ("rendering", "always_highest_quality"), "no");
}

TEST_F (ProcessorTest, OnLoadFlagsReadLeadingDigitsAndAreWrittenWhenMissing)
{
    // The number at the start of the text decides: "12" reads as 12 and switches the flags on,
    // while "yes" has no leading digit and leaves them off, like "0". The flags are process-wide,
    // so the order of the rows counts: "0" has to undo the "1" before it, and "12" has to switch
    // on what "yes" left off.
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = { { "1", true }, { "0", false }, { "", false }, { "yes", false }, { "12", true } };

    for (const auto& c : cases)
    {
        // Both keys get the same text, so one expected value serves for both flags.
        writeConfig (juce::String (R"(<on_load AAX_stepped_force_old_behavior=")") + c.text
                     + R"(" AAX_useLegacyPluginID=")" + c.text + R"("/>)");
        // Drops the loaded document, so that the processor constructed next reads the file just
        // written.
        ConfigStore::releaseDocument();
        RecordingProcessor processor;
        EXPECT_EQ (QuorvaneAudioProcessor::isAaxForceOldStepMode(), c.expected) << c.text;
        EXPECT_EQ (QuorvaneAudioProcessor::isAaxUseLegacyPluginId(), c.expected) << c.text;
    }

    // Missing keys are written as "0" and leave the process-wide flags as they were.
    writeConfig (R"(<on_load AAX_stepped_force_old_behavior="1" AAX_useLegacyPluginID="1"/>)");
    // The instance in the following scope switches both flags on and is gone at once; the flags
    // are static and keep their value without it.
    ConfigStore::releaseDocument();
    {
        RecordingProcessor processor;
    }
    // Without sections the file is a bare root element, so both keys are missing for the next
    // instance.
    writeConfig ({});
    RecordingProcessor processor;
    // Memory and file differ here: the flags still hold the true of the earlier instance, while
    // the file has been filled in with "0".
    EXPECT_TRUE (QuorvaneAudioProcessor::isAaxForceOldStepMode());
    EXPECT_TRUE (QuorvaneAudioProcessor::isAaxUseLegacyPluginId());
    EXPECT_EQ (configOnDisk ("on_load", "AAX_stepped_force_old_behavior"), "0");
    EXPECT_EQ (configOnDisk ("on_load", "AAX_useLegacyPluginID"), "0");
}

TEST_F (ProcessorTest, OnlyANewSampleRateMarksTheRateDependentParameters)
{
    RecordingProcessor processor;
    // Taken from the parameter flags, not from a list in the test, so a newly flagged parameter is
    // covered without a change here.
    const auto reapply = reapplyIndices (processor);
    // With no flagged parameter, a preparation that marks nothing would pass the comparisons
    // below.
    ASSERT_FALSE (reapply.empty());
    EXPECT_EQ (processor.getPreparedSampleRate(), 44100.0);

    // Clears whatever is pending, so that the marks found next come from the preparation alone.
    processor.setAllPending (false);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (pending (processor), reapply);
    EXPECT_EQ (processor.getParamController().getSampleRate(), 48000.0);
    EXPECT_TRUE (processor.isPrepared());

    // The same rate a second time: the block size and rate are as before, and no parameter may be
    // marked.
    processor.setAllPending (false);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (pending (processor).empty());

    // Nothing needs clearing before this call, as the check above has just found no mark. Going
    // back to 44100 counts as a new rate too, since only the rate of the last preparation matters.
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (pending (processor), reapply);
    EXPECT_EQ (processor.getPreparedSampleRate(), 44100.0);

    processor.setAllPending (false);
    processor.prepareToPlay (std::nan (""), 512); // a NaN never equals the rate before
    EXPECT_EQ (pending (processor), reapply);

    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared());
}

TEST_F (ProcessorTest, FloatBlocksReachTheProductAsDoubleBlocksOfAllProcessorChannels)
{
    // Two inputs, six outputs; the host buffer has two channels only.
    RecordingProcessor processor (RecordingProcessor::Buses()
                                      .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                      .withOutput ("Output", juce::AudioChannelSet::discreteChannels (6), true));
    // The hook below indexes channels up to 5, so the case must not go on with another layout.
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 6);
    processor.prepareToPlay (48000.0, 64);

    int blocks = 0;
    bool lastBypassed = false;
    // Stands in for the product: it first checks the block that arrives and then overwrites it, so
    // that one hook tests the way in and the way back.
    processor.onBlock = [&] (juce::AudioBuffer<double>& buffer, bool bypassed)
    {
        ++blocks;
        lastBypassed = bypassed;
        ASSERT_EQ (buffer.getNumChannels(), 6);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The expected value makes the same trip through float as the host's sample. For i =
            // 32 both sides are 0.25 * 32 / 64 = 0.125.
            EXPECT_EQ (buffer.getSample (0, i), (double) (float) (0.25 * i / 64.0));
            EXPECT_EQ (buffer.getSample (1, i), -0.5);
            // Channels 2 to 5 have no counterpart in the host's buffer and must arrive silent. The
            // third block is the strict one: after a block of 17 samples, a reused buffer could
            // still hold output of the first block in samples 17 to 63.
            for (int c = 2; c < 6; ++c)
                ASSERT_EQ (buffer.getSample (c, i), 0.0) << "channel " << c << " of block " << blocks;
        }
        // Gives each channel a value of its own that float holds exactly, 0.125 up to 5.125. A
        // swapped channel shows when the block comes back, and leftovers in channels 2 to 5 show
        // in the next block.
        for (int c = 0; c < 6; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, c + 0.125);
    };

    juce::MidiBuffer midi;
    for (const int numSamples : { 64, 17, 64 }) // the later blocks must not see the earlier ones
    {
        juce::AudioBuffer<float> host (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            host.setSample (0, i, (float) (0.25 * i / 64.0));
            host.setSample (1, i, -0.5f);
        }
        processor.processBlock (host, midi);
        for (int i = 0; i < numSamples; ++i)
        {
            // Only the first two of the six channels have a place in the host's buffer, so it must
            // hold 0.125 and 1.125, and its former content is overwritten.
            ASSERT_EQ (host.getSample (0, i), 0.125f);
            ASSERT_EQ (host.getSample (1, i), 1.125f);
        }
    }
    // The checks inside the hook prove something only if it ran: three blocks sent must give three
    // calls.
    EXPECT_EQ (blocks, 3);
    EXPECT_FALSE (lastBypassed);

    juce::AudioBuffer<float> host (2, 8);
    host.clear();
    // Replaces the hook, because the former one expects sample values that this cleared buffer
    // does not have.
    processor.onBlock = [&] (juce::AudioBuffer<double>&, bool bypassed)
    { lastBypassed = bypassed; };
    processor.processBlockBypassed (host, midi);
    EXPECT_TRUE (lastBypassed);
}

TEST_F (ProcessorTest, InputChannelsTheHostDoesNotHaveAreCleared)
{
    RecordingProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    processor.onBlock = [] (juce::AudioBuffer<double>& buffer, bool)
    {
        ASSERT_EQ (buffer.getNumChannels(), 2);
        EXPECT_EQ (buffer.getSample (0, 5), 0.5);
        EXPECT_EQ (buffer.getSample (1, 5), 0.0);
        // Sample 5 goes from 0.5 to 1.0, and the check after the call looks for that 1.0 in the
        // host's buffer. This shows that the one channel the host does have is copied back.
        buffer.applyGain (2.0);
        buffer.setSample (1, 0, 9.0); // not copied back: the host has no second channel
    };

    juce::AudioBuffer<float> mono (1, 32);
    // An AudioBuffer constructed with sizes has undefined content, so it is cleared before the
    // single sample is set.
    mono.clear();
    mono.setSample (0, 5, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getSample (0, 5), 1.0f);
}

TEST_F (ProcessorTest, DoubleBlocksReachTheProductUntouched)
{
    RecordingProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    juce::AudioBuffer<double> host (2, 32);
    const double* seen = nullptr;
    bool bypassedSeen = false;
    processor.onBlock = [&] (juce::AudioBuffer<double>& buffer, bool bypassed)
    {
        // Equal pointers prove that the product works directly on the host's memory, with no copy
        // in between. The content of the buffer does not matter here, so it is left unset.
        seen = buffer.getReadPointer (0);
        bypassedSeen = bypassed;
    };
    juce::MidiBuffer midi;
    processor.processBlock (host, midi);
    EXPECT_EQ (seen, host.getReadPointer (0));
    EXPECT_FALSE (bypassedSeen);
    processor.processBlockBypassed (host, midi);
    EXPECT_TRUE (bypassedSeen);
}

//==============================================================================
TEST_F (ProcessorTest, ProgramsAreThePresetSlots)
{
    RecordingProcessor processor;
    // Valid indices run from 0 to 27; -1 and 28 below are the nearest ones outside.
    EXPECT_EQ (processor.getNumPrograms(), 28);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // The user slots begin at index 8 with USER001, so index 12 is number 12 - 8 + 1 = 5.
    EXPECT_EQ (processor.getProgramName (12), "USER005");
    for (const int outside : { -1, 28 })
        EXPECT_EQ (processor.getProgramName (outside), "N/A");

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    // Taking the changes also empties the record. The later check that an outside index delivers
    // nothing relies on this.
    EXPECT_FALSE (processor.takeChanged().empty());
    EXPECT_EQ (processor.getParamController().getChangeKinds(), 0u);

    // A free user slot selects nothing, but the pending changes are still dispatched.
    processor.setAllPending (true);
    processor.setCurrentProgram (12);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.takeChanged().size(), (size_t) ParamIndex::count);

    // Outside the slot table nothing happens at all.
    processor.setAllPending (true);
    for (const int outside : { -1, 28, 1000 })
        processor.setCurrentProgram (outside);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_TRUE (processor.takeChanged().empty());
    // The calls outside the table dispatched nothing, so the marks set for them are still there
    // and have to be cleared by hand.
    processor.setAllPending (false);

    processor.getParamController().addUserPreset (12, "Mine");
    // Saving the preset has already selected slot 12, so the case moves away first; otherwise the
    // next selection would prove nothing.
    processor.setCurrentProgram (0);
    processor.setCurrentProgram (12);
    EXPECT_EQ (processor.getCurrentProgram(), 12);
    EXPECT_EQ (processor.getProgramName (12), "Mine");
    processor.changeProgramName (12, "Yours");
    EXPECT_EQ (processor.getProgramName (12), "Yours");
    // One past the last slot: there is no name to compare, the call only has to return.
    processor.changeProgramName (28, "Nowhere");
}

// A user preset saved by one instance is a program of every new one: named, selectable, reached
// by the step buttons and kept over a host's restore, until an instance deletes it. A stored
// "Default" waits for the user to ask for it, as it always did.
TEST_F (ProcessorTest, UserPresetsOfTheStoreAreProgramsOfEveryNewInstance)
{
    constexpr int trim = ParamIndex::InputTrim;
    // This helper and the next hold the controller's lock while they touch a parameter directly,
    // past the controller's own methods.
    const auto setTrim = [] (RecordingProcessor& processor, double value)
    {
        auto& controller = processor.getParamController();
        const juce::ScopedLock lock (controller.getLock());
        controller.getManager().getParameter (trim).setValue (value);
    };
    const auto trimOf = [] (RecordingProcessor& processor)
    {
        auto& controller = processor.getParamController();
        const juce::ScopedLock lock (controller.getLock());
        return controller.getManager().getParameter (trim).getValue();
    };

    {
        // This instance ends with its scope, so whatever the next one shows of its presets has
        // come through the store.
        RecordingProcessor first;
        setTrim (first, -13.5);
        ASSERT_TRUE (first.getParamController().addUserPreset (9, "Late Night Cut"));
        // The stored "Default" gets -2.0, the user preset has -13.5 and the factory "Default" has
        // -6.0. With three different values, each reading below tells which source it came from.
        setTrim (first, -2.0);
        ASSERT_TRUE (first.getParamController().overwriteDefaultPreset());
    }

    {
        RecordingProcessor second;
        auto& controller = second.getParamController();
        EXPECT_EQ (second.getProgramName (9), "Late Night Cut");
        EXPECT_EQ (second.getProgramName (8), "USER001");
        EXPECT_EQ (second.getCurrentProgram(), 0);
        EXPECT_EQ (trimOf (second), -6.0) << "the factory \"Default\" until the stored one is asked for";

        second.setCurrentProgram (9);
        EXPECT_EQ (second.getCurrentProgram(), 9);
        EXPECT_EQ (trimOf (second), -13.5);

        // Slot 7 is the last one before the user slots. The next step would be slot 8, which is
        // free, so it has to end at 9.
        second.setCurrentProgram (7);
        ASSERT_TRUE (controller.selectNextPreset());
        EXPECT_EQ (second.getCurrentProgram(), 9) << "the step passes the free slot 8";

        juce::MemoryBlock state;
        second.getStateInformation (state);
        second.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (second.getProgramName (9), "Late Night Cut") << "a restored session keeps the user's presets";
        // A restore puts the selection back to slot 0, so the preset is selected again: not only
        // its name but also its values must have survived.
        second.setCurrentProgram (9);
        ASSERT_EQ (second.getCurrentProgram(), 9);
        EXPECT_EQ (trimOf (second), -13.5);

        // Deletes whatever is selected, which is why the selection of slot 9 was asserted just
        // before. The freed slot shows its placeholder name again, 9 - 8 + 1 = 2.
        ASSERT_TRUE (controller.deleteSelectedUserPreset());
        EXPECT_EQ (second.getProgramName (9), "USER002");
    }

    RecordingProcessor third;
    EXPECT_EQ (third.getProgramName (9), "USER002");
    // Slot 9 is free again, and a free slot selects nothing, so the new instance stays on the slot
    // 0 it started with.
    third.setCurrentProgram (9);
    EXPECT_EQ (third.getCurrentProgram(), 0) << "a deleted preset is gone";
}

TEST_F (ProcessorTest, AProgramChangeNeverWaitsForTheAudioThread)
{
    RecordingProcessor processor;
    processor.setAllPending (false);
    {
        // Another thread has to hold the lock: JUCE's CriticalSection is re-entrant, so if this
        // thread held it, the program change could enter and the case would not show whether it
        // waits.
        testsupport::LockHeldElsewhere audio (processor.getCallbackLock());
        processor.setCurrentProgram (5);
    }
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (processor.takeChanged().empty());
    EXPECT_FALSE (pending (processor).empty()); // left to the next dispatch

    // Takes the place of the audio thread: with the lock held, the dispatch delivers what the
    // program change left pending and clears the marks.
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.dispatchParameterChanges();
    EXPECT_FALSE (processor.takeChanged().empty());
    EXPECT_TRUE (pending (processor).empty());
}

TEST_F (ProcessorTest, ProgramNamesAreQuotedForTheLv2Manifest)
{
    // JUCE gives this type to processors constructed afterwards on the same thread. It is set back
    // right after the first one, so that neither `other` nor a later case becomes an LV2 instance.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    RecordingProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    RecordingProcessor other;

    const auto name = other.getProgramName (1);
    ASSERT_TRUE (name.containsChar ('"')) << name; // a factory name with inches
    // A quote inside the name gets a backslash in front, so 7" would become 7\"; the rest of the
    // name has to stay as it is.
    EXPECT_EQ (lv2.getProgramName (1), name.replace ("\"", "\\\""));
}

//==============================================================================
TEST_F (ProcessorTest, TheInstallationIdComesFromGlobalConfOnceItExists)
{
    data.folder().createDirectory();
    ASSERT_TRUE (data.file ("global.conf").replaceWithText ("<Quorvane><id>12345678</id></Quorvane>"));
    {
        // Two instances at once, to show that the id belongs to the installation and not to the
        // instance.
        RecordingProcessor first, second;
        EXPECT_EQ (first.getGlobalSettings().getParameter (GlobalParamList::installationId).getIntValue(), 12345678);
        EXPECT_EQ (second.getGlobalSettings().getParameter (GlobalParamList::installationId).getIntValue(), 12345678);
    }

    // Both instances are gone and the file with them, so the next one has to make up an id of its
    // own.
    ASSERT_TRUE (data.file ("global.conf").deleteFile());
    RecordingProcessor fresh;
    const auto id = fresh.getGlobalSettings().getParameter (GlobalParamList::installationId).getIntValue();
    const auto stored = ConfigXml::parseFile (data.file ("global.conf"));
    ASSERT_NE (stored, nullptr);
    // What the instance holds and what it wrote must agree, or the next instance would start with
    // another id.
    EXPECT_EQ (stored->getChildElementAllSubText ("id", {}), juce::String (id));
    EXPECT_EQ (stored->getChildElementAllSubText ("sliderMode", {}), "velocity");
}

TEST_F (ProcessorTest, AStartingInstanceRemovesTheTemporariesOfKilledConfigurationWritesOnly)
{
    data.folder().createDirectory();
    const auto path = [this] (const char* name) { return data.file (name).getFullPathName().toStdString(); };
    // Sets the access and modification times back by an hour, so a file looks old without any
    // waiting. It has to come after the last write to the file, which would renew the time.
    const auto backdate = [] (const std::string& file)
    {
        const timespec anHourAgo[2] { { ::time (nullptr) - 3600, 0 }, { ::time (nullptr) - 3600, 0 } };
        return ::utimensat (AT_FDCWD, file.c_str(), anHourAgo, 0) == 0;
    };

    // A writer killed while its temporary held half a file.
    const auto killed = path (".global.conf.0a1b2c3d4e5f.tmp");
    // A real process is needed here: SIGKILL runs no destructor or handler, and the kernel closes
    // the descriptor, which ends the lock while the 15 bytes written stay behind.
    const pid_t writer = ::fork();
    ASSERT_GE (writer, 0);
    if (writer == 0)
    {
        const int descriptor = ::open (killed.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        lockTemporary (descriptor);
        [[maybe_unused]] const auto written = ::write (descriptor, "<Quorvane><half", 15);
        ::raise (SIGKILL);
    }
    int status = 0;
    // Waits until the child is dead, so that its lock is certainly gone before the cleaning
    // instance starts.
    ASSERT_EQ (::waitpid (writer, &status, 0), writer);
    ASSERT_TRUE (WIFSIGNALED (status));

    // A writer that is still at work, an hour after it began.
    const auto running = path (".ZEM Orvane.conf.aaaaaaaaaaaa.tmp");
    // The descriptor stays open until the end of the case, because closing it would give up the
    // lock that marks this writer as alive.
    const int runningDescriptor = ::open (running.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE (lockTemporary (runningDescriptor));

    // Just created, not locked yet; and names of other programs' files.
    const auto young = path (".global.conf.bbbbbbbbbbbb.tmp");
    // Each name misses the pattern in one place: no leading dot, no part of twelve digits, capital
    // letters in that part, a character after ".tmp", and no name of a configuration file.
    const std::vector<std::string> foreign { path ("global.conf.cccccccccccc.tmp"), path (".global.conf.tmp"),
                                             path (".global.conf.CCCCCCCCCCCC.tmp"), path (".global.conf.cccccccccccc.tmp~"),
                                             path (".cccccccccccc.tmp") };
    for (const auto& file : foreign)
        ASSERT_TRUE (juce::File (file).replaceWithText ("not ours"));
    ASSERT_TRUE (juce::File (young).replaceWithText ("young"));
    // The foreign files become as old as the killed temporary and are not locked, so only their
    // names can save them. The young file is not set back: its name fits and it has no lock, so
    // its age has to save it.
    for (const auto& file : foreign)
        ASSERT_TRUE (backdate (file));
    // These two now have the same age and both names fit; the lock alone tells them apart.
    ASSERT_TRUE (backdate (killed) && backdate (running));

    // Construction by itself does the cleaning; no preparation or other call is needed.
    RecordingProcessor starting;

    EXPECT_FALSE (juce::File (killed).exists());
    EXPECT_TRUE (juce::File (running).exists());
    EXPECT_TRUE (juce::File (young).exists());
    for (const auto& file : foreign)
        EXPECT_TRUE (juce::File (file).exists()) << file;
    ::close (runningDescriptor);
}

TEST_F (ProcessorTest, TheLastInstanceReleasesTheConfigurationDocument)
{
    // Loads the configuration while the file is still absent, so the option stands at "no" in the
    // document that the instances share.
    auto first = std::make_unique<RecordingProcessor>();
    writeConfig (R"(<rendering always_highest_quality="yes"/>)");

    // While an instance lives, the loaded document answers.
    auto second = std::make_unique<RecordingProcessor>();
    EXPECT_FALSE (second->isHighestQualityRendering());

    // Both instances have to go, since the old document stays loaded as long as one of them lives.
    // The third then starts from the file and finds "yes".
    first.reset();
    second.reset();
    RecordingProcessor third;
    EXPECT_TRUE (third.isHighestQualityRendering());
}

TEST_F (ProcessorTest, QueriesAndCommandsRunUnderTheProcessorsCallbackLock)
{
    RecordingProcessor processor;
    // No block is running, so the command is carried out before the call returns and can be
    // checked at once.
    processor.sendCommand (4, 7.5);
    ASSERT_EQ (processor.commands.size(), 1u);
    EXPECT_EQ (processor.commands[0].first, 4);
    EXPECT_EQ ((double) processor.commands[0].second, 7.5);

    // With the audio thread inside a block, the poll has the audio thread serve the query. Like
    // a real audio thread this one ends its blocks: a poll whose thread was not scheduled in
    // time falls back to taking the lock between two blocks instead of waiting forever. On a
    // loaded machine that can happen now and then, so the poll is repeated until the audio thread
    // has served one.
    std::atomic<bool> done { false }, holding { false };
    std::thread audio ([&]
                       {
                           while (! done)
                           {
                               // Declared inside the loop, so the lock is given up at the end of
                               // every simulated block, after 50 ms at the latest.
                               const juce::ScopedLock lock (processor.getCallbackLock());
                               holding = true;
                               const auto blockEnd = juce::Time::getMillisecondCounterHiRes() + 50.0;
                               while (! done && juce::Time::getMillisecondCounterHiRes() < blockEnd)
                                   processor.serveWaitingQueries();
                               holding = false;
                           }
                       });
    const auto audioThread = audio.get_id();
    // Twenty seconds for the audio thread to serve one query; after that the loop ends and the
    // check below fails instead of the test hanging.
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    bool servedByAudioThread = false;
    while (! servedByAudioThread && juce::Time::getMillisecondCounterHiRes() < giveUp)
    {
        // Waits until the audio thread reports that it is inside a block. If the lock were free,
        // the poll could take it and run the query on this thread.
        while (! holding)
            std::this_thread::yield();
        // Starting each round with an empty record leaves precisely one entry, whose thread tells
        // who served the query.
        processor.queries.clear();
        processor.requestQuery (3);
        EXPECT_TRUE (processor.pollQueries());
        ASSERT_EQ (processor.queries.size(), 1u);
        servedByAudioThread = processor.queries[0].thread == audioThread;
    }
    // Ends both loops of the thread, which must be joined before the variables it refers to go out
    // of scope.
    done = true;
    audio.join();

    EXPECT_TRUE (servedByAudioThread);
    EXPECT_EQ ((int) processor.getQueryResult (3), 30);
}

//==============================================================================
TEST_F (ProcessorTest, TheHostsPlayHeadIsPublishedThroughTheProcessorsOwn)
{
    RecordingProcessor processor;
    auto& own = processor.getTransportPlayHead();
    testsupport::FixedPlayHead host, other;

    processor.setPlayHead (&host);
    // The host's object is not handed out itself; callers get the processor's own play head, which
    // passes on the host's position.
    ASSERT_EQ (processor.getPlayHead(), &own);
    const auto position = processor.getPlayHead()->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (position->getTimeInSamples(), juce::Optional<juce::int64> (4800));

    processor.setPlayHead (&other);
    EXPECT_EQ (processor.getPlayHead(), &own) << "one lasting play head";

    // With no host play head, getPlayHead gives null. The reference `own` stays valid, but reports
    // neither a position nor control of the transport.
    processor.setPlayHead (nullptr);
    EXPECT_EQ (processor.getPlayHead(), nullptr);
    EXPECT_FALSE (own.getPosition().hasValue());
    EXPECT_FALSE (own.canControlTransport());
    own.transportPlay (true); // without REAPER: nothing
}

TEST_F (ProcessorTest, TheVst3ClientAttachesReaperThroughTheHostApplicationOnce)
{
    auto& reaper = FakeReaperState::get();
    reaper.reset();
    reaper.takeName = "Lead Vocal";
    // The flag decides whether the fake application offers a REAPER interface: the first has none,
    // the other two do.
    FakeHostApplication otherHost (false), host (true), later (true);
    RecordingProcessor processor;

    // JUCE's VST 3 client finds the hook by a cross cast and calls it repeatedly, null included.
    auto* extensions = dynamic_cast<juce::VST3ClientExtensions*> (static_cast<juce::AudioProcessor*> (&processor));
    ASSERT_NE (extensions, nullptr);
    extensions->setIHostApplication (nullptr);
    extensions->setIHostApplication (&otherHost);
    EXPECT_FALSE (processor.getTransportPlayHead().canControlTransport());

    extensions->setIHostApplication (&host);
    // Neither a null nor a second REAPER host after the first one may undo or replace the
    // attachment.
    extensions->setIHostApplication (nullptr);
    extensions->setIHostApplication (&later);
    EXPECT_TRUE (processor.getTransportPlayHead().canControlTransport());
    EXPECT_EQ (later.references, 1) << "the first REAPER interface stays";

    processor.getTransportPlayHead().transportPlay (true);
    EXPECT_EQ (reaper.calls, std::vector<std::string> { "OnPlayButton" });

    // Saving the session names the instance after its take.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (processor.getInstanceName(), "ZEM Orvane \"Lead Vocal\" (1)");

    // No VST 2 attach outside REAPER.
    RecordingProcessor vst2;
    vst2.setVst2HostCallback (nullptr, nullptr);
    EXPECT_FALSE (vst2.getTransportPlayHead().canControlTransport());
    reaper.reset();
}
