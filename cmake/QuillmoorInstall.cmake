# What `cmake --install` puts where (the usual GNU and XDG places under the prefix), and the
# Debian package made from it with `cpack -G DEB`. Test programs and benchmarks stay out.

set(QUILLMOOR_PROGRAMS quillmoor quillmoor-sets quillmoor-bot quillmoor-deck)
if(TARGET quillmoor-host)
  list(APPEND QUILLMOOR_PROGRAMS quillmoor-host)
endif()
install(TARGETS ${QUILLMOOR_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry's starter: runs the program in the player's sets folder.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/data/desktop/quillmoor-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${QUILLMOOR_DEMO_SET_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmoor/sets)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/quillmoor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quillmoor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmoor)

if(QUILLMOOR_TESTS)
  # Installs this build into a prefix of its own and checks every file's place.
  set(expected_programs ${QUILLMOOR_PROGRAMS} quillmoor-desktop)
  string(REPLACE ";" "," expected_programs "${expected_programs}")
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_BINARY_DIR}/install-test
                   -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DDATADIR=${CMAKE_INSTALL_DATADIR}
                   -DPROGRAMS=${expected_programs}
                   -P ${PROJECT_SOURCE_DIR}/tests/install/check_install.cmake)
  set_tests_properties(install_layout PROPERTIES TIMEOUT 120 ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
endif()

# The Debian package: `cpack -G DEB` in the build folder makes quillmoor_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR Quillmoor)
set(CPACK_PACKAGE_CONTACT "Quillmoor developers <developers@quillmoor.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUILLMOOR_HOME_PAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card draft for up to eight players over the network")
set(QUILLMOOR_HEADLESS "a headless player (bot)")
if(TARGET quillmoor-host)
  set(QUILLMOOR_HEADLESS "a headless player (bot) and host")
endif()
set(CPACK_PACKAGE_DESCRIPTION "Quillmoor runs a Booster or Rochester card draft among up to eight players\n\
over TCP. One player hosts, and every player drafts in a client window with a\n\
shared chat, then builds a deck and saves it with a security code every player\n\
can check. Comes with two demo card sets, ${QUILLMOOR_HEADLESS},\n\
a card-set installer and a deck tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the programs link; the window system's plug-in and the fonts of
# the windows (metric twins of Arial and Courier New, a sans face for Tahoma) are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, fonts-dejavu-core")
find_program(QUILLMOOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILLMOOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the package names Debian 12's Qt libraries")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libqt6core6 (>= 6.2), libqt6network6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2)")
endif()
include(CPack)
