# The lean build: no debug information (set in the top CMakeLists) and
# precompiled headers. Most of a window file's compile time is the standard
# library and the application object's header; parsed once per target, they
# take about a third off the build. Every file that takes a precompiled header
# depends on all of it, so an incremental build after a header change rebuilds
# more: the option is for whole builds (CI, ./test.sh).

# GCC 12 reports out-of-bounds copies inside libstdc++'s own string code when
# the string headers come precompiled (the same family of false reports as
# -Wrestrict in the top CMakeLists; fixed in GCC 13). The full build keeps them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(target quillmere_core quillmere_core_tests quillmere_app quillmere_app_tests)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
    endif()
  endforeach()
endif()

set(QUILLMERE_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <deque> <expected> <filesystem>
  <functional> <limits> <map> <memory> <mutex> <optional> <span> <string> <string_view> <system_error>
  <thread> <unordered_map> <unordered_set> <utility> <variant> <vector>)
set(QUILLMERE_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
set(QUILLMERE_APP_HEADER native/app/native_quillmere_app.h)

# Loading the application object's precompiled header (about 250 MB) costs a
# small file more than parsing what it includes itself, so only the files that
# include that header take it.
function(quillmere_precompile_app_header target)
  target_precompile_headers(${target} PRIVATE ${QUILLMERE_STANDARD_HEADERS} ${ARGN}
    ${CMAKE_SOURCE_DIR}/app/src/${QUILLMERE_APP_HEADER})
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${folder}/${source})
    endif()
    file(STRINGS ${source} includes_app_header REGEX "#include \"${QUILLMERE_APP_HEADER}\"" LIMIT_COUNT 1)
    if(NOT includes_app_header)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

target_precompile_headers(quillmere_core PRIVATE ${QUILLMERE_STANDARD_HEADERS})
if(TARGET quillmere_core_tests)
  target_precompile_headers(quillmere_core_tests PRIVATE ${QUILLMERE_STANDARD_HEADERS} ${QUILLMERE_TEST_HEADERS})
endif()
if(TARGET quillmere_app)
  quillmere_precompile_app_header(quillmere_app)
endif()
if(TARGET quillmere_app_tests)
  quillmere_precompile_app_header(quillmere_app_tests ${QUILLMERE_TEST_HEADERS})
endif()
