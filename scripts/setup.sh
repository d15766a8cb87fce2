#!/usr/bin/env bash
# Installs, from Debian packages, everything Kelvane needs to build, lint, test,
# fuzz, benchmark and run. Only missing packages are installed; running it
# again does nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libcurl4-openssl-dev libjpeg62-turbo-dev qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  libgif-dev libstb-dev libspng-dev libwebp-dev
  xvfb xauth x11-utils imagemagick libxcb1-dev
  python3 python3-pil openssl ca-certificates libssl-dev zlib1g-dev
  appstream desktop-file-utils dpkg-dev man-db bsdextrautils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
