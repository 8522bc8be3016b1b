#pragma once
#include <curl/curl.h>

#include <string>

#include "engine/core/Result.h"

namespace Larkspur::Sync {

// libcurl, loaded when the first WebDAV client is made rather than when the program starts: a
// family that does not share its charts never maps it (nor the TLS, Kerberos and LDAP libraries
// it brings), and the app starts with less to load. Loaded once and kept for the process.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    void (*easyReset)(CURL* handle) = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;

    // The process's library, loaded and initialised on the first call; or why not
    // (the library that is missing, the function it lacks).
    static Engine::Result<const CurlLibrary*> Get();
    // Loads the library of this file name (for Get, the one the program was built against) and
    // looks up every function; false with the reason in `error` when something is missing.
    bool Load(const char* fileName, std::string& error);
};

}  // namespace Larkspur::Sync
