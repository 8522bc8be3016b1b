#pragma once
#include <SDL.h>

namespace Desktop {

// Turns a drawn surface into a texture that blends and scales smoothly, and frees the surface.
// Gives the texture's size through w and h (0 when the texture could not be made).
inline SDL_Texture* TextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface, int& w, int& h) {
    w = h = 0;
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture) {
        w = surface->w;
        h = surface->h;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace Desktop
