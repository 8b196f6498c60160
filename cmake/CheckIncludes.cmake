# Fails on includes that get around the layering (cmake/Layering.cmake): a quoted include
# is either a file of the including file's own folder ("Decoder.hpp") or spelled from an
# include root that a linked target publishes ("engine/RuleProcessor.hpp"). Forbidden:
#   - any "../" (climbs out of the folder, past the link graph);
#   - a path with a folder that resolves beside the including file ("logic/RuleEntry.hpp"
#     from src/editor/), which reaches into another folder without linking its target;
#   - one of our own headers in angle brackets (searched like a system header).
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckIncludes.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P CheckIncludes.cmake")
endif()
set(folders src tests bench tools)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/* ${SOURCE_DIR}/tests/* ${SOURCE_DIR}/bench/* ${SOURCE_DIR}/tools/*)
list(FILTER files INCLUDE REGEX "\\.(c|cc|cpp|h|hpp)(\\.in)?$")

set(faults "")
foreach(file IN LISTS files)
  get_filename_component(dir ${SOURCE_DIR}/${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(path ${CMAKE_MATCH_1})
      if(path MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND faults "${file}: \"${path}\" climbs out of its folder")
      elseif(path MATCHES "/" AND EXISTS ${dir}/${path})
        list(APPEND faults "${file}: \"${path}\" resolves beside the including file: spell it from its include root")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+/[^>]+)>")
      set(path ${CMAKE_MATCH_1})
      if(EXISTS ${SOURCE_DIR}/src/${path} OR EXISTS ${SOURCE_DIR}/tests/${path})
        list(APPEND faults "${file}: <${path}> is one of ours, include it in quotes")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that bypass the layering:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files: every include follows the layering")
