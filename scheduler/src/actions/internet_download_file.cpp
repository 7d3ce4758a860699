/*
 * Downloads a URL into a file as a scheduled action. Run translates the stored URL and file name
 * and builds a DownloadRequest with the configured CA file and timeout. It hands that request,
 * with m_progress, to DownloadToFile, and Finish turns the outcome into the stored result and a
 * log line. SetAbort also sets m_progress.cancel, so a download already running can see the
 * request.
 */
#include "scheduler/actions/internet_download_file.h"

VESK_IMPLEMENT_SERIAL(CInternetDownloadFile, CBaseAction, 1);

CInternetDownloadFile::CInternetDownloadFile(const CInternetDownloadFile& other)
    : CBaseAction(other), m_strURL(other.m_strURL), m_strFileName(other.m_strFileName) {}

CInternetDownloadFile& CInternetDownloadFile::operator=(const CInternetDownloadFile& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        m_strURL = other.m_strURL;
        m_strFileName = other.m_strFileName;
    }
    return *this;
}

void CInternetDownloadFile::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.String(m_strURL);
    ar.String(m_strFileName);
}

std::string CInternetDownloadFile::GetLastResultAsString() const {
    switch (m_dwResult) {
        case kSuccess:
            return "Success";
        case kAborted:
            return "Aborted";
        case kNotRun:
            return "None";
        default:
            return "Error";
    }
}

void CInternetDownloadFile::SetAbort(int value) {
    CBaseAction::SetAbort(value);
    // Keeps the cancel flag in m_progress matched with the base action's abort state.
    m_progress.cancel = value != 0;
}

void CInternetDownloadFile::Finish(const DownloadOutcome& outcome, const std::string& url) {
    // The problem text and the moved-aside name are kept for every outcome, including success.
    m_strProblem = outcome.problem;
    m_strMovedAside = outcome.movedAside;
    // Done and aborted return early; every failure status falls through to one log line below.
    switch (outcome.status) {
        case DownloadStatus::kDone:
            m_dwResult = kSuccess;
            return;
        case DownloadStatus::kAborted:
            m_dwResult = kAborted;
            LogError("Download of " + url + " aborted by user");
            return;
        case DownloadStatus::kFileFailed:
            m_dwResult = kFileFailure;
            break;
        case DownloadStatus::kTargetExists:
            m_dwResult = kFileExists;
            break;
        case DownloadStatus::kNoTransport:
            m_dwResult = kNoTransport;
            break;
        case DownloadStatus::kBadUrl:
        case DownloadStatus::kTransferFailed:
            m_dwResult = kOpenFailure;
            break;
    }
    // Only a bad URL or a failed transfer is logged with the URL in front; other failures log the
    // problem text alone.
    if (m_dwResult == kOpenFailure)
        LogError("Error openning URL " + url + ": " + outcome.problem);
    else
        LogError(outcome.problem);
}

void CInternetDownloadFile::Run() {
    m_bRunning = true;
    // An abort set before Run starts is carried into the download at once.
    m_progress.cancel = IsAbort() != 0;
    const std::string url = TranslateString(m_strURL, false);
    DownloadRequest request;
    request.url = url;
    request.file = TranslateString(m_strFileName, false);
    request.existing = m_existing;
    request.caFile = LoadDownloadCaFile();
    // A positive timeout stored on the action wins; otherwise the configured timeout is loaded.
    request.timeoutSeconds = m_timeoutSeconds > 0 ? m_timeoutSeconds : LoadDownloadTimeoutSeconds();
    // The request carries the full URL, while UrlForDisplay's form is used only in log lines.
    Finish(DownloadToFile(request, m_progress), UrlForDisplay(url));
    m_bRunning = false;
}
