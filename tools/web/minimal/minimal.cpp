// The yardstick for the web build's figures (tools/web/measure.sh): the smallest SDL2 program for
// the browser that draws one PNG, built with the game's libraries and link flags.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;

void Frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, picture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  static bool first = true;
  if (first) EM_ASM({ window.firstFrame = performance.now(); });
  first = false;
}

}  // namespace

int main() {
  SDL_Init(SDL_INIT_VIDEO);
  IMG_Init(IMG_INIT_PNG);
  SDL_Window* window = SDL_CreateWindow("minimal", 0, 0, 1280, 800, SDL_WINDOW_RESIZABLE);
  renderer = SDL_CreateRenderer(window, -1, 0);
  picture = IMG_LoadTexture(renderer, "/picture.png");
  emscripten_set_main_loop(Frame, 0, 1);
}
