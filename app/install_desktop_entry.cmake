# Run by `cmake --install`: writes the desktop entry of the installed program
# into share/applications. Its Exec names the program by its installed path,
# which is known only now (any prefix, also one outside PATH).
get_filename_component(quillmere_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(quillmere_program "${quillmere_prefix}/bin/quillmere-native")
if(quillmere_program MATCHES "[\n\r]")
  message(FATAL_ERROR "The install folder's path holds a line break, which a desktop entry cannot name.")
endif()
# The Exec key's quoting (Desktop Entry Specification): a path with any
# reserved character goes in double quotes with ", `, $ and \ escaped; % is
# doubled; then the key file's own escaping doubles every \.
if(quillmere_program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  set(QUILLMERE_DESKTOP_EXEC "${quillmere_program}")
else()
  set(quillmere_quoted "${quillmere_program}")
  string(REPLACE "\\" "\\\\" quillmere_quoted "${quillmere_quoted}")
  string(REPLACE "\"" "\\\"" quillmere_quoted "${quillmere_quoted}")
  string(REPLACE "`" "\\`" quillmere_quoted "${quillmere_quoted}")
  string(REPLACE "$" "\\$" quillmere_quoted "${quillmere_quoted}")
  set(QUILLMERE_DESKTOP_EXEC "\"${quillmere_quoted}\"")
endif()
string(REPLACE "%" "%%" QUILLMERE_DESKTOP_EXEC "${QUILLMERE_DESKTOP_EXEC}")
string(REPLACE "\\" "\\\\" QUILLMERE_DESKTOP_EXEC "${QUILLMERE_DESKTOP_EXEC}")
set(quillmere_entry "${quillmere_prefix}/share/applications/quillmere.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${quillmere_entry}")
configure_file("${QUILLMERE_DESKTOP_TEMPLATE}" "$ENV{DESTDIR}${quillmere_entry}" @ONLY)
# The install's list of files names them as installed, without DESTDIR.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${quillmere_entry}")
