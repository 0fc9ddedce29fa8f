# cmake -DMAN=man -DPAGE=page.1.gz -P ManPageWarnings.cmake
# Formats the page the way lintian does and fails on any warning from groff.
execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l -Tutf8 -Z ${PAGE}
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code STREQUAL "0" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PAGE} (exit code ${code}):\n${err}")
endif()
