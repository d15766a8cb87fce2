#!/usr/bin/env bash
# Checks the tree: clang-format over every C++ file, then clang-tidy with the committed
# .clang-tidy over the compile database of the release build. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
root=$(pwd)

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# The build makes the headers that moc, uic and configure_file generate, which the
# compile database's commands need.
cmake --preset release
cmake --build --preset release
echo "== clang-tidy"
# Only the tree's own sources, not what the build generates below build/. The database holds
# GCC's flags: clang need not know every one of them.
run-clang-tidy -p build/release -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
  "^${root}/(?!build/).*\\.cpp\$"
