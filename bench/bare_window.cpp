// The floor for start-up measurements: a window of the game's size with a renderer made the way
// the game makes its own, cleared every frame and nothing else. With LITTLEHOUSE_FIRST_FRAME_FILE
// set, the wall-clock time of the first presented frame is written there, as the game does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void ReportFirstFrame() {
  const char* file = std::getenv("LITTLEHOUSE_FIRST_FRAME_FILE");
  if (!file || !*file) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (FILE* f = std::fopen(file, "w")) {
    std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fclose(f);
  }
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_DisplayMode mode{};
  const int refresh =
      SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const double framePeriod = 1.0 / refresh;
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());

  bool open = true, first = true;
  while (open) {
    const Uint64 start = SDL_GetPerformanceCounter();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) open = false;
    SDL_SetRenderDrawColor(renderer, 232, 224, 240, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (first) {
      ReportFirstFrame();
      first = false;
    }
    // As the game does: a present that returns at once did not wait for vsync, so wait here.
    const double spent = double(SDL_GetPerformanceCounter() - start) / ticksPerSecond;
    if (spent < framePeriod / 2) SDL_Delay(static_cast<Uint32>((framePeriod - spent) * 1000));
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
