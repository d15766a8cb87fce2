#!/usr/bin/env bash
# Usage: DesktopFilesTest.sh DESKTOP_FILE METAINFO_FILE MAN_PAGE KELVANE
# The menu entry and the AppStream file pass their validators, the manual page renders without
# a warning, and every option that --help lists is in the manual page.
set -euo pipefail
desktop=$1 metainfo=$2 manpage=$3 kelvane=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate $metainfo"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$manpage" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manpage" 2>/dev/null | col -b)

help=$("$kelvane" --help)
options=$(grep -oE '(^|[ ,])--?[a-zA-Z][-a-zA-Z]*' <<<"$help" | tr -d ' ,' | sort -u)
[ -n "$options" ] || fail "no options found in --help"
for option in $options; do
    grep -qF -- "$option" <<<"$rendered" || fail "--help lists $option, the man page does not"
done
exit $failed
