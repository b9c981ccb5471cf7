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
