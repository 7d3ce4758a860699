// File, directory, drive, INI and registry commands, run as macro lines
// against real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "common/drive_map.h"
#include "common/profile.h"
#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "engine/registry_access.h"
#include "file_commands_fixture.h"
#include "support/isolated_settings.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

// CopyFile never replaces an existing target: it returns 0 and leaves the target's bytes alone. A
// new target gets the source's bytes and the result 1. A missing source gives 0 and creates
// nothing. MoveFile follows the same rule, and DeleteFile gives 1 only while the file is there.
TEST_F(FileCommands, CopyNeverOverwritesAndMoveNeverReplaces) {
    WriteFile(File("a.txt"), "alpha");
    WriteFile(File("b.txt"), "beta");
    EXPECT_EQ(Run("CopyFile(" + Quoted("a.txt") + "," + Quoted("b.txt") + ")"), 0);
    EXPECT_EQ(ReadFile(File("b.txt")), "beta");
    EXPECT_EQ(Run("CopyFile(" + Quoted("a.txt") + "," + Quoted("c.txt") + ")"), 1);
    EXPECT_EQ(ReadFile(File("c.txt")), "alpha");
    // A missing source must not leave an empty or partial d.txt behind.
    EXPECT_EQ(Run("CopyFile(" + Quoted("missing.txt") + "," + Quoted("d.txt") + ")"), 0);
    EXPECT_FALSE(testsupport::FileExists(File("d.txt")));

    // c.txt still exists at this point, so the only reason for the 0 is that b.txt already exists.
    EXPECT_EQ(Run("MoveFile(" + Quoted("c.txt") + "," + Quoted("b.txt") + ")"), 0);
    EXPECT_EQ(ReadFile(File("b.txt")), "beta");
    EXPECT_EQ(Run("MoveFile(" + Quoted("c.txt") + "," + Quoted("e.txt") + ")"), 1);
    EXPECT_FALSE(testsupport::FileExists(File("c.txt")));
    // The second delete finds nothing, so its 0 means "no such file" rather than an error in the
    // command.
    EXPECT_EQ(Run("DeleteFile(" + Quoted("e.txt") + ")"), 1);
    EXPECT_EQ(Run("DeleteFile(" + Quoted("e.txt") + ")"), 0);
    // No temp files are left behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_settings.Dir().Path()))
        EXPECT_EQ(entry.path().filename().string().find(".copy-"), std::string::npos)
            << entry.path();
}

