#!/usr/bin/env bash
# Usage: DebianPackageTest.sh BUILD_DIR APP_ID
# cpack makes the Debian package; it holds the program, its menu entry, icons, AppStream file and
# manual page, and depends on the library packages the program links.
set -euo pipefail
build=$1 app_id=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/kelvane_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/kelvane ./usr/bin/kelvane-crawl ./usr/bin/kelvane-links ./usr/bin/kelvane-decode \
            ./usr/share/applications/kelvane.desktop ./usr/share/metainfo/"$app_id".metainfo.xml \
            ./usr/share/man/man1/kelvane.1.gz ./usr/share/icons/hicolor/256x256/apps/kelvane.png \
            ./usr/share/mime/packages/kelvane.xml; do
    grep -qxF -- "$path" <<<"$contents" || fail "$deb lacks $path"
done
grep -q '^\./usr/lib\|^\./usr/include\|test' <<<"$contents" && fail "$deb holds files a user does not need"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 qt6-qpa-plugins libcurl4 libjpeg62-turbo libspng0 libwebp7 ca-certificates; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done
exit $failed
