# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS): CPack's -dbgsym package
# lists its files in md5sums by their paths in CPack's staging directory, gives the debug files
# the programs' execute bits and has no documents. It is unpacked, given its md5sums by the
# packaged paths, the files mode 0644 and /usr/share/doc/larkspur-dbgsym as a link to larkspur's
# documents (as Debian's own -dbgsym packages have), and packed again.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  get_filename_component(name "${package}" NAME_WE)
  string(REGEX REPLACE "_.*" "" name "${name}")
  string(REGEX REPLACE "-dbgsym$" "" main "${name}")
  set(root "${package}.root")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE debug_files RELATIVE "${root}" "${root}/usr/*")
  set(sums "")
  foreach(file ${debug_files})
    if(IS_SYMLINK "${root}/${file}" OR IS_DIRECTORY "${root}/${file}")
      continue()
    endif()
    file(CHMOD "${root}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${root}/${file}" sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE "${root}/DEBIAN/md5sums" "${sums}")
  file(MAKE_DIRECTORY "${root}/usr/share/doc")
  file(CREATE_LINK "${main}" "${root}/usr/share/doc/${name}" SYMBOLIC)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${root}" "${package}" OUTPUT_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}")
endforeach()
