/*
 * Tests the platform layer's whole-file writes and reads. AtomicFileWriter is driven in the order
 * Open, then any number of Write calls, then Commit or CommitIfUnchanged. ReplaceFileAtomically
 * does the same in one call. Most tests check the target's content and then count the directory's
 * entries, so a leftover temporary file shows up as an extra entry. The stop request is
 * process-wide state: each test that sets it clears it again before making the call that must
 * succeed. FileVersion, FileLock, MakeDirectories and ReadWholeFile are checked here too, for
 * their refusals and their error codes.
 */
#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/stop_request.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;

namespace {

// Counts the directory's entries other than "." and "..". Tests compare the result with the files
// they made themselves, so a temporary file left behind raises the count.
int CountEntries(const std::string& dir) {
    int count = 0;
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = ::readdir(d))
        count += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(d);
    return count;
}

// Uses lstat, so a symbolic link reports its own type, not its target's. The struct starts zeroed,
// so if lstat fails the mode is 0 and every S_IS test on it is false.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

}  // namespace

// The second replacement must fully overwrite the first. A count of one shows that no temporary
// file is left over from either write.
TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTempBehind) {
    testsupport::TempDir dir;
    const std::string path = dir.File("f.txt");
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "first", 0600), 0);
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "second", 0600), 0);
    EXPECT_EQ(ReadFile(path), "second");
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// Large files are handed to the disk in stretches while they are written;
// a writer opened again starts its count afresh.
TEST(AtomicFile, LargeFilesWrittenInPiecesArriveWhole) {
    // Each round writes 20 pieces of 1 MiB (1 << 20 bytes), 20 MiB in all. The fill byte is 'a' +
    // i + round, so round 1's content differs from round 0's, and a reopened writer that kept old
    // data would fail the comparison.
    testsupport::TempDir dir;
    const std::string path = dir.File("big.bin");
    std::string piece(std::size_t{1} << 20, '\0');
    std::string expected;
    platform::AtomicFileWriter writer;
    for (const int round : {0, 1}) {
        ASSERT_EQ(writer.Open(path, 0600), 0);
        expected.clear();
        for (int i = 0; i < 20; ++i) {
            piece.assign(piece.size(), static_cast<char>('a' + i + round));
            ASSERT_EQ(writer.Write(piece), 0);
            expected += piece;
        }
        ASSERT_EQ(writer.Commit(), 0);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing both 20 MiB strings.
        EXPECT_TRUE(ReadFile(path) == expected) << "round " << round;
    }
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// A file already named path + ".tmp" must survive the replacement untouched.
TEST(AtomicFile, LeavesAnUnrelatedFileWithTheOldTempNameAlone) {
    testsupport::TempDir dir;
    const std::string path = dir.File("app.ini");
    testsupport::WriteFile(path + ".tmp", "someone else's");
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "new", 0600), 0);
    EXPECT_EQ(ReadFile(path + ".tmp"), "someone else's");
}

// link2.ini points to link.ini, which points to real.ini. The write must follow the whole chain to
// real.ini, and ModeOf uses lstat to confirm both links are still links rather than files written
// over them.
TEST(AtomicFile, WritesThroughSymbolicLinksToTheirTarget) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("real.ini"), "old");
    ASSERT_EQ(::symlink("real.ini", dir.File("link.ini").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("link.ini").c_str(), dir.File("link2.ini").c_str()), 0);
    ASSERT_EQ(platform::ReplaceFileAtomically(dir.File("link2.ini"), "new", 0644), 0);
    EXPECT_EQ(ReadFile(dir.File("real.ini")), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link.ini"))));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link2.ini"))));
    // A dangling link creates its target.
    ASSERT_EQ(::symlink("made.ini", dir.File("dangling.ini").c_str()), 0);
    ASSERT_EQ(platform::ReplaceFileAtomically(dir.File("dangling.ini"), "made", 0644), 0);
    EXPECT_EQ(ReadFile(dir.File("made.ini")), "made");
}