// Uses /dev/shm as the second file system only when it has a different st_dev from the test
// directory. Otherwise the test is skipped, because a plain rename would pass without exercising
// the cross-device path.
TEST_F(FileCommands, MoveWorksAcrossFileSystems) {
    struct stat here {
    }, there{};
    if (::stat(m_settings.Dir().Path().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    // The pid in the name keeps concurrent test runs from sharing one file in /dev/shm.
    const std::string elsewhere = "/dev/shm/vesk-move-" + std::to_string(::getpid());
    WriteFile(File("m.txt"), "moved");
    EXPECT_EQ(Run("MoveFile(" + Quoted("m.txt") + ",\"" + elsewhere + "\")"), 1);
    EXPECT_EQ(ReadFile(elsewhere), "moved");
    EXPECT_FALSE(testsupport::FileExists(File("m.txt")));
    ::unlink(elsewhere.c_str());
}

// The lines end in CRLF, then LF, then an empty line, then a 25000-byte line, then text with no
// final newline. Each must come back whole, with its line end stripped.
TEST_F(FileCommands, ReadBuffersReadWholeLines) {
    const std::string longLine(25000, 'x');
    WriteFile(File("lines.txt"), "first\r\nsecond\n\n" + longLine + "\nlast without end");
    // Slot 3 is refused; TearDown closes only slots 0 to 2.
    EXPECT_EQ(Run("OpenFile(3," + Quoted("lines.txt") + ")"), 0);
    // A failed open logs "OpenFile <path>" to the common error log; the check is near the end of
    // the test.
    EXPECT_EQ(Run("OpenFile(1," + Quoted("missing.txt") + ")"), 0);
    ASSERT_EQ(Run("OpenFile(1," + Quoted("lines.txt") + ")"), 1);
    // A second open on a slot that is already open is refused and does not reopen the file.
    EXPECT_EQ(Run("OpenFile(1," + Quoted("lines.txt") + ")"), 0);  // the slot is taken
    const std::vector<std::string> expected = {"first", "second", "", longLine, "last without end"};
    for (const auto& line : expected) {
        ASSERT_EQ(Run("ReadLine(1,%LINE)"), 1);
        EXPECT_EQ(Var("%LINE"), line);
    }
    // Past the end, ReadLine returns 0 and also empties the variable, so a stale line is never
    // left in it.
    EXPECT_EQ(Run("ReadLine(1,%LINE)"), 0);
    EXPECT_EQ(Var("%LINE"), "");
    EXPECT_EQ(Run("ReadLine(2,%LINE)"), 0);  // never opened
    // CloseFile returns 1 only when the slot was open.
    EXPECT_EQ(Run("CloseFile(1)"), 1);
    EXPECT_EQ(Run("CloseFile(1)"), 0);
    EXPECT_NE(ReadFile(File("common-error.log")).find("OpenFile " + File("missing.txt")),
              std::string::npos);
}

// WriteToFile appends the text as is, and WriteLineToFile appends it followed by CRLF, giving
// "ab\r\n". A missing parent directory gives 0; no directories are created on the way.
TEST_F(FileCommands, AppendingWritersKeepTheirByteFormats) {
    EXPECT_EQ(Run("WriteToFile(" + Quoted("w.txt") + ",\"a\")"), 1);
    EXPECT_EQ(Run("WriteLineToFile(" + Quoted("w.txt") + ",\"b\")"), 1);
    EXPECT_EQ(ReadFile(File("w.txt")), "ab\r\n");
    EXPECT_EQ(Run("WriteToFile(\"" + File("no/such/dir/w.txt") + "\",\"a\")"), 0);
}

// GetFirstFileInDirectory takes a directory, a wildcard and a variable. GetNextFileInDirectory
// continues that search. Names come back in sorted order even though b.txt was written before
// a.txt.
TEST_F(FileCommands, DirectoriesAndTheirSearch) {
    EXPECT_EQ(Run("CreateDirectory(" + Quoted("sub") + ")"), 1);
    EXPECT_EQ(Run("CreateDirectory(" + Quoted("sub") + ")"), 0);
    WriteFile(File("sub/b.txt"), "");
    WriteFile(File("sub/a.txt"), "");
    WriteFile(File("sub/c.log"), "");
    // With no search started, GetNextFileInDirectory returns 0.
    EXPECT_EQ(Run("GetNextFileInDirectory(%F)"), 0);  // no search yet
    ASSERT_EQ(Run("GetFirstFileInDirectory(" + Quoted("sub") + ",\"*.txt\",%F)"), 1);
    EXPECT_EQ(Var("%F"), "a.txt");
    ASSERT_EQ(Run("GetNextFileInDirectory(%F)"), 1);
    EXPECT_EQ(Var("%F"), "b.txt");
    // Once a search is exhausted it keeps returning 0; it does not wrap around.
    EXPECT_EQ(Run("GetNextFileInDirectory(%F)"), 0);
    EXPECT_EQ(Run("GetNextFileInDirectory(%F)"), 0);

    std::vector<std::string> all;
    for (int ok = Run("GetFirstFileInDirectory(" + Quoted("sub") + ",\"*\",%F)"); ok;
         ok = Run("GetNextFileInDirectory(%F)"))
        all.push_back(Var("%F"));
    // The pattern "*" also yields "." and ".." ahead of the files.
    EXPECT_EQ(all, (std::vector<std::string>{".", "..", "a.txt", "b.txt", "c.log"}));
    EXPECT_EQ(Run("GetFirstFileInDirectory(" + Quoted("sub") + ",\"*.doc\",%F)"), 0);

    // A directory that is not empty is not removed.
    EXPECT_EQ(Run("RemoveDirectory(" + Quoted("sub") + ")"), 0);  // not empty
    // SetDirectory changes the process's working directory. The test saves it here and restores it
    // on the last line so later tests keep their relative paths.
    const std::string before = std::filesystem::current_path();
    EXPECT_EQ(Run("SetDirectory(" + Quoted("sub") + ")"), 1);
    EXPECT_EQ(Run("GetDirectory(%D)"), 1);
    // GetDirectory reports the canonical path, with symlinks resolved.
    EXPECT_EQ(Var("%D"), std::filesystem::canonical(File("sub")).string());
    std::filesystem::current_path(before);
}

// GetFileSize writes the size in decimal. A missing file gives 0 and last error 105.
// GetFileDateTime formats with the given pattern, so "%Y" gives four digits.
TEST_F(FileCommands, SizesTimesAndVersions) {
    WriteFile(File("f.bin"), std::string(12345, 'z'));
    EXPECT_EQ(Run("GetFileSize(" + Quoted("f.bin") + ",%SIZE)"), 1);
    EXPECT_EQ(Var("%SIZE"), "12345");
    EXPECT_EQ(Run("GetFileSize(" + Quoted("none") + ",%SIZE)"), 0);
    EXPECT_EQ(m_macro.GetLastError(), 105u);
    EXPECT_EQ(Run("GetFileDateTime(%WHEN," + Quoted("f.bin") + ",\"%Y\")"), 1);
    EXPECT_EQ(Var("%WHEN").size(), 4u);
    // A file that carries no version gives 0 and the text "Unknown".
    EXPECT_EQ(Run("GetFileVersion(" + Quoted("f.bin") + ",%V)"), 0);
    EXPECT_EQ(Var("%V"), "Unknown");
    // A file written moments ago is not older than an hour. A missing file is never "older", even
    // against 0 seconds.
    EXPECT_EQ(Run("FileOlderThan(" + Quoted("f.bin") + ",3600)"), 0);
    EXPECT_EQ(Run("FileOlderThan(" + Quoted("none") + ",0)"), 0);
}

// Attribute names match without regard to case. With a variable, the command stores "1" or "0" and
// returns the flag. Without one, the flag itself is the result.
TEST_F(FileCommands, Attributes) {
    WriteFile(File("plain.txt"), "x");
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",Normal,%N)"), 1);
    EXPECT_EQ(Var("%N"), "1");
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted("plain.txt") + ",ReadOnly,On)"), 1);
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",readonly,%R)"), 1);
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",Normal)"), 0);
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted("plain.txt") + ",ReadOnly,Off)"), 1);
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",ReadOnly,%R)"), 0);
    EXPECT_EQ(Var("%R"), "0");
    // Quoted("") is the test directory itself, so its Directory flag is set.
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("") + ",Directory)"), 1);
    // The Directory flag cannot be set on a file, and an unknown attribute name gives 0.
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted("plain.txt") + ",Directory,On)"), 0);
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",Shiny)"), 0);

    // Hidden is a leading dot in the name. Setting it renames plain.txt to .plain.txt, and
    // clearing it renames the file back.
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted("plain.txt") + ",Hidden,On)"), 1);
    EXPECT_TRUE(testsupport::FileExists(File(".plain.txt")));
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted(".plain.txt") + ",Hidden)"), 1);
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted(".plain.txt") + ",Hidden,Off)"), 1);
    EXPECT_TRUE(testsupport::FileExists(File("plain.txt")));

    // A missing file logs "GetFileAttributes Error <path>: 2" to the common error log.
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("missing") + ",ReadOnly)"), 0);
    EXPECT_NE(ReadFile(File("common-error.log"))
                  .find("GetFileAttributes Error " + File("missing") + ": 2"),
              std::string::npos);

    // Archive is kept in a user extended attribute. The probe skips the rest of the test where the
    // file system does not support those.
    if (::setxattr(File("plain.txt").c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user xattrs here";
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",Archive)"), 0);
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted("plain.txt") + ",Archive,ON)"), 1);
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",Archive)"), 1);
    // Setting Normal clears Archive along with the other flags.
    EXPECT_EQ(Run("SetFileAttribute(" + Quoted("plain.txt") + ",Normal,On)"), 1);
    EXPECT_EQ(Run("GetFileAttribute(" + Quoted("plain.txt") + ",Archive)"), 0);
}

