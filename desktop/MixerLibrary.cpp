/*
 * Fills the table of SDL_mixer functions by looking each one up by name in the library file, and
 * hands out one shared table through LoadOnce.
 */
#include "desktop/MixerLibrary.h"

#include <mutex>

#include "engine/device/LoadedLibrary.h"

namespace Desktop {

// The && chain stops at the first name not found, leaving the pointers after it null, so the table
// may be used only when this returns true.
bool MixerLibrary::Load(const char* fileName, std::string& error) {
    Engine::LoadedLibrary library;
    if (!library.Open(fileName, error)) return false;
    return library.Find("Mix_OpenAudio", OpenAudio, error) && library.Find("Mix_QuerySpec", QuerySpec, error) &&
           library.Find("Mix_CloseAudio", CloseAudio, error) &&
           library.Find("Mix_AllocateChannels", AllocateChannels, error) &&
           library.Find("Mix_QuickLoad_RAW", QuickLoad_RAW, error) && library.Find("Mix_FreeChunk", FreeChunk, error) &&
           library.Find("Mix_PlayChannelTimed", PlayChannelTimed, error) &&
           library.Find("Mix_HaltChannel", HaltChannel, error) && library.Find("Mix_Playing", Playing, error) &&
           library.Find("Mix_Volume", Volume, error);
}

Engine::Result<const MixerLibrary*> MixerLibrary::Get() {
    return Engine::LoadOnce<MixerLibrary>([](MixerLibrary& library, std::string& why) {
        const bool loaded = library.Load(LARKSPUR_MIXER_FILE, why);
        // The old reason is read before why is overwritten, so the message names the file first
        // and then the cause.
        if (!loaded) why = std::string("the library for sound (") + LARKSPUR_MIXER_FILE + ") is not available: " + why;
        return loaded;
    });
}

}  // namespace Desktop
