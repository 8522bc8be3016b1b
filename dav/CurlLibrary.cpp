/*
 * Opens libcurl at run time, looks up each function the sync uses and initialises it, so that
 * callers reach curl through the one table `Get` hands out.
 */
#include "dav/CurlLibrary.h"

#include <mutex>

#include "engine/device/LoadedLibrary.h"

#include "engine/store/Log.h"

namespace Larkspur::Sync {

bool CurlLibrary::Load(const char* fileName, std::string& error) {
    Engine::LoadedLibrary library;
    if (!library.Open(fileName, error)) return false;
    // The chain stops at the first name not found: the pointers after it stay null, so the table
    // is usable only after true.
    return library.Find("curl_global_init", globalInit, error) && library.Find("curl_easy_init", easyInit, error) &&
           library.Find("curl_easy_cleanup", easyCleanup, error) && library.Find("curl_easy_reset", easyReset, error) &&
           library.Find("curl_easy_setopt", easySetopt, error) &&
           library.Find("curl_easy_perform", easyPerform, error) &&
           library.Find("curl_easy_getinfo", easyGetinfo, error) &&
           library.Find("curl_easy_strerror", easyStrerror, error) &&
           library.Find("curl_slist_append", slistAppend, error) &&
           library.Find("curl_slist_free_all", slistFreeAll, error);
}

Engine::Result<const CurlLibrary*> CurlLibrary::Get() {
    return Engine::LoadOnce<CurlLibrary>([](CurlLibrary& library, std::string& why) {
        bool loaded = library.Load(LARKSPUR_LIBCURL_FILE, why);
        // Tested only after a full load, as `globalInit` may still be null otherwise; a failed
        // initialisation counts as not loaded.
        if (loaded && library.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            loaded = false;
            why = "it could not be initialised";
        }
        // On failure the short reason set above ends up as the tail of the full message.
        if (loaded) Engine::Log::Info(std::string("Loaded the library for sharing: ") + LARKSPUR_LIBCURL_FILE);
        else why = std::string("The library for sharing (") + LARKSPUR_LIBCURL_FILE + ") is not available: " + why;
        return loaded;
    });
}

}  // namespace Larkspur::Sync
