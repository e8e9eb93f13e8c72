# Run by `cmake --install`: writes the desktop entry of the installed program
# into share/applications. Its Exec names the program by its installed path,
# which is known only now (any prefix, also one outside PATH), or the launcher
# beside it.
get_filename_component(quillmere_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(quillmere_program "${quillmere_prefix}/bin/quillmere-native")
# A path the Exec key would have to quote (a space, a quote, $, %, …) is read
# wrongly by xdg-mime and xdg-open, which split the line at spaces and take
# quotes as part of the name: the entry then names the launcher bin/quillmere
# by its name alone, found on PATH (the README links it into ~/.local/bin), and
# TryExec hides the entry while it is not there.
if(quillmere_program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  set(QUILLMERE_DESKTOP_EXEC "Exec=${quillmere_program} %f")
else()
  set(QUILLMERE_DESKTOP_EXEC "TryExec=quillmere\nExec=quillmere %f")
endif()
set(quillmere_entry "${quillmere_prefix}/share/applications/quillmere.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${quillmere_entry}")
configure_file("${QUILLMERE_DESKTOP_TEMPLATE}" "$ENV{DESTDIR}${quillmere_entry}" @ONLY)
# The install's list of files names them as installed, without DESTDIR.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${quillmere_entry}")
