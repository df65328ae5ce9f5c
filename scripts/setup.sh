#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only the
# ones that are missing. Safe to run again: with everything present it asks apt nothing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-declarative-dev libqt6svg6
  libx11-dev libxtst-dev libxkbcommon-dev libcanberra-dev libcurl4-openssl-dev
  libtesseract-dev tesseract-ocr-eng wamerican
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool openbox x11-utils x11-xkb-utils xclip
  dbus xdg-utils at-spi2-core gir1.2-atspi-2.0 python3-gi trayer
  fonts-dejavu-core
  # the Debian package and its checks (scripts/package.sh, scripts/check-package.sh)
  dpkg-dev lintian desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
