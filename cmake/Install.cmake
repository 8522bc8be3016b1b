# What `cmake --install` puts in place: the two programs, the desktop entry, the AppStream
# metainfo, the icon at the usual sizes and scalable, and the man pages. CPack makes a Debian
# package of the same (cpack -G DEB), depending on the Debian libraries the programs link.
include(GNUInstallDirs)

set(LARKSPUR_APP_ID example.larkspur.Larkspur)
# The date of the release the version names.
set(LARKSPUR_RELEASE_DATE 2026-12-25)
set(share ${PROJECT_BINARY_DIR}/share)

install(TARGETS larkspur larkspur-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${LARKSPUR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${LARKSPUR_APP_ID}.metainfo.xml.in
               ${share}/metainfo/${LARKSPUR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${share}/metainfo/${LARKSPUR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icon_stamp ${share}/icons/hicolor/scalable/apps/${LARKSPUR_APP_ID}.svg)
add_custom_command(OUTPUT ${icon_stamp}
                   COMMAND larkspur-icon ${share}/icons/hicolor ${LARKSPUR_APP_ID}
                   DEPENDS larkspur-icon
                   COMMENT "Drawing the app's icon")
add_custom_target(larkspur_icons ALL DEPENDS ${icon_stamp})
install(DIRECTORY ${share}/icons DESTINATION ${CMAKE_INSTALL_DATADIR})

find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(pages)
  foreach(program larkspur larkspur-data)
    set(page ${share}/man/man1/${program}.1)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/man/man1
                       COMMAND ${HELP2MAN} --no-info --version-string=${PROJECT_VERSION} --include ${PROJECT_SOURCE_DIR}/packaging/${program}.h2m
                               --output ${page} $<TARGET_FILE:${program}>
                       DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/${program}.h2m
                       COMMENT "Writing the man page of ${program}")
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(larkspur_man ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: the man pages are not made")
endif()

# The data tool's bash completion, made from its table of commands.
set(completion ${share}/bash-completion/completions/larkspur-data)
add_custom_command(OUTPUT ${completion}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/bash-completion/completions
                   COMMAND larkspur-data --bash-completion > ${completion}
                   DEPENDS larkspur-data
                   COMMENT "Writing the bash completion of larkspur-data")
add_custom_target(larkspur_completion ALL DEPENDS ${completion})
install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkspur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Larkspur Family")
set(CPACK_PACKAGE_CONTACT "Larkspur Family <hello@larkspur.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weekly star chart for families")
set(CPACK_PACKAGE_DESCRIPTION "One star chart per child: tasks as rows, the days of the week as columns, a star for
each task done on each day, a weekly goal and reward, and a PIN for the parent's area.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://larkspur.example/)
# The libraries the programs link, as dpkg-shlibdeps finds them, plus the faces it draws with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-sil-andika, fonts-quicksand, fonts-noto-color-emoji, fonts-dejavu-core")
# libcurl, SDL_mixer and Cairo are loaded when first needed (sharing, the first sound, the first
# print), not linked, so dpkg-shlibdeps does not see them: the packages they come from are named
# here.
foreach(loaded LARKSPUR_LIBCURL_REALPATH LARKSPUR_MIXER_REALPATH LARKSPUR_CAIRO_REALPATH)
  if(NOT ${loaded})
    continue()
  endif()
  execute_process(COMMAND dpkg-query -S "${${loaded}}" OUTPUT_VARIABLE owner
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE owner_result)
  string(REGEX MATCH "^[^:]+" package "${owner}")
  if(owner_result EQUAL 0 AND package)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package}")
  else()
    message(WARNING "No package found for ${${loaded}}: the .deb does not name its package")
  endif()
endforeach()
include(CPack)
