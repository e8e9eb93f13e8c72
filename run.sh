#!/usr/bin/env bash
# Set-up, build and start the file manager on a folder (HOME when none is given).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
app=build/app/quillmere-native
if [ ! -x "$app" ]; then
  echo "Quillmere: the window is not built yet; the core library and its tests are ready (./test.sh)."
  exit 0
fi
exec "$app" "${1:-$HOME}"
