// Replaced by the SDL2 front end.
#include "platform/sdl/window.h"

#include <iostream>

namespace engine {

int RunWindow(GameData&, const WindowOptions&) {
  std::cerr << "littlehouse: the window is not built yet\n";
  return 2;
}

}  // namespace engine
