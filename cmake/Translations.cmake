# The texts the user sees, translated through gettext: xgettext gathers them from the sources into
# larkspur.pot (in the build tree), msgfmt makes each po/<language>.po into
# share/locale/<language>/LC_MESSAGES/larkspur.mo beside the programs, where the app finds it
# when run from the build tree, and `cmake --install` puts it under share/locale.
find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGFMT msgfmt REQUIRED)
include(GNUInstallDirs)

set(LARKSPUR_LANGUAGES es)
set(LARKSPUR_POT ${PROJECT_BINARY_DIR}/po/larkspur.pot)

file(GLOB_RECURSE translated_sources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
     ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/engine/*.h
     ${PROJECT_SOURCE_DIR}/desktop/*.cpp ${PROJECT_SOURCE_DIR}/print/*.cpp ${PROJECT_SOURCE_DIR}/web/*.cpp)
list(SORT translated_sources)
add_custom_command(OUTPUT ${LARKSPUR_POT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/po
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS: --no-wrap
          --package-name=Larkspur --package-version=${PROJECT_VERSION}
          -k -kTr -kTrN:1,2 -kTrC:1c,2 -kN_ -kNC_:1c,2 -kTrF -kTrNF:1,2
          -o ${LARKSPUR_POT} ${translated_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  DEPENDS ${translated_sources}
  COMMENT "Gathering the texts to translate into larkspur.pot"
  VERBATIM)
add_custom_target(larkspur_pot ALL DEPENDS ${LARKSPUR_POT})

set(catalogues)
foreach(language ${LARKSPUR_LANGUAGES})
  set(dir ${PROJECT_BINARY_DIR}/share/locale/${language}/LC_MESSAGES)
  add_custom_command(OUTPUT ${dir}/larkspur.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${MSGFMT} --check -o ${dir}/larkspur.mo ${PROJECT_SOURCE_DIR}/po/${language}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
    COMMENT "Making the ${language} catalogue"
    VERBATIM)
  list(APPEND catalogues ${dir}/larkspur.mo)
  install(FILES ${dir}/larkspur.mo DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(larkspur_translations ALL DEPENDS ${catalogues})
