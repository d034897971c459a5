# kolva started by its bare name through PATH, as a user starts it: kolva.cfg is read from the
# folder of the program file, never the root folder. A copy outside the build tree keeps
# kolvastat in the state folder, never beside itself.
# Variables: KOLVA, FIXTURES (the kolva_fixtures helper).
string(RANDOM LENGTH 8 tag)
set(top "/tmp/kolva-path-${tag}")  # short, so that the program's folder fits its 80-byte buffer
file(MAKE_DIRECTORY "${top}/bin" "${top}/work")
file(COPY "${KOLVA}" DESTINATION "${top}/bin")
get_filename_component(name "${KOLVA}" NAME)
execute_process(COMMAND "${FIXTURES}" make "${top}/machine.img" driver RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  file(REMOVE_RECURSE "${top}")
  message(FATAL_ERROR "could not make the machine image (${made})")
endif()
file(WRITE "${top}/input.txt" "key esc\n")
file(WRITE "${top}/bin/kolva.cfg" "WindowColor = 1,2,3\n")
execute_process(
  COMMAND sh -c "PC98_MACHINE='${top}/machine.img' PC98_DISPLAY=none \
PC98_INPUT='${top}/input.txt' HOME='${top}/home' XDG_STATE_HOME='${top}/state' \
PATH='${top}/bin':\"$PATH\" exec ${name} -d colours.kcf"
  WORKING_DIRECTORY "${top}/work" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(state_beside FALSE)
if(EXISTS "${top}/bin/kolvastat")
  set(state_beside TRUE)
endif()
set(state_written FALSE)
if(EXISTS "${top}/state/kolva/kolvastat")
  set(state_written TRUE)
endif()
file(REMOVE_RECURSE "${top}")

set(problems)
if(NOT status EQUAL 0)
  list(APPEND problems "exit status ${status}")
endif()
string(FIND "${err}" "WindowColor = 1,2,3" config_read)
if(config_read EQUAL -1)
  list(APPEND problems "kolva.cfg beside the program was not read")
endif()
string(FIND "${err}" "``${top}/state/kolva/kolvastat'' open error!" state_named)
if(state_named EQUAL -1)
  list(APPEND problems "the missing state file was not looked for in the state folder")
endif()
if(NOT state_written)
  list(APPEND problems "kolvastat was not written to the state folder")
endif()
if(state_beside)
  list(APPEND problems "a copy outside the build tree wrote kolvastat beside itself")
endif()
if(problems)
  string(REPLACE ";" "\n" problems "${problems}")
  message(FATAL_ERROR "${problems}\n--- stderr:\n${err}")
endif()
