# cmake -DSOURCE_DIR=... -DRULES="text= records=text console=text ..." -P CheckLayering.cmake
#
# Fails, naming the file, the line and the rule, when a source or header of
# a module includes a header of a module it does not depend on, when any
# file but the terminal side of the console includes curses, or when any
# file but the page's platform includes emscripten's headers. Unit tests
# (*_test.cpp) and their helpers (test_*.h) are glue, not part of their
# module: they may include any module and the shared test support.
cmake_minimum_required(VERSION 3.25)
separate_arguments(rules UNIX_COMMAND "${RULES}")
set(modules)
foreach(rule IN LISTS rules)
  string(REGEX MATCH "^([a-z_]+)=(.*)$" _ "${rule}")
  set(module ${CMAKE_MATCH_1})
  string(REPLACE "," ";" deps "${CMAKE_MATCH_2}")
  list(APPEND modules ${module})
  set(allowed_${module} ${module} ${deps})
endforeach()

set(faults 0)
foreach(module IN LISTS modules)
  file(GLOB files ${SOURCE_DIR}/${module}/*.cpp ${SOURCE_DIR}/${module}/*.h)
  foreach(file IN LISTS files)
    set(allowed ${allowed_${module}})
    set(test_glue FALSE)
    if(file MATCHES "(_test\\.cpp|/test_[^/]*\\.h)$")
      set(test_glue TRUE)
    endif()
    file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
    file(STRINGS ${file} system REGEX "^[ \t]*#[ \t]*include[ \t]+<(n?curses|term|ncursesw/[a-z]+)\\.h>")
    if(system AND NOT where STREQUAL "console/terminal_platform.cpp")
      message(SEND_ERROR "${where}: ${system}: only console/terminal_platform.cpp sees curses")
      math(EXPR faults "${faults} + 1")
    endif()
    file(STRINGS ${file} emscripten REGEX "^[ \t]*#[ \t]*include[ \t]+<emscripten[/.>]")
    if(emscripten AND NOT where STREQUAL "web/web_platform.cpp")
      message(SEND_ERROR "${where}: ${emscripten}: only web/web_platform.cpp sees emscripten")
      math(EXPR faults "${faults} + 1")
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([^/\"]+)/" _ "${line}")
      set(target ${CMAKE_MATCH_1})
      # An include with a folder names a module, or a folder of tests,
      # benchmarks, fuzz targets or the soak, which no module may use.
      if(target STREQUAL "" OR test_glue)
        continue()
      endif()
      if(NOT target IN_LIST allowed)
        string(REPLACE ";" ", " may "${allowed}")
        message(SEND_ERROR "${where}: ${line}: ${module}/ may include only from: ${may}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across the module layers")
endif()
