# The browser build's libraries. Only the headers it needs are copied from the system's include
# directory (all of it would bring in the host's C++ library); fmt and spdlog are header-only.
set(LARKSPUR_WEB_INCLUDE ${PROJECT_BINARY_DIR}/web-include)
foreach(dir nlohmann fmt spdlog)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup")
  endif()
  file(COPY /usr/include/${dir} DESTINATION ${LARKSPUR_WEB_INCLUDE})
endforeach()

add_library(larkspur_web_headers INTERFACE)
target_include_directories(larkspur_web_headers SYSTEM INTERFACE ${LARKSPUR_WEB_INCLUDE})
target_compile_definitions(larkspur_web_headers INTERFACE FMT_HEADER_ONLY SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
add_library(fmt::fmt ALIAS larkspur_web_headers)
add_library(spdlog::spdlog ALIAS larkspur_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS larkspur_web_headers)

# Awaiters hand over to the next routine directly (symmetric transfer), which needs tail calls:
# browsers from Chrome 112, Firefox 121 and Safari 18.2 have them. Only those calls are made
# tail calls: clang 14 also turns ordinary calls into tail calls, and then a struct passed by
# value (a colour handed to an event's handler) is read from a stack frame already gone.
add_compile_options(-mtail-call -fno-optimize-sibling-calls -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call -fexceptions)
set(LARKSPUR_BUILD_TESTS OFF)
set(LARKSPUR_BUILD_BENCH OFF)
set(LARKSPUR_BUILD_DESKTOP OFF)
