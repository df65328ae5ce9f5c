#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
#   scripts/run.sh WORD...   runs the words as if written on the ink window
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

bash scripts/setup.sh
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -eq 0 ]; then
  echo "usage: scripts/run.sh WORD...   (for example: scripts/run.sh mail)" >&2
  echo "The built-in words:" >&2
  as_user build/bin/quorvane-run --list >&2
  exit 64
fi
exec_status=0
as_user build/bin/quorvane-run "$@" || exec_status=$?
exit $exec_status
