#!/usr/bin/env bash
# Refuses an include against the direction of the layers (see src/CMakeLists.txt): each
# folder of src/ may include only the folders listed for it below (and itself). Prints
# every offending line and exits 1; silent and 0 when all includes go the right way.
#   scripts/check-layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

declare -A allowed=(
  [base]="base"
  [platform]="base platform"
  [ink]="base ink"
  [store]="base platform store"
  [settings]="base platform store settings"
  [vbscript]="base vbscript"
  [exec]="base platform store settings exec"
  [script]="base platform store settings exec vbscript script"
  [diag]="base platform store settings exec script diag"
  [update]="base platform store settings diag update"
  [editor]="base platform ink store settings exec script diag update editor"
  [inkwindow]="base platform ink store settings exec script diag update editor inkwindow"
  [app]="base platform ink store settings exec script diag update editor inkwindow app"
)

status=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "check-layers: src/$layer/ is not a known layer; add it to scripts/check-layers.sh" >&2
    status=1
    continue
  fi
  # Includes of a folder, in quotes or angle brackets ("exec/X.h", <exec/X.h>).
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/^[^"<]*["<]([^/">]+)\/.*/\1/' <<<"${rest#*:}")
    [ "$target" != ".." ] && [ -d "$src/$target" ] || continue # a library's own folder ("X11/...", "gtest/...")
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *) echo "check-layers: ${file#"$src"/}:$line: src/$layer/ may not include $target/" >&2; status=1 ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+["<][^/">]+/' "$dir" --include='*.h' --include='*.cpp' || true)
  # A path that climbs out of its folder hides which layer it reaches: always refused.
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    echo "check-layers: ${file#"$src"/}:${rest%%:*}: includes go by src/ paths, not \"../\"" >&2
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+["<]([^">]*/)?\.\./' "$dir" --include='*.h' --include='*.cpp' || true)
done
exit "$status"
