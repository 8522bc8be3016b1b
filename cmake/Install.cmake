# What `cmake --install` puts in place: the two programs, the desktop entry and the AppStream
# metainfo (translated), the icon at the usual sizes and scalable, the man pages (compressed), the
# data tool's bash completion, and the package's documents: the copyright, the changelog
# (compressed) and the screenshots. CPack makes a Debian package of the same (cpack -G DEB),
# depending on the Debian libraries the programs link, its programs stripped and their debug
# symbols in a -dbgsym package beside it.
include(GNUInstallDirs)

# The date of the release the version names.
set(LARKSPUR_RELEASE_DATE 2026-12-25)
set(share ${PROJECT_BINARY_DIR}/share)

install(TARGETS larkspur larkspur-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry and the metainfo with their translations from packaging/po/ (msgfmt finds
# the metainfo's translatable parts by the file's name).
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
file(STRINGS ${packaging}/po/LINGUAS LARKSPUR_PACKAGING_LANGUAGES REGEX "^[^#]")
set(packaging_catalogues)
foreach(language ${LARKSPUR_PACKAGING_LANGUAGES})
  list(APPEND packaging_catalogues ${packaging}/po/${language}.po)
endforeach()
set(desktop_entry ${share}/applications/${LARKSPUR_APP_ID}.desktop)
add_custom_command(OUTPUT ${desktop_entry}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/applications
                   COMMAND ${MSGFMT} --desktop --template=${packaging}/${LARKSPUR_APP_ID}.desktop -d ${packaging}/po
                           -o ${desktop_entry}
                   DEPENDS ${packaging}/${LARKSPUR_APP_ID}.desktop ${packaging}/po/LINGUAS ${packaging_catalogues}
                   COMMENT "Translating the desktop entry")
configure_file(${packaging}/${LARKSPUR_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${LARKSPUR_APP_ID}.metainfo.xml @ONLY)
set(metainfo ${share}/metainfo/${LARKSPUR_APP_ID}.metainfo.xml)
add_custom_command(OUTPUT ${metainfo}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/metainfo
                   COMMAND ${MSGFMT} --xml --template=${PROJECT_BINARY_DIR}/packaging/${LARKSPUR_APP_ID}.metainfo.xml
                           -d ${packaging}/po -o ${metainfo}
                   DEPENDS ${PROJECT_BINARY_DIR}/packaging/${LARKSPUR_APP_ID}.metainfo.xml ${packaging}/po/LINGUAS
                           ${packaging_catalogues}
                   COMMENT "Translating the AppStream metainfo")
add_custom_target(larkspur_desktop_files ALL DEPENDS ${desktop_entry} ${metainfo})
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The texts of both, for the translations' test.
set(LARKSPUR_PACKAGING_POT ${PROJECT_BINARY_DIR}/packaging/packaging.pot)
add_custom_command(OUTPUT ${LARKSPUR_PACKAGING_POT}
                   COMMAND ${XGETTEXT} --no-wrap --add-comments=TRANSLATORS: -o ${LARKSPUR_PACKAGING_POT}
                           ${LARKSPUR_APP_ID}.desktop ${LARKSPUR_APP_ID}.metainfo.xml.in
                   WORKING_DIRECTORY ${packaging}
                   DEPENDS ${packaging}/${LARKSPUR_APP_ID}.desktop ${packaging}/${LARKSPUR_APP_ID}.metainfo.xml.in
                   COMMENT "Gathering the desktop entry's and the metainfo's texts")
add_custom_target(larkspur_packaging_pot ALL DEPENDS ${LARKSPUR_PACKAGING_POT})

# The package's documents: the copyright (machine-readable), the changelog and the screenshots.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/larkspur)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND gzip -9n -c ${packaging}/changelog > ${changelog}
                   DEPENDS ${packaging}/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(larkspur_changelog ALL DEPENDS ${changelog})
install(FILES ${packaging}/copyright ${changelog} DESTINATION ${doc_dir})
install(DIRECTORY ${packaging}/screenshots DESTINATION ${doc_dir} FILES_MATCHING PATTERN "*.png")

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
    add_custom_command(OUTPUT ${page} ${page}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/man/man1
                       COMMAND ${HELP2MAN} --no-info --version-string=${PROJECT_VERSION} --include ${PROJECT_SOURCE_DIR}/packaging/${program}.h2m
                               --output ${page} $<TARGET_FILE:${program}>
                       COMMAND gzip -9n -c ${page} > ${page}.gz
                       DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/${program}.h2m
                       COMMENT "Writing the man page of ${program}")
    list(APPEND pages ${page}.gz)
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
set(CPACK_PACKAGE_DESCRIPTION "One star chart per child: tasks as rows, the days of the week as
columns, a star for each task done on each day, a weekly goal and reward,
and a PIN for the parent's area. Past weeks are kept, charts print as one
page, and a family can share its charts between devices through a WebDAV
folder. larkspur-data reads a family's data from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs stripped, their debug symbols in larkspur-dbgsym (by build id).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RepackDebugSymbols.cmake)
# The desktop's handlers for web pages and printed charts, the documents folder's name, and the
# file chooser Settings' "Import a home" asks for the file.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-user-dirs, zenity | kdialog")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://larkspur.example/)
# The libraries the programs link, as dpkg-shlibdeps finds them, plus the faces it draws with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-sil-andika, fonts-quicksand, fonts-noto-color-emoji, fonts-dejavu-core")
# libcurl, SDL_mixer and Cairo are loaded when first needed (sharing, the first sound, the first
# print), and SDL2, SDL_ttf and fontconfig when the window opens or text is first measured, not
# linked, so dpkg-shlibdeps does not see them: the packages they come from are named here.
foreach(loaded LARKSPUR_LIBCURL_REALPATH LARKSPUR_MIXER_REALPATH LARKSPUR_CAIRO_REALPATH LARKSPUR_SDL2_REALPATH
               LARKSPUR_SDL2_TTF_REALPATH LARKSPUR_FONTCONFIG_REALPATH)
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
# libnotify shows the reminders as desktop notifications while the window is open; the window
# runs without it (and shows none).
if(LARKSPUR_LIBNOTIFY_REALPATH)
  execute_process(COMMAND dpkg-query -S "${LARKSPUR_LIBNOTIFY_REALPATH}" OUTPUT_VARIABLE owner
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE owner_result)
  string(REGEX MATCH "^[^:]+" package "${owner}")
  if(owner_result EQUAL 0 AND package)
    string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", ${package}")
  endif()
endif()
include(CPack)
