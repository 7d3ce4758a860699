#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/diagnostics.h"
#include "platform/registry_text.h"
#include "support/isolated_settings.h"

using namespace platform::registry;
using namespace platform;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Each test gets empty hives of its own, and the problems reported.
class RegistryStore : public ::testing::Test {
  protected:
    RegistryStore() : m_dir(m_settings.Dir()) {
        SetProblemSink([this](const std::string& text) { m_problems.push_back(text); });
    }
    ~RegistryStore() override { SetProblemSink({}); }

    std::vector<std::string> DamagedCopies() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.File("config/orvandel")))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                names.push_back(entry.path().string());
        return names;
    }

    testsupport::IsolatedSettings m_settings;
    const testsupport::TempDir& m_dir;
    std::vector<std::string> m_problems;
};

}  // namespace

TEST_F(RegistryStore, HivesLiveWhereTheEnvironmentSays) {
    EXPECT_EQ(HiveFilePath(Hive::CurrentUser), m_dir.File("config/orvandel/current_user.reg"));
    EXPECT_EQ(HiveFilePath(Hive::LocalMachine), m_dir.File("machine/local_machine.reg"));
}

TEST_F(RegistryStore, ValuesRoundTripAndSurviveAFreshRead) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software\\App", "Text", Value::String("hello")),
              kErrorSuccess);
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Software\\App", "Number", Value::DWord(42)),
              kErrorSuccess);
    Value value;
    ASSERT_EQ(QueryValue(Hive::CurrentUser, "SOFTWARE\\APP", "text", value), kErrorSuccess);
    EXPECT_EQ(value, Value::String("hello"));

    // Another process would see the file: check it holds both values.
    HiveData onDisk;
    ASSERT_TRUE(
        ParseHiveText(ReadFile(HiveFilePath(Hive::CurrentUser)), Hive::CurrentUser, onDisk).ok);
    ASSERT_NE(onDisk.Find("Software\\App"), nullptr);
    EXPECT_EQ(onDisk.Find("Software\\App")->values.size(), 2u);
    EXPECT_EQ(std::filesystem::status(HiveFilePath(Hive::CurrentUser)).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(RegistryStore, MissingThingsAreReportedAsNotFound) {
    Value value;
    EXPECT_EQ(QueryValue(Hive::CurrentUser, "Nope", "x", value), kErrorFileNotFound);
    EXPECT_EQ(KeyExists(Hive::CurrentUser, "Nope"), kErrorFileNotFound);
    EXPECT_EQ(KeyExists(Hive::CurrentUser, ""), kErrorSuccess);  // a root always exists
    EXPECT_EQ(DeleteValue(Hive::CurrentUser, "Nope", "x"), kErrorFileNotFound);
    EXPECT_EQ(DeleteKey(Hive::CurrentUser, "Nope"), kErrorFileNotFound);
    EXPECT_FALSE(testsupport::FileExists(HiveFilePath(Hive::CurrentUser)));  // reads create nothing
}

TEST_F(RegistryStore, KeysWithChildrenAreNotDeleted) {
    ASSERT_EQ(CreateKey(Hive::LocalMachine, "A\\B"), kErrorSuccess);
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, "A"), kErrorKeyHasChildren);
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, "A\\B"), kErrorSuccess);
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, "A"), kErrorSuccess);
    EXPECT_EQ(KeyExists(Hive::LocalMachine, "A"), kErrorFileNotFound);
    EXPECT_EQ(DeleteKey(Hive::LocalMachine, ""), kErrorAccessDenied);
}

TEST_F(RegistryStore, NamesThatWouldBreakTheFileAreRefused) {
    EXPECT_EQ(SetValue(Hive::CurrentUser, "A", "two\nlines", Value::DWord(1)),
              kErrorInvalidParameter);
    EXPECT_EQ(SetValue(Hive::CurrentUser, "A\r\n[HKEY_CURRENT_USER\\B]", "x", Value::DWord(1)),
              kErrorInvalidParameter);
    EXPECT_EQ(CreateKey(Hive::CurrentUser, "A\nB"), kErrorInvalidParameter);
    // Values may hold anything: they are written in hex when needed.
    EXPECT_EQ(
        SetValue(Hive::CurrentUser, "A", "x", Value::String("line\r\n[HKEY_CURRENT_USER\\B]")),
        kErrorSuccess);
    EXPECT_EQ(KeyExists(Hive::CurrentUser, "B"), kErrorFileNotFound);
}

TEST_F(RegistryStore, AnOutsideEditIsSeenAtTheNextRead) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(1)), kErrorSuccess);
    HiveData edited;
    edited.Create("App").SetValue("n", Value::DWord(2));
    WriteFile(HiveFilePath(Hive::CurrentUser) + ".new", FormatHiveText(edited, Hive::CurrentUser));
    std::filesystem::rename(HiveFilePath(Hive::CurrentUser) + ".new",
                            HiveFilePath(Hive::CurrentUser));
    Value value;
    ASSERT_EQ(QueryValue(Hive::CurrentUser, "App", "n", value), kErrorSuccess);
    EXPECT_EQ(value, Value::DWord(2));
}

