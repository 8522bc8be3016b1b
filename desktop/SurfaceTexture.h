#pragma once
#include <SDL.h>

#include "desktop/SdlHandles.h"
#include "desktop/SdlLibrary.h"

namespace Desktop {

// Turns a drawn surface into a texture that blends and scales smoothly; the surface goes.
// Gives the texture's size through w and h (0 when the texture could not be made).
inline TextureHandle TextureFromSurface(SDL_Renderer* renderer, SurfaceHandle surface, int& w, int& h) {
    w = h = 0;
    if (!surface) return nullptr;
    TextureHandle texture(Sdl().SDL_CreateTextureFromSurface(renderer, surface.get()));
    if (texture) {
        w = surface->w;
        h = surface->h;
        Sdl().SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        Sdl().SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
    return texture;
}

}  // namespace Desktop
