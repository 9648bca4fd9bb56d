#!/bin/sh
# Installs the build into a scratch prefix, as a packager or `cmake --install` would, and
# checks that the desktop finds the app there: the program, its web engine module, a
# valid menu entry naming the program and an icon of the hicolor theme.
#   check-install.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/verolt-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

[ -x "$prefix/bin/verolt" ] || fail "no executable bin/verolt"
module=$(find "$prefix/lib" -path '*/verolt/verolt_webengine.so' | head -n 1)
[ -n "$module" ] || fail "no lib/.../verolt/verolt_webengine.so"

entry="$prefix/share/applications/verolt.desktop"
[ -f "$entry" ] || fail "no share/applications/verolt.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx 'Exec=verolt' "$entry" || fail "the entry does not start verolt"
grep -qx 'Icon=verolt' "$entry" || fail "the entry does not name the icon verolt"
[ -f "$prefix/share/icons/hicolor/scalable/apps/verolt.svg" ] || fail "no hicolor icon verolt.svg"

# Run from the prefix, away from the build tree.
out=$(cd / && "$prefix/bin/verolt" --version) || fail "bin/verolt --version failed"
printf '%s\n' "$out" | grep -qx "verolt $version" || fail "bin/verolt --version says: $out"
echo "installed and found: $prefix"
