#!/bin/sh
# Installed as bin/quillmere: starts the program beside it (through any links
# to this file, such as ~/.local/bin/quillmere). The desktop entry names it
# when the installed folder's path would need quoting, which the desktop's
# own tools do not all read.
exec "$(dirname "$(readlink -f "$0")")/quillmere-native" "$@"