TEST_F(RegistryStore, ADamagedFileIsReportedKeptAsideAndDefaultsApply) {
    ASSERT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(1)), kErrorSuccess);
    const std::string path = HiveFilePath(Hive::CurrentUser);
    const std::string whole = ReadFile(path);
    const std::string damaged = whole.substr(0, whole.size() / 2);  // cut short
    WriteFile(path, damaged);

    Value value;
    EXPECT_EQ(QueryValue(Hive::CurrentUser, "App", "n", value), kErrorFileNotFound);
    ASSERT_EQ(m_problems.size(), 1u);
    EXPECT_NE(m_problems[0].find(path), std::string::npos) << m_problems[0];
    EXPECT_NE(m_problems[0].find("damaged"), std::string::npos) << m_problems[0];

    const auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies[0]), damaged);

    // Writing again starts a fresh file; the damaged copy stays as it was.
    ASSERT_EQ(SetValue(Hive::CurrentUser, "App", "m", Value::DWord(3)), kErrorSuccess);
    EXPECT_EQ(ReadFile(copies[0]), damaged);
    EXPECT_EQ(m_problems.size(), 1u);
}

TEST_F(RegistryStore, ADamagedFileThatCannotBeMovedIsNeverOverwritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    ASSERT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(1)), kErrorSuccess);
    const std::string path = HiveFilePath(Hive::CurrentUser);
    WriteFile(path, "REGEDIT4\n[garbage");
    std::filesystem::permissions(
        m_dir.File("config/orvandel"),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(2)), kErrorRegistryCorrupt);
    std::filesystem::permissions(m_dir.File("config/orvandel"), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile(path), "REGEDIT4\n[garbage");
    EXPECT_EQ(m_problems.size(), 1u);
}

TEST_F(RegistryStore, AnUnreadableFileIsReportedAndNeverOverwritten) {
    const std::string path = HiveFilePath(Hive::CurrentUser);
    std::filesystem::create_directories(path);  // reading a directory fails, for root too
    Value value;
    EXPECT_EQ(QueryValue(Hive::CurrentUser, "App", "n", value), kErrorFileNotFound);
    EXPECT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(2)), kErrorRegistryCorrupt);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    ASSERT_EQ(m_problems.size(), 1u);
    EXPECT_NE(m_problems[0].find("cannot be read"), std::string::npos) << m_problems[0];
}

// A write to a large store formats only what it changed: the store is not
// parsed again after our own writes, nor formatted whole per write.
TEST_F(RegistryStore, WritesToALargeStoreAreParsedOnce) {
    constexpr int kKeys = 2000;
    constexpr int kWrites = 200;
    std::string text = "REGEDIT4\n";
    for (int i = 0; i < kKeys; ++i)
        text += "\n[HKEY_CURRENT_USER\\Software\\Big\\Key" + std::to_string(i) + "]\n\"Value\"=\"" +
                std::string(600, 'v') + "\"\n";
    std::filesystem::create_directories(m_dir.File("config/orvandel"));
    WriteFile(HiveFilePath(Hive::CurrentUser), text + "\n; end of settings\n");

    const StoreWork before = WorkDone();
    for (int i = 0; i < kWrites; ++i)
        ASSERT_EQ(SetValue(Hive::CurrentUser, "Software\\Written", "N" + std::to_string(i),
                           Value::DWord(1)),
                  kErrorSuccess);
    Value value;
    ASSERT_EQ(QueryValue(Hive::CurrentUser, "Software\\Big\\Key7", "Value", value), kErrorSuccess);
    const StoreWork after = WorkDone();
    EXPECT_LE(after.parses - before.parses, 1u);  // the file as we found it
    // Every key once, then the written key and its two ancestors per write.
    EXPECT_LE(after.keysFormatted - before.keysFormatted,
              static_cast<std::uint64_t>(kKeys + 3 + 3 * kWrites));
    HiveData onDisk;
    ASSERT_TRUE(
        ParseHiveText(ReadFile(HiveFilePath(Hive::CurrentUser)), Hive::CurrentUser, onDisk).ok);
    ASSERT_NE(onDisk.Find("Software\\Written"), nullptr);
    EXPECT_EQ(onDisk.Find("Software\\Written")->values.size(), static_cast<size_t>(kWrites));
    ASSERT_NE(onDisk.Find("Software\\Big\\Key1999"), nullptr);

    // An outside edit is still seen.
    WriteFile(HiveFilePath(Hive::CurrentUser), "REGEDIT4\n\n; end of settings\n");
    EXPECT_EQ(QueryValue(Hive::CurrentUser, "Software\\Big\\Key7", "Value", value),
              kErrorFileNotFound);
}

// A hive file reached through a link is written through it, keeping its
// mode; a FIFO in its place is reported as what it is and never replaced.
TEST_F(RegistryStore, WritesGoThroughLinksAndNeverReplaceAFifo) {
    const std::string path = HiveFilePath(Hive::CurrentUser);
    std::filesystem::create_directories(m_dir.File("config/orvandel"));
    WriteFile(m_dir.File("real.reg"), "REGEDIT4\n\n; end of settings\n");
    std::filesystem::permissions(m_dir.File("real.reg"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
    std::filesystem::create_symlink(m_dir.File("real.reg"), path);
    ASSERT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(1)), kErrorSuccess);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(ReadFile(m_dir.File("real.reg")).find("\"n\"=dword:00000001"), std::string::npos);
    EXPECT_EQ(
        std::filesystem::status(m_dir.File("real.reg")).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read);

    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(SetValue(Hive::CurrentUser, "App", "n", Value::DWord(2)), kErrorRegistryCorrupt);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    ASSERT_FALSE(m_problems.empty());
    EXPECT_NE(m_problems.back().find("cannot be read (not a regular file)"), std::string::npos)
        << m_problems.back();
}
