#pragma once
// libcurl, opened on first use through the suite's optional-library loader:
// a program that never mails, downloads or talks FTP never loads it.
#include <curl/curl.h>

#include <string>

struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_escape) easyEscape = nullptr;
    decltype(&curl_free) free = nullptr;

    bool Usable() const;
    // Why the library is not usable (for the error log).
    std::string problem;
};

// The process's libcurl, initialised once; check Usable() before use.
const CurlLibrary& Curl();

// One easy handle, cleaned up (which ends the session: QUIT) on destruction.
class CurlHandle {
  public:
    explicit CurlHandle(const CurlLibrary& curl) : m_curl(curl), m_handle(curl.easyInit()) {}
    ~CurlHandle() { Reset(); }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* Get() const { return m_handle; }
    void Reset() {
        if (m_handle) m_curl.easyCleanup(m_handle);
        m_handle = nullptr;
    }

  private:
    const CurlLibrary& m_curl;
    CURL* m_handle;
};

class CurlList {
  public:
    explicit CurlList(const CurlLibrary& curl) : m_curl(curl) {}
    ~CurlList() {
        if (m_list) m_curl.slistFreeAll(m_list);
    }
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
    bool Append(const std::string& text) {
        curl_slist* grown = m_curl.slistAppend(m_list, text.c_str());
        if (grown) m_list = grown;
        return grown != nullptr;
    }
    curl_slist* Get() const { return m_list; }

  private:
    const CurlLibrary& m_curl;
    curl_slist* m_list = nullptr;
};
