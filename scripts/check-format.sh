#!/usr/bin/env bash
# Refuses C++ code that is not formatted as .clang-format says: every .cpp and .h of src/,
# tools/ and tests/, checked with Debian 12's clang-format (version 14). Prints what
# differs and exits 1; silent and 0 when all is formatted. To format a tree:
#   find src tools tests \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
find src tools tests \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
