#!/usr/bin/env bash
# Set-up, build and every test. Exits non-zero when a build or a test fails.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
jobs=$(nproc)
# A whole build: no debug information and precompiled headers take about a
# third off its time (QUILLMERE_LEAN_BUILD); warnings are errors.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_WERROR=ON -DQUILLMERE_LEAN_BUILD=ON >/dev/null
cmake --build build -j "$jobs"
# The window's end-to-end tests need a display: run the suite under Xvfb.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" ctest --test-dir build --output-on-failure -j "$jobs"
else
  ctest --test-dir build --output-on-failure -j "$jobs"
fi
