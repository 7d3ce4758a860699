#pragma once
// CInternetDownloadFile: downloads a URL (http, https, ftp) into a file.
// The data goes to a temporary file beside the target and replaces it only
// once complete, so a failed or aborted download leaves the old file as it
// was. SetAbort (from another thread: a dialog's Cancel) ends a running
// download with kAborted; so does a stop request.
#include <atomic>

#include "common/http_download.h"
#include "scheduler/actions/base_action.h"

class CInternetDownloadFile : public CBaseAction {
    VESK_DECLARE_SERIAL(CInternetDownloadFile)
  public:
    enum Result : std::uint32_t {
        kSuccess = 0,
        kOpenFailure = 1,  // bad URL, no connection, HTTP error, broken transfer
        kFileFailure = 2,  // the local file could not be written
        kFileExists = 3,   // ExistingTarget::kKeep and the file is there
        kNoTransport = 4,  // libcurl cannot be loaded
        kAborted = 99998,
    };

    CInternetDownloadFile() = default;
    CInternetDownloadFile(const CInternetDownloadFile& other);
    CInternetDownloadFile& operator=(const CInternetDownloadFile& other);

    std::string GetTypeAsString() const override { return "Internet File"; }
    std::string GetDescription() const override {
        return "Download from " + m_strURL + " to file " + m_strFileName;
    }
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CInternetDownloadFile>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;
    int IsRunning() const override { return m_bRunning.load() ? 1 : 0; }
    void SetAbort(int value) override;

    void SetURL(const std::string& url) { m_strURL = url; }
    void SetFileName(const std::string& file) { m_strFileName = file; }
    const std::string& GetURL() const { return m_strURL; }
    const std::string& GetFileName() const { return m_strFileName; }
    // Not stored: what the next Run does with a file already there
    // (default: replace it).
    void SetExisting(ExistingTarget existing) { m_existing = existing; }
    // Not stored: seconds to connect and the longest silence mid-transfer
    // (default: the "Download" settings' Timeout).
    void SetTimeoutSeconds(long seconds) { m_timeoutSeconds = seconds; }

    // The running (or last) download's bytes so far and size (-1: unknown).
    std::uint64_t BytesReceived() const { return m_progress.received.load(); }
    std::int64_t BytesTotal() const { return m_progress.total.load(); }
    // Why the last Run failed (empty after a success).
    const std::string& GetProblem() const { return m_strProblem; }
    // Kept aside by ExistingTarget::kMoveAside in the last Run.
    const std::string& GetMovedAside() const { return m_strMovedAside; }

  private:
    void Finish(const DownloadOutcome& outcome, const std::string& url);

    std::string m_strURL;
    std::string m_strFileName;
    ExistingTarget m_existing = ExistingTarget::kReplace;
    long m_timeoutSeconds = 0;
    std::uint32_t m_dwResult = kNotRun;
    std::string m_strProblem;
    std::string m_strMovedAside;
    DownloadProgress m_progress;
    std::atomic<bool> m_bRunning{false};
};