// SplitPath takes a drive-letter path with backslashes. It stores the drive with its colon, the
// directory with its leading and trailing backslash, the bare name, and the extension with its
// dot.
TEST_F(FileCommands, SplitPathFillsTheFourVariables) {
    EXPECT_EQ(Run("SplitPath(\"C:\\FILES\\DATA.DAT\")"), 1);
    EXPECT_EQ(Var("%OV_DRIVE"), "C:");
    EXPECT_EQ(Var("%OV_DIR"), "\\FILES\\");
    EXPECT_EQ(Var("%OV_FILE"), "DATA");
    EXPECT_EQ(Var("%OV_EXT"), ".DAT");
}

// Reading from an INI file that does not exist still succeeds and gives an empty value.
TEST_F(FileCommands, IniFiles) {
    const std::string ini = Quoted("x.ini");
    EXPECT_EQ(Run("GetFromIniFile(" + ini + ",\"strings.string1\",%A)"), 1);
    EXPECT_EQ(Var("%A"), "");
    // A dotted key is not of the form [section]key, so writing with it fails. The file is not
    // created, as the exact contents checked below show.
    EXPECT_EQ(Run("WriteToIniFile(" + ini + ",\"strings.string1\",\"v\")"), 0);
    EXPECT_EQ(Run("WriteToIniFile(" + ini + ",\"[strings]string1\",\"this is string 1\")"), 1);
    // Section and key names match without regard to case. The file is written with CRLF line ends.
    EXPECT_EQ(Run("GetFromIniFile(" + ini + ",\"[STRINGS]String1\",%A)"), 1);
    EXPECT_EQ(Var("%A"), "this is string 1");
    EXPECT_EQ(ReadFile(File("x.ini")), "[strings]\r\nstring1=this is string 1\r\n");
    // A missing key is not a failure: the result is 1 and the value is empty.
    EXPECT_EQ(Run("GetFromIniFile(" + ini + ",\"[strings]missing\",%A)"), 1);
    EXPECT_EQ(Var("%A"), "");
}

