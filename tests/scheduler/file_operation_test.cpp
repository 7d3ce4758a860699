// The file-operation action on real files: what each operation leaves on
// disk, what each collision rule does with a name that exists, and the
// clear failures (with nothing touched) for what cannot be done here.
#include "scheduler/actions/file_operation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/profile.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using Op = CFileOperation;

struct FileOpCase {
    const char* name;
    int operation;
    std::uint16_t flags;
    std::vector<std::string> sources;       // relative to the test's directory
    std::vector<std::string> destinations;  // likewise; new names of a rename as they are
    std::uint32_t result;
    // Files (relative) and the contents each must have afterwards; "" for
    // one that must be gone.
    std::vector<std::pair<std::string, std::string>> after;
};

class FileOperation : public ::testing::TestWithParam<FileOpCase> {
  protected:
    FileOperation() {
        WriteProfileString("System", "ErrorLog", Path("error.log"));
        // in/a.txt "A", in/b.txt "B", in/c.log "C", in/sub/d.txt "D", out/a.txt "old"
        for (const auto& [file, text] :
             std::vector<std::pair<std::string, std::string>>{{"in/a.txt", "A"},
                                                              {"in/b.txt", "B"},
                                                              {"in/c.log", "C"},
                                                              {"in/sub/d.txt", "D"},
                                                              {"out/a.txt", "old"}}) {
            std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
            testsupport::WriteFile(Path(file), text);
        }
    }
    std::string Path(const std::string& relative) const {
        return m_settings.Dir().Path() + "/" + relative;
    }
    std::vector<std::string> Paths(const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(Path(name));
        return paths;
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_P(FileOperation, LeavesTheFilesAsExpected) {
    const FileOpCase& c = GetParam();
    Op action;
    action.SetOperation(c.operation);
    action.SetFileOpFlags(c.flags);
    action.SetSourceFiles(Paths(c.sources));
    action.SetDestinationFiles(c.operation == Op::kRename ? c.destinations : Paths(c.destinations));
    action.Run();
    EXPECT_EQ(action.GetLastResult(), c.result);
    EXPECT_EQ(action.GetLastResultAsString(), c.result == 0 ? "Success" : "Error");
    for (const auto& [file, text] : c.after) {
        if (text.empty())
            EXPECT_FALSE(std::filesystem::exists(Path(file))) << file;
        else
            EXPECT_EQ(ReadFile(Path(file)), text) << file;
    }
    const std::string log = FileExists(Path("error.log")) ? ReadFile(Path("error.log")) : "";
    if (c.result == 0)
        EXPECT_EQ(log, "");
    else
        EXPECT_NE(log.find(" file operation. Error: " + std::to_string(c.result)),
                  std::string::npos)
            << log;
}

constexpr std::uint32_t kExists = Op::kErrorAlreadyExists;
constexpr std::uint32_t kNotFound = 2, kAccessDenied = 5, kNotSupported = 50, kBadParameter = 87;

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOperation,
    ::testing::Values(
        FileOpCase{"copy_to_new_name",
                   Op::kCopy,
                   0,
                   {"in/a.txt"},
                   {"out/z.txt"},
                   0,
                   {{"out/z.txt", "A"}, {"in/a.txt", "A"}}},
        FileOpCase{
            "copy_into_directory", Op::kCopy, 0, {"in/b.txt"}, {"out"}, 0, {{"out/b.txt", "B"}}},
        FileOpCase{"copy_wildcard_into_new_directory",
                   Op::kCopy,
                   0,
                   {"in/*.txt"},
                   {"new"},
                   0,
                   {{"new/a.txt", "A"}, {"new/b.txt", "B"}, {"new/c.log", ""}}},
        FileOpCase{"copy_directory_with_contents",
                   Op::kCopy,
                   0,
                   {"in/sub"},
                   {"out"},
                   0,
                   {{"out/sub/d.txt", "D"}}},
        FileOpCase{"copy_refuses_existing_name",
                   Op::kCopy,
                   0,
                   {"in/a.txt"},
                   {"out"},
                   kExists,
                   {{"out/a.txt", "old"}}},
        FileOpCase{"copy_replaces_without_confirmation",
                   Op::kCopy,
                   Op::kNoConfirmation,
                   {"in/a.txt"},
                   {"out"},
                   0,
                   {{"out/a.txt", "A"}}},
        FileOpCase{"copy_renames_on_collision",
                   Op::kCopy,
                   Op::kRenameOnCollision,
                   {"in/a.txt"},
                   {"out"},
                   0,
                   {{"out/a.txt", "old"}, {"out/Copy of a.txt", "A"}}},
        FileOpCase{"copy_one_destination_per_source",
                   Op::kCopy,
                   Op::kMultiDestFiles,
                   {"in/a.txt", "in/b.txt"},
                   {"out/1.txt", "out/2.txt"},
                   0,
                   {{"out/1.txt", "A"}, {"out/2.txt", "B"}}},
        FileOpCase{"copy_without_recursion_refuses_directory",
                   Op::kCopy,
                   Op::kNoRecursion,
                   {"in/sub"},
                   {"out"},
                   kAccessDenied,
                   {{"out/sub/d.txt", ""}}},
        FileOpCase{"move_file",
                   Op::kMove,
                   0,
                   {"in/b.txt"},
                   {"out"},
                   0,
                   {{"out/b.txt", "B"}, {"in/b.txt", ""}}},
        FileOpCase{"move_refuses_existing_name",
                   Op::kMove,
                   0,
                   {"in/a.txt"},
                   {"out"},
                   kExists,
                   {{"out/a.txt", "old"}, {"in/a.txt", "A"}}},
        FileOpCase{"move_directory",
                   Op::kMove,
                   0,
                   {"in/sub"},
                   {"moved"},
                   0,
                   {{"moved/d.txt", "D"}, {"in/sub/d.txt", ""}}},
        FileOpCase{"delete_wildcard",
                   Op::kDelete,
                   0,
                   {"in/*.txt"},
                   {},
                   0,
                   {{"in/a.txt", ""}, {"in/b.txt", ""}, {"in/c.log", "C"}, {"in/sub/d.txt", "D"}}},
        FileOpCase{"delete_directory", Op::kDelete, 0, {"in/sub"}, {}, 0, {{"in/sub/d.txt", ""}}},
        FileOpCase{"delete_without_recursion_keeps_directory",
                   Op::kDelete,
                   Op::kNoRecursion,
                   {"in/sub"},
                   {},
                   kAccessDenied,
                   {{"in/sub/d.txt", "D"}}},
        FileOpCase{"rename_beside",
                   Op::kRename,
                   0,
                   {"in/a.txt"},
                   {"renamed.txt"},
                   0,
                   {{"in/renamed.txt", "A"}, {"in/a.txt", ""}}},
        FileOpCase{"rename_refuses_existing_name",
                   Op::kRename,
                   0,
                   {"in/a.txt"},
                   {"b.txt"},
                   kExists,
                   {{"in/a.txt", "A"}, {"in/b.txt", "B"}}},
        FileOpCase{"missing_source", Op::kCopy, 0, {"in/none.txt"}, {"out"}, kNotFound, {}},
        FileOpCase{"wildcard_matching_nothing", Op::kDelete, 0, {"in/*.doc"}, {}, kNotFound, {}},
        FileOpCase{"undo_is_not_offered",
                   Op::kDelete,
                   Op::kAllowUndo,
                   {"in/a.txt"},
                   {},
                   kNotSupported,
                   {{"in/a.txt", "A"}}},
        FileOpCase{"no_sources", Op::kCopy, 0, {}, {"out"}, kBadParameter, {}},
        FileOpCase{"destinations_do_not_pair",
                   Op::kCopy,
                   Op::kMultiDestFiles,
                   {"in/a.txt", "in/b.txt"},
                   {"out"},
                   kBadParameter,
                   {{"out/a.txt", "old"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileOperationLog, NamesTheOperationThatFailed) {
    testsupport::IsolatedSettings settings;
    const std::string log = settings.Dir().File("error.log");
    WriteProfileString("System", "ErrorLog", log);
    Op action;
    action.SetOperation(0);
    action.Run();
    EXPECT_EQ(action.GetLastResult(), kBadParameter);
    action.SetOperation(Op::kMove);
    action.SetSourceFiles({settings.Dir().File("none")});
    action.SetDestinationFiles({settings.Dir().File("out")});
    action.Run();
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("No defined file operation"), std::string::npos) << text;
    EXPECT_NE(text.find("Error during move file operation. Error: 2"), std::string::npos) << text;
}

}  // namespace
