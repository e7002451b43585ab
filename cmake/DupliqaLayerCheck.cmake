# One layer check (see dupliqa_add_layer_checks): compiles `#include "HEADER"` with the include
# folders listed in FLAGS and compares the result with OUTCOME ("compiles" or "missing").
# A failure for any other reason than the header not being found fails the check too, so a broken
# set of flags cannot pass as a refused include.
foreach(variable COMPILER FLAGS HEADER OUTCOME WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} not given")
    endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
if(HEADER MATCHES "^<")
    set(line "#include ${HEADER}")
else()
    set(line "#include \"${HEADER}\"")
endif()
file(WRITE "${WORK}/probe.cpp" "${line}\n")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only "@${FLAGS}" "${WORK}/probe.cpp"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

string(REGEX REPLACE "^<(.*)>$" "\\1" name "${HEADER}")
string(FIND "${output}" "${name}: No such file or directory" notFound)
if(OUTCOME STREQUAL "compiles")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${line} should compile here, but:\n${output}")
    endif()
elseif(OUTCOME STREQUAL "missing")
    if(result EQUAL 0)
        message(FATAL_ERROR "${line} compiled, but this layer must not see it")
    endif()
    if(notFound EQUAL -1)
        message(FATAL_ERROR "${line} failed, though not for want of the header:\n${output}")
    endif()
else()
    message(FATAL_ERROR "unknown outcome ${OUTCOME}")
endif()
