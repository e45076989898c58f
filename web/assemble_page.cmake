# cmake -DHTML= -DCSS= -DPAGE_JS= -DMODULE_JS= -DVERSION= -DOUT= -P assemble_page.cmake
#
# Puts the style, the module (wasm inside) and the page's script into the
# page's markup: one file that fetches nothing.
cmake_minimum_required(VERSION 3.25)
file(READ ${HTML} html)
file(READ ${CSS} css)
file(READ ${PAGE_JS} page_js)
file(READ ${MODULE_JS} module_js)
foreach(part module_js page_js css)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${part} holds \"</script\", which would end its element early")
  endif()
endforeach()
# The placeholders stand in this order in the markup; each is looked for
# after the text put in for the one before, so that no part's own text is
# taken for a placeholder.
set(done "")
set(rest "${html}")
foreach(pair "@STYLE@;css" "@VERSION@;VERSION" "@MODULE@;module_js" "@PAGE@;page_js")
  list(GET pair 0 mark)
  list(GET pair 1 var)
  string(FIND "${rest}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html lacks ${mark} (or has it out of order)")
  endif()
  string(LENGTH "${mark}" mark_length)
  string(SUBSTRING "${rest}" 0 ${at} before)
  math(EXPR after_mark "${at} + ${mark_length}")
  string(SUBSTRING "${rest}" ${after_mark} -1 rest)
  string(APPEND done "${before}${${var}}")
endforeach()
file(WRITE ${OUT} "${done}${rest}")
