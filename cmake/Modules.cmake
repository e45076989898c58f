# misadose_module(DIR [DEPENDS MODULE...] [EXCLUDE FILE...] [LIBRARY_IS_ELSEWHERE])
#
# Makes the sources of folder DIR (but its tests and the EXCLUDEd files)
# into the static library misadose_DIR, linked with the modules it DEPENDS
# on, and records which modules its sources may include from. The unit
# tests beside the sources (*_test.cpp) are collected for the unit test
# program. LIBRARY_IS_ELSEWHERE: the folder builds its own targets, only its
# includes are checked.
function(misadose_module dir)
  cmake_parse_arguments(M "LIBRARY_IS_ELSEWHERE" "" "DEPENDS;EXCLUDE" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY MISADOSE_MODULES "${dir}")
  set_property(GLOBAL PROPERTY MISADOSE_DEPENDS_${dir} "${M_DEPENDS}")
  if(M_LIBRARY_IS_ELSEWHERE)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  set(library_sources)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME)
    if(name MATCHES "_test\\.cpp$")
      set_property(GLOBAL APPEND PROPERTY MISADOSE_TEST_SOURCES ${src})
    elseif(NOT name IN_LIST M_EXCLUDE)
      list(APPEND library_sources ${src})
    endif()
  endforeach()
  add_library(misadose_${dir} STATIC ${library_sources})
  target_include_directories(misadose_${dir} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep IN LISTS M_DEPENDS)
    target_link_libraries(misadose_${dir} PRIVATE misadose_${dep})
  endforeach()
endfunction()

# The target `layering` (part of every build) and the test of the same
# name: every source of every module includes only its own headers and
# those of the modules it depends on.
function(misadose_layering_check)
  get_property(modules GLOBAL PROPERTY MISADOSE_MODULES)
  set(args)
  foreach(m IN LISTS modules)
    get_property(deps GLOBAL PROPERTY MISADOSE_DEPENDS_${m})
    string(REPLACE ";" "," deps "${deps}")
    list(APPEND args "${m}=${deps}")
  endforeach()
  string(REPLACE ";" " " rules "${args}")
  set(command ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DRULES=${rules}"
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake)
  add_custom_target(layering ALL COMMAND ${command} COMMENT "Checking that each module includes only what it may"
                    VERBATIM)
  add_test(NAME layering COMMAND ${command})

  # The check itself: a header of text/ that includes one of console/ is
  # named, with the modules text/ may include from, and so are a header of
  # console/ that includes curses and one that includes emscripten.
  set(fixture ${CMAKE_BINARY_DIR}/layering_fixture)
  file(WRITE ${fixture}/text/fields.h "#pragma once\n#include <string>\n#include \"text/table.h\"\n")
  file(WRITE ${fixture}/text/table.h "#pragma once\n  #  include \"console/screen.h\"\n")
  file(WRITE ${fixture}/console/screen.h "#pragma once\n#include <curses.h>\n#include \"text/fields.h\"\n")
  file(WRITE ${fixture}/console/timer.h "#pragma once\n#include <emscripten/html5.h>\n")
  add_test(NAME layering_names_an_include_across_the_layers
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${fixture} "-DRULES=text= console=text"
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake)
  set_tests_properties(layering_names_an_include_across_the_layers PROPERTIES
    PASS_REGULAR_EXPRESSION "text/table.h: +# +include \"console/screen.h\": text/ may include only from:[^a-z]+text.*console/screen.h: #include <curses.h>: only console/terminal_platform.cpp[^a-z]+sees curses.*console/timer.h: #include <emscripten/html5.h>: only web/web_platform.cpp[^a-z]+sees emscripten.*3 include")
endfunction()
