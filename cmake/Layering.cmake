# Headers are reachable only along the link graph.
#
# No target publishes src/ (or tests/) as a whole. Each library publishes a folder of its
# own in the build tree, include/<target>/, holding symbolic links to its sources under
# the path they are spelled with: "engine/RuleProcessor.hpp" resolves through
# include/tessivane_engine/engine -> src/engine. A target sees those links only when it
# links the library, so including a layer it does not link fails to compile.
#
#   tessivane_publish_headers(<target>)            the whole folder of the calling
#                                                  CMakeLists, as its path under src/
#   tessivane_publish_headers(<target> HEADERS a.hpp b.hpp)
#                                                  only these headers of it, for a folder
#                                                  that several targets share
#   ROOT <dir>  spell paths from <dir> instead of src/ (test support: tests/)
#
# The test layering.includes (cmake/CheckIncludes.cmake) catches what the links cannot:
# includes that climb out with "../" or reach into a subfolder of the including file's.
function(tessivane_publish_headers target)
  cmake_parse_arguments(arg "" "ROOT" "HEADERS" ${ARGN})
  if(NOT arg_ROOT)
    set(arg_ROOT ${PROJECT_SOURCE_DIR}/src)
  endif()
  file(RELATIVE_PATH path ${arg_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${dir})
  if(arg_HEADERS)
    file(MAKE_DIRECTORY ${dir}/${path})
    foreach(header IN LISTS arg_HEADERS)
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
        message(FATAL_ERROR "${target} publishes ${path}/${header}, which does not exist")
      endif()
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${dir}/${path}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${dir}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/${path} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()
