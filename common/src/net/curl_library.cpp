/*
 * Opens libcurl's functions from the optionally loaded library. Curl() keeps the result in a
 * function-local static, so loading and global initialisation happen once, on the first call.
 * Callers check Usable() and report problem when it is false.
 */
#include "curl_library.h"

#include "platform/dynamic_library.h"

namespace {

// The candidate names handed to the optional loader.
const std::vector<std::string> kCurlLibraryNames = {"libcurl.so.4", "libcurl.so"};

CurlLibrary LoadCurl(const platform::DynamicLibrary& library) {
    CurlLibrary curl;
    if (!library.Loaded()) {
        curl.problem = "libcurl is not installed (" + library.LastError() + ")";
        return curl;
    }
    curl.globalInit = library.Function<decltype(curl.globalInit)>("curl_global_init");
    curl.easyInit = library.Function<decltype(curl.easyInit)>("curl_easy_init");
    curl.easySetopt = library.Function<decltype(curl.easySetopt)>("curl_easy_setopt");
    curl.easyPerform = library.Function<decltype(curl.easyPerform)>("curl_easy_perform");
    curl.easyCleanup = library.Function<decltype(curl.easyCleanup)>("curl_easy_cleanup");
    curl.easyGetinfo = library.Function<decltype(curl.easyGetinfo)>("curl_easy_getinfo");
    curl.easyStrerror = library.Function<decltype(curl.easyStrerror)>("curl_easy_strerror");
    curl.slistAppend = library.Function<decltype(curl.slistAppend)>("curl_slist_append");
    curl.slistFreeAll = library.Function<decltype(curl.slistFreeAll)>("curl_slist_free_all");
    curl.easyReset = library.Function<decltype(curl.easyReset)>("curl_easy_reset");
    curl.easyEscape = library.Function<decltype(curl.easyEscape)>("curl_easy_escape");
    curl.free = library.Function<decltype(curl.free)>("curl_free");
    // Any function that could not be found makes the library unusable as a whole.
    if (!curl.Usable()) {
        curl.problem = "libcurl lacks a function the suite needs";
        return curl;
    }
    if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        curl.problem = "libcurl could not be initialised";
        // Clearing easyInit makes Usable() false, so callers refuse to use a library that failed
        // to initialise.
        curl.easyInit = nullptr;
    }
    return curl;
}

}  // namespace

bool CurlLibrary::Usable() const {
    return globalInit && easyInit && easySetopt && easyPerform && easyCleanup && easyGetinfo &&
           easyStrerror && slistAppend && slistFreeAll && easyReset && easyEscape && free;
}

const CurlLibrary& Curl() {
    // C++ initialises a function-local static once, even when several threads call at the same
    // time.
    static const CurlLibrary curl = LoadCurl(platform::OptionalLibrary(kCurlLibraryNames));
    return curl;
}