// The value name matches without regard to case, since "count" finds "Count". An integer value
// reads back as its decimal text.
TEST_F(FileCommands, RegistryByKeyPath) {
    EXPECT_EQ(Run("WriteToRegistry(\"HKEY_CURRENT_USER\\Software\\Test\",\"Name\",\"value\")"), 1);
    EXPECT_EQ(Run("WriteToRegistryInt(\"HKEY_CURRENT_USER\\Software\\Test\",\"Count\",\"42\")"), 1);
    EXPECT_EQ(Run("GetFromRegistry(\"HKEY_CURRENT_USER\\Software\\Test\",\"Name\",%V)"), 1);
    EXPECT_EQ(Var("%V"), "value");
    EXPECT_EQ(Run("GetFromRegistry(\"HKEY_CURRENT_USER\\Software\\Test\",\"count\",%V)"), 1);
    EXPECT_EQ(Var("%V"), "42");
    // An unknown root key reads as success with an empty value, but writing to it fails.
    EXPECT_EQ(Run("GetFromRegistry(\"HKEY_NOWHERE\\Software\\Test\",\"Name\",%V)"), 1);
    EXPECT_EQ(Var("%V"), "");
    EXPECT_EQ(Run("WriteToRegistry(\"HKEY_NOWHERE\\x\",\"Name\",\"value\")"), 0);
    const std::string longText(5000, 'L');
    // A 5000-character string round-trips through the library functions directly, without a macro
    // line.
    ASSERT_TRUE(WriteToRegistryString("HKEY_LOCAL_MACHINE\\Software\\Big", "Text", longText));
    EXPECT_EQ(ReadFromRegistry("HKEY_LOCAL_MACHINE\\Software\\Big", "Text"), longText);
}

