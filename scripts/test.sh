#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Optional argument: the preset
# (release by default; debug, asan and tsan also work).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
preset=${1:-release}
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
