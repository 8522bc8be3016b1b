#pragma once
#include <SDL_mixer.h>

#include <string>

#include "engine/core/Result.h"

namespace Desktop {

// SDL_mixer, loaded when the first sound plays rather than when the program starts: a start
// that plays nothing never maps it (nor the codec, synthesiser and sound server libraries it
// brings). Loaded once, by the file name of the library the program was built against, and kept
// for the process.
struct MixerLibrary {
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    int (*QuerySpec)(int* frequency, Uint16* format, int* channels) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int count) = nullptr;
    Mix_Chunk* (*QuickLoad_RAW)(Uint8* samples, Uint32 length) = nullptr;
    void (*FreeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int (*HaltChannel)(int channel) = nullptr;
    int (*Playing)(int channel) = nullptr;
    int (*Volume)(int channel, int volume) = nullptr;

    // The process's library, loaded on the first call; or why not
    // (the library that is missing, the function it lacks).
    static Engine::Result<const MixerLibrary*> Get();
    // Loads the library of this file name and looks up every function; false with the reason in
    // `error` when something is missing.
    bool Load(const char* fileName, std::string& error);
};

}  // namespace Desktop
