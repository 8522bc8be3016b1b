#pragma once
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "engine/core/Result.h"

namespace Desktop {

// SDL2, SDL_ttf and fontconfig, loaded when the window opens or text is first measured rather
// than when the program starts: `larkspur --version`, `--help` and a start that stops before
// either never map them, nor the fifty display, sound-server and codec libraries SDL2 brings.
// Loaded once, each by the file name of the library the program was built against, and kept for
// the process. Every call the desktop makes into them goes through Sdl().
#define LARKSPUR_SDL_FUNCTIONS(X)         \
    X(SDL_ConvertSurfaceFormat)           \
    X(SDL_CreateRGBSurfaceWithFormat)     \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_CreateRenderer)                 \
    X(SDL_CreateTextureFromSurface)       \
    X(SDL_CreateWindow)                   \
    X(SDL_DestroyRenderer)                \
    X(SDL_DestroyTexture)                 \
    X(SDL_DestroyWindow)                  \
    X(SDL_FreeSurface)                    \
    X(SDL_GetDisplayUsableBounds)         \
    X(SDL_GetError)                       \
    X(SDL_GetNumVideoDisplays)            \
    X(SDL_GetRendererInfo)                \
    X(SDL_GetRendererOutputSize)          \
    X(SDL_GetWindowFlags)                 \
    X(SDL_GetWindowPosition)              \
    X(SDL_GetWindowSize)                  \
    X(SDL_HasEvents)                      \
    X(SDL_InitSubSystem)                  \
    X(SDL_LoadBMP_RW)                     \
    X(SDL_LockSurface)                    \
    X(SDL_OpenURL)                        \
    X(SDL_PollEvent)                      \
    X(SDL_PushEvent)                      \
    X(SDL_QuitSubSystem)                  \
    X(SDL_RaiseWindow)                    \
    X(SDL_RenderClear)                    \
    X(SDL_RenderFillRect)                 \
    X(SDL_RenderGeometry)                 \
    X(SDL_RenderGetScale)                 \
    X(SDL_RenderGetViewport)              \
    X(SDL_RenderPresent)                  \
    X(SDL_RenderReadPixels)               \
    X(SDL_RenderSetClipRect)              \
    X(SDL_RenderSetLogicalSize)           \
    X(SDL_RenderSetScale)                 \
    X(SDL_RenderSetViewport)              \
    X(SDL_RestoreWindow)                  \
    X(SDL_RWFromFile)                     \
    X(SDL_SetHint)                        \
    X(SDL_SetRenderDrawBlendMode)         \
    X(SDL_SetRenderDrawColor)             \
    X(SDL_SetTextureBlendMode)            \
    X(SDL_SetTextureScaleMode)            \
    X(SDL_SetWindowFullscreen)            \
    X(SDL_SetWindowIcon)                  \
    X(SDL_SetWindowMinimumSize)           \
    X(SDL_ShowSimpleMessageBox)           \
    X(SDL_StartTextInput)                 \
    X(SDL_StopTextInput)                  \
    X(SDL_UnlockSurface)                  \
    X(SDL_WaitEventTimeout)

#define LARKSPUR_TTF_FUNCTIONS(X) \
    X(TTF_CloseFont)              \
    X(TTF_FontLineSkip)           \
    X(TTF_GlyphIsProvided32)      \
    X(TTF_Init)                   \
    X(TTF_OpenFont)               \
    X(TTF_Quit)                   \
    X(TTF_RenderUTF8_Blended)     \
    X(TTF_SetFontHinting)         \
    X(TTF_SizeUTF8)

#define LARKSPUR_FC_FUNCTIONS(X) \
    X(FcConfigSubstitute)        \
    X(FcDefaultSubstitute)       \
    X(FcFini)                    \
    X(FcFontMatch)               \
    X(FcInit)                    \
    X(FcPatternAddInteger)       \
    X(FcPatternAddString)        \
    X(FcPatternCreate)           \
    X(FcPatternDestroy)          \
    X(FcPatternGetString)        \
    X(FcStrCmpIgnoreCase)

struct SdlLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name declared, not an expression
#define LARKSPUR_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    LARKSPUR_SDL_FUNCTIONS(LARKSPUR_SDL_MEMBER)
    LARKSPUR_TTF_FUNCTIONS(LARKSPUR_SDL_MEMBER)
    LARKSPUR_FC_FUNCTIONS(LARKSPUR_SDL_MEMBER)
#undef LARKSPUR_SDL_MEMBER

    // The process's libraries, loaded on the first call; or why not
    // (the library that is missing, the function it lacks).
    static Engine::Result<const SdlLibrary*> Get();
};

// The loaded libraries; throws std::runtime_error saying why when they cannot be loaded (a
// caller that can do without them asks SdlLibrary::Get first).
const SdlLibrary& Sdl();

}  // namespace Desktop
