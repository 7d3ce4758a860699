#pragma once
// CDSNCollection: lists the ODBC data source names defined on the machine.
// The ODBC driver manager (unixODBC) is loaded at run time, so programs start
// where it is missing; every failure is a result code plus a message.
#include <cstdint>
#include <string>

class CDSNCollection {
  public:
    enum Kind : unsigned char { kSystem = 1, kUser = 2, kAll = 3 };

    CDSNCollection();
    CDSNCollection(const CDSNCollection& other);
    CDSNCollection& operator=(const CDSNCollection& other);
    virtual ~CDSNCollection();

    // The first name of the kind (1 system, 2 user, 3 all); empty when there
    // is none or on error (see GetErrorMessage).
    std::string GetFirstDSNName(unsigned char kind);
    std::string GetNextDSNName();

    const std::string& GetErrorMessage() const { return m_strErrorMessage; }
    short GetLastSQLResult() const { return m_nLastResult; }

    // Live objects, and whether the driver manager is loaded (for tests of
    // the rule: loaded with the first object, then kept for the process).
    static int InstanceCount();
    static bool LibraryLoaded();

  private:
    void AllocateEnvironment();
    void FreeEnvironment();
    std::string Fetch(unsigned short direction);

    void* m_hEnv = nullptr;
    std::string m_strErrorMessage;
    short m_nLastResult = 0;
};

// True when the ODBC driver manager can be loaded; otherwise false, with the
// reason in `message` when one is given.
int IsODBCInstalled(std::string* message);
