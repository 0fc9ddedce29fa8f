# cmake -DPROGRAM=... -DARGUMENT=... -DEXPECTED=regex -P RunWithoutDisplay.cmake
# Runs the program as on a machine with no display at all and wants exit code
# 0, the expected standard output and nothing on standard error.
execute_process(COMMAND env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE
                        ${PROGRAM} ${ARGUMENT}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} without a display ended with ${code}:\n${out}${err}")
endif()
if(NOT out MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} printed\n${out}\nnot matching ${EXPECTED}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} wrote on standard error:\n${err}")
endif()
