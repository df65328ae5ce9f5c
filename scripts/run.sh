#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
#   scripts/run.sh           starts the ink window
#   scripts/run.sh WORD...   runs the words as if written on the ink window
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

bash scripts/setup.sh
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -eq 0 ]; then
  # The window needs a display; without one it says so and ends with a non-zero status.
  exec_status=0
  as_user build/bin/quorvane || exec_status=$?
  exit $exec_status
fi
exec_status=0
as_user build/bin/quorvane-run "$@" || exec_status=$?
exit $exec_status
