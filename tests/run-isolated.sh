#!/bin/sh
# Runs one test executable with a home of its own, so that no test sees another's
# sandbox, settings or session record, and none touches the real home. The scale is
# one device pixel a point whatever the desktop asks, so that pictures and pixel checks
# hold everywhere.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/verolt-test.XXXXXX") || exit 1
chmod 700 "$tmp"
mkdir -p "$tmp/home" "$tmp/runtime"
chmod 700 "$tmp/runtime"
HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/home/.config" \
XDG_DATA_HOME="$tmp/home/.local/share" XDG_CACHE_HOME="$tmp/home/.cache" \
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_ENABLE_HIGHDPI_SCALING=0 QT_SCALE_FACTOR=1 \
QTWEBENGINE_DISABLE_SANDBOX=1 \
QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" \
  "$@"
rc=$?
rm -rf "$tmp"
exit $rc
