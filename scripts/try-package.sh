#!/usr/bin/env bash
# Builds the Debian package and installs it on a fresh Debian 12 made with debootstrap in a
# folder (as root; the folder is kept for the next run): apt resolves the package's
# dependencies, then the installed program starts, its menu entry validates and its manual
# page opens.
#
#   scripts/try-package.sh [ROOT_FOLDER]      default build/debian-root
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build/debian-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=DEBIAN_MIRROR "$0" "$@"
fi
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build build/release
rm -f build/release/kelvane_*.deb
(cd build/release && cpack -G DEB)
deb=$(ls build/release/kelvane_*.deb)

if [ ! -x "$root/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp "$deb" "$root/tmp/kelvane.deb"
mounted=()
cleanup() { for m in "${mounted[@]}"; do umount "$m" || true; done; }
trap cleanup EXIT
for m in proc dev; do
    mount --bind "/$m" "$root/$m"
    mounted=("$root/$m" "${mounted[@]}")
done

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/kelvane.deb
in_root apt-get install -y -q desktop-file-utils man-db >/dev/null
in_root kelvane --version
in_root desktop-file-validate /usr/share/applications/kelvane.desktop
in_root man -P cat kelvane | head -5
# Runs until the time-out ends it (exit code 124): the window came up and the collage started.
set +e
in_root env QT_QPA_PLATFORM=offscreen timeout 5 kelvane --start-page http://127.0.0.1:9/
status=$?
set -e
[ "$status" -eq 124 ] || { echo "kelvane ended with $status in the fresh system" >&2; exit 1; }
echo "try-package: $(basename "$deb") installs and runs on a fresh Debian 12"
