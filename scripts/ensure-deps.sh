#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build, the tests and the local run
# need and the machine lacks. Sourced by run.sh and test.sh.

VEROLT_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-positioning-dev
  qt6-webengine-dev libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
  libqrencode-dev libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev
  zbar-tools fonts-wqy-microhei fonts-noto-cjk xvfb xdotool x11-utils x11vnc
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

verolt_build() {
  local build_dir="$1"
  shift
  cmake -S "$VEROLT_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir"
}
