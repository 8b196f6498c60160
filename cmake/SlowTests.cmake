# Tests that take seconds each carry the label `slow`: `make check` leaves them out and
# `make test` runs them. gtest_discover_tests names its tests only when ctest reads the
# folder, so the label is given then too, by a file that ctest reads after the folder's
# discovered tests: call tessivane_slow_tests(<test name>...) after the folder's
# gtest_discover_tests. The label adds to those a test has; a name that no longer
# exists stops ctest with an error, so that the list is kept up to date.
function(tessivane_slow_tests)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/SlowTests.cmake)
  set(names "")
  foreach(name IN LISTS ARGN)
    string(APPEND names " [==[${name}]==]")
  endforeach()
  file(WRITE ${file} "set_tests_properties(${names} PROPERTIES LABELS slow)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
