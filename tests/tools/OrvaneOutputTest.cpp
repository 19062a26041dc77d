// The headless host's outputs: a file that replaces OUT only when it is whole, whatever fills
// the disk, interrupts the run or stands at OUT; file names as given; the options a user asks
// for.
#include "support/HostRun.h"
#include "support/PointerList.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace testsupport;

namespace
{
/** The files in a folder, hidden ones included, with their contents' sizes. */
std::map<juce::String, juce::int64> listFolder (const juce::File& folder)
{
    std::map<juce::String, juce::int64> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        files[entry.getFile().getFileName()] = entry.getFile().getSize();
    return files;
}

mode_t permissionsOf (const juce::File& file)
{
    struct stat status {};
    ::lstat (file.getFullPathName().toRawUTF8(), &status);
    return status.st_mode & 07777;
}

mode_t typeOf (const juce::File& file)
{
    struct stat status {};
    ::lstat (file.getFullPathName().toRawUTF8(), &status);
    return status.st_mode & S_IFMT;
}

/** Sets a file's times an hour back, as if it had lain unchanged that long. */
bool backdateAnHour (const juce::File& file)
{
    const timespec anHourAgo[2] { { ::time (nullptr) - 3600, 0 }, { ::time (nullptr) - 3600, 0 } };
    return ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), anHourAgo, 0) == 0;
}

/** Polls until the condition holds; false when it did not within 30 s. */
bool waitUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

/** The host started in the background, for what needs its process: signals and its peak
    memory. Standard error goes to a file. */
class BackgroundHost
{
public:
    BackgroundHost (const juce::StringArray& arguments, const juce::File& errorFile)
    {
        std::vector<std::string> texts { ORVANE_HOST_EXECUTABLE };
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());
        auto argv = testsupport::nullEndedPointers (texts);

        std::vector<std::string> environment { "HOME=" + hostHome().getFullPathName().toStdString() };
        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp (*variable, "HOME=", 5) != 0)
                environment.emplace_back (*variable);
        auto envp = testsupport::nullEndedPointers (environment);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~BackgroundHost()
    {
        if (pid > 0 && ! finished)
        {
            ::kill (pid, SIGKILL);
            wait();
        }
    }

    pid_t getPid() const { return pid; }

    /** Waits for the end; gives the wait status and the peak resident memory in kilobytes. */
    std::pair<int, long> wait()
    {
        int status = 0;
        rusage usage {};
        ::wait4 (pid, &status, 0, &usage);
        finished = true;
        return { status, usage.ru_maxrss };
    }

private:
    pid_t pid = -1;
    bool finished = false;
};

class OrvaneOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        writeWav (input, makeProgramme (2, 100000, 44100.0), 44100.0, 24);
    }

    /** An existing OUT whose contents show whether it was replaced. */
    juce::File oldOutput (const juce::String& name) const
    {
        const auto file = folder.file (name);
        file.replaceWithText ("old contents");
        return file;
    }

    testsupport::TemporaryFolder folder;
    const juce::File input = folder.file ("in.wav");
};
} // namespace

