# The game's source lists, one place for the desktop build (CMakeLists.txt) and the web build
# (tools/web/CMakeLists.txt). Include it after setting LITTLEHOUSE_ROOT to the repository's root.

# The engine: scene tree, frame loop, scene files, headless runtime and scripted play.
file(GLOB LITTLEHOUSE_ENGINE_SOURCES CONFIGURE_DEPENDS
  ${LITTLEHOUSE_ROOT}/src/platform/*.cpp ${LITTLEHOUSE_ROOT}/src/platform/headless/*.cpp
  ${LITTLEHOUSE_ROOT}/src/platform/play/*.cpp)

# The game's scripts, room by room.
file(GLOB LITTLEHOUSE_GAME_SOURCES CONFIGURE_DEPENDS
  ${LITTLEHOUSE_ROOT}/src/shell/*.cpp ${LITTLEHOUSE_ROOT}/src/kitchen/*.cpp
  ${LITTLEHOUSE_ROOT}/src/living_room/*.cpp ${LITTLEHOUSE_ROOT}/src/bedroom/*.cpp
  ${LITTLEHOUSE_ROOT}/src/game/*.cpp)

# The SDL2 window front end. The files whose stack frames the browser's main loop keeps (from
# RunWindow to the loop) are listed apart: the web build compiles them with main.cpp, without
# exception support (see window_web.cpp).
file(GLOB LITTLEHOUSE_WINDOW_SOURCES CONFIGURE_DEPENDS ${LITTLEHOUSE_ROOT}/src/platform/sdl/*.cpp)
set(LITTLEHOUSE_WINDOW_LOOP_SOURCES ${LITTLEHOUSE_ROOT}/src/platform/sdl/window.cpp
  ${LITTLEHOUSE_ROOT}/src/platform/sdl/window_loop.cpp
  ${LITTLEHOUSE_ROOT}/src/platform/sdl/window_web.cpp)
list(REMOVE_ITEM LITTLEHOUSE_WINDOW_SOURCES ${LITTLEHOUSE_WINDOW_LOOP_SOURCES})

set(LITTLEHOUSE_MAIN_SOURCE ${LITTLEHOUSE_ROOT}/src/main.cpp)
