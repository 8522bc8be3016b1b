# The file name a library is loaded by at run time (its soname: libcairo.so.2) and its real path,
# for a library the programs load when first needed rather than link: `prefix`_FILE and
# `prefix`_REALPATH are set in the caller's scope.
function(larkspur_library_file prefix name hints)
  find_library(${prefix}_PATH NAMES ${name} HINTS ${hints} REQUIRED)
  get_filename_component(real "${${prefix}_PATH}" REALPATH)
  get_filename_component(file_name "${real}" NAME)
  string(REGEX MATCH "^lib.+\\.so\\.[0-9]+" soname "${file_name}")
  if(NOT soname)
    message(FATAL_ERROR "Cannot tell the file name to load ${name} by from ${real}")
  endif()
  set(${prefix}_FILE ${soname} PARENT_SCOPE)
  set(${prefix}_REALPATH ${real} PARENT_SCOPE)
endfunction()