TEST_F (OrvaneOutput, AFilledDiskFailsTheRunAndLeavesOutUntouched)
{
    // A small filesystem of its own in a private mount namespace (no privileges needed where
    // user namespaces are allowed); elsewhere a file-size limit stands in for it.
    juce::ChildProcess probe;
    const bool namespaces = probe.start (juce::StringArray { "unshare", "-rm", "true" }) && probe.waitForProcessToFinish (10000)
                            && probe.getExitCode() == 0;

    // The size of each output when the disk has room: the disk is then made to fill within the
    // last page, which the host writes in its last buffered block.
    const auto whole = folder.file ("whole.wav");
    const auto wholeReport = folder.file ("whole.html");
    ASSERT_EQ (runHost ({ "render", input.getFullPathName(), whole.getFullPathName(), "--report", wholeReport.getFullPathName() }).exitCode, 0);
    const auto renderBytes = whole.getSize();
    const auto reportBytes = wholeReport.getSize();
    ASSERT_EQ (runHost ({ "testsignal", whole.getFullPathName(), "--seconds", "1" }).exitCode, 0);
    const auto testSignalBytes = whole.getSize();
    constexpr juce::int64 page = 4096;
    ASSERT_NE (renderBytes % page, 0);
    ASSERT_NE (testSignalBytes % page, 0);
    ASSERT_NE (reportBytes % page, 0);

    const auto disk = folder.file ("disk");
    const juce::String script =
        "disk=$1 room=$2 old=$3; shift 3\n"
        "[ \"$MODE\" = tmpfs ] && { mount -t tmpfs -o size=$room tmpfs \"$disk\" || exit 99; }\n"
        "[ \"$old\" != none ] && printf %s \"$old\" > \"$disk/out.wav\"\n"
        "[ \"$MODE\" = limit ] && ulimit -f $(( room / 512 ))\n"
        "\"$@\" 2>\"$disk/../stderr\" >/dev/null\n"
        "echo \"status $?\"; ls -A \"$disk\"; [ -f \"$disk/out.wav\" ] && cat \"$disk/out.wav\"\n"
        "exit 0\n";

    struct Case
    {
        const char* what;
        juce::StringArray command;
        juce::int64 room;
        const char* old; // the contents of an OUT that exists, or nullptr
        bool needsItsOwnDisk; // a file-size limit cannot fill the disk in the second of two files
    };
    const auto out = disk.getChildFile ("out.wav").getFullPathName();
    const juce::StringArray render { "render", input.getFullPathName(), out };
    const juce::StringArray withReport { "render", input.getFullPathName(), out, "--report", disk.getChildFile ("report.html").getFullPathName() };
    const juce::StringArray testSignal { "testsignal", out, "--seconds", "1" };
    const Case cases[] = {
        { "render fills it in its last block", render, renderBytes / page * page, nullptr, false },
        { "render over an old OUT", render, renderBytes / page * page + page, "old contents", false },
        { "render fills it after a page", render, 2 * page, "old", false },
        { "testsignal fills it in its last block", testSignal, testSignalBytes / page * page, nullptr, false },
        // The audio whole on the disk, its report not: OUT stays as it was.
        { "the report fills it in its last block", withReport, page + (renderBytes / page + 1) * page + reportBytes / page * page,
          "old contents", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.needsItsOwnDisk && ! namespaces)
            continue;
        disk.deleteRecursively();
        disk.createDirectory();
        juce::StringArray command;
        if (namespaces)
            command.addArray ({ "unshare", "-rm" });
        command.addArray ({ "env", juce::String ("MODE=") + (namespaces ? "tmpfs" : "limit"),
                            "HOME=" + hostHome().getFullPathName(), "sh", "-c", script, "sh",
                            disk.getFullPathName(), juce::String (namespaces || c.old == nullptr ? c.room : c.room - page), c.old != nullptr ? c.old : "none",
                            ORVANE_HOST_EXECUTABLE });
        command.addArray (c.command);

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (command, juce::ChildProcess::wantStdOut));
        const auto report = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        const auto errors = folder.file ("stderr").loadFileAsString().trimEnd();

        // Status 2 and one line naming the failure; OUT as it was, no temporary beside it.
        const auto expectedReport = juce::String ("status 2\n") + (c.old != nullptr ? juce::String ("out.wav\n") + c.old : juce::String());
        EXPECT_EQ (report.trimEnd(), expectedReport.trimEnd()) << errors;
        EXPECT_TRUE (errors.contains ("No space left on device") || errors.contains ("too large")) << errors;
        EXPECT_EQ (errors.indexOfChar ('\n'), -1) << errors;
    }
}

