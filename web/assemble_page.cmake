# cmake -DMODE=single|folder -DHTML= -DCSS= -DPAGE_JS= -DMODULE_JS= -DWASM_JS= -DDATA_JS= -DVERSION= -DOUT= -P
#   assemble_page.cmake
#
# single: puts the style, the data set, the module, its wasm and the
# page's script into the page's markup: one file that fetches nothing.
# folder: the markup naming them as files of their own beside it (what a
# strict Content-Security-Policy allows), with the app's icon.
cmake_minimum_required(VERSION 3.25)
file(READ ${HTML} html)
if(MODE STREQUAL "single")
  file(READ ${CSS} css)
  file(READ ${PAGE_JS} page_js)
  file(READ ${MODULE_JS} module_js)
  file(READ ${DATA_JS} data_js)
  file(READ ${WASM_JS} wasm_js)
  foreach(part module_js wasm_js page_js data_js css)
    string(FIND "${${part}}" "</script" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${part} holds \"</script\", which would end its element early")
    endif()
  endforeach()
  set(head "<link rel=\"icon\" href=\"data:,\">\n<style>\n${css}</style>")
  set(scripts "<script>\n${data_js}</script>\n<script>\n${wasm_js}</script>\n<script>\n${module_js}</script>\n<script>\n${page_js}</script>")
else()
  set(head "<link rel=\"icon\" href=\"icon-192.png\">\n<link rel=\"stylesheet\" href=\"misadose.css\">")
  set(scripts "<script src=\"misadose-data.js\"></script>\n<script src=\"misadose-wasm.js\"></script>\n<script src=\"misadose-module.js\"></script>\n<script src=\"misadose.js\"></script>")
endif()
# The placeholders stand in this order in the markup; each is looked for
# after the text put in for the one before, so that no part's own text is
# taken for a placeholder.
set(done "")
set(rest "${html}")
foreach(pair "@HEAD@;head" "@VERSION@;VERSION" "@SCRIPTS@;scripts")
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
