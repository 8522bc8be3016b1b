# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on: the
# stack protector, _FORTIFY_SOURCE, format checks, read-only relocations bound at load (RELRO,
# BIND_NOW); position-independent executables are the compiler's default there. The optimisation
# and debug flags are the build type's, so those dpkg-buildflags adds are left out, and so is its
# -ffile-prefix-map (made for a package built in its own source tree). Builds with a sanitizer or
# for the fuzzer, and the browser build, are left as they are.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS OR LARKSPUR_SANITIZE OR LARKSPUR_FUZZ OR EMSCRIPTEN)
  return()
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    continue()
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
  foreach(flag ${flags})
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flag})
    elseif(flag MATCHES "_FORTIFY_SOURCE")
      # It needs the optimiser: not in a Debug build.
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  list(JOIN flags " " shown)
  message(STATUS "Hardening (${kind}): ${shown}")
endforeach()
