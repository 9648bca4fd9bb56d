#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in order server on loopback and
# opens the app's window. The stand-in stops when the app does (or on Ctrl-C).
set -euo pipefail
VEROLT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$VEROLT_ROOT/scripts/ensure-deps.sh"

BUILD_DIR="$VEROLT_ROOT/build"
STANDIN="$BUILD_DIR/tools/stand-in-server/verolt-stand-in"
APP="$BUILD_DIR/verolt"
LOG="$BUILD_DIR/verolt-stand-in.log"
VNC_PORT=5900

verolt_ensure_deps
# Only what this script runs: the app (with the web engine module and the pictures it
# loads) and the stand-in, not the tests and benchmarks that ./test.sh builds.
verolt_build "$BUILD_DIR" -- verolt verolt-stand-in

# The app talks to the server address it was built with; the stand-in must sit there.
address="$(sed -n 's/^VEROLT_SERVER_ADDRESS:STRING=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null || true)"
address="${address:-127.0.0.1:8765}"
# A bare host:port means plain http; the stand-in speaks nothing else.
hostport="${address#http://}"
hostport="${hostport%/}"
host="${hostport%:*}"
port="${hostport##*:}"
if [[ "$address" == *://* && "$address" != http://* ]]; then
  echo "This build talks to $address; the stand-in serves plain http on 127.0.0.1:<port> only." >&2
  echo "Run such a build against its own server; for the stand-in, reconfigure with" >&2
  echo "-DVEROLT_SERVER_ADDRESS=127.0.0.1:8765." >&2
  exit 1
fi
if [ "$host" != "127.0.0.1" ] || ! [[ "$port" =~ ^[0-9]+$ ]]; then
  echo "This build talks to $address; the stand-in only serves 127.0.0.1:<port>." >&2
  echo "Reconfigure with -DVEROLT_SERVER_ADDRESS=127.0.0.1:8765 to use it." >&2
  exit 1
fi

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if port_taken "$port"; then
  echo "Port $port on 127.0.0.1 is already taken, so the stand-in server cannot start." >&2
  echo "Stop whatever listens there (for example: ss -ltnp 'sport = :$port') and run ./run.sh again." >&2
  exit 1
fi

standin_pid=""
display_pids=()
stop_all() {
  local pid
  for pid in "${display_pids[@]}" "$standin_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Emptied here, not by the redirection below, which the background job may do only
# after the first look for the "port" line: a previous run's log must not pass for it.
: >"$LOG"
"$STANDIN" --host 127.0.0.1 --port "$port" >>"$LOG" 2>&1 &
standin_pid=$!

# Wait until it listens (or says why it cannot).
for _ in $(seq 1 100); do
  if grep -q "verolt-stand-in: port" "$LOG" 2>/dev/null; then
    break
  fi
  if ! kill -0 "$standin_pid" 2>/dev/null; then
    echo "The stand-in server did not start:" >&2
    cat "$LOG" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q "verolt-stand-in: port" "$LOG"; then
  echo "The stand-in server did not come up on 127.0.0.1:$port; its log is $LOG" >&2
  exit 1
fi

echo "Stand-in order server: http://127.0.0.1:$port (log: $LOG)"
echo "Sign-in codes (there is no real SMS) appear in the log: grep 'SMS code' $LOG"
echo "  or ask the stand-in: curl 'http://127.0.0.1:$port/__control/sms?tel=<your 11-digit phone>'"

if [ "$(id -u)" -eq 0 ]; then
  # Chromium's sandbox refuses to run as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# With no display: a virtual X display whose screen a VNC server shows on loopback
# only. Qt's own VNC platform is the fallback; it cannot be told an address and
# listens on every interface.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if port_taken "$VNC_PORT"; then
    echo "There is no display, and port $VNC_PORT on 127.0.0.1 (for the VNC view) is already taken." >&2
    exit 1
  fi
  if command -v Xvfb >/dev/null 2>&1 && command -v x11vnc >/dev/null 2>&1; then
    n=99
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 320x568x24 -nolisten tcp >"$BUILD_DIR/xvfb.log" 2>&1 &
    display_pids+=($!)
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ ! -e "/tmp/.X11-unix/X$n" ]; then
      echo "The virtual display :$n did not start; see $BUILD_DIR/xvfb.log" >&2
      exit 1
    fi
    x11vnc -display ":$n" -localhost -rfbport "$VNC_PORT" -forever -shared -nopw -quiet \
      >"$BUILD_DIR/x11vnc.log" 2>&1 &
    display_pids+=($!)
    export DISPLAY=":$n"
    export QT_QPA_PLATFORM=xcb
  else
    echo "Note: Qt's VNC platform listens on every network interface, not only on loopback." >&2
    export QT_QPA_PLATFORM="vnc:size=320x568:port=$VNC_PORT"
  fi
  echo "No display: the window is served over VNC. Connect a VNC viewer to 127.0.0.1:$VNC_PORT"
fi

# The contact picker reads the desktop's address book; with none there it shows a sample.
contacts_home="${XDG_DATA_HOME:-$HOME/.local/share}/contacts"
if [ -z "${VEROLT_CONTACTS_DIR:-}" ] && [ -z "$(find "$contacts_home" -maxdepth 4 -type f \( -iname '*.vcf' -o -iname '*.vcard' \) -print -quit 2>/dev/null)" ]; then
  export VEROLT_CONTACTS_DIR="$VEROLT_ROOT/resources/contacts"
fi

# A simulated position: a short drive along West Lake, replayed through Qt's NMEA
# support, unless VEROLT_POSITION_SOURCE names another Qt source ("" for the system's).
if [ -z "${VEROLT_POSITION_SOURCE+set}" ]; then
  export VEROLT_POSITION_SOURCE=nmea VEROLT_NMEA_FILE="$VEROLT_ROOT/resources/position/west-lake.nmea"
fi

echo "Starting the app ($APP); close its window to stop everything."
"$APP" "$@"