// MapDrive("Q", dir, mode) makes Q: stand for a directory. Paths under it then work in file
// commands, and the letter matches in either case ("q:").
TEST_F(FileCommands, DrivesMapToDirectories) {
    WriteFile(File("data.txt"), "x");
    EXPECT_EQ(Run("MapDrive(\"Q\"," + Quoted("") + ",Default)"), 1);
    EXPECT_EQ(Run("FileExist(\"Q:\\data.txt\")"), 1);
    EXPECT_EQ(Run("GetFileSize(\"q:\\data.txt\",%S)"), 1);
    EXPECT_EQ(Var("%S"), "1");
    EXPECT_EQ(Run("GetDriveInfo(\"Q:\",Type,%T)"), 1);
    EXPECT_FALSE(Var("%T").empty());
    // GetDriveInfo accepts the drive with or without a trailing backslash; an unknown info name
    // gives 0.
    EXPECT_EQ(Run("GetDriveInfo(\"Q:\\\",PercentUsed,%P)"), 1);
    EXPECT_EQ(Run("GetDriveInfo(\"Q:\",Nonsense,%P)"), 0);
    EXPECT_EQ(Run("UnmapDrive(\"Q:\")"), 1);
    EXPECT_EQ(Run("FileExist(\"Q:\\data.txt\")"), 0);
    // After UnmapDrive the drive's Type is "No Root", yet the command itself still succeeds.
    EXPECT_EQ(Run("GetDriveInfo(\"Q:\",Type,%T)"), 1);
    EXPECT_EQ(Var("%T"), "No Root");

    // "99" is not a drive letter, which gives last error 114.
    EXPECT_EQ(Run("MapDrive(\"99\"," + Quoted("") + ",Default)"), 0);
    EXPECT_EQ(m_macro.GetLastError(), 114u);
    // The mapping target must be an existing directory: an unmounted share and a plain file are
    // both refused.
    EXPECT_EQ(Run("MapDrive(\"R\",\"\\\\server\\share\",UseVariables)"), 0);  // not mounted here
    EXPECT_EQ(Run("MapDrive(\"R\"," + Quoted("data.txt") + ",None)"), 0);     // not a directory

    // SetDriveLabel fails with last error 116 and leaves the macro not ok.
    EXPECT_EQ(Run("SetDriveLabel(\"C:\\\",\"Label\")"), 0);
    EXPECT_EQ(m_macro.GetLastError(), 116u);
    EXPECT_FALSE(m_macro.IsOk());
}

// A missing file counts as locked.
TEST_F(FileCommands, LocksAndSearches) {
    WriteFile(File("free.txt"), "x");
    WriteFile(File("held.txt"), "x");
    EXPECT_EQ(Run("IsFileLocked(" + Quoted("missing") + ")"), 1);
    EXPECT_EQ(Run("IsFileLocked(" + Quoted("free.txt") + ")"), 0);
    // An flock held through a second descriptor in this same process is seen as a lock. Once that
    // descriptor is closed the file reads as free again.
    const int holder = ::open(File("held.txt").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(Run("IsFileLocked(" + Quoted("held.txt") + ")"), 1);
    ::close(holder);
    EXPECT_EQ(Run("IsFileLocked(" + Quoted("held.txt") + ")"), 0);

    // The search list is split at ';', and directories that do not exist are passed over. The
    // variable receives the full path of the match.
    EXPECT_EQ(Run("FindFile(\"free.txt\",\"/nonexistent;" + m_settings.Dir().Path() + "\",%WHERE)"),
              1);
    EXPECT_EQ(Var("%WHERE"), File("free.txt"));
    // sh is found when the list is given as PATH. An empty list finds nothing, and no variable is
    // needed for a 0.
    EXPECT_EQ(Run("FindFile(\"sh\",\"PATH\",%WHERE)"), 1);
    EXPECT_EQ(Run("FindFile(\"no-such-file\",\"\")"), 0);
}
