#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build, the tests and the local run
# need and the machine lacks. Sourced by run.sh and test.sh.

# Each line says who uses its packages; a package nothing of ours uses does not belong here.
VEROLT_PACKAGES=(
  g++ cmake ninja-build pkg-config                         # the build
  qt6-base-dev qt6-base-dev-tools qt6-positioning-dev      # the app (moc and rcc from the tools)
  qt6-webengine-dev libqt6sql6-sqlite libgl-dev            # the app (Qt Gui's CMake package asks for OpenGL)
  qt6-svg-dev libqt6svg6                                   # tools/rasterize
  libqrencode-dev                                          # the app's QR codes
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev   # the stand-in (its pkg-config file requires the rest)
  qt6-qpa-plugins                                          # the app's window on X (xcb)
  fonts-wqy-microhei fonts-noto-cjk                        # the app's Chinese text
  zbar-tools                                               # tests read QR codes back (zbarimg)
  desktop-file-utils                                       # the install test (desktop-file-validate)
  xvfb x11vnc                                              # run.sh without a display; bench_startup (Xvfb)
  curl                                                     # the README asks the stand-in for a sign-in code
  xdg-utils                                                # the app hands tel: and web addresses to the desktop (xdg-open)
  clang-format                                             # the format test (scripts/check-format.sh)
)

verolt_ensure_deps() {
  local missing=()
  local p
  for p in "${VEROLT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# verolt_build BUILD_DIR [CMAKE_ARGUMENT...] [-- TARGET...]: configures and builds the
# targets named (everything when none is).
verolt_build() {
  local build_dir="$1"
  shift
  local cmake_args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    cmake_args+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  targets=("$@")
  cmake -S "$VEROLT_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build_dir" --target "${targets[@]}"
  else
    cmake --build "$build_dir"
  fi
}
