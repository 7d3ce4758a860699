/*
 * Lists ODBC data source names through a shared driver-manager library, reporting failures in
 * m_strErrorMessage and m_nLastResult rather than by exceptions. Each object allocates its own
 * ODBC 3 environment handle on construction and frees it on destruction. The file-static
 * DriverManager counts live objects under a mutex and records the library when the first object is
 * made. A listing starts with GetFirstDSNName and continues with GetNextDSNName; both go through
 * Fetch, which returns an empty string when the listing ends or fails.
 */
#include "common/dsn_collection.h"

#include <mutex>

#include "odbc/odbc_library.h"

namespace {

constexpr const char* kNotInstalled =
    "Either ODBC is not correctly installed, or you have not defined any Data Source Names!";

// Counts the live objects; the driver manager is opened with the first one
// and kept for the life of the process, as every optional library is.
struct DriverManager {
    std::mutex mutex;
    int instances = 0;
    const OdbcLibrary* odbc = nullptr;

    void Acquire() {
        std::lock_guard lock(mutex);
        ++instances;
        // Only the first acquisition records the library; later ones only raise the count.
        if (odbc == nullptr) odbc = &Odbc();
    }

    void Release() {
        std::lock_guard lock(mutex);
        --instances;
    }
};

DriverManager& Manager() {
    // A function-local static is built on first use, so static objects elsewhere may construct
    // collections without depending on initialization order.
    static DriverManager manager;
    return manager;
}

std::string FromSqlText(const SQLCHAR* text) {
    // The caller's buffers are zero-filled, so a buffer the driver never wrote reads as an empty
    // string.
    return reinterpret_cast<const char*>(text);
}

}  // namespace

CDSNCollection::CDSNCollection() {
    Manager().Acquire();
    AllocateEnvironment();
}

// A copy allocates its own environment handle and takes only the error state, so the two objects
// never free the same handle.
CDSNCollection::CDSNCollection(const CDSNCollection& other)
    : m_strErrorMessage(other.m_strErrorMessage), m_nLastResult(other.m_nLastResult) {
    Manager().Acquire();
    AllocateEnvironment();
}

// Assignment keeps this object's handle and listing position, taking only the error state.
CDSNCollection& CDSNCollection::operator=(const CDSNCollection& other) {
    if (this != &other) {
        m_strErrorMessage = other.m_strErrorMessage;
        m_nLastResult = other.m_nLastResult;
    }
    return *this;
}

CDSNCollection::~CDSNCollection() {
    FreeEnvironment();
    Manager().Release();
}

int CDSNCollection::InstanceCount() {
    std::lock_guard lock(Manager().mutex);
    return Manager().instances;
}

bool CDSNCollection::LibraryLoaded() {
    std::lock_guard lock(Manager().mutex);
    // True only after some object has been constructed and the library can list sources.
    return Manager().odbc != nullptr && Manager().odbc->CanListSources();
}

void CDSNCollection::AllocateEnvironment() {
    const OdbcLibrary& odbc = Odbc();
    // Without listing support, construction returns before m_hEnv is assigned, so every later
    // Fetch reports the not-installed message.
    if (!odbc.CanListSources()) {
        m_strErrorMessage = kNotInstalled;
        m_nLastResult = SQL_ERROR;
        return;
    }
    SQLHANDLE env = SQL_NULL_HANDLE;
    m_nLastResult = odbc.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    if (!SQL_SUCCEEDED(m_nLastResult)) {
        m_strErrorMessage = "SQLAllocHandle failed";
        return;
    }
    m_hEnv = env;
    // ODBC 3 behaviour is requested before the handle is used; if that fails, the handle is kept
    // and only the error is recorded.
    m_nLastResult = odbc.setEnvAttr(m_hEnv, SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(m_nLastResult))
        m_strErrorMessage = "SQLSetEnvAttr failed to set ODBC version";
}

void CDSNCollection::FreeEnvironment() {
    // freeHandle is checked because the library may lack it; m_hEnv is cleared either way, so a
    // second call does nothing.
    if (m_hEnv != nullptr && Odbc().freeHandle != nullptr)
        Odbc().freeHandle(SQL_HANDLE_ENV, m_hEnv);
    m_hEnv = nullptr;
}

// kind must be one of kSystem, kUser or kAll; any other value sets SQL_ERROR without touching the
// environment.
std::string CDSNCollection::GetFirstDSNName(unsigned char kind) {
    switch (kind) {
        case kSystem:
            return Fetch(SQL_FETCH_FIRST_SYSTEM);
        case kUser:
            return Fetch(SQL_FETCH_FIRST_USER);
        case kAll:
            return Fetch(SQL_FETCH_FIRST);
        default:
            m_strErrorMessage = "Unknown DSN type";
            m_nLastResult = SQL_ERROR;
            return {};
    }
}

std::string CDSNCollection::GetNextDSNName() {
    return Fetch(SQL_FETCH_NEXT);
}

// A first-direction call restarts the listing on this environment and SQL_FETCH_NEXT continues it.
// Descriptions are fetched but dropped.
std::string CDSNCollection::Fetch(unsigned short direction) {
    const OdbcLibrary& odbc = Odbc();
    if (!odbc.CanListSources() || m_hEnv == nullptr) {
        m_strErrorMessage = kNotInstalled;
        m_nLastResult = SQL_ERROR;
        return {};
    }
    // Names longer than the buffer come back cut, with SQL_SUCCESS_WITH_INFO.
    SQLCHAR name[1024] = {};
    SQLCHAR description[1024] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    m_nLastResult = odbc.dataSources(m_hEnv, direction, name, sizeof name, &nameLength, description,
                                     sizeof description, &descriptionLength);
    switch (m_nLastResult) {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
            return FromSqlText(name);
        case SQL_NO_DATA:
            m_strErrorMessage = "No more DSNs to enumerate";
            break;
        case SQL_ERROR: {
            SQLCHAR state[8] = {};
            SQLCHAR text[1024] = {};
            SQLINTEGER nativeError = 0;
            SQLSMALLINT textLength = 0;
            if (odbc.getDiagRec != nullptr)
                odbc.getDiagRec(SQL_HANDLE_ENV, m_hEnv, 1, state, &nativeError, text, sizeof text,
                                &textLength);
            // Only the first diagnostic record is read; without getDiagRec, state and text stay
            // empty, giving "SQL_ERROR: :".
            m_strErrorMessage = "SQL_ERROR: " + FromSqlText(state) + ":" + FromSqlText(text);
            break;
        }
        case SQL_INVALID_HANDLE:
            m_strErrorMessage = "Invalid Handle";
            break;
        default:
            m_strErrorMessage = "Unknown ERROR";
            break;
    }
    return {};
}

// Returns 1 or 0, filling message only when it is non-null and listing is unavailable.
int IsODBCInstalled(std::string* message) {
    if (Odbc().CanListSources()) return 1;
    if (message != nullptr) *message = kNotInstalled;
    return 0;
}
