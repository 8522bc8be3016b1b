#pragma once
#include <memory>

#include <SDL.h>
#include <SDL_ttf.h>
#include "desktop/SdlLibrary.h"

namespace Desktop {

// Frees each kind of SDL handle the desktop keeps with the call SDL pairs with its creation.
struct SdlFree {
    void operator()(SDL_Window* p) const { Sdl().SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { Sdl().SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { Sdl().SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { Sdl().SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { Sdl().TTF_CloseFont(p); }
};

// Owning SDL handles: each frees its object when it goes. A texture must go before its renderer,
// a font before TTF_Quit: the owners keep that order.
using WindowHandle = std::unique_ptr<SDL_Window, SdlFree>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlFree>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlFree>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlFree>;
using FontHandle = std::unique_ptr<TTF_Font, SdlFree>;

}  // namespace Desktop
