/*
 * Tests the listing of ODBC data sources against a configuration built on the fly in a temporary
 * directory. The fixture points the driver manager's system and user ini variables at files it
 * writes there. Its List helper walks CDSNCollection through GetFirstDSNName and GetNextDSNName
 * until an empty name comes back. The tests check the names for each kind, the error state left
 * after enumeration or after a bad kind, and how the shared driver-manager library and the
 * instance count behave as objects are created, copied and destroyed.
 */
#include "common/dsn_collection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace {

// A test-local ODBC configuration: the SQLite driver, one system and two
// user data sources.
class DataSources : public ::testing::Test {
  protected:
    // m_dir is declared before both ScopedEnv members, so it exists before their initializers call
    // m_dir.Path() and File(). In reverse order, the variables are restored before the directory
    // is removed.
    DataSources()
        : m_system("ODBCSYSINI", m_dir.Path()), m_user("ODBCINI", m_dir.File("user-odbc.ini")) {
        // The driver path comes from the SQLITE_ODBC_DRIVER build macro; both data-source files
        // name the driver section "SQLite3".
        testsupport::WriteFile(
            m_dir.File("odbcinst.ini"),
            "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" SQLITE_ODBC_DRIVER "\n");
        testsupport::WriteFile(m_dir.File("odbc.ini"), "[SystemBooks]\nDriver=SQLite3\nDatabase=" +
                                                           m_dir.File("books.db") + "\n");
        testsupport::WriteFile(
            m_dir.File("user-odbc.ini"),
            "[UserNotes]\nDriver=SQLite3\nDatabase=" + m_dir.File("notes.db") +
                "\n\n[UserPhotos]\nDriver=SQLite3\nDatabase=" + m_dir.File("photos.db") + "\n");
    }

    // An empty name ends the walk, so a data source with an empty name could not be listed. The
    // names are sorted because the tests do not rely on the order of enumeration.
    static std::vector<std::string> List(CDSNCollection& sources, unsigned char kind) {
        std::vector<std::string> names;
        for (std::string name = sources.GetFirstDSNName(kind); !name.empty();
             name = sources.GetNextDSNName())
            names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_system;
    testsupport::ScopedEnv m_user;
};

}  // namespace

TEST_F(DataSources, ListsEachKind) {
    std::string message;
    ASSERT_TRUE(IsODBCInstalled(&message)) << message;
    CDSNCollection sources;
    EXPECT_EQ(List(sources, CDSNCollection::kAll),
              (std::vector<std::string>{"SystemBooks", "UserNotes", "UserPhotos"}));
    // Running past the last name leaves this message and result 100, the ODBC code for no more
    // data.
    EXPECT_EQ(sources.GetErrorMessage(), "No more DSNs to enumerate");
    EXPECT_EQ(sources.GetLastSQLResult(), 100);
    EXPECT_EQ(List(sources, CDSNCollection::kSystem), std::vector<std::string>{"SystemBooks"});
    EXPECT_EQ(List(sources, CDSNCollection::kUser),
              (std::vector<std::string>{"UserNotes", "UserPhotos"}));
}

TEST_F(DataSources, AnUnknownKindIsAnError) {
    CDSNCollection sources;
    // Any kind other than the class's constants returns an empty name, sets result -1 and records
    // an error text.
    EXPECT_EQ(sources.GetFirstDSNName(7), "");
    EXPECT_EQ(sources.GetLastSQLResult(), -1);
    EXPECT_EQ(sources.GetErrorMessage(), "Unknown DSN type");
}

TEST_F(DataSources, TheDriverManagerIsLoadedWithTheFirstObjectAndKept) {
    EXPECT_FALSE(CDSNCollection::LibraryLoaded());
    {
        CDSNCollection first;
        EXPECT_TRUE(CDSNCollection::LibraryLoaded());
        {
            // A copy counts as an instance of its own, so two objects are alive here.
            CDSNCollection second(first);
            EXPECT_EQ(CDSNCollection::InstanceCount(), 2);
            EXPECT_EQ(List(second, CDSNCollection::kSystem),
                      std::vector<std::string>{"SystemBooks"});
        }
        EXPECT_TRUE(CDSNCollection::LibraryLoaded());
        EXPECT_EQ(List(first, CDSNCollection::kSystem), std::vector<std::string>{"SystemBooks"});
    }
    // After both objects are destroyed the count is back to zero, yet the library stays loaded,
    // and a new object lists data sources again.
    EXPECT_EQ(CDSNCollection::InstanceCount(), 0);
    // Unloading a driver manager whose drivers keep thread state is unsafe.
    EXPECT_TRUE(CDSNCollection::LibraryLoaded());
    CDSNCollection again;
    EXPECT_EQ(List(again, CDSNCollection::kSystem), std::vector<std::string>{"SystemBooks"});
}
