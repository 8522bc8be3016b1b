#include "desktop/SdlLibrary.h"

#include <stdexcept>

#include "engine/device/LoadedLibrary.h"

namespace Desktop {

namespace {

bool Load(SdlLibrary& l, std::string& error) {
    // SDL_ttf needs SDL2 and opens it itself (the same library: one is loaded per process).
    Engine::LoadedLibrary sdl, ttf, fc;
    constexpr auto kLazy = Engine::LoadedLibrary::Binding::Lazy;
    if (!sdl.Open(LARKSPUR_SDL2_FILE, error, kLazy) || !ttf.Open(LARKSPUR_SDL2_TTF_FILE, error, kLazy) ||
        !fc.Open(LARKSPUR_FONTCONFIG_FILE, error, kLazy))
        return false;
#define LARKSPUR_SDL_FIND(name) &&sdl.Find(#name, l.name, error)
#define LARKSPUR_TTF_FIND(name) &&ttf.Find(#name, l.name, error)
#define LARKSPUR_FC_FIND(name) &&fc.Find(#name, l.name, error)
    return true LARKSPUR_SDL_FUNCTIONS(LARKSPUR_SDL_FIND) LARKSPUR_TTF_FUNCTIONS(LARKSPUR_TTF_FIND)
        LARKSPUR_FC_FUNCTIONS(LARKSPUR_FC_FIND);
#undef LARKSPUR_SDL_FIND
#undef LARKSPUR_TTF_FIND
#undef LARKSPUR_FC_FIND
}

}  // namespace

Engine::Result<const SdlLibrary*> SdlLibrary::Get() {
    return Engine::LoadOnce<SdlLibrary>([](SdlLibrary& library, std::string& why) {
        const bool loaded = Load(library, why);
        if (!loaded)
            why = std::string("the window's libraries (") + LARKSPUR_SDL2_FILE + ", " + LARKSPUR_SDL2_TTF_FILE + ", " +
                  LARKSPUR_FONTCONFIG_FILE + ") are not available: " + why;
        return loaded;
    });
}

const SdlLibrary& Sdl() {
    // Asked at every call into the libraries: once loaded, only the static's guard is checked.
    static const SdlLibrary* const library = [] {
        const Engine::Result<const SdlLibrary*> l = SdlLibrary::Get();
        if (!l) throw std::runtime_error(l.reason());
        return *l;
    }();
    return *library;
}

}  // namespace Desktop
