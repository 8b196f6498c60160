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
    set(claimed ${arg_HEADERS})
    list(TRANSFORM claimed PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_property(GLOBAL APPEND PROPERTY TESSIVANE_SHARED_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY TESSIVANE_PUBLISHED_HEADERS ${claimed})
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

# A header in a folder that several targets share belongs to exactly one of them: one that
# none lists would be unreachable from any other folder, with an error that does not say
# why. Called once, after every folder was added.
function(tessivane_check_published_headers)
  get_property(folders GLOBAL PROPERTY TESSIVANE_SHARED_FOLDERS)
  get_property(published GLOBAL PROPERTY TESSIVANE_PUBLISHED_HEADERS)
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.hpp)
    foreach(header IN LISTS headers)
      set(count 0)
      foreach(entry IN LISTS published)
        if(entry STREQUAL header)
          math(EXPR count "${count} + 1")
        endif()
      endforeach()
      if(NOT count EQUAL 1)
        message(FATAL_ERROR "${header} is published by ${count} targets instead of one: list "
          "it in the HEADERS of exactly one tessivane_publish_headers() in ${folder}/CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
endfunction()
