// The process, file and disk-space triggers: their stored form, and their
// checks on real processes, real files and a real volume.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "golden.h"
#include "scheduler/archive/archive.h"
#include "scheduler/triggers/directory_change_trigger.h"
#include "scheduler/triggers/disk_space_trigger.h"
#include "scheduler/triggers/file_trigger.h"
#include "scheduler/triggers/process_trigger.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "test_clocks.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the next line looks at it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A writer that saves the way editors do: a temporary file renamed over.
void SaveByRename(const std::string& path, const std::string& text) {
    // The temporary file sits beside the target, so the rename stays within one filesystem and
    // replaces the target in a single step.
    const std::string temporary = path + ".tmp";
    WriteText(temporary, text);
    // In a void helper, ASSERT returns only from the helper, and the caller goes on.
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

// The trigger as a schedule file would bring it back.
template <class Trigger>
std::unique_ptr<Trigger> RoundTrip(const Trigger& trigger) {
    std::string error;
    // The trigger is written to archive bytes and read back as an object of CBaseTrigger's class
    // hierarchy, the same way a schedule file would be loaded.
    std::unique_ptr<CObject> read =
        ReadArchiveObject(WriteArchiveObject(trigger), CBaseTrigger::classCBaseTrigger, error);
    // EXPECT is used rather than ASSERT because gtest allows ASSERT only in functions that return
    // void.
    EXPECT_NE(read, nullptr) << error;
    // If the object read back is of another class, dynamic_cast gives null, and callers check the
    // pointer.
    return std::unique_ptr<Trigger>(dynamic_cast<Trigger*>(read.release()));
}

// Keeps what a trigger logs (the error path only).
template <class Trigger>
class LoggingTrigger : public Trigger {
  public:
    // The override is const so that const check paths can log. That is also why logged is mutable.
    void LogError(const std::string& text) const override { logged.push_back(text); }
    mutable std::vector<std::string> logged;
};

// Each case builds a trigger and names the two texts that its read-back copy must report.
struct LayoutCase {
    const char* name;
    std::function<std::unique_ptr<CBaseTrigger>()> make;
    const char* frequency;
    const char* nextRun;
};

TEST(SystemTriggerLayout, RoundTripsWithItsTexts) {
    const std::vector<LayoutCase> cases = {
        {"process",
         [] {
             auto t = std::make_unique<CProcessTrigger>();
             t->SetApplicationName("backupd");
             t->SetOperation(CProcessTrigger::opNotRunning);
             return t;
         },
         "Process", "Application not running"},
        {"file",
         [] {
             auto t = std::make_unique<CFileTrigger>();
             t->SetFileName("/srv/in/*.csv");
             t->SetOperation(CFileTrigger::opChangedNotLocked);
             return t;
         },
         "File", "File change and not locked"},
        {"disk space",
         [] {
             auto t = std::make_unique<CDiskSpaceTrigger>();
             t->SetRootPathName("D:");
             t->SetOperator(CDiskSpaceTrigger::opMoreThan);
             t->SetRefBytes(6.5e12);  // past 32 bits, kept exactly
             return t;
         },
         "Disk Space", "Disk space"},
        {"directory",
         [] {
             auto t = std::make_unique<CDirectoryChangeTrigger>();
             t->SetPathName("/srv/in");
             t->SetWatchSubtree(1);
             t->SetNotifyFilter(CDirectoryChangeTrigger::notifyFileName |
                                CDirectoryChangeTrigger::notifyLastWrite);
             return t;
         },
         "Directory", "Directory change"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CBaseTrigger> trigger = c.make();
        const std::string bytes = WriteArchiveObject(*trigger);
        std::string error;
        const std::unique_ptr<CObject> read =
            ReadArchiveObject(bytes, CBaseTrigger::classCBaseTrigger, error);
        ASSERT_NE(read, nullptr) << error;
        // Writing the copy must give identical bytes, which shows that every field survived,
        // including those no getter checks.
        EXPECT_EQ(WriteArchiveObject(*read), bytes);
        // The object was read as CBaseTrigger's class, so its texts are asked through the base
        // class.
        const auto& back = static_cast<const CBaseTrigger&>(*read);
        EXPECT_EQ(back.GetFrequencyAsString(), c.frequency);
        EXPECT_EQ(back.GetNextRunTimeAsString(), c.nextRun);
    }
    // These are the defaults: the file trigger checks every minute, the process trigger every 30
    // seconds, and the disk-space trigger compares with less-than.
    EXPECT_EQ(CFileTrigger().GetCheckInterval(), COleDateTimeSpan(0, 0, 1, 0));
    EXPECT_EQ(CProcessTrigger().GetCheckInterval(), COleDateTimeSpan(0, 0, 0, 30));
    EXPECT_EQ(CDiskSpaceTrigger().GetOperator(), CDiskSpaceTrigger::opLessThan);
    CDiskSpaceTrigger big;
    big.SetRefBytes(6.5e12);
    // The same value goes through the typed RoundTrip, and the copy must return it unchanged.
    EXPECT_EQ(RoundTrip(big)->GetRefBytes(), 6.5e12);
}

// The fields after the timed-trigger layer, in the order schedule files
// hold them: the version 1, then each class's own fields.
TEST(SystemTriggerLayout, StoresItsFieldsInOrder) {
    using testsupport::Hex;
    CProcessTrigger process;
    process.SetApplicationName("ab");
    process.SetOperation(CProcessTrigger::opNotRunning);
    CFileTrigger file;
    file.SetFileName("ab");
    file.SetOperation(CFileTrigger::opAccessed);
    CDiskSpaceTrigger disk;
    disk.SetRootPathName("ab");
    disk.SetOperator(CDiskSpaceTrigger::opEqual);
    disk.SetRefBytes(1.0);
    CDirectoryChangeTrigger directory;
    directory.SetPathName("ab");
    directory.SetWatchSubtree(1);
    directory.SetNotifyFilter(0x113);
    // Only the tail of each archive is compared, so these cases fix each class's own fields but
    // not the bytes of the layers before them. The directory tail begins at the path, without the
    // leading group that the other three tails have.
    const struct {
        const CBaseTrigger& trigger;
        std::string tail;
    } cases[] = {
        {process,
         "01000000"
         "02" +
             Hex("ab") + "01000000"},
        {file,
         "01000000"
         "02" +
             Hex("ab") + "05000000"},
        {disk,
         "01000000"
         "02" +
             Hex("ab") +
             "02000000"
             "000000000000f03f"},
        {directory, "02" + Hex("ab") +
                        "01000000"
                        "13010000"},
    };
    for (const auto& c : cases) {
        // The archives are compared as hex text, so a mismatch prints readable digits.
        const std::string bytes = Hex(WriteArchiveObject(c.trigger));
        // This check keeps substr from throwing if an archive were shorter than its expected tail.
        ASSERT_GE(bytes.size(), c.tail.size());
        EXPECT_EQ(bytes.substr(bytes.size() - c.tail.size()), c.tail)
            << c.trigger.GetFrequencyAsString();
    }
}

TEST(FileTriggerTexts, NameEveryOperation) {
    const char* const texts[] = {
        "File exists", "File doesn't exist",         "File exists and not locked",
        "File change", "File change and not locked", "File access"};
    // Operations 0 to 5 index the texts in order, so a text placed under the wrong operation fails
    // under that operation's number.
    for (int operation = 0; operation < 6; ++operation) {
        CFileTrigger trigger;
        trigger.SetOperation(operation);
        EXPECT_EQ(trigger.GetNextRunTimeAsString(), texts[operation]) << operation;
    }
}

// ------------------------------------------------------------- processes

// A running copy of sleep under a name no other process has.
class ProbeProcess {
  public:
    explicit ProbeProcess(const testsupport::TempDir& dir)
        : m_path(dir.File("ftrig-probe-sleeper")) {
        // Copying sleep under a file name made for this test gives the process a name that no
        // other running process shares.
        std::filesystem::copy_file("/bin/sleep", m_path);
        // The owner_all permissions let the copy be executed.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    ~ProbeProcess() { Stop(); }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // The trigger looks for the bare file name, without directories.
    std::string Name() const { return std::filesystem::path(m_path).filename(); }
    void Start() {
        m_pid = fork();
        if (m_pid == 0) {
            // The 300-second sleep outlasts the test, so only Stop ends the process. _exit on a
            // failed exec leaves the child without running the parent's exit handlers.
            execl(m_path.c_str(), m_path.c_str(), "300", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void Stop() {
        // Stop does nothing before Start or after an earlier Stop, which the destructor relies on.
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        // Waiting until the child is reaped means the next check no longer finds it.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

  private:
    std::string m_path;
    pid_t m_pid = -1;
};

TEST(ProcessTrigger, FiresOnEachEdgeOfARealProcess) {
    testsupport::TempDir dir;
    ProbeProcess probe(dir);
    CProcessTrigger running;
    running.SetApplicationName(probe.Name());
    // The copy keeps the name but watches for the opposite state. Running keeps the default
    // operation and fires when the process appears.
    CProcessTrigger stopped = running;
    stopped.SetOperation(CProcessTrigger::opNotRunning);

    EXPECT_FALSE(running.CheckTrigger());
    EXPECT_TRUE(stopped.CheckTrigger()) << "absent at the first check";
    EXPECT_FALSE(stopped.CheckTrigger()) << "still absent: no second firing";
    probe.Start();
    // The exec may not have happened yet: the condition is looked for, not
    // timed (a bounded number of checks).
    bool fired = false;
    // There is no sleep between checks. Up to 2000 checks allow for the time fork and exec take.
    for (int attempt = 0; attempt < 2000 && !fired; ++attempt) fired = running.CheckTrigger();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(running.CheckTrigger());
    // While the process runs, the trigger for its absence stays quiet.
    EXPECT_FALSE(stopped.CheckTrigger());
    probe.Stop();
    // After Stop, the absence edge fires once, and the running trigger does not fire again.
    EXPECT_TRUE(stopped.CheckTrigger());
    EXPECT_FALSE(running.CheckTrigger());
}

TEST(ProcessTrigger, RefusesAnEmptyNameAndAnUnknownOperation) {
    LoggingTrigger<CProcessTrigger> empty;
    empty.SetOperation(CProcessTrigger::opNotRunning);
    // No process has an empty name, so a trigger that accepted the name would fire for its
    // absence. False here shows the empty name is refused.
    EXPECT_FALSE(empty.CheckTrigger());
    LoggingTrigger<CProcessTrigger> unknown;
    unknown.SetApplicationName("no-such-program-here");
    unknown.SetOperation(7);
    EXPECT_FALSE(unknown.CheckTrigger());
    // Operation 7 is outside the known operations, and exactly one message is logged for it.
    EXPECT_EQ(unknown.logged, std::vector<std::string>{"Invalid process trigger operation"});
}

// ----------------------------------------------------------------- files

TEST(FileTrigger, ExistenceFollowsAPatternAndTheEdgeRule) {
    testsupport::TempDir dir;
    CFileTrigger exists;
    // The file name is a glob pattern in the directory, and any matching file counts.
    exists.SetFileName(dir.File("*.csv"));
    CFileTrigger missing = exists;
    missing.SetOperation(CFileTrigger::opNotExists);

    EXPECT_FALSE(exists.CheckTrigger());
    // Nothing matches yet, so missing fires at its first check.
    EXPECT_TRUE(missing.CheckTrigger());
    WriteText(dir.File("other.txt"), "not matched");
    // A file that does not match the pattern changes nothing.
    EXPECT_FALSE(exists.CheckTrigger());
    SaveByRename(dir.File("in.csv"), "a,b\n");
    EXPECT_TRUE(exists.CheckTrigger());
    EXPECT_FALSE(exists.CheckTrigger()) << "fires once while it stays";
    // While a match exists, missing does not fire.
    EXPECT_FALSE(missing.CheckTrigger());
    std::filesystem::remove(dir.File("in.csv"));
    // Removing the only match is the edge for missing.
    EXPECT_TRUE(missing.CheckTrigger());
    EXPECT_FALSE(exists.CheckTrigger());
    SaveByRename(dir.File("in.csv"), "again");
    EXPECT_TRUE(exists.CheckTrigger()) << "again after it was gone";
}

// Another process holds a lock on the file until told to let go.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        // The child's one byte on the ready pipe means it holds the lock. The parent closing
        // m_release's write end tells it to let go.
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(m_release), 0);
        m_pid = testsupport::ForkChild([&] {
            close(m_release[1]);  // so that the parent's close is seen as the end
            const int fd = open(path.c_str(), O_RDWR);
            // An exit code of 1 on any failure makes Release's check of the exit code fail.
            if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
            char c = 1;
            if (write(ready[1], &c, 1) != 1) return 1;
            // This read blocks until the parent closes the write end, then returns 0 at end of
            // file, which counts as success.
            return read(m_release[0], &c, 1) >= 0 ? 0 : 1;
        });
        // With the parent's write end closed, a child that dies before writing gives read 0
        // instead of blocking forever.
        close(ready[1]);
        char c = 0;
        // The constructor returns only once the child holds the lock, so checks made after
        // construction see the file locked.
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void Release() {
        if (m_pid <= 0) return;
        // Closing the write end lets the child's read reach end of file.
        close(m_release[1]);
        close(m_release[0]);
        // Exit 0 means the child took the lock and was released as intended.
        EXPECT_EQ(testsupport::WaitChild(m_pid), 0);
        m_pid = -1;
    }

  private:
    // The value is -1 until the pipe is made.
    int m_release[2] = {-1, -1};
    pid_t m_pid = -1;
};

TEST(FileTrigger, ALockedFileIsNotReadyUntilTheLockGoes) {
    testsupport::TempDir dir;
    const std::string path = dir.File("report.txt");
    WriteText(path, "half written");
    CFileTrigger ready;
    ready.SetFileName(path);
    ready.SetOperation(CFileTrigger::opExistsNotLocked);
    LockHolder holder(path);
    // The file exists, but the flock that another process holds keeps it from being ready.
    EXPECT_FALSE(ready.CheckTrigger());
    holder.Release();
    // Release waits for the child to exit, so the lock is gone before this check.
    EXPECT_TRUE(ready.CheckTrigger());
}

struct ChangeCase {
    const char* name;
    std::int32_t operation;
    std::function<void(const std::string&)> touch;
};

void SetTimes(const std::string& path, long accessSeconds, long modifySeconds) {
    // times[0] is the access time and times[1] the modification time, in whole seconds. Flags of 0
    // follow symlinks.
    const timespec times[2] = {{accessSeconds, 0}, {modifySeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A loaded trigger notes the file as it is; each change then fires once.
TEST(FileTrigger, ChangesAfterLoadingFireOncePerChange) {
    // Each touch makes one change that its operation should see. The third case moves only the
    // times while the size stays the same. The fourth moves only the access time, ahead of the
    // modification time.
    const std::vector<ChangeCase> cases = {
        {"rewritten in place", CFileTrigger::opChanged,
         [](const std::string& p) { WriteText(p, "longer contents " + p); }},
        {"saved by rename", CFileTrigger::opChanged,
         [](const std::string& p) { SaveByRename(p, "v"); }},
        {"same size, new time", CFileTrigger::opChangedNotLocked,
         [](const std::string& p) { SetTimes(p, 1000000000, 1000000000); }},
        {"read", CFileTrigger::opAccessed,
         [](const std::string& p) { SetTimes(p, 1200000000, 1000000000); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string path = dir.File("watched.dat");
        WriteText(path, "v");
        // Fixed old times are set before the trigger is made, so every touch differs from what the
        // trigger noted.
        SetTimes(path, 900000000, 900000000);
        CFileTrigger created;
        created.SetFileName(path);
        created.SetOperation(c.operation);
        // The checks use the copy that was read back. Its first check must stay false even though
        // the file existed before loading.
        const std::unique_ptr<CFileTrigger> loaded = RoundTrip(created);
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(loaded->CheckTrigger()) << "unchanged since loading";
        c.touch(path);
        EXPECT_TRUE(loaded->CheckTrigger());
        EXPECT_FALSE(loaded->CheckTrigger()) << "one firing per change";
        c.touch(path);
        // A second touch may repeat the first: the same times in two cases, and the same size
        // within the same second in the first case. Setting both times to a third value makes a
        // difference in all four cases.
        SetTimes(path, 1300000000, 1300000000);
        EXPECT_TRUE(loaded->CheckTrigger()) << "the next change fires again";
    }
}

TEST(FileTrigger, AChangedFileThatIsLockedWaits) {
    testsupport::TempDir dir;
    const std::string path = dir.File("export.csv");
    WriteText(path, "1");
    CFileTrigger created;
    created.SetFileName(path);
    created.SetOperation(CFileTrigger::opChangedNotLocked);
    const std::unique_ptr<CFileTrigger> loaded = RoundTrip(created);
    LockHolder holder(path);
    // The size goes from 1 to 2 while the lock is held, so this is a real change that waits for
    // the lock.
    WriteText(path, "12");
    EXPECT_FALSE(loaded->CheckTrigger());
}

// ------------------------------------------------------------ disk space

// A small tmpfs made for the test (as root), else /dev/shm as it is.
class ScratchVolume {
  public:
    ScratchVolume() {
        // Mounting needs privilege. Without it the volume is /dev/shm, whose free space other
        // processes also change. The 8 MiB size makes the 4 MiB filler a large share of the
        // volume.
        m_mounted =
            mount("tmpfs", m_dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") == 0;
        if (!m_mounted) m_root = "/dev/shm";
    }
    ~ScratchVolume() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when no filler exists or it
        // is already removed.
        std::filesystem::remove(m_filler, ignored);
        // MNT_DETACH unmounts even if something still holds the mount busy.
        if (m_mounted) umount2(m_dir.Path().c_str(), MNT_DETACH);
    }
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;

    const std::string& Root() const { return m_root; }
    void Fill(std::uint64_t bytes) {
        // The pid in the name keeps runs that share /dev/shm from using the same filler.
        m_filler = m_root + "/ftrig-filler-" + std::to_string(getpid());
        WriteText(m_filler, std::string(bytes, 'x'));
    }
    void Empty() { std::filesystem::remove(m_filler); }

  private:
    testsupport::TempDir m_dir;
    bool m_mounted = false;
    // m_dir is declared before m_root, so its path is ready when m_root is first set. The
    // constructor then replaces it with /dev/shm when the mount fails.
    std::string m_root = m_dir.Path();
    std::string m_filler;
};

TEST(DiskSpaceTrigger, FiresWhenFillingCrossesTheLimit) {
    ScratchVolume volume;
    const auto free = CDiskSpaceTrigger::FreeBytes(volume.Root());
    ASSERT_TRUE(free.has_value());
    constexpr std::uint64_t kMargin = 1024 * 1024;
    CDiskSpaceTrigger low;
    low.SetRootPathName(volume.Root());
    // The limit is 1 MiB below the current free space F. Low compares less-than and starts false.
    // Filling 4 MiB leaves about F − 4 MiB, which is below F − 1 MiB, so low fires.
    low.SetRefBytes(static_cast<double>(*free - kMargin));
    CDiskSpaceTrigger plenty = low;
    // The more-than copy fires in the opposite state, on its own edges.
    plenty.SetOperator(CDiskSpaceTrigger::opMoreThan);

    EXPECT_FALSE(low.CheckTrigger());
    EXPECT_TRUE(plenty.CheckTrigger());
    volume.Fill(4 * kMargin);
    EXPECT_TRUE(low.CheckTrigger());
    EXPECT_FALSE(low.CheckTrigger()) << "once while it stays low";
    EXPECT_FALSE(plenty.CheckTrigger());
    volume.Empty();
    // After the filler is removed, free space is back above the limit, so only plenty fires again.
    EXPECT_FALSE(low.CheckTrigger());
    EXPECT_TRUE(plenty.CheckTrigger());
}

TEST(DiskSpaceTrigger, CountsVolumesPastFourGigabytes) {
    // 2^32 + 1 bytes: a 32-bit count would call this 1 byte.
    CDiskSpaceTrigger over;
    over.SetRootPathName("/");
    over.SetOperator(CDiskSpaceTrigger::opMoreThan);
    const auto free = CDiskSpaceTrigger::FreeBytes("/");
    ASSERT_TRUE(free.has_value());
    // The skip leaves the test only where free space is above 2^32, so opMoreThan must be true.
    if (*free <= (std::uint64_t{1} << 32)) GTEST_SKIP() << "the root volume has under 4 GiB free";
    over.SetRefBytes(static_cast<double>(std::uint64_t{1} << 32));
    EXPECT_TRUE(over.CheckTrigger());
}

TEST(DiskSpaceTrigger, AnUnreadableVolumeLogsAndIsFalse) {
    testsupport::TempDir dir;
    // Neither root can be read here: one path's parent does not exist, and the other is a
    // drive-letter name.
    for (const std::string& root : {dir.File("gone/away"), std::string("Q:")}) {
        LoggingTrigger<CDiskSpaceTrigger> trigger;
        trigger.SetRootPathName(root);
        trigger.SetOperator(CDiskSpaceTrigger::opMoreThan);
        EXPECT_FALSE(trigger.CheckTrigger());
        // Exactly one message is logged per check, and it names the root.
        EXPECT_EQ(trigger.logged,
                  std::vector<std::string>{"Error during disk space trigger check for " + root});
    }
}

// ------------------------------------------------------------ directories

CDirectoryChangeTrigger MakeDirectoryTrigger(const std::string& path, std::uint32_t filter,
                                             bool subtree = false) {
    CDirectoryChangeTrigger trigger;
    trigger.SetPathName(path);
    trigger.SetNotifyFilter(filter);
    // The bool becomes the 0 or 1 that SetWatchSubtree takes.
    trigger.SetWatchSubtree(subtree ? 1 : 0);
    return trigger;
}

// As the cases below show, this filter sees files appear and be renamed in, but not writes to an
// existing file.
constexpr std::uint32_t kNames = CDirectoryChangeTrigger::notifyFileName;

TEST(DirectoryChangeTrigger, AFileLandingByRenameFiresOnceAndNotesTheTime) {
    testsupport::TempDir outside;
    testsupport::TempDir watched;
    CDirectoryChangeTrigger trigger = MakeDirectoryTrigger(watched.Path(), kNames);
    // The text reads "Never" until the trigger has fired.
    EXPECT_EQ(trigger.GetLastRunTimeAsString(), "Never");
    EXPECT_FALSE(trigger.CheckTrigger()) << "opens the watch; nothing happened yet";
    WriteText(outside.File("order.xml"), "<order/>");
    // The rename moves the file in from another directory, so it appears in the watched one in a
    // single step.
    ASSERT_EQ(std::rename(outside.File("order.xml").c_str(), watched.File("order.xml").c_str()), 0);
    EXPECT_TRUE(trigger.CheckTrigger());
    // Firing records a last run time.
    EXPECT_NE(trigger.GetLastRunTimeAsString(), "Never");
    EXPECT_FALSE(trigger.CheckTrigger()) << "each change fires once";
}

TEST(DirectoryChangeTrigger, ABurstOfChangesFiresOnce) {
    testsupport::TempDir watched;
    CDirectoryChangeTrigger trigger = MakeDirectoryTrigger(watched.Path(), kNames);
    EXPECT_FALSE(trigger.CheckTrigger());
    // All twenty files are created between the same two checks.
    for (int i = 0; i < 20; ++i) WriteText(watched.File("part" + std::to_string(i)), "x");
    EXPECT_TRUE(trigger.CheckTrigger());
    // The twenty events collapse into one firing.
    EXPECT_FALSE(trigger.CheckTrigger());
}

// The change is a notification: visits without one are no checks, so the
// interval spaces the firings but does not delay a change after a quiet
// spell.
TEST(DirectoryChangeTrigger, TheIntervalSpacesFiringsButDoesNotDelayAChangeAfterQuiet) {
    const COleDateTime start(2026, 12, 13, 9, 0, 0);
    // The trigger reads its time from this clock, which moves only when set. The offsets below
    // count as seconds, as the one-minute interval and its checks here require.
    ManualClock clock(start);
    testsupport::TempDir watched;
    CDirectoryChangeTrigger trigger = MakeDirectoryTrigger(watched.Path(), kNames);
    // Firings must be at least one minute apart.
    trigger.SetCheckInterval(COleDateTimeSpan(0, 0, 1, 0));
    EXPECT_FALSE(trigger.IsTriggered()) << "opens the watch";
    ASSERT_TRUE(trigger.IsTimeToCheckTrigger()) << "a check at the start";
    clock.Set(start + 300);
    EXPECT_FALSE(trigger.IsTriggered());
    // A visit at +300 with no event leaves the last check at the start.
    EXPECT_EQ(trigger.GetLastCheckTime(), start) << "a visit without a change is no check";
    WriteText(watched.File("a"), "x");
    // As the scheduler's loop does at the start of each pass.
    sched::DirectoryWatch::TakeEvents();
    // This firing at +300 starts the next interval.
    EXPECT_TRUE(trigger.IsTriggered()) << "fires at the first visit after the change";
    WriteText(watched.File("b"), "x");
    // The change to b arrives within that interval.
    sched::DirectoryWatch::TakeEvents();
    clock.Set(start + 330);
    // +330 is 30 seconds after the firing, which is under the one-minute interval.
    EXPECT_FALSE(trigger.IsTriggered()) << "within the interval of the last firing";
    clock.Set(start + 361);
    // +361 is 61 seconds after the firing, past the interval, and the pending change to b fires.
    EXPECT_TRUE(trigger.IsTriggered()) << "the change was kept for the next check";
}

// A trigger checked only after its interval still keeps what changed since
// the daemon started: the watch opens at the first visit.
TEST(DirectoryChangeTrigger, AChangeBeforeTheFirstCheckIsKept) {
    const COleDateTime start(2026, 12, 13, 9, 0, 0);
    ManualClock clock(start);
    testsupport::TempDir watched;
    CDirectoryChangeTrigger trigger = MakeDirectoryTrigger(watched.Path(), kNames);
    trigger.SetCheckInterval(COleDateTimeSpan(0, 0, 1, 0));
    trigger.IsTimeToCheckTrigger();  // as a schedule read back with a recent check
    // The check just taken leaves no check due yet. This visit opens the watch, so the write that
    // follows is recorded.
    EXPECT_FALSE(trigger.IsTriggered());
    WriteText(watched.File("early"), "x");
    sched::DirectoryWatch::TakeEvents();
    clock.Set(start + 61);
    // +61 is past the one-minute interval from the check at the start, and the early write is
    // reported.
    EXPECT_TRUE(trigger.IsTriggered());
}

struct FilterCase {
    const char* name;
    std::uint32_t filter;
    bool subtree;
    std::function<void(const testsupport::TempDir&)> change;
    bool fires;
};

TEST(DirectoryChangeTrigger, FiresOnlyForWhatItsFilterAndSubtreeCover) {
    using T = CDirectoryChangeTrigger;
    // Each case names a filter, a subtree flag, one change and whether that change must fire.
    const std::vector<FilterCase> cases = {
        {"attributes ignore a new file", T::notifyAttributes, false,
         [](const auto& d) { WriteText(d.File("new"), "x"); }, false},
        {"attributes see a chmod", T::notifyAttributes, false,
         [](const auto& d) { chmod(d.File("old").c_str(), 0600); }, true},
        {"names ignore a write in place", kNames, false,
         [](const auto& d) { WriteText(d.File("old"), "more"); }, false},
        {"last write sees a write in place", T::notifyLastWrite, false,
         [](const auto& d) { WriteText(d.File("old"), "more"); }, true},
        {"a sub-directory is not watched without the subtree", kNames, false,
         [](const auto& d) { WriteText(d.File("sub/new"), "x"); }, false},
        {"the subtree covers a sub-directory", kNames, true,
         [](const auto& d) { WriteText(d.File("sub/new"), "x"); }, true},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        WriteText(dir.File("old"), "x");
        // old and sub exist before the watch opens, so their creation is never seen as a change.
        std::filesystem::create_directory(dir.File("sub"));
        CDirectoryChangeTrigger trigger = MakeDirectoryTrigger(dir.Path(), c.filter, c.subtree);
        EXPECT_FALSE(trigger.CheckTrigger());
        c.change(dir);
        EXPECT_EQ(trigger.CheckTrigger(), c.fires);
    }
    // An empty path never fires.
    EXPECT_FALSE(MakeDirectoryTrigger("", kNames).CheckTrigger());
    // A filter of 0 never fires, whatever happens in /tmp.
    EXPECT_FALSE(MakeDirectoryTrigger("/tmp", 0).CheckTrigger());
}

TEST(DirectoryChangeTrigger, TriggersOnOneDirectoryShareItWithoutLosingChanges) {
    testsupport::TempDir watched;
    // Both triggers watch one directory. Reading the events for the first must keep those that
    // belong to the second.
    CDirectoryChangeTrigger first = MakeDirectoryTrigger(watched.Path(), kNames);
    CDirectoryChangeTrigger second = MakeDirectoryTrigger(watched.Path(), kNames);
    EXPECT_FALSE(first.CheckTrigger());
    EXPECT_FALSE(second.CheckTrigger());
    WriteText(watched.File("a"), "x");
    EXPECT_TRUE(first.CheckTrigger()) << "reads the events of both";
    EXPECT_TRUE(second.CheckTrigger()) << "its event was kept for it";
    // Resetting one trigger must not close the watch that the other still uses.
    first.Reset();
    WriteText(watched.File("b"), "x");
    EXPECT_TRUE(second.CheckTrigger()) << "the other's reset leaves its watch";
}

// More events than the kernel queues: the overflow counts as a change, and
// a directory made while events were lost is watched from then on.
TEST(DirectoryChangeTrigger, RescansTheTreeAfterTheQueueOverflowed) {
    // The kernel's queue limit is read at run time, so the loop below always exceeds it by one
    // file. The ASSERT fails if the file cannot be read.
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    int queueLimit = 0;
    ASSERT_TRUE(limitFile >> queueLimit);
    testsupport::TempDir watched;
    CDirectoryChangeTrigger trigger = MakeDirectoryTrigger(watched.Path(), kNames, true);
    EXPECT_FALSE(trigger.CheckTrigger());
    // i runs from 0 to queueLimit inclusive, so queueLimit + 1 files are created. That is more
    // name events than the queue holds.
    for (int i = 0; i <= queueLimit; ++i) WriteText(watched.File(std::to_string(i)), "");
    // late is made after the queue overflowed, so its own creation event may be lost.
    std::filesystem::create_directory(watched.File("late"));
    EXPECT_TRUE(trigger.CheckTrigger());
    WriteText(watched.File("late/inside"), "x");
    // This write inside late can fire only if the rescan after the overflow added a watch for
    // late.
    EXPECT_TRUE(trigger.CheckTrigger());
}

}  // namespace
