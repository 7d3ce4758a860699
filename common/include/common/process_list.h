#pragma once
// A snapshot of the running processes, walked with a cursor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CProcess {
    std::uint32_t m_dwProcessId = 0;
    std::string m_strExeFile;      // executable path
    std::string m_strCommandName;  // argv[0] as started
};

class CProcessList {
  public:
    virtual ~CProcessList() = default;
    // The list for this system (read from /proc).
    static std::unique_ptr<CProcessList> Create();

    // Refills the list with the running processes and rewinds the cursor.
    virtual bool SnapShot();
    // The next process, or null at the end.
    virtual const CProcess* GetNextProcess();

  protected:
    std::vector<CProcess> m_processes;
    std::size_t m_nCursor = 0;
};
