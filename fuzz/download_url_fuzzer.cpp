// A macro's URL reaches the download check before anything is sent: what it
// lets through has a known scheme and no control characters, and the name an
// existing file is moved aside to keeps the whole path; the URL as logs show
// it holds no control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/http_download.h"

namespace {

bool HasKnownScheme(const std::string& url) {
    const std::string head = url.substr(0, url.find("://"));
    std::string lower;
    for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "http" || lower == "https" || lower == "ftp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (CheckDownloadUrl(text).empty()) {
        if (!HasKnownScheme(text)) std::abort();
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    for (char c : UrlForDisplay(text))
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    const std::string aside = AsideName(text, 7);
    if (aside.size() != text.size() + 4 || aside.find(" (7)") == std::string::npos) std::abort();
    return 0;
}