// An existing file keeps its own 0600 even though 0644 is asked for. The requested mode applies
// only to a file that does not yet exist. The mask 07777 drops the file-type bits before
// comparing.
TEST(AtomicFile, KeepsTheModeOfAnExistingFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("secret.lst");
    testsupport::WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "new", 0644), 0);
    EXPECT_EQ(ModeOf(path) & 07777, 0600u);
    ASSERT_EQ(platform::ReplaceFileAtomically(dir.File("fresh"), "x", 0640), 0);
    EXPECT_EQ(ModeOf(dir.File("fresh")) & 07777, 0640u);
}

// A fifo, a link to a fifo and a directory are each refused with kErrorNotRegularFile. Afterwards
// the fifo and the directory keep their types, and the count of three shows no temporary file was
// made.
TEST(AtomicFile, RefusesToReplaceWhatIsNotARegularFile) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", dir.File("to-fifo").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
    for (const char* name : {"fifo", "to-fifo", "sub"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::ReplaceFileAtomically(dir.File(name), "x", 0600),
                  platform::kErrorNotRegularFile);
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(dir.File("fifo"))));
    EXPECT_TRUE(S_ISDIR(ModeOf(dir.File("sub"))));
    EXPECT_EQ(CountEntries(dir.Path()), 3);
}

