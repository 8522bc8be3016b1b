/*
 * Opens libcurl at run time and fills a table of function pointers that callers use in place of
 * linked functions. Get runs Load and curl's global setup once per process, then hands out the
 * same table or the same failure reason.
 */
#include "dav/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/store/Log.h"

namespace Larkspur::Sync {

namespace {

// F is deduced from the field being filled, so the symbol is cast to that field's signature.
// Nothing checks that name and field belong together.
template <typename F>
bool Find(void* library, const char* name, F& out, std::string& error) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        error = std::string("it has no ") + name;
        return false;
    }
    out = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

bool CurlLibrary::Load(const char* fileName, std::string& error) {
    // RTLD_NOW resolves symbols here, so a missing one fails the load and not a later call.
    void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        error = why ? why : std::string("cannot open ") + fileName;
        return false;
    }
    // Kept open for the process's life: its functions may be in use on the sync's thread.
    return Find(library, "curl_global_init", globalInit, error) && Find(library, "curl_easy_init", easyInit, error) &&
           Find(library, "curl_easy_cleanup", easyCleanup, error) &&
           Find(library, "curl_easy_reset", easyReset, error) && Find(library, "curl_easy_setopt", easySetopt, error) &&
           Find(library, "curl_easy_perform", easyPerform, error) &&
           Find(library, "curl_easy_getinfo", easyGetinfo, error) &&
           Find(library, "curl_easy_strerror", easyStrerror, error) &&
           Find(library, "curl_slist_append", slistAppend, error) &&
           Find(library, "curl_slist_free_all", slistFreeAll, error);
}

const CurlLibrary* CurlLibrary::Get(std::string* error) {
    static std::once_flag once;
    static CurlLibrary library;
    static bool loaded = false;
    static std::string why;
    // Callers arriving together wait for the first to finish. A failure is remembered too and not
    // tried again.
    std::call_once(once, [] {
        loaded = library.Load(LARKSPUR_LIBCURL_FILE, why);
        if (loaded && library.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            loaded = false;
            why = "it could not be initialised";
        }
        if (loaded) Engine::Log::Info(std::string("Loaded the library for sharing: ") + LARKSPUR_LIBCURL_FILE);
        else why = std::string("The library for sharing (") + LARKSPUR_LIBCURL_FILE + ") is not available: " + why;
    });
    if (!loaded && error) *error = why;
    return loaded ? &library : nullptr;
}

}  // namespace Larkspur::Sync
