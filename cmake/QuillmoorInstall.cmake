# What `cmake --install` puts where (the usual GNU and XDG places under the prefix), and the
# Debian package made from it with `cpack -G DEB`. Test programs and benchmarks stay out.

# The licence of the program and of its demo sets' card data (LICENSE holds the full text).
set(QUILLMOOR_LICENSE GPL-3.0-or-later)
# systemd's place for units below the prefix (/usr/lib/systemd/system in the package).
set(QUILLMOOR_UNITDIR lib/systemd/system)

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

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(dist_out ${CMAKE_BINARY_DIR}/dist)
set(QUILLMOOR_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmoor)

# Bitmap icons for the menus and docks that take no SVG, rendered from the one drawing.
find_program(QUILLMOOR_RSVG_CONVERT rsvg-convert)
set(QUILLMOOR_ICON_SIZES 48 128 256)
set(QUILLMOOR_PNG_ICONS)
if(QUILLMOOR_RSVG_CONVERT)
  foreach(size ${QUILLMOOR_ICON_SIZES})
    set(png ${dist_out}/icons/${size}x${size}/quillmoor.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}/icons/${size}x${size}
      COMMAND ${QUILLMOOR_RSVG_CONVERT} --width ${size} --height ${size} --format png
              --output ${png} ${PROJECT_SOURCE_DIR}/data/icons/quillmoor.svg
      DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/quillmoor.svg
      COMMENT "Rendering the ${size} pixel icon"
      VERBATIM)
    list(APPEND QUILLMOOR_PNG_ICONS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert not found (package librsvg2-bin): the install has the SVG icon only")
endif()

# Manual pages, changelog and licence note, compressed as Debian wants them: gzip -n keeps the
# file's name and time out, so the same sources give the same package.
set(QUILLMOOR_MAN_PAGES quillmoor quillmoor-desktop quillmoor-sets quillmoor-bot quillmoor-deck)
if(TARGET quillmoor-host)
  list(APPEND QUILLMOOR_MAN_PAGES quillmoor-host)
endif()
set(QUILLMOOR_COMPRESSED)
function(quillmoor_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}/man ${dist_out}/doc
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" gzip ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(QUILLMOOR_COMPRESSED ${QUILLMOOR_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
foreach(page ${QUILLMOOR_MAN_PAGES})
  quillmoor_gzip(${dist}/man/${page}.6 ${dist_out}/man/${page}.6.gz)
  install(FILES ${dist_out}/man/${page}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
quillmoor_gzip(${dist}/debian/changelog ${dist_out}/doc/changelog.gz)
install(FILES ${dist_out}/doc/changelog.gz ${dist}/debian/copyright DESTINATION ${QUILLMOOR_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QUILLMOOR_DOCDIR})
# The README shows the windows from docs/pictures: they go beside it, so its links hold.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/pictures DESTINATION ${QUILLMOOR_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")
add_custom_target(quillmoor_dist ALL DEPENDS ${QUILLMOOR_PNG_ICONS} ${QUILLMOOR_COMPRESSED})

# The desktop metadata for software centres.
set(QUILLMOOR_METAINFO example.quillmoor.Quillmoor.metainfo.xml)
configure_file(${dist}/${QUILLMOOR_METAINFO}.in ${dist_out}/${QUILLMOOR_METAINFO} @ONLY)
install(FILES ${dist_out}/${QUILLMOOR_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The headless host as a service, one table per instance, with a table's example options. The
# unit names the host where this install puts it, so it is written when the install runs.
if(TARGET quillmoor-host)
  set(unit ${dist_out}/unit/quillmoor-host@.service)
  install(CODE "
    set(QUILLMOOR_UNIT_HOST \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmoor-host\")
    set(QUILLMOOR_UNIT_SETS_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quillmoor/sets\")
    configure_file(\"${dist}/quillmoor-host@.service.in\" \"${unit}\" @ONLY)")
  install(FILES ${unit} DESTINATION ${QUILLMOOR_UNITDIR})
  install(FILES ${dist}/quillmoor-table.conf DESTINATION ${QUILLMOOR_DOCDIR}/examples)
endif()

if(QUILLMOOR_TESTS)
  # Installs this build into a prefix of its own and checks every file's place.
  set(expected_programs ${QUILLMOOR_PROGRAMS} quillmoor-desktop)
  string(REPLACE ";" "," expected_programs "${expected_programs}")
  string(REPLACE ";" "," icon_sizes "${QUILLMOOR_ICON_SIZES}")
  if(NOT QUILLMOOR_RSVG_CONVERT)
    set(icon_sizes "")
  endif()
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_BINARY_DIR}/install-test
                   -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DDATADIR=${CMAKE_INSTALL_DATADIR}
                   -DMANDIR=${CMAKE_INSTALL_MANDIR}
                   -DUNITDIR=${QUILLMOOR_UNITDIR}
                   -DICON_SIZES=${icon_sizes}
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
# A game: the package made by scripts/package.sh puts the programs in /usr/games, as the
# games section has them, and the manual pages are in section 6.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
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
