# Draws the launch scene without any display and checks the picture.
# Inputs: GAME, CHECK, OUT, WIDTH, HEIGHT.
file(REMOVE ${OUT})
# The offscreen video driver needs no X server; the software renderer needs no GPU or GL.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_RENDER_DRIVER} software)
execute_process(COMMAND ${GAME} --screenshot ${OUT} --frames 30 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "littlehouse --screenshot exited with ${rc}")
endif()
execute_process(COMMAND ${CHECK} ${OUT} ${WIDTH} ${HEIGHT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screenshot is not a drawn scene")
endif()
