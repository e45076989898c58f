# What `cmake --install build [--prefix P]` puts where: the program and the
# data tool in bin/, the sample data set in share/misadose/, the man pages,
# and the documents in share/doc/misadose/.
include(GNUInstallDirs)

set(MISADOSE_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/misadose)

# The program finds the installed data set from where it lies itself, so
# that any prefix, a DESTDIR staging or a moved tree finds its own.
file(RELATIVE_PATH misadose_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/misadose)
target_compile_definitions(misadose PRIVATE MISADOSE_DATA_FROM_BIN="${misadose_data_from_bin}")

install(TARGETS misadose misadose-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(misadose_sample_files)
foreach(name cases.cdf tox.cdx tox.cdf therapy.cdx therapy.cdf manage.cdx manage.cdf sortref.cdf nonrefs.cdf)
  list(APPEND misadose_sample_files ${CMAKE_BINARY_DIR}/data/${name})
endforeach()
install(FILES ${misadose_sample_files} DESTINATION ${MISADOSE_INSTALL_DATA_DIR})

# The man pages name the folders of this install layout: those of the
# configured prefix in the build folder (man -l build/man/misadose.1), and
# in the installed pages those of the prefix they are installed under
# (`cmake --install build --prefix P` fills them in again for P).
set(MISADOSE_MAN_DATE "2027-01-04")  # when the pages last changed
set(MISADOSE_DATA_FROM_BIN ${misadose_data_from_bin})
set(MISADOSE_FULL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/misadose)
set(MISADOSE_FULL_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(misadose_man_pages misadose.1 misadose-data.1 misadose-data.5)
foreach(page IN LISTS misadose_man_pages)
  configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
# A folder relative to the prefix at install time, or as it was given.
function(misadose_install_dir_expression dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
misadose_install_dir_expression("${CMAKE_INSTALL_DATADIR}/misadose" misadose_data_at_install)
misadose_install_dir_expression("${CMAKE_INSTALL_DOCDIR}" misadose_doc_at_install)
misadose_install_dir_expression("${CMAKE_INSTALL_MANDIR}" misadose_man_at_install)
# Each install fills the pages in a folder of its own, so that installs run
# at the same time from one build folder never write the same file.
install(CODE "
  set(MISADOSE_MAN_DATE \"${MISADOSE_MAN_DATE}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(MISADOSE_DATA_FROM_BIN \"${misadose_data_from_bin}\")
  set(MISADOSE_FULL_DATA_DIR \"${misadose_data_at_install}\")
  set(MISADOSE_FULL_DOC_DIR \"${misadose_doc_at_install}\")
  string(RANDOM LENGTH 12 misadose_man_tag)
  string(MD5 misadose_man_tag \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}|\${misadose_man_tag}\")
  set(misadose_man_work \"${CMAKE_BINARY_DIR}/man/installing-\${misadose_man_tag}\")
  foreach(page ${misadose_man_pages})
    configure_file(\"${CMAKE_SOURCE_DIR}/man/\${page}.in\" \"\${misadose_man_work}/\${page}\" @ONLY)
  endforeach()
  file(INSTALL DESTINATION \"${misadose_man_at_install}/man1\" TYPE FILE FILES
       \"\${misadose_man_work}/misadose.1\" \"\${misadose_man_work}/misadose-data.1\")
  file(INSTALL DESTINATION \"${misadose_man_at_install}/man5\" TYPE FILE FILES
       \"\${misadose_man_work}/misadose-data.5\")
  file(REMOVE_RECURSE \"\${misadose_man_work}\")
")

# Completion for bash, where bash-completion looks for it, and the entry of
# desktop menus with its icon.
install(FILES packaging/completion/misadose packaging/completion/misadose-data
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/misadose.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/misadose.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The user's README (the one at the top of the tree is the developer's),
# whose links name the files installed beside it.
install(FILES packaging/README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES tools/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME data-format.md)
# What `misadose-data check --format json` writes, as a JSON Schema.
install(FILES tools/findings.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The browser edition is built apart, with emscripten (emcmake cmake -B
# build-web; the native build never needs it): naming the page it made
# installs its folder (site/ beside the page: the page, its scripts, style,
# manifest, icons and worker, what `misadose-data page` copies) beside the
# data, in share/misadose/web/, and so puts it in the Debian package.
set(MISADOSE_WEB_PAGE "" CACHE FILEPATH "A built misadose.html (the browser edition) to install in share/misadose/web")
if(MISADOSE_WEB_PAGE)
  if(NOT EXISTS "${MISADOSE_WEB_PAGE}")
    message(FATAL_ERROR "MISADOSE_WEB_PAGE names ${MISADOSE_WEB_PAGE}, which does not exist")
  endif()
  get_filename_component(web_site "${MISADOSE_WEB_PAGE}" DIRECTORY)
  if(EXISTS "${web_site}/site/misadose.html")
    install(DIRECTORY "${web_site}/site/" DESTINATION ${MISADOSE_INSTALL_DATA_DIR}/web)
  else()
    install(FILES ${MISADOSE_WEB_PAGE} DESTINATION ${MISADOSE_INSTALL_DATA_DIR}/web)
  endif()
endif()
