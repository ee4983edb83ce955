# Project-wide warning flags, applied per target through nuvik_warnings().
add_library(nuvik_warnings INTERFACE)
target_compile_options(nuvik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(NUVIK_WERROR)
  target_compile_options(nuvik_warnings INTERFACE -Werror)
endif()
