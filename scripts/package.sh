#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-package/ with Debian's compiler and
# linker flags (dpkg-buildflags), the package build-package/quorvane_VERSION_ARCH.deb made
# from it by CPack, and the test command's checks of that package.
#   scripts/package.sh [CMAKE_OPTION...]   options for the build tree's configuration
# The package's Maintainer is "$DEBFULLNAME <$DEBEMAIL>" when both are set.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

bash scripts/setup.sh
options=(-DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
  -DCMAKE_INSTALL_PREFIX=/usr
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  "-DCMAKE_MODULE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  "-DCMAKE_SHARED_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
if [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  options+=("-DQV_PACKAGE_MAINTAINER=$DEBFULLNAME <$DEBEMAIL>")
fi
build_tree build-package "${options[@]}" "$@"
rm -f build-package/quorvane_*.deb
as_user cpack --config build-package/CPackConfig.cmake -B build-package > build-package/cpack.log ||
  { cat build-package/cpack.log >&2; exit 1; }
deb=$(echo build-package/quorvane_*.deb)
as_user bash scripts/check-package.sh "$deb"
echo
echo "The package: $deb"
echo "Install it with: sudo apt install ./$deb"
