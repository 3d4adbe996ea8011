# Installs the build into a fresh prefix and checks that every file is where it belongs, that
# nothing else lands in bin/, and that the installed set installer finds the installed demo
# sets for a new player (whose data and settings folders are fresh ones too).
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DBINDIR=bin -DDATADIR=share -DPROGRAMS=a,b,... -P this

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
