// Searches of the current remote directory: one listing fetched (MLSD
// where the server offers it, LIST otherwise), filtered by the mask, and
// walked entry by entry.
#include <ctime>

#include "ftp_session.h"
#include "platform/stop_request.h"

namespace {

// Gathers the listing bytes libcurl delivers through its write callback, up to
// kMaxFtpListingBytes.
struct ListingSink {
    std::string text;
    bool tooLarge = false;

    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self) {
        auto* sink = static_cast<ListingSink*>(self);
        const std::size_t bytes = size * count;
        // Returning fewer bytes than delivered makes libcurl abort the transfer with a write
        // error; tooLarge keeps the real reason.
        if (sink->text.size() + bytes > kMaxFtpListingBytes) {
            sink->tooLarge = true;
            return 0;
        }
        sink->text.append(data, bytes);
        return bytes;
    }
};

bool FetchListing(FtpState& state, FtpSession& session, FtpListingKind kind, std::string& text) {
    ListingSink sink;
    // The directory URL ends in '/', so libcurl lists it; the MLSD custom request below replaces
    // libcurl's own LIST command.
    if (!PrepareFtpRequest(state, session, FtpDirectoryUrl(session, session.directory)))
        return false;
    const CurlLibrary& curl = session.curl;
    CURL* handle = session.handle.Get();
    if (kind == FtpListingKind::kMlsd) curl.easySetopt(handle, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &ListingSink::OnData);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, &sink);
    const bool ok = PerformFtpRequest(state, session, "listing " + session.directory);
    // Set after PerformFtpRequest, so this text replaces the generic write error in lastError.
    if (sink.tooLarge)
        FtpFailed(state, "the listing of " + session.directory + " is larger than " +
                             std::to_string(kMaxFtpListingBytes >> 20) + " MiB");
    if (!ok) return false;
    text = std::move(sink.text);
    return true;
}

// MLSD first where FEAT named it; a server that then refuses it is asked
// for LIST (and not asked for MLSD again in this session).
bool ReadDirectory(FtpState& state, FtpSession& session, std::vector<FtpListEntry>& entries) {
    std::string text;
    FtpListingKind kind = FtpListingKind::kList;
    if (session.hasMlsd) {
        if (FetchListing(state, session, FtpListingKind::kMlsd, text)) {
            kind = FtpListingKind::kMlsd;
        } else {
            // A stopped request is not a refusal, so hasMlsd stays set.
            if (platform::StopRequested()) return false;
            // Any other MLSD failure switches this session to LIST from now on.
            session.hasMlsd = false;
        }
    }
    if (kind == FtpListingKind::kList && !FetchListing(state, session, kind, text)) return false;
    // The current time lets Unix lines without a year pick the right one.
    entries = ParseFtpListing(text, kind, std::time(nullptr));
    return true;
}

const FtpListEntry* CurrentEntry(FtpState& state) {
    FtpSession* session = ActiveSession(state);
    if (!session) return nullptr;
    const FtpSearch& search = session->search;
    // next is one past the current entry: after FtpGetFirstFile it is 1 and the current entry is
    // entries[0].
    if (!search.active || search.next == 0) {
        FtpFailed(state, "no search entry (FtpGetFirstFile)");
        return nullptr;
    }
    return &search.entries[search.next - 1];
}

}  // namespace

// '?' matches any one character and '*' any run, with case kept; an empty mask and "*.*" match
// everything, names without a dot included. On a mismatch the last '*' takes one more character
// and matching resumes: for "a*c" against "abc", '*' first takes nothing, then fails on 'b', then
// takes "b" and 'c' matches.
bool FtpMaskMatches(std::string_view name, std::string_view mask) {
    if (mask.empty() || mask == "*.*") return true;
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

int Ftp_GetFirstFileInDirectory(const std::string& mask, std::string& name) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    FtpSession* session = ActiveSession(state);
    if (!session) return 0;
    // The old search is cleared first, so a failed start leaves no search active.
    session->search = {};
    std::vector<FtpListEntry> entries;
    if (!ReadDirectory(state, *session, entries)) return 0;
    FtpSearch& search = session->search;
    for (FtpListEntry& entry : entries)
        if (FtpMaskMatches(entry.name, mask)) search.entries.push_back(std::move(entry));
    if (search.entries.empty())
        return FtpFailed(state, "nothing in " + session->directory + " matches " + mask);
    search.active = true;
    search.next = 1;
    name = search.entries.front().name;
    return 1;
}

int Ftp_GetNextFileInDirectory(std::string& name) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    FtpSession* session = ActiveSession(state);
    if (!session) return 0;
    FtpSearch& search = session->search;
    if (!search.active) return FtpFailed(state, "no search was started (FtpGetFirstFile)");
    // At the end the search stays active and the current entry stays the last one returned.
    if (search.next >= search.entries.size()) return FtpFailed(state, "no more entries");
    name = search.entries[search.next++].name;
    return 1;
}

int Ftp_IsDirectory() {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    const FtpListEntry* entry = CurrentEntry(state);
    // 0 both for a file and for no current entry; lastError is set only in the second case.
    return entry && entry->isDirectory ? 1 : 0;
}

int Ftp_GetFileSize(std::uint64_t& size) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    const FtpListEntry* entry = CurrentEntry(state);
    if (!entry) return 0;
    size = entry->size;
    return 1;
}

int Ftp_GetFileProperties(FtpListEntry& properties) {
    FtpState& state = TheFtpState();
    std::lock_guard lock(state.mutex);
    const FtpListEntry* entry = CurrentEntry(state);
    if (!entry) return 0;
    properties = *entry;
    return 1;
}
