#pragma once
// One connection to an ODBC data source through the driver manager: run
// statements, or read a query's result whole. Text goes to and from the
// drivers as UTF-8. Every failure is false with the reason in LastError()
// (the driver's SQL state and message, as data); the password of the
// connection string never appears in it.
//
// Nothing waits without limit: the login has a time-out, and a stop
// request (platform::RequestStop, SIGINT/SIGTERM) cancels a running
// statement. A statement itself has no time-out: a long report query is
// legitimate, and an unattended run ends it with a stop request.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OdbcColumn {
    std::string name;
    // A decimal or floating-point column (read as a number).
    bool isNumber = false;
};

// A query's result: its columns, and its fields row by row, end to end in
// one text (NULL fields are empty, flagged in `nulls`).
struct OdbcTable {
    std::vector<OdbcColumn> columns;
    std::string text;
    std::vector<std::size_t> ends;  // where each field's text ends
    std::vector<bool> nulls;
    std::size_t rows = 0;
    // The memory the fields take: their text and their bookkeeping.
    std::size_t bytes = 0;

    std::string_view Field(std::size_t row, std::size_t column) const {
        const std::size_t index = row * columns.size() + column;
        const std::size_t start = index == 0 ? 0 : ends[index - 1];
        return std::string_view(text).substr(start, ends[index] - start);
    }
    bool IsNull(std::size_t row, std::size_t column) const {
        return nulls[row * columns.size() + column];
    }
};

class COdbcSession {
  public:
    static constexpr unsigned kLoginTimeoutSeconds = 30;
    // A query's result kept in memory is at most this large (field text).
    static constexpr std::size_t kMaxResultBytes = std::size_t{256} << 20;

    explicit COdbcSession(unsigned loginTimeoutSeconds = kLoginTimeoutSeconds);
    ~COdbcSession();
    COdbcSession(const COdbcSession&) = delete;
    COdbcSession& operator=(const COdbcSession&) = delete;

    // Connects with a complete connection string (no prompt).
    bool Open(const std::string& connectString);
    bool IsOpen() const;
    // Runs one batch and reads past all its results.
    bool Execute(const std::string& statement);
    // Runs a query and reads its whole result into `table`.
    bool Query(const std::string& query, OdbcTable& table, std::size_t maxBytes = kMaxResultBytes);

    // Another reason to cancel a running statement besides a stop request
    // (an aborted task); asked from a watcher thread.
    void SetCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    const std::string& LastError() const { return m_lastError; }
    // True when the last failure was the driver manager missing.
    bool DriverManagerMissing() const { return m_missing; }

  private:
    struct Handles;
    bool Fail(const std::string& reason);
    std::unique_ptr<Handles> m_handles;
    std::string m_lastError;
    unsigned m_loginTimeoutSeconds;
    std::function<bool()> m_cancelCheck;
    bool m_missing = false;
};