// The writer is destroyed without Commit: the target keeps "old" and its temporary file is
// removed, so only one entry remains.
TEST(AtomicFile, AnUncommittedWriterLeavesTheOldFileAndNothingElse) {
    testsupport::TempDir dir;
    const std::string path = dir.File("f.txt");
    testsupport::WriteFile(path, "old");
    {
        platform::AtomicFileWriter writer;
        ASSERT_EQ(writer.Open(path, 0600), 0);
        ASSERT_EQ(writer.Write("half"), 0);
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// While the FileSizeLimit is in scope, a write longer than four bytes fails. The errno value EFBIG
// comes back as the return code, and the old file stays with no temporary file beside it.
TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNothingElse) {
    testsupport::TempDir dir;
    const std::string path = dir.File("f.txt");
    testsupport::WriteFile(path, "old");
    {
        testsupport::FileSizeLimit limit(4);
        EXPECT_EQ(platform::ReplaceFileAtomically(path, "longer than four bytes", 0600), EFBIG);
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// The version is taken after the file is read and before another party changes it.
// CommitIfUnchanged then commits only if the file on disk still matches that version. Otherwise it
// gives kErrorFileChanged and leaves the other party's result in place.
TEST(AtomicFile, ReplacesOnlyTheVersionItExpects) {
    testsupport::TempDir dir;
    const std::string path = dir.File("schedule");
    testsupport::WriteFile(path, "read");
    const std::optional<platform::FileVersion> read = platform::FileVersion::Of(path);
    ASSERT_TRUE(read);
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
        const char* left;
        int error;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, "ours", 0},
        {"renamed over",
         [](const std::string& p) {
             testsupport::WriteFile(p + ".theirs", "theirs");
             ::rename((p + ".theirs").c_str(), p.c_str());
         },
         "theirs", platform::kErrorFileChanged},
        {"rewritten in place",
         [](const std::string& p) { testsupport::WriteFile(p, "theirs, longer"); },
         "theirs, longer", platform::kErrorFileChanged},
        {"removed", [](const std::string& p) { ::unlink(p.c_str()); }, nullptr,
         platform::kErrorFileChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites the file and takes a fresh version, because the previous case may
        // have replaced or removed it.
        testsupport::WriteFile(path, "read");
        const platform::FileVersion expected = *platform::FileVersion::Of(path);
        platform::AtomicFileWriter writer;
        ASSERT_EQ(writer.Open(path, 0600), 0);
        ASSERT_EQ(writer.Write("ours"), 0);
        c.change(path);
        EXPECT_EQ(writer.CommitIfUnchanged(expected), c.error);
        EXPECT_EQ(testsupport::FileExists(path), c.left != nullptr);
        if (c.left != nullptr) {
            EXPECT_EQ(ReadFile(path), c.left);
        }
        // In the "removed" case the directory ends empty: the refused commit also removes its
        // temporary file and does not recreate the target.
        EXPECT_EQ(CountEntries(dir.Path()), c.left != nullptr ? 1 : 0);
        if (c.error == 0) {
            // After a successful commit, Written() equals the version now on disk, so it can serve
            // as the expected version for a later CommitIfUnchanged.
            EXPECT_EQ(platform::FileVersion::Of(path), writer.Written());
        }
    }
}

// A second call on an existing chain succeeds. A path that runs through a regular file fails with
// a nonzero code.
TEST(AtomicFile, MakesDirectoryChains) {
    testsupport::TempDir dir;
    EXPECT_EQ(platform::MakeDirectories(dir.File("a/b/c"), 0700), 0);
    EXPECT_EQ(platform::MakeDirectories(dir.File("a/b/c"), 0700), 0);
    testsupport::WriteFile(dir.File("file"), "x");
    EXPECT_NE(platform::MakeDirectories(dir.File("file/sub"), 0700), 0);
}

TEST(AtomicFile, ReadsLargeFilesWhole) {
    testsupport::TempDir dir;
    // The NUL at offset 123456 checks that the read keeps going past embedded zero bytes and
    // returns all 300000.
    std::string big(300000, 'x');
    big[123456] = '\0';
    testsupport::WriteFile(dir.File("big"), big);
    std::string read;
    ASSERT_EQ(platform::ReadWholeFile(dir.File("big"), read), 0);
    EXPECT_EQ(read, big);
    EXPECT_NE(platform::ReadWholeFile(dir.File("missing"), read), 0);
}

// Devices, a fifo and a directory are refused before any reading starts. Reading /dev/zero, for
// example, would never reach an end.
TEST(AtomicFile, ReadsRefuseHostileFilesAtOnce) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    testsupport::WriteFile(dir.File("big"), std::string(5000, 'x'));
    struct Case {
        std::string path;
        std::size_t limit;
        int error;
    };
    // The 5000-byte file with a limit of 4999 is one byte over, which is enough for
    // kErrorFileTooLarge.
    const Case cases[] = {
        {"/dev/zero", platform::kMaxUserFileBytes, platform::kErrorNotRegularFile},
        {"/dev/null", platform::kMaxUserFileBytes, platform::kErrorNotRegularFile},
        {dir.File("fifo"), platform::kMaxUserFileBytes, platform::kErrorNotRegularFile},
        {dir.Path(), platform::kMaxUserFileBytes, platform::kErrorNotRegularFile},
        {dir.File("big"), 4999, platform::kErrorFileTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Seeded with "stale" to show that each failed read empties the output string.
        std::string read = "stale";
        EXPECT_EQ(platform::ReadWholeFile(c.path, read, c.limit), c.error);
        EXPECT_TRUE(read.empty());
    }
    EXPECT_EQ(platform::DescribeFileError(platform::kErrorNotRegularFile), "not a regular file");
}

TEST(AtomicFile, AStopRequestEndsARead) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("f"), "contents");
    // With a stop pending, the read gives up with kErrorReadStopped. Once the request is cleared,
    // the same read succeeds.
    platform::RequestStop();
    std::string read;
    EXPECT_EQ(platform::ReadWholeFile(dir.File("f"), read), platform::kErrorReadStopped);
    platform::ClearStopRequest();
    EXPECT_EQ(platform::ReadWholeFile(dir.File("f"), read), 0);
    EXPECT_EQ(read, "contents");
}

// A lock another holds is waited for only until a stop request: an
// unattended writer never hangs on a stuck lock holder.
TEST(AtomicFile, AStopRequestEndsTheWaitForALock) {
    testsupport::TempDir dir;
    // A separate descriptor takes an exclusive flock, so the FileLock below has to wait for a
    // holder it cannot displace.
    const int holder = ::open(dir.File("lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    platform::RequestStop();
    {
        // With a stop pending, the lock is not held and reports kErrorReadStopped, the same code a
        // stopped read gives.
        platform::FileLock lock(dir.File("lock"));
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(lock.Error(), platform::kErrorReadStopped);
    }
    // The request is cleared and the holder's descriptor closed, which releases its flock. Both
    // must happen before the second FileLock can be taken.
    platform::ClearStopRequest();
    ::close(holder);
    platform::FileLock lock(dir.File("lock"));
    EXPECT_TRUE(lock.Held());
}
