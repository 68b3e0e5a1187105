#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and
# fuzzing need. Quick when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libsmf-dev libboost-dev libccd-dev
  libnanoflann-dev libgsl-dev
  liblua5.4-dev libsexp-dev libpugixml-dev
  ecl python3 python3-numpy locales-all
  desktop-file-utils
  openttd-openmsx  # real songs (MIDI) that tests and bench_Tonvel read where the package puts them
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
