#pragma once
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "engine/core/Result.h"

namespace Engine {

// A system library opened when it is first needed (so a start maps only what it uses), by the
// file name of the one the program was built against, and kept open for the process's life: its
// functions may be in use on any thread until the end.
class LoadedLibrary {
public:
    // How its calls are bound: all at once as it opens (a missing function is told then), or
    // each at its first call, as the system built it to be bound when a program links it (a
    // library of a thousand functions and fifty libraries of its own, of which a program calls
    // a few dozen, is bound in a fraction of the time).
    enum class Binding { Now, Lazy };

    // Opens it; false with the loader's reason in `error`.
    bool Open(const char* fileName, std::string& error, Binding binding = Binding::Now) {
        handle_ = ::dlopen(fileName, (binding == Binding::Now ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
        if (handle_) return true;
        const char* why = ::dlerror();
        error = why ? why : std::string("cannot open ") + fileName;
        return false;
    }

    // Finds one of its functions as `out`; false, saying which is missing, when it has none such.
    template <typename F>
    bool Find(const char* name, F& out, std::string& error) const {
        void* symbol = handle_ ? ::dlsym(handle_, name) : nullptr;
        if (!symbol) {
            error = std::string("it has no ") + name;
            return false;
        }
        out = reinterpret_cast<F>(symbol);
        return true;
    }

private:
    void* handle_ = nullptr;
};

// The process's one `L` (a library's table of functions), loaded on the first call from any
// thread by `load(library, why)` (true, or false with the reason in `why`) and kept: the library,
// or why it is not there, now and at every later call.
template <typename L, typename Load>
Result<const L*> LoadOnce(Load load) {
    static std::once_flag once;
    static L library;
    static bool loaded = false;
    static std::string why;
    std::call_once(once, [&] { loaded = load(library, why); });
    if (!loaded) return Result<const L*>::Failure(why);
    return &library;
}

}  // namespace Engine
