# A window resized from one shape to another draws what a fresh start at the new shape draws.
# Inputs: GAME, MATCH, DIR, SCENE, FROM (WxH), TO (WxH), TAPS (;-list of object paths, optional).
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_RENDER_DRIVER} software)
set(tapArgs)
foreach(tap ${TAPS})
  list(APPEND tapArgs --tap ${tap})
endforeach()
string(MAKE_C_IDENTIFIER "${SCENE}_${FROM}_${TO}" stem)
set(resized ${DIR}/${stem}_resized.png)
set(fresh ${DIR}/${stem}_fresh.png)
file(REMOVE ${resized} ${fresh})
execute_process(COMMAND ${GAME} --scene ${SCENE} --size ${FROM} --resize ${TO} ${tapArgs}
                        --screenshot ${resized} --frames 120 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the resized window exited with ${rc}")
endif()
# Resized halfway, at frame 60: the fresh start opens at the new shape and plays the same frames.
execute_process(COMMAND ${GAME} --scene ${SCENE} --size ${TO} ${tapArgs}
                        --screenshot ${fresh} --frames 120 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fresh start exited with ${rc}")
endif()
execute_process(COMMAND ${MATCH} ${resized} ${fresh} RESULT_VARIABLE rc)
file(REMOVE ${resized} ${fresh})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the resized window does not draw what a fresh start at ${TO} draws")
endif()
