#!/usr/bin/env bash
# Set-up, build and start the file manager on a folder (HOME when none is given).
set -euo pipefail
# A relative folder means one under the directory the script was started in.
folder="${1:-$HOME}"
case "$folder" in
  /*) ;;
  *) folder="$PWD/$folder" ;;
esac
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
app=build/app/quillmere-native
if [ ! -x "$app" ]; then
  echo "Quillmere: the window is not built yet; the core library and its tests are ready (./test.sh)."
  exit 0
fi
exec "$app" "$folder"