TEST_F (OrvaneOutput, AnInterruptedRenderLeavesOutUntouchedAndNoTemporary)
{
    // A long programme at block size 1 keeps the render busy long enough to be interrupted.
    const auto longInput = folder.file ("long.wav");
    ASSERT_EQ (runHost ({ "testsignal", longInput.getFullPathName(), "--seconds", "120", "--rate", "8000" }).exitCode, 0);

    // With --report the render writes two temporaries at once: both go.
    const struct
    {
        int signalNumber;
        bool withReport;
    } cases[] = { { SIGINT, false }, { SIGTERM, false }, { SIGINT, true } };

    for (const auto& [signalNumber, withReport] : cases)
    {
        SCOPED_TRACE (juce::String (strsignal (signalNumber)) + (withReport ? " with a report" : ""));
        const auto out = oldOutput ("out.wav");
        folder.file ("stderr").deleteFile();
        const auto before = listFolder (folder.get());
        juce::StringArray arguments { "render", longInput.getFullPathName(), out.getFullPathName(), "--block", "1" };
        if (withReport)
            arguments.addArray ({ "--report", folder.file ("report.html").getFullPathName() });
        BackgroundHost host (arguments, folder.file ("stderr"));
        ASSERT_GT (host.getPid(), 0);

        // Interrupt it once its temporary holds data: in the middle of the render.
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        bool writing = false;
        while (! writing && juce::Time::getMillisecondCounter() < deadline)
        {
            for (const auto& [name, size] : listFolder (folder.get()))
                writing = writing || (name.startsWithChar ('.') && size > 100000);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        ASSERT_TRUE (writing);
        ::kill (host.getPid(), signalNumber);
        const auto status = host.wait().first;

        // Ended by the signal, as a shell expects; the folder as it was.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << status;
        auto after = listFolder (folder.get());
        after.erase ("stderr");
        EXPECT_EQ (after, before);
        EXPECT_EQ (out.loadFileAsString(), "old contents");
    }
}

TEST_F (OrvaneOutput, TheNextRunRemovesTheTemporariesOfAKilledRunButNoRunningOnesNorOthers)
{
    const auto longInput = folder.file ("long.wav");
    ASSERT_EQ (runHost ({ "testsignal", longInput.getFullPathName(), "--seconds", "120", "--rate", "8000" }).exitCode, 0);
    // Other programs' files beside OUT, as old as any.
    const juce::StringArray foreign { "notes.orvane-1a.tmp", ".out.wav.other-1a.tmp", ".out.wav.orvane-1a.tmp.part", ".orvane-1a.tmp" };
    const auto temporaries = [this, &foreign]
    {
        juce::StringArray names;
        for (const auto& [name, size] : listFolder (folder.get()))
            if (name.contains (".orvane-") && ! foreign.contains (name))
                names.add (name);
        return names;
    };
    const auto backdateTemporaries = [&]
    {
        for (const auto& name : temporaries())
            ASSERT_TRUE (backdateAnHour (folder.file (name))) << name;
    };

    for (const auto& name : foreign)
        ASSERT_TRUE (folder.file (name).replaceWithText ("not ours"));

    // A render at work, its report still to come: its temporaries are an hour old but locked.
    const auto out = oldOutput ("out.wav");
    BackgroundHost host ({ "render", longInput.getFullPathName(), out.getFullPathName(), "--block", "1", "--report",
                           folder.file ("report.html").getFullPathName() },
                         folder.file ("stderr"));
    ASSERT_GT (host.getPid(), 0);
    ASSERT_TRUE (waitUntil ([&] { return temporaries().size() == 2; })) << temporaries().joinIntoString (" ");
    backdateTemporaries();
    const auto running = temporaries();

    ASSERT_EQ (runHost ({ "render", input.getFullPathName(), folder.file ("second.wav").getFullPathName() }).exitCode, 0);
    EXPECT_EQ (temporaries(), running);

    // Killed outright, it leaves both behind; the next run removes them and nothing else.
    ::kill (host.getPid(), SIGKILL);
    host.wait();
    ASSERT_EQ (temporaries(), running);
    backdateTemporaries();
    ASSERT_EQ (runHost ({ "render", input.getFullPathName(), folder.file ("second.wav").getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (temporaries().isEmpty()) << temporaries().joinIntoString (" ");
    EXPECT_EQ (out.loadFileAsString(), "old contents");
    for (const auto& name : foreign)
        EXPECT_EQ (folder.file (name).loadFileAsString(), "not ours") << name;
}

// A file the run was given is never taken for a stale temporary, whatever its name and age: an
// input, a hard link to it and the old report, each named like one and an hour old. The sweep
// still removes a temporary that a killed run left.
TEST_F (OrvaneOutput, TheSweepLeavesEveryFileOfTheRunAlone)
{
    const auto namedLikeATemporary = folder.file (".y.wav.orvane-1a2b.tmp");
    ASSERT_TRUE (input.copyFileTo (namedLikeATemporary));
    const auto linkToInput = folder.file (".z.wav.orvane-3c4d.tmp");
    ASSERT_EQ (::link (namedLikeATemporary.getFullPathName().toRawUTF8(), linkToInput.getFullPathName().toRawUTF8()), 0);
    const auto oldReport = folder.file (".r.html.orvane-5e6f.tmp");
    ASSERT_TRUE (oldReport.replaceWithText ("old report"));
    const auto killedRunsTemporary = folder.file (".y.wav.orvane-7a8b.tmp");
    ASSERT_TRUE (killedRunsTemporary.replaceWithText ("left behind"));
    for (const auto& file : { namedLikeATemporary, linkToInput, oldReport, killedRunsTemporary })
        ASSERT_TRUE (backdateAnHour (file)) << file.getFileName();

    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));

    const auto out = folder.file ("y.wav");
    const auto run = runHost ({ "render", namedLikeATemporary.getFullPathName(), out.getFullPathName(), "--report", oldReport.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

    juce::MemoryBlock renderedFrom;
    ASSERT_TRUE (namedLikeATemporary.loadFileAsData (renderedFrom));
    EXPECT_TRUE (renderedFrom == original);
    EXPECT_TRUE (linkToInput.existsAsFile());
    EXPECT_TRUE (oldReport.loadFileAsString().contains ("<html")) << "replaced by the new report";
    EXPECT_FALSE (killedRunsTemporary.exists());
    EXPECT_EQ (readWav (out).samples.getNumSamples(), 100000);
}

// A run holds its input as it holds its temporaries: a second run in the same folder sweeps
// neither, though the input is named like a temporary and both are an hour old.
TEST_F (OrvaneOutput, ASecondRunLeavesARunningRunsInputAndTemporariesAlone)
{
    const auto generated = folder.file ("long.wav");
    ASSERT_EQ (runHost ({ "testsignal", generated.getFullPathName(), "--seconds", "120", "--rate", "8000" }).exitCode, 0);
    const auto runningInput = folder.file (".long.wav.orvane-1a2b.tmp");
    ASSERT_TRUE (generated.moveFileTo (runningInput));
    const auto inputSize = runningInput.getSize();
    const auto temporaries = [&]
    {
        juce::StringArray names;
        for (const auto& [name, size] : listFolder (folder.get()))
            if (name.contains (".orvane-") && name != runningInput.getFileName())
                names.add (name);
        return names;
    };

    BackgroundHost host ({ "render", runningInput.getFullPathName(), folder.file ("out.wav").getFullPathName(), "--block", "1",
                           "--report", folder.file ("report.html").getFullPathName() },
                         folder.file ("stderr"));
    ASSERT_GT (host.getPid(), 0);
    ASSERT_TRUE (waitUntil ([&] { return temporaries().size() == 2; })) << temporaries().joinIntoString (" ");
    const auto running = temporaries();
    ASSERT_TRUE (backdateAnHour (runningInput));
    for (const auto& name : running)
        ASSERT_TRUE (backdateAnHour (folder.file (name))) << name;

    const auto second = runHost ({ "render", input.getFullPathName(), folder.file ("second.wav").getFullPathName() });
    ASSERT_EQ (second.exitCode, 0) << second.errorOutput;

    EXPECT_EQ (runningInput.getSize(), inputSize);
    EXPECT_EQ (temporaries(), running);
    int status = 0;
    EXPECT_EQ (::waitpid (host.getPid(), &status, WNOHANG), 0) << "the first run still renders";
}

// A damaged configuration file is replaced by the run, its original kept under a name of its
// own each time, and the run names the copy in one line.
TEST_F (OrvaneOutput, EachDamagedConfigurationFileIsKeptAndNamedOnce)
{
    const TemporaryFolder home;
    const auto config = home.file (".config/Quorvane/ZEM Orvane.conf");
    const auto run = [&]
    {
        juce::ChildProcess child;
        HostRun result;
        if (! child.start (juce::StringArray { "env", "HOME=" + home.get().getFullPathName(),
                                               "XDG_CONFIG_HOME=" + home.file (".config").getFullPathName(), ORVANE_HOST_EXECUTABLE,
                                               "render", input.getFullPathName(), folder.file ("out.wav").getFullPathName() },
                           juce::ChildProcess::wantStdErr))
            return result;
        result.errorOutput = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        result.exitCode = (int) child.getExitCode();
        return result;
    };

    const juce::StringArray damages { "<Quorvane><presets><preset _No_=\"1000\" _Name_=\"Mine\" InputTrim=",
                                      "<Quorvane><ui_scale scale=\"1.5\"/><presets><pre" };
    const juce::File copies[] { config.getSiblingFile ("ZEM Orvane.conf.unreadable"), config.getSiblingFile ("ZEM Orvane.conf.unreadable-2") };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_TRUE (config.getParentDirectory().createDirectory());
        ASSERT_TRUE (config.replaceWithText (damages[i]));

        const auto result = run();
        ASSERT_EQ (result.exitCode, 0) << result.errorOutput;
        juce::StringArray notices;
        for (const auto& line : juce::StringArray::fromLines (result.errorOutput))
            if (line.contains ("could not be read"))
                notices.add (line);
        ASSERT_EQ (notices.size(), 1) << result.errorOutput;
        EXPECT_TRUE (notices[0].endsWith (copies[i].getFullPathName())) << notices[0];
        const auto root = juce::parseXML (config);
        EXPECT_TRUE (root != nullptr && root->hasTagName ("Quorvane")) << "the file is readable again";
    }

    EXPECT_EQ (copies[0].loadFileAsString(), damages[0]) << "the first original survives the second damage";
    EXPECT_EQ (copies[1].loadFileAsString(), damages[1]);
}

// OUT and the report are replaced together: both when the run succeeds; neither when the report
// cannot take its place after OUT could (a folder appeared at its path during the render), OUT
// then getting its old contents back.
TEST_F (OrvaneOutput, TheAudioAndItsReportAreReplacedTogetherOrNeitherIs)
{
    const auto out = oldOutput ("out.wav");
    const auto report = folder.file ("report.html");
    ASSERT_TRUE (report.replaceWithText ("old report"));
    ASSERT_EQ (runHost ({ "render", input.getFullPathName(), out.getFullPathName(), "--report", report.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (readWav (out).samples.getNumSamples(), 100000);
    EXPECT_TRUE (report.loadFileAsString().contains ("<html"));

    const auto longInput = folder.file ("long.wav");
    ASSERT_EQ (runHost ({ "testsignal", longInput.getFullPathName(), "--seconds", "30", "--rate", "8000" }).exitCode, 0);
    const auto lateOut = oldOutput ("late.wav");
    const auto lateReport = folder.file ("late.html");
    const auto before = listFolder (folder.get());
    BackgroundHost host ({ "render", longInput.getFullPathName(), lateOut.getFullPathName(), "--block", "1", "--report",
                           lateReport.getFullPathName() },
                         folder.file ("stderr"));
    ASSERT_GT (host.getPid(), 0);

    // Once both temporaries exist, a folder with a file in it takes the report's path.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    int temporaries = 0;
    while (temporaries < 2 && juce::Time::getMillisecondCounter() < deadline)
    {
        temporaries = 0;
        for (const auto& [name, size] : listFolder (folder.get()))
            temporaries += name.contains (".orvane-") ? 1 : 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    ASSERT_EQ (temporaries, 2);
    ASSERT_TRUE (lateReport.getChildFile ("in the way").create().wasOk());

    const auto status = host.wait().first;
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 2) << status;
    EXPECT_EQ (lateOut.loadFileAsString(), "old contents");
    EXPECT_TRUE (lateReport.isDirectory());
    auto after = listFolder (folder.get());
    after.erase ("stderr");
    after.erase ("late.html");
    EXPECT_EQ (after, before);
}

TEST_F (OrvaneOutput, OnlyRegularFilesAreReadAndReplaced)
{
    const auto fifo = folder.file ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto emptyFolder = folder.file ("empty");
    emptyFolder.createDirectory();
    // A device node needs the privilege to make one: it is checked where the tests run as root.
    const auto device = folder.file ("null-device");
    const bool haveDevice = ::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
    const auto protectedOut = oldOutput ("protected.wav");
    protectedOut.setReadOnly (true);
    ::chmod (protectedOut.getFullPathName().toRawUTF8(), 0444);

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        juce::File untouched;
        mode_t type;
        const char* says;
    };
    const auto in = input.getFullPathName();
    std::vector<Case> cases {
        { "FIFO as OUT", { "render", in, fifo.getFullPathName() }, fifo, S_IFIFO, "not a regular file" },
        { "FIFO as IN", { "render", fifo.getFullPathName(), folder.file ("o.wav").getFullPathName() }, fifo, S_IFIFO, "not a regular file" },
        { "folder as OUT", { "render", in, emptyFolder.getFullPathName() }, emptyFolder, S_IFDIR, "is a folder" },
        { "folder as IN", { "render", emptyFolder.getFullPathName(), folder.file ("o.wav").getFullPathName() }, emptyFolder, S_IFDIR, "is a folder" },
        { "testsignal into a folder", { "testsignal", emptyFolder.getFullPathName() }, emptyFolder, S_IFDIR, "is a folder" },
        { "write-protected OUT", { "render", in, protectedOut.getFullPathName() }, protectedOut, S_IFREG, "write-protected" },
        { "testsignal over a write-protected OUT", { "testsignal", protectedOut.getFullPathName() }, protectedOut, S_IFREG, "write-protected" },
    };
    if (haveDevice)
    {
        cases.push_back ({ "device as OUT", { "render", in, device.getFullPathName() }, device, S_IFCHR, "not a regular file" });
        cases.push_back ({ "device as IN", { "render", device.getFullPathName(), folder.file ("o.wav").getFullPathName() }, device, S_IFCHR, "not a regular file" });
    }

    const auto before = listFolder (folder.get());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runHost (c.arguments);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.errorOutput.contains (c.says)) << run.errorOutput;
        EXPECT_EQ (run.errorOutput.trimEnd().indexOfChar ('\n'), -1) << run.errorOutput;
        EXPECT_EQ (typeOf (c.untouched), c.type);
    }
    EXPECT_EQ (listFolder (folder.get()), before);
    EXPECT_EQ (protectedOut.loadFileAsString(), "old contents");
    EXPECT_EQ (permissionsOf (protectedOut), 0444u);
}

TEST_F (OrvaneOutput, NoOutputEverTakesThePlaceOfItsInput)
{
    // Four names of the input: itself, a path through a linked folder, a hard link and a
    // symbolic link. Each is refused as OUT and as the report, before anything is read.
    const auto folderLink = folder.file ("same-folder");
    ASSERT_EQ (::symlink (folder.get().getFullPathName().toRawUTF8(), folderLink.getFullPathName().toRawUTF8()), 0);
    const auto hardLink = folder.file ("hard.wav");
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    const auto symbolicLink = folder.file ("symbolic.wav");
    ASSERT_EQ (::symlink ("in.wav", symbolicLink.getFullPathName().toRawUTF8()), 0);

    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));
    const auto before = listFolder (folder.get());
    const auto in = input.getFullPathName();

    const struct
    {
        const char* what;
        juce::String name;
    } namesOfInput[] = {
        { "the same path", in },
        { "a second path", folderLink.getChildFile ("in.wav").getFullPathName() },
        { "a hard link", hardLink.getFullPathName() },
        { "a symbolic link", symbolicLink.getFullPathName() },
    };

    for (const auto& [what, name] : namesOfInput)
    {
        for (const bool asReport : { false, true })
        {
            SCOPED_TRACE (juce::String (what) + (asReport ? " as the report" : " as OUT"));
            const auto run = asReport ? runHost ({ "render", in, folder.file ("o.wav").getFullPathName(), "--report", name })
                                      : runHost ({ "render", in, name });
            EXPECT_EQ (run.exitCode, 2);
            EXPECT_TRUE (run.errorOutput.contains ("would replace the input")) << run.errorOutput;
            EXPECT_EQ (run.errorOutput.trimEnd().indexOfChar ('\n'), -1) << run.errorOutput;

            juce::MemoryBlock after;
            ASSERT_TRUE (input.loadFileAsData (after));
            EXPECT_TRUE (after == original);
            EXPECT_EQ (listFolder (folder.get()), before);
        }
    }
}

TEST_F (OrvaneOutput, AReplacedOutKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    const auto umaskNow = ::umask (022);
    ::umask (umaskNow);

    for (const mode_t mode : { 0600u, 0640u, 0664u })
    {
        SCOPED_TRACE (mode);
        const auto out = oldOutput ("kept.wav");
        ::chmod (out.getFullPathName().toRawUTF8(), mode);
        ASSERT_EQ (runHost ({ "render", input.getFullPathName(), out.getFullPathName() }).exitCode, 0);
        EXPECT_EQ (permissionsOf (out), mode);
        EXPECT_EQ (readWav (out).samples.getNumSamples(), 100000);
    }

    const auto fresh = folder.file ("fresh.wav");
    ASSERT_EQ (runHost ({ "testsignal", fresh.getFullPathName(), "--seconds", "1" }).exitCode, 0);
    EXPECT_EQ (permissionsOf (fresh), 0666u & ~umaskNow);

    // Through a link, the file it names is replaced and the link stays.
    const auto target = oldOutput ("target.wav");
    const auto link = folder.file ("link.wav");
    ASSERT_EQ (::symlink ("target.wav", link.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (runHost ({ "render", input.getFullPathName(), link.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (typeOf (link), (mode_t) S_IFLNK);
    EXPECT_EQ (readWav (target).samples.getNumSamples(), 100000);
}

TEST_F (OrvaneOutput, FileNamesArriveExactlyAsGiven)
{
    struct Case
    {
        juce::String inName, outName;
        juce::StringArray before; // arguments before the file names
    };
    const Case cases[] = {
        { juce::String::fromUTF8 ("Plattenüberspielung – ä.wav"), juce::String::fromUTF8 ("Überspielt ♫.wav"), {} },
        { " leading and trailing spaces.wav ", "  out .wav  ", {} },
        { "\"quoted\".wav", "'single'.wav", {} },
        { "-starts-with-dash.wav", "-out.wav", { "--" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inName + " -> " + c.outName);
        const auto in = folder.file ("names").getChildFile (c.inName);
        in.getParentDirectory().createDirectory();
        ASSERT_TRUE (input.copyFileTo (in));

        // Relative names, from inside the folder: nothing of the path hides a mangled name.
        juce::StringArray arguments { "render" };
        arguments.addArray (c.before);
        arguments.addArray ({ c.inName, c.outName });
        juce::ChildProcess child;
        juce::StringArray command { "sh", "-c", "cd \"$1\" && shift && exec env HOME=\"$0\" \"$@\"", hostHome().getFullPathName(),
                                    in.getParentDirectory().getFullPathName(), ORVANE_HOST_EXECUTABLE };
        command.addArray (arguments);
        ASSERT_TRUE (child.start (command, juce::ChildProcess::wantStdErr));
        const auto errors = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        EXPECT_EQ (child.getExitCode(), 0u) << errors;

        const auto names = listFolder (in.getParentDirectory());
        EXPECT_EQ (names.size(), 2u);
        EXPECT_EQ (names.count (c.outName), 1u);
        in.getParentDirectory().deleteRecursively();
    }
}

TEST_F (OrvaneOutput, HelpListsTheOptionsOfEachCommand)
{
    struct Case
    {
        juce::StringArray arguments;
        juce::StringArray lists;
    };
    const Case cases[] = {
        { { "--help" }, { "render IN OUT", "--block", "--format", "testsignal OUT", "--seconds", "--rate", "768000" } },
        { { "render", "--help" }, { "--block", "--format", "--realtime", "--offline", "(the default)" } },
        { { "render", "in.wav", "-h" }, { "--block", "--format" } },
        { { "testsignal", "--help" }, { "--seconds", "--rate" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        juce::ChildProcess child;
        juce::StringArray command { ORVANE_HOST_EXECUTABLE };
        command.addArray (c.arguments);
        ASSERT_TRUE (child.start (command, juce::ChildProcess::wantStdOut));
        const auto help = child.readAllProcessOutput();
        child.waitForProcessToFinish (10000);
        EXPECT_EQ (child.getExitCode(), 0u);
        for (const auto& text : c.lists)
            EXPECT_TRUE (help.contains (text)) << text << " missing from\n" << help;

        // Every option stands apart from its help text, however long its value's name.
        for (const auto& line : juce::StringArray::fromLines (help))
            if (line.startsWith ("  --"))
            {
                EXPECT_GT (line.substring (2).indexOf ("  "), 0) << line;
            }
    }
}

TEST_F (OrvaneOutput, TestSignalTakesTheSameMemoryWhateverItsLength)
{
    // Held whole, a minute at 96 kHz would take 46 MB of samples.
    long peakKilobytes[2] = {};
    const char* seconds[] = { "1", "60" };

    for (int i = 0; i < 2; ++i)
    {
        BackgroundHost host ({ "testsignal", folder.file ("signal.wav").getFullPathName(), "--seconds", seconds[i], "--rate", "96000" },
                             folder.file ("stderr"));
        ASSERT_GT (host.getPid(), 0);
        const auto [status, peak] = host.wait();
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << folder.file ("stderr").loadFileAsString();
        peakKilobytes[i] = peak;
    }

    EXPECT_EQ (readWav (folder.file ("signal.wav")).samples.getNumSamples(), 60 * 96000);
    EXPECT_LT (peakKilobytes[1] - peakKilobytes[0], 8 * 1024) << peakKilobytes[0] << " kB for 1 s, " << peakKilobytes[1] << " kB for 60 s";
}
