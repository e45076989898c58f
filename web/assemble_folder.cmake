# cmake -DDIR= -DCSS= -DPAGE_JS= -DMODULE_JS= -DWASM_JS= -DDATA_JS= -DSOURCE= -DVERSION= -P assemble_folder.cmake
#
# The page as a folder for a web server: the markup (made by
# assemble_page.cmake in folder mode, already in DIR), its style, scripts,
# wasm and data set as files of their own, the manifest, the icons and the
# service worker, whose version names this folder's contents: a change to
# any of them makes browsers that keep the folder take the new one.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${DIR})
file(COPY_FILE ${CSS} ${DIR}/misadose.css)
file(COPY_FILE ${PAGE_JS} ${DIR}/misadose.js)
file(COPY_FILE ${MODULE_JS} ${DIR}/misadose-module.js)
file(COPY_FILE ${WASM_JS} ${DIR}/misadose-wasm.js)
file(COPY_FILE ${DATA_JS} ${DIR}/misadose-data.js)
file(COPY_FILE ${SOURCE}/manifest.webmanifest ${DIR}/misadose.webmanifest)
file(COPY_FILE ${SOURCE}/icons/icon-192.png ${DIR}/icon-192.png)
file(COPY_FILE ${SOURCE}/icons/icon-512.png ${DIR}/icon-512.png)
set(sums "")
foreach(f misadose.html misadose.css misadose.js misadose-module.js misadose-wasm.js misadose-data.js
          misadose.webmanifest)
  file(SHA256 ${DIR}/${f} sum)
  string(APPEND sums "${sum}\n")
endforeach()
string(SHA256 all "${sums}")
string(SUBSTRING "${all}" 0 12 short)
file(READ ${SOURCE}/service_worker.js worker)
string(REPLACE "@VERSION@" "${VERSION}-${short}" worker "${worker}")
file(WRITE ${DIR}/misadose-sw.js "${worker}")
