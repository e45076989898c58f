# The data tool's command line, run as a user runs it: cmake -DTOOL=...
# -DSAMPLE=... -DWORK=... -DVERSION=... -P command_line_test.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(fail message)
  message(SEND_ERROR "${message}")
endfunction()

# run(<exit code> <stdout must contain or "-"> <stderr must contain or "-"> args...)
function(run expected_code out_has err_has)
  execute_process(COMMAND ${TOOL} ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(what "misadose-data ${ARGN}")
  if(NOT code EQUAL expected_code)
    fail("${what}: exit ${code}, expected ${expected_code}\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT out_has STREQUAL "-")
    string(FIND "${out}" "${out_has}" at)
    if(at EQUAL -1)
      fail("${what}: standard output lacks '${out_has}':\n${out}")
    endif()
  endif()
  if(NOT err_has STREQUAL "-")
    string(FIND "${err}" "${err_has}" at)
    if(at EQUAL -1)
      fail("${what}: standard error lacks '${err_has}':\n${err}")
    endif()
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

function(same_files a b)
  foreach(f cases.cdf tox.cdx tox.cdf therapy.cdx therapy.cdf manage.cdx manage.cdf sortref.cdf nonrefs.cdf)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a}/${f} ${b}/${f} RESULT_VARIABLE differ)
    if(differ)
      fail("${a}/${f} and ${b}/${f} differ")
    endif()
  endforeach()
endfunction()

# Usage: help on every command, in the tool's own words; a usage error is
# exit 2 with a word on standard error.
run(0 "Usage: misadose-data build SOURCE OUTDIR\n" "-" --help)
foreach(command build check dump diff preview page)
  run(0 "Usage: misadose-data ${command}" "-" ${command} --help)
  run(0 "\nExit status: " "-" ${command} -h)
  foreach(cli11_style "-h,--help" "REQUIRED" "Positionals:" "[OPTIONS]")
    string(FIND "${last_out}" "${cli11_style}" at)
    if(NOT at EQUAL -1)
      fail("${command} --help is in another style ('${cli11_style}'):\n${last_out}")
    endif()
  endforeach()
endforeach()
# Every usage error names what is wrong and ends with the pointer to the
# help of the command it is about (or of the tool): the message and the
# Try line, nothing else.
function(usage_error command message)
  if(command STREQUAL "-")
    set(try_help "Try 'misadose-data --help' for more information.\n")
  else()
    set(try_help "Try 'misadose-data ${command} --help' for more information.\n")
  endif()
  run(2 "-" "-" ${ARGN})
  if(NOT last_err STREQUAL "misadose-data: ${message}\n${try_help}" OR NOT last_out STREQUAL "")
    fail("misadose-data ${ARGN}: expected the message and the Try line only:\n${last_err}")
  endif()
endfunction()
usage_error(- "a command is needed: build, check, dump, diff, preview or page")
usage_error(- "unknown command 'frobnicate'; the commands are build, check, dump, diff, preview and page" frobnicate)
usage_error(- "unknown option '--bogus'" --bogus)
usage_error(- "unknown option '-x'" -x check ${WORK})
usage_error(- "unexpected argument 'build'" --help build)
usage_error(build "OUTDIR is required" build ${SAMPLE})
usage_error(build "unknown option '--bogus'" build --bogus ${SAMPLE} ${WORK}/never)
usage_error(build "unexpected argument 'c'" build a b c)
usage_error(check "PATH is required" check)
usage_error(check "unknown option '-s.toml'" check -s.toml)
usage_error(check "unknown format 'xml' (text or json)" check --format xml ${SAMPLE})
usage_error(dump "unknown option '--force'" dump ${WORK} --force)
usage_error(page "--output is required" page ${WORK})
usage_error(dump "unexpected argument 'b'" dump a b)
usage_error(diff "OLD is required" diff)
usage_error(diff "NEW is required" diff ${SAMPLE})
usage_error(diff "unknown format 'pdf' (text or html)" diff --format pdf ${SAMPLE} ${SAMPLE})
usage_error(diff "unexpected argument 'c'" diff a b c)
usage_error(preview "SOURCE is required" preview)
usage_error(preview "unknown option '--bogus'" preview --bogus ${SAMPLE})
# The format in any case; '--' ends the options, so that a path may start
# with '-'.
file(COPY ${SAMPLE} DESTINATION ${WORK})
get_filename_component(sample_name ${SAMPLE} NAME)
file(RENAME ${WORK}/${sample_name} ${WORK}/-s.toml)
run(0 "\"severity\": \"note\"" "-" check --format JSON ${SAMPLE})
run(0 "\"file\": \"${WORK}/-s.toml\"" "-" check --format=Json -- ${WORK}/-s.toml ${SAMPLE})
run(0 "<!DOCTYPE html>" "-" diff --format HTML ${SAMPLE} ${SAMPLE})
execute_process(COMMAND ${TOOL} check -- -s.toml WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code OUTPUT_VARIABLE out)
if(NOT code EQUAL 0 OR NOT out MATCHES "\nmisadose-data: -s\\.toml: the source is valid; [0-9]+ notes\n$")
  fail("check -- -s.toml: exit ${code}:\n${out}")
