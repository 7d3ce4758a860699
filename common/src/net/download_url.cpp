/*
 * Checks a URL before a download and gives a form that is fit to show. CheckDownloadUrl returns an
 * empty string when the URL is accepted, or the reason it is not. UrlForDisplay hides a password
 * and control characters.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "common/http_download.h"

namespace {

constexpr std::array<std::string_view, 3> kDownloadSchemes = {"http", "https", "ftp"};
constexpr std::string_view kSchemeEnd = "://";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The host part: after "scheme://" and any "user@", up to the path.
std::string_view Authority(std::string_view rest) {
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    return authority;
}

}  // namespace

std::string UrlForDisplay(const std::string& url) {
    std::string shown = url;
    const std::size_t schemeEnd = shown.find(kSchemeEnd);
    if (schemeEnd != std::string::npos) {
        const std::size_t start = schemeEnd + kSchemeEnd.size();
        const std::size_t end = shown.find_first_of("/?#", start);
        const std::size_t at = shown.rfind('@', end == std::string::npos ? shown.size() : end);
        const std::size_t colon = shown.find(':', start);
        if (at != std::string::npos && at >= start && colon < at)
            shown.replace(colon + 1, at - colon - 1, "***");
    }
    // Replacing control characters keeps a shown URL to one line.
    std::replace_if(shown.begin(), shown.end(), IsControl, '?');
    return shown;
}

std::string CheckDownloadUrl(const std::string& url) {
    if (url.empty()) return "the URL is empty";
    if (std::any_of(url.begin(), url.end(), IsControl))
        return "the URL holds a control character (a line break or tab)";
    const std::size_t schemeEnd = url.find(kSchemeEnd);
    if (schemeEnd == std::string::npos)
        return "the URL names no scheme (http://, https://, ftp://)";
    const std::string scheme = Lower(std::string_view(url).substr(0, schemeEnd));
    if (std::find(kDownloadSchemes.begin(), kDownloadSchemes.end(), scheme) ==
        kDownloadSchemes.end())
        return "the scheme \"" + scheme + "\" is not downloaded (only http, https and ftp)";
    const std::string_view authority =
        Authority(std::string_view(url).substr(schemeEnd + kSchemeEnd.size()));
    // An authority of ":8080" has a port but no host.
    if (authority.empty() || authority.front() == ':') return "the URL names no host";
    if (authority.find(' ') != std::string_view::npos) return "the URL's host holds a blank";
    return {};
}
