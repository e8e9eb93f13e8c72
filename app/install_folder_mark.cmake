# Run last by `cmake --install`: the mark of an installed folder,
# share/quillmere/bundle, holding the line "quillmere" and then the path of
# every file this install put into the folder, one a line.
get_filename_component(quillmere_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(quillmere_listing "quillmere\n")
foreach(quillmere_installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # Named as installed; with DESTDIR some CMake versions name the staged path.
  foreach(quillmere_root IN ITEMS "$ENV{DESTDIR}${quillmere_prefix}" "${quillmere_prefix}")
    string(LENGTH "${quillmere_root}/" quillmere_root_length)
    string(SUBSTRING "${quillmere_installed}" 0 ${quillmere_root_length} quillmere_start)
    if(quillmere_start STREQUAL "${quillmere_root}/")
      string(SUBSTRING "${quillmere_installed}" ${quillmere_root_length} -1 quillmere_below)
      string(APPEND quillmere_listing "${quillmere_below}\n")
      break()
    endif()
  endforeach()
endforeach()
set(quillmere_mark "${quillmere_prefix}/share/quillmere/bundle")
message(STATUS "Installing: $ENV{DESTDIR}${quillmere_mark}")
file(WRITE "$ENV{DESTDIR}${quillmere_mark}" "${quillmere_listing}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${quillmere_mark}")
