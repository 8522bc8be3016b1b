#include "desktop/MixerLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace Desktop {

namespace {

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

bool MixerLibrary::Load(const char* fileName, std::string& error) {
    void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        error = why ? why : std::string("cannot open ") + fileName;
        return false;
    }
    // Kept open for the process's life: the audio thread plays from it.
    return Find(library, "Mix_OpenAudio", OpenAudio, error) && Find(library, "Mix_QuerySpec", QuerySpec, error) &&
           Find(library, "Mix_CloseAudio", CloseAudio, error) &&
           Find(library, "Mix_AllocateChannels", AllocateChannels, error) &&
           Find(library, "Mix_QuickLoad_RAW", QuickLoad_RAW, error) &&
           Find(library, "Mix_FreeChunk", FreeChunk, error) &&
           Find(library, "Mix_PlayChannelTimed", PlayChannelTimed, error) &&
           Find(library, "Mix_HaltChannel", HaltChannel, error) && Find(library, "Mix_Playing", Playing, error) &&
           Find(library, "Mix_Volume", Volume, error);
}

const MixerLibrary* MixerLibrary::Get(std::string* error) {
    static std::once_flag once;
    static MixerLibrary library;
    static bool loaded = false;
    static std::string why;
    std::call_once(once, [] {
        loaded = library.Load(LARKSPUR_MIXER_FILE, why);
        if (!loaded) why = std::string("the library for sound (") + LARKSPUR_MIXER_FILE + ") is not available: " + why;
    });
    if (!loaded && error) *error = why;
    return loaded ? &library : nullptr;
}

}  // namespace Desktop
