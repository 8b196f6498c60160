# cmake -DBINARY=<plug-in .so> -DEXPECTED="lv2_descriptor[;...]" -P CheckExports.cmake
# Fails unless the binary's dynamic symbol table defines exactly the expected names:
# anything more (ImGui, the standard library, our own classes) could bind to a copy
# of the same name in the host.
execute_process(COMMAND nm -D --defined-only "${BINARY}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BINARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
list(SORT EXPECTED)
if(NOT names STREQUAL EXPECTED)
  message(FATAL_ERROR "${BINARY} exports: ${names}; expected: ${EXPECTED}")
endif()
