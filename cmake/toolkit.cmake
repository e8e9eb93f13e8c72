# Dear ImGui, built from Debian's own source package (fetched by
# scripts/setup.sh into .deps/imgui, never committed) with 32-bit characters,
# so that names beyond U+FFFF (emoji, historic scripts) are drawn and typed,
# and the FreeType rasterizer; with the SDL2 and OpenGL 3 back ends the shell
# uses. The stb headers and their implementations come from libstb, as in
# Debian's own build of the package.
set(QUILLMERE_TOOLKIT_DIR ${CMAKE_SOURCE_DIR}/.deps/imgui)
set(QUILLMERE_TOOLKIT_VERSION "1.86+ds-1")
if(NOT EXISTS ${QUILLMERE_TOOLKIT_DIR}/.quillmere-stamp)
  message(FATAL_ERROR "The toolkit's source is not fetched yet: run scripts/setup.sh")
endif()
file(READ ${QUILLMERE_TOOLKIT_DIR}/.quillmere-stamp toolkit_stamp)
file(GLOB toolkit_patches ${CMAKE_SOURCE_DIR}/scripts/toolkit-patches/*.patch)
list(SORT toolkit_patches)
set(toolkit_patch_text "")
foreach(patch IN LISTS toolkit_patches)
  file(READ ${patch} text)
  string(APPEND toolkit_patch_text "${text}")
endforeach()
string(SHA256 toolkit_patch_digest "${toolkit_patch_text}")
string(SUBSTRING ${toolkit_patch_digest} 0 16 toolkit_patch_digest)
if(NOT toolkit_stamp STREQUAL "${QUILLMERE_TOOLKIT_VERSION} ${toolkit_patch_digest}\n")
  message(FATAL_ERROR "The toolkit's source in .deps/imgui is not the one this tree builds: run scripts/setup.sh")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILLMERE_TOOLKIT_DIR}/.quillmere-stamp
  ${toolkit_patches})

find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(TOOLKIT_LIBS REQUIRED IMPORTED_TARGET freetype2 stb)
set(toolkit_sources imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp misc/freetype/imgui_freetype.cpp
  misc/cpp/imgui_stdlib.cpp backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp)
list(TRANSFORM toolkit_sources PREPEND ${QUILLMERE_TOOLKIT_DIR}/)
add_library(quillmere_toolkit STATIC ${toolkit_sources})
# Its own code is not ours to change: its warnings are not errors.
target_compile_options(quillmere_toolkit PRIVATE -w)
target_compile_definitions(quillmere_toolkit PUBLIC IMGUI_USE_WCHAR32
  PRIVATE IMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION "IMGUI_STB_RECT_PACK_FILENAME=<stb_rect_pack.h>"
  IMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION "IMGUI_STB_TRUETYPE_FILENAME=<stb_truetype.h>")
# The headers as the program includes them: <imgui.h>, <imgui_freetype.h>,
# <imgui_stdlib.h>, <backends/imgui_impl_sdl.h>.
target_include_directories(quillmere_toolkit SYSTEM PUBLIC ${QUILLMERE_TOOLKIT_DIR}
  ${QUILLMERE_TOOLKIT_DIR}/misc/freetype ${QUILLMERE_TOOLKIT_DIR}/misc/cpp)
target_link_libraries(quillmere_toolkit PUBLIC PkgConfig::TOOLKIT_LIBS SDL2::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})
