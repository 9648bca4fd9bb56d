#!/bin/sh
# The program's command line: --help and --version answer without a display and start
# nothing; an option neither the app nor Qt knows is refused before any window.
#   check-command-line.sh VEROLT VERSION SERVER_ADDRESS
set -u
app=$1
version=$2
address=$3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" --version) || fail "--version failed"
printf '%s\n' "$out" | grep -qx "verolt $version" || fail "--version says: $out"
printf '%s\n' "$out" | grep -q "^order server: .*$address" || fail "--version names no server $address: $out"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" -h) || fail "-h failed"
for want in "--help" "--version" "verolt.net" "QT_LOGGING_RULES"; do
    printf '%s\n' "$out" | grep -q -e "$want" || fail "-h says nothing of $want: $out"
done

# Refused with status 2 and a message, before any window: with a display, and without
# one, where starting Qt's platform would end the process first.
for display in "-platform offscreen" "-platform xcb -reverse" "-style=fusion"; do
    # shellcheck disable=SC2086
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" $display --no-such-option 2>&1 >/dev/null)
    rc=$?
    [ $rc -eq 2 ] || fail "an unknown option after '$display' ended with status $rc: $err"
    printf '%s\n' "$err" | grep -q "no-such-option" || fail "the refusal does not name the option: $err"
    printf '%s\n' "$err" | grep -q -e "platform" -e "reverse" -e "style" && fail "Qt's own $display was refused: $err"
done

err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" --bogus 2>&1 >/dev/null)
rc=$?
[ $rc -eq 2 ] || fail "--bogus without a display ended with status $rc: $err"
printf '%s\n' "$err" | grep -q "bogus" || fail "the refusal does not name the option: $err"

err=$("$app" -platform offscreen stray 2>&1 >/dev/null)
[ $? -eq 2 ] || fail "a stray argument was not refused with status 2"
printf '%s\n' "$err" | grep -q "stray" || fail "the refusal does not name the argument: $err"
echo "command line ok"
