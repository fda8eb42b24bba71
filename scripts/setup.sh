#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing). Run as root, or with
# sudo available; needs no display.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev
  libssl-dev  # PBKDF2 of the local store's password hashes
  libgtest-dev libgmock-dev libbenchmark-dev
  openssl ca-certificates
  xvfb xauth imagemagick
  libxcb1-dev  # the start-up benchmark watches the display for mapped windows
  libxcb-xtest0-dev  # tests click and type through the X server while the client waits
  clang libclang-rt-dev  # the fuzz targets (libFuzzer and the sanitizers)
  xdg-utils  # xdg-open: the client opens help pages, session logs and web addresses with it
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
