# Installs the build into a fresh prefix and checks that every file is where it belongs, that
# nothing else lands in bin/, and that the installed set installer finds the installed demo
# sets for a new player (whose data and settings folders are fresh ones too).
# Beside them: a manual page per program, the licence, the menu's bitmap icons, the metainfo
# and the host's service, with appstreamcli and systemd-analyze asked about the last two when
# this machine has them (scripts/package.sh always asks them, about the package).
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DBINDIR=bin -DDATADIR=share -DMANDIR=share/man
#       -DPROGRAMS=a,b,... -DICON_SIZES=48,128,256 -DUNITDIR=lib/systemd/system -P this

cmake_minimum_required(VERSION 3.22)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(fail what)
  message(FATAL_ERROR "install: ${what}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  fail("cmake --install failed: ${errors}")
endif()

# bin/ holds the programs and nothing else: no test program, no benchmark.
string(REPLACE "," ";" programs "${PROGRAMS}")
list(SORT programs)
file(GLOB installed RELATIVE ${prefix}/${BINDIR} ${prefix}/${BINDIR}/*)
list(SORT installed)
if(NOT installed STREQUAL programs)
  fail("bin/ holds [${installed}], expected [${programs}]")
endif()
foreach(program ${programs})
  execute_process(COMMAND test -x ${prefix}/${BINDIR}/${program} RESULT_VARIABLE not_executable)
  if(not_executable)
    fail("${BINDIR}/${program} cannot be run")
  endif()
endforeach()

set(share ${prefix}/${DATADIR})
foreach(file quillmoor/sets/demo-sets.txt quillmoor/sets/Marrowde.nd quillmoor/sets/Marrowde.ord
             quillmoor/sets/Saltglas.nd quillmoor/sets/Saltglas.ord
             applications/quillmoor.desktop icons/hicolor/scalable/apps/quillmoor.svg)
  if(NOT EXISTS ${share}/${file})
    fail("${DATADIR}/${file} is missing")
  endif()
endforeach()
foreach(program ${programs})
  if(NOT EXISTS ${prefix}/${MANDIR}/man6/${program}.6.gz)
    fail("${program} has no manual page ${MANDIR}/man6/${program}.6.gz")
  endif()
endforeach()
foreach(file doc/quillmoor/copyright doc/quillmoor/changelog.gz doc/quillmoor/examples/quillmoor-table.conf)
  if(NOT EXISTS ${share}/${file})
    fail("${DATADIR}/${file} is missing")
  endif()
endforeach()
file(READ ${share}/doc/quillmoor/copyright copyright)
if(NOT copyright MATCHES "\nLicense: GPL-3\\+\n")
  fail("the copyright file names no GPL-3+ licence")
endif()

# A PNG's width and height are the two big-endian words after its signature and IHDR header.
string(REPLACE "," ";" icon_sizes "${ICON_SIZES}")
foreach(size ${icon_sizes})
  set(png ${share}/icons/hicolor/${size}x${size}/apps/quillmoor.png)
  if(NOT EXISTS ${png})
    fail("${DATADIR}/icons/hicolor/${size}x${size}/apps/quillmoor.png is missing")
  endif()
  file(READ ${png} header LIMIT 24 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" hex_size "${hex_size}")
  string(LENGTH "${hex_size}" digits)
  while(digits LESS 8)
    string(PREPEND hex_size "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${hex_size}${hex_size}")
    fail("the ${size} pixel icon is not a ${size} by ${size} PNG (${header})")
  endif()
endforeach()

file(GLOB metainfo ${share}/metainfo/*.metainfo.xml)
list(LENGTH metainfo metainfo_count)
if(NOT metainfo_count EQUAL 1)
  fail("${DATADIR}/metainfo holds [${metainfo}], expected one metainfo file")
endif()
find_program(appstreamcli appstreamcli)
if(appstreamcli)
  execute_process(COMMAND ${appstreamcli} validate --no-net ${metainfo}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    fail("appstreamcli refuses the metainfo: ${output}${errors}")
  endif()
endif()

# The service runs the host this install put in place; systemd-analyze checks an instance of it.
set(unit ${prefix}/${UNITDIR}/quillmoor-host@.service)
if(NOT EXISTS ${unit})
  fail("${UNITDIR}/quillmoor-host@.service is missing")
endif()
file(STRINGS ${unit} exec_start REGEX "^ExecStart=")
string(FIND "${exec_start}" "ExecStart=${prefix}/${BINDIR}/quillmoor-host --port " at)
if(NOT at EQUAL 0)
  fail("the service starts '${exec_start}'")
endif()
find_program(systemd_analyze systemd-analyze)
if(systemd_analyze)
  file(MAKE_DIRECTORY ${WORK_DIR}/unit)
  configure_file(${unit} ${WORK_DIR}/unit/quillmoor-host@table.service COPYONLY)
  execute_process(COMMAND ${systemd_analyze} verify --man=no ${WORK_DIR}/unit/quillmoor-host@table.service
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT "${output}${errors}" STREQUAL "")
    fail("systemd-analyze finds fault with the service: ${output}${errors}")
  endif()
endif()

# Only the compiled demo sets and their index: no set built into the build's folder by hand.
file(GLOB set_files RELATIVE ${share}/quillmoor/sets ${share}/quillmoor/sets/*)
file(STRINGS ${share}/quillmoor/sets/demo-sets.txt demo_names)
foreach(file ${set_files})
  if(NOT file MATCHES "\\.(nd|ord)$" AND NOT file STREQUAL "demo-sets.txt")
    fail("${DATADIR}/quillmoor/sets holds ${file}")
  endif()
endforeach()
list(FILTER set_files INCLUDE REGEX "\\.nd$")
list(LENGTH set_files set_count)
list(LENGTH demo_names name_count)
if(NOT set_count EQUAL name_count)
  fail("${DATADIR}/quillmoor/sets holds ${set_count} set files for ${name_count} demo sets")
endif()

# The desktop entry starts an installed program, with the installed icon.
file(STRINGS ${share}/applications/quillmoor.desktop exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
if(NOT exec IN_LIST programs)
  fail("the desktop entry starts '${exec}', which is not installed")
endif()
file(STRINGS ${share}/applications/quillmoor.desktop icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=quillmoor")
  fail("the desktop entry's icon is '${icon}'")
endif()

# A new player's first install-demo, from the installed copy.
set(player_env XDG_DATA_HOME=${WORK_DIR}/data XDG_CONFIG_HOME=${WORK_DIR}/config QUILLMOOR_SETTINGS=)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${player_env} ${prefix}/${BINDIR}/quillmoor-sets install-demo
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  fail("quillmoor-sets install-demo failed: ${errors}")
endif()
file(GLOB shipped_files RELATIVE ${share}/quillmoor/sets ${share}/quillmoor/sets/*.nd
     ${share}/quillmoor/sets/*.ord)
foreach(file ${shipped_files})
  file(SHA256 ${share}/quillmoor/sets/${file} shipped)
  if(NOT EXISTS ${WORK_DIR}/data/Quillmoor/sets/${file})
    fail("install-demo did not copy ${file} into the player's sets folder: ${output}")
  endif()
  file(SHA256 ${WORK_DIR}/data/Quillmoor/sets/${file} copied)
  if(NOT copied STREQUAL shipped)
    fail("install-demo's copy of ${file} differs from the installed one")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${player_env} ${prefix}/${BINDIR}/quillmoor-sets list
                OUTPUT_VARIABLE listed)
string(REPLACE ";" "\n" expected_list "${demo_names}")
if(NOT listed STREQUAL "${expected_list}\n")
  fail("after install-demo the registered sets are '${listed}'")
endif()

# The desktop entry's starter, beside the installed set installer and a stand-in for the
# program that tells where it was started: the first start installs the demo sets and runs in
# the player's sets folder; a start after the settings were deleted registers them again.
set(starter ${WORK_DIR}/starter)
file(MAKE_DIRECTORY ${starter})
file(COPY ${prefix}/${BINDIR}/quillmoor-desktop DESTINATION ${starter})
file(CREATE_LINK ${prefix}/${BINDIR}/quillmoor-sets ${starter}/quillmoor-sets SYMBOLIC)
file(WRITE ${starter}/quillmoor "#!/bin/sh\npwd\necho \"$*\"\n")
execute_process(COMMAND chmod +x ${starter}/quillmoor)
set(new_player XDG_DATA_HOME=${WORK_DIR}/data2 XDG_CONFIG_HOME=${WORK_DIR}/config2 QUILLMOOR_SETTINGS=)
foreach(start first after-reset again)
  if(start STREQUAL "after-reset")
    file(REMOVE_RECURSE ${WORK_DIR}/config2)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${new_player} ${starter}/quillmoor-desktop --an-argument
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(expected "${WORK_DIR}/data2/Quillmoor/sets\n--an-argument\n")
  if(NOT start STREQUAL "again")
    set(expected "installed \"Marrowdeep\" in ${WORK_DIR}/data2/Quillmoor/sets\n")
    string(APPEND expected "installed \"Saltglass Coast\" in ${WORK_DIR}/data2/Quillmoor/sets\n")
    string(APPEND expected "${WORK_DIR}/data2/Quillmoor/sets\n--an-argument\n")
  endif()
  if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    fail("quillmoor-desktop, ${start} start: exit ${result}, printed '${output}' '${errors}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${new_player} ${prefix}/${BINDIR}/quillmoor-sets list
                  OUTPUT_VARIABLE listed)
  if(NOT listed STREQUAL "${expected_list}\n")
    fail("after the ${start} start the registered sets are '${listed}'")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