endif()
run(0 "misadose-data: built ${WORK}/-out" "-" build -- ${WORK}/-s.toml ${WORK}/-out)
if(EXISTS ${WORK}/never)
  fail("a usage error built ${WORK}/never")
endif()
# The help names the short page of the source format and the full guide.
run(0 "`man 5 misadose-data`" "-" --help)
string(REGEX MATCH "the guide ([^\n]*/data-format\.md)\." named "${last_out}")
if(NOT named)
  fail("--help names no data-format guide:\n${last_out}")
endif()
run(0 "misadose-data ${VERSION}\n" "-" --version)

# A source checks as build reads it.
run(0 "misadose-data: ${SAMPLE}: the source is valid" "-" check ${SAMPLE})
# The sample source builds; its timelines give notes, which exit 0.
run(0 "\"severity\": \"note\"" "-" check --format json ${SAMPLE})

# Build, check, dump, build again: the same bytes.
run(0 "misadose-data: built ${WORK}/first" "-" build ${SAMPLE} ${WORK}/first)
run(0 "misadose-data: ${WORK}/first: the nine data files read correctly" "-" check ${WORK}/first)
run(0 "[incident.19]" "-" dump ${WORK}/first)
# The dump names the guide as it is installed, not a file of the source tree.
string(FIND "${last_out}" "The guide\n# data-format.md, installed" guide)
string(FIND "${last_out}" "tools/README.md" tree)
if(guide EQUAL -1 OR NOT tree EQUAL -1)
  fail("the dump does not name the installed guide:\n${last_out}")
endif()
file(WRITE ${WORK}/dump.toml "${last_out}")
run(0 "-" "-" build ${WORK}/dump.toml ${WORK}/second)
same_files(${WORK}/first ${WORK}/second)
# What the program shows of a set, of its dump and of the source it came
# from is the same.
run(0 "-" "-" diff ${WORK}/first ${WORK}/dump.toml)
if(NOT last_out STREQUAL "")
  fail("diff of a set and its dump wrote:\n${last_out}")
endif()

# A bad source writes nothing: no new folder, no staging folder beside it,
# and an existing data set stays as it was.
file(WRITE ${WORK}/bad.toml "[incident.1]\ncases = 123456\n")
run(1 "-" "bad.toml:2: incident.1.cases: 123456 does not fit" build ${WORK}/bad.toml ${WORK}/fresh)
file(GLOB leftovers LIST_DIRECTORIES true ${WORK}/fresh ${WORK}/.fresh* ${WORK}/.first.tmp* ${WORK}/.first.old*)
if(leftovers)
  fail("a failed build left ${leftovers}")
endif()
run(1 "-" "errors; nothing changed in ${WORK}/first" build ${WORK}/bad.toml ${WORK}/first)
same_files(${WORK}/first ${WORK}/second)
run(2 "-" "misadose-data: cannot read ${WORK}/no-such.toml: No such file or directory"
    build ${WORK}/no-such.toml ${WORK}/fresh)
run(2 "-" "misadose-data: cannot read ${WORK}: Is a directory" build ${WORK} ${WORK}/fresh)
run(1 "bad.toml:2: incident.1.cases: 123456 does not fit" "-" check ${WORK}/bad.toml)
run(2 "-" "bad.toml:2: incident.1.cases: 123456 does not fit" diff ${WORK}/bad.toml ${SAMPLE})
run(1 "-" "nothing to preview" preview ${WORK}/bad.toml)

# Check and dump of a broken data set.
file(COPY ${WORK}/first/ DESTINATION ${WORK}/broken)
file(REMOVE ${WORK}/broken/tox.cdf)

