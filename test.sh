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
# Twice as many tests as processors at once: an end-to-end case (which asks
# for two) spends most of its time waiting for the window, using under half
# a processor, and every wait of its is a poll with a deadline to spare.
tests=$((2 * jobs))
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" ctest --test-dir build --output-on-failure -j "$tests"
else
  ctest --test-dir build --output-on-failure -j "$tests"
fi
