# Two launches of the game's executable sharing a progress folder: the first bakes the cake and
# quits, the second shows its sticker on the hub. The folder is removed whatever happens.
# Inputs: GAME, PLAYS (this folder), DIR (the progress folder to use).
file(REMOVE_RECURSE ${DIR})
set(failed "")
foreach(play bake_cake_and_quit sticker_on_hub)
  execute_process(COMMAND ${GAME} --data ${DIR} --play ${PLAYS}/${play}.play
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    set(failed "${play}.play exited with ${rc}:\n${out}${err}")
    break()
  endif()
endforeach()
if(failed STREQUAL "" AND NOT EXISTS ${DIR}/progress.txt)
  set(failed "no record was written in ${DIR}")
endif()
file(REMOVE_RECURSE ${DIR})
if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