# The browser edition's folder for a set: from a page's folder (here a
# small stand-in), its files copied, the data slot and the worker's version
# the set's own; a set that fails its check is refused and nothing is
# written; a folder that is not the page's is named.
file(MAKE_DIRECTORY ${WORK}/template)
file(WRITE ${WORK}/template/misadose.html "<!DOCTYPE html><title>page</title>\n")
file(WRITE ${WORK}/template/misadose-sw.js "const VERSION = 'misadose-9-abc';\nself.x = 1;\n")
file(WRITE ${WORK}/template/misadose-data.js "self.misadoseData = null;\n")
file(WRITE ${WORK}/template/icon-192.png "not really a picture")
run(0 "misadose-data: wrote ${WORK}/published: the page with data set Ward 7, " "-" page ${WORK}/first
    -o ${WORK}/published --name "Ward 7" --page-from ${WORK}/template)
if(NOT last_out MATCHES "^misadose-data: wrote [^\n]*, [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9], checksum ([0-9a-f]+)\n$")
  fail("page said:\n${last_out}")
endif()
set(checksum ${CMAKE_MATCH_1})
string(LENGTH "${checksum}" checksum_length)
if(NOT checksum_length EQUAL 8)
  fail("checksum ${checksum}")
endif()
file(READ ${WORK}/published/misadose-sw.js worker)
if(NOT worker STREQUAL "const VERSION = 'misadose-9-abc-data-${checksum}';\nself.x = 1;\n")
  fail("the worker of the published page:\n${worker}")
endif()
file(READ ${WORK}/published/misadose-data.js slot)
file(READ ${WORK}/first/tox.cdx tox_index HEX)
if(NOT slot MATCHES "self.misadoseData = {\"name\":\"Ward 7\",\"date\":\"[0-9-]+\",\"files\":\\[\\[\"cases.cdf\",\""
   OR NOT slot MATCHES "\\[\"nonrefs.cdf\",\"[A-Za-z0-9+/=]+\"\\]\\]};\n$")
  fail("the published slot begins:\n${slot}")
endif()
foreach(f misadose.html icon-192.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/template/${f} ${WORK}/published/${f}
                  RESULT_VARIABLE differ)
  if(differ)
    fail("the published ${f} is not the page's")
  endif()
endforeach()
run(1 "-" "tox.cdf: 0: cannot be opened: No such file or directory\n" page ${WORK}/broken -o ${WORK}/refused
    --page-from ${WORK}/template)
run(1 "-" "misadose-data: ${WORK}/broken fails its check: no page written\n" page ${WORK}/broken -o ${WORK}/refused
    --page-from ${WORK}/template)
if(EXISTS ${WORK}/refused)
  fail("a refused set wrote ${WORK}/refused")
endif()
run(2 "-" "no browser edition's folder in ${WORK}/first" page ${WORK}/first -o ${WORK}/refused
    --page-from ${WORK}/first)
run(1 "tox.cdf: 0: cannot be opened: No such file or directory\n" "-" check ${WORK}/broken)
run(1 "-" "tox.cdf: 0: cannot be opened: No such file or directory\n" dump ${WORK}/broken)
run(1 "-" "nothing dumped" dump ${WORK}/broken)
if(NOT last_out STREQUAL "")
  fail("dump of a broken data set wrote to standard output")
endif()

# A folder that is not there is one line, not nine missing files, and
# trouble (exit 2); check, which takes sources too, names it as neither.
foreach(command check dump)
  if(command STREQUAL "check")
    set(said "misadose-data: cannot read ${WORK}/no-such-folder: No such file or directory\n")
  else()
    set(said "misadose-data: cannot open the folder ${WORK}/no-such-folder: No such file or directory\n")
  endif()
  run(2 "-" "${said}" ${command} ${WORK}/no-such-folder)
  if(NOT last_err STREQUAL said)
    fail("${command} of a missing folder says more than one line:\n${last_err}")
  endif()
endforeach()

# A file is named as a file where a folder is wanted.
run(2 "-" "misadose-data: ${SAMPLE} is a file, not a folder of data files (a source needs no dump)\n" dump ${SAMPLE})
run(2 "-" "misadose-data: ${WORK}/bad.toml is not a folder; nothing changed in ${WORK}/bad.toml\n"
    build ${SAMPLE} ${WORK}/bad.toml)

# Several folders and sources in one check: a line for each, exit 1 when
# any has a problem.
run(1 "misadose-data: ${SAMPLE}: the source is valid; " "-" check ${SAMPLE} ${WORK}/first ${WORK}/broken ${WORK}/bad.toml)
foreach(line "${WORK}/first: the nine data files read correctly" "\ndamage: ${WORK}/broken/tox.cdf: 0: cannot be opened"
             "in ${WORK}/bad.toml")
  string(FIND "${last_out}" "${line}" at)
  if(at EQUAL -1)
    fail("check of four paths lacks '${line}':\n${last_out}")
  endif()
endforeach()
