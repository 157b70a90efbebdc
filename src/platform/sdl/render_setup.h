// The window's renderer: OpenGL (or whatever SDL picks first) on a real GPU, with its drawing
// paths warmed up before the game's first frame; SDL's software renderer where that GL is itself
// a software rasterizer (Mesa's llvmpipe or softpipe on a machine without a GPU driver), which
// draws the same pictures for a quarter of the CPU and a fraction of the memory.
#pragma once

#include <SDL.h>

namespace engine {

// Null when no renderer can be made; SDL_GetError says why.
SDL_Renderer* CreateGameRenderer(SDL_Window* window);

}  // namespace engine
