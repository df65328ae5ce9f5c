#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer trees, and runs every
# test: unit tests in both trees, end-to-end tests on a private X display with a window
# manager, and private D-Bus buses, so nothing reaches the user's desktop or session.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

bash scripts/setup.sh
# Includes against the direction of the layers fail the run before anything is built.
bash scripts/check-layers.sh
# So is code that is not formatted as .clang-format says.
bash scripts/check-format.sh
# The normal tree is configured for /usr, as the Debian package is, so that the package
# checks below make the package from it instead of building a third tree.
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr
build_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF -DQV_WERROR=ON

# Everything below runs as the build user, in an environment of its own.
as_user bash scripts/test-env.sh
