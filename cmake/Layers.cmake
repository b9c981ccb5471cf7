# Include roots, one per layer, so that the build itself refuses an include
# that points up (base <- url <- framework <- shell, config, bootstrap and
# the subsystems).
#
# Every header is included by its path below its layer's folder
# ("base/error.hpp", "framework/api/app.hpp", "config/app_context.hpp").
# A target does not see src/ or the repository root: it sees one folder per
# layer that it links, made of a single link named like the layer and
# pointing at the layer's sources. A target that does not link a layer does
# not find its headers, so `#include "shell/run.hpp"` fails to compile in the
# framework.
#
# corvella_include_root(<target> <PUBLIC|INTERFACE> <layer> <folder>)
#   <layer>   the first component of the include path ("base", "url", ...)
#   <folder>  the layer's sources, relative to the repository root
function(corvella_include_root target scope layer folder)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${layer})
  if(NOT EXISTS ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# corvella_write_link_graph(<file>)
# Writes what every library of the project links, one library a line
# ("corvella_x: corvella_y corvella_z"), for the layering check, which refuses
# a circle. CMake itself accepts static libraries that link each other, so a
# layer that reaches back up would otherwise go unnoticed. Call it once every
# target exists.
function(corvella_write_link_graph file)
  set(lines "")
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT target MATCHES "^corvella_" OR NOT type MATCHES "LIBRARY$")
        continue()
      endif()
      get_target_property(linked ${target} LINK_LIBRARIES)
      get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
      # Generator expressions ($<LINK_LIBRARY:...>, $<TARGET_OBJECTS:...>)
      # still name the library they link.
      string(REGEX MATCHALL "corvella_[A-Za-z0-9_]+" names "${linked};${interface}")
      list(REMOVE_DUPLICATES names)
      list(REMOVE_ITEM names corvella_warnings)
      string(JOIN " " names_text ${names})
      string(APPEND lines "${target}: ${names_text}\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "${lines}")
endfunction()
