#!/usr/bin/env bash
# Checks the Debian package without installing it into the system:
#   scripts/check-package.sh PACKAGE.deb    checks that package
#   scripts/check-package.sh --build TREE   first makes the package from a built tree
# The checks: the package's name and fields, its files against the list below, lintian
# (no errors, and each warning named in the README), the desktop entry and the AppStream
# metadata, the manual pages against each program's --help, the programs run from the
# unpacked package with their data beside them, and an installation into a private dpkg
# root that its removal leaves empty but for the user's files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}
step() { echo "-- $*"; }

if [ "${1:-}" = --build ]; then
  [ $# -eq 2 ] || { echo "usage: check-package.sh PACKAGE.deb | --build TREE" >&2; exit 2; }
  step "making the package from $2"
  if ! cpack --config "$2/CPackConfig.cmake" -B "$work/cpack" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
  fi
  deb=$(echo "$work"/cpack/*.deb)
elif [ $# -eq 1 ] && [ -f "$1" ]; then
  deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  echo "usage: check-package.sh PACKAGE.deb | --build TREE" >&2
  exit 2
fi

id=io.github.quorvane.Quorvane
version=$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
programs=(quorvane quorvane-run quorvane-keys quorvane-script quorvane-ink quorvane-debugview)

step "name and fields"
[ "$(basename "$deb")" = "quorvane_${version}_${arch}.deb" ] || fail "package file named $(basename "$deb"), not quorvane_${version}_${arch}.deb"
field() { dpkg-deb -f "$deb" "$1"; }
dpkg-deb --info "$deb" > "$work/info" || fail "dpkg-deb --info cannot read the package"
for f in Package:quorvane Version:"$version" Architecture:"$arch" Section:utils Priority:optional; do
  [ "$(field "${f%%:*}")" = "${f#*:}" ] || fail "field ${f%%:*} is \"$(field "${f%%:*}")\", not \"${f#*:}\""
done
for f in Maintainer Installed-Size Description; do
  [ -n "$(field "$f")" ] || fail "field $f is missing"
done
# Depends: what the programs start or read, and what dpkg-shlibdeps found they link.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for p in tesseract-ocr-eng xdg-utils libc6 libqt6widgets6 libqt6qml6 libcurl4 libcanberra0 libtesseract5; do
  grep -qx "$p" <<< "$depends" || fail "Depends lacks $p: $(field Depends)"
done
for p in libqt6svg6 libcanberra-pulse; do
  field Recommends | grep -qw "$p" || fail "Recommends lacks $p"
done
# No maintainer scripts: installing makes no file that dpkg does not list, so removing
# the package leaves nothing behind.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort > "$work/control-files"
scripts=yes
if [ "$(cat "$work/control-files")" = "$(printf 'control\nmd5sums')" ]; then
  scripts=no
else
  fail "control archive holds $(tr '\n' ' ' < "$work/control-files")"
fi

step "files"
{
  for p in quorvane quorvane-ink quorvane-keys quorvane-run quorvane-script; do echo "usr/bin/$p"; done
  echo "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quorvane/libqvtesseract.so"
  echo usr/libexec/quorvane/quorvane-debugview
  echo "usr/share/applications/$id.desktop"
  echo usr/share/doc/quorvane/changelog.gz
  echo usr/share/doc/quorvane/copyright
  for s in 16 22 24 32 48 64 128 256; do echo "usr/share/icons/hicolor/${s}x${s}/apps/$id.png"; done
  echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
  for p in "${programs[@]}"; do echo "usr/share/man/man1/$p.1.gz"; done
  echo "usr/share/metainfo/$id.metainfo.xml"
  for f in AppPaths.conf QvrnDeza.html error.wav trajectory.qvw; do echo "usr/share/quorvane/$f"; done
} | sort > "$work/expected"
dpkg-deb --contents "$deb" > "$work/contents"
grep -v '^d' "$work/contents" | awk '{print $6}' | sed 's|^\./||' | sort > "$work/files"
if ! diff -u "$work/expected" "$work/files" > "$work/files.diff"; then
  fail "the package's files differ from the list in scripts/check-package.sh (- expected, + packaged):"
  cat "$work/files.diff" >&2
fi
# Programs executable by all, everything else readable by all, all of it root's.
awk '$1 !~ /^d/ && $2 != "root/root" {print "owned by " $2 ": " $6}
     $1 ~ /^-/ && $6 ~ /\/(bin|libexec)\// && $1 != "-rwxr-xr-x" {print $1 " " $6}
     $1 ~ /^-/ && $6 !~ /\/(bin|libexec|lib)\// && $1 != "-rw-r--r--" {print $1 " " $6}
     $1 ~ /^d/ && $1 != "drwxr-xr-x" {print $1 " " $6}' "$work/contents" > "$work/modes"
[ ! -s "$work/modes" ] || { fail "owners or modes:"; cat "$work/modes" >&2; }

step "lintian"
lintian --tag-display-limit 0 --fail-on error "$deb" > "$work/lintian" 2>&1 || fail "lintian reports errors"
cat "$work/lintian"
# Every warning lintian still gives is named in the README with its reason.
for tag in $(sed -n 's/^W: quorvane[^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian" | sort -u); do
  grep -q "\`$tag\`" "$root/README.md" || fail "lintian warns $tag, which the README does not explain"
done

step "unpacked: desktop entry, AppStream metadata, manual pages"
tree=$work/root
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/$id.desktop" > "$work/desktop" 2>&1 || true
[ ! -s "$work/desktop" ] || { fail "desktop-file-validate:"; cat "$work/desktop" >&2; }
if ! appstreamcli validate --no-net --no-color "$tree/usr/share/metainfo/$id.metainfo.xml" > "$work/appstream" 2>&1 ||
  grep -qE '^[EW]: ' "$work/appstream"; then
  fail "appstreamcli validate:"
  cat "$work/appstream" >&2
fi
grep -q "<release version=\"$version\"" "$tree/usr/share/metainfo/$id.metainfo.xml" || fail "no AppStream release for $version"
zcat "$tree/usr/share/doc/quorvane/changelog.gz" | head -n1 | grep -q "^quorvane ($version) " || fail "the changelog's newest entry is not $version"

# The words a --help shows: its options (-h, --help, /memcheck...) and commands
# (quorvane-ink's recognize...), each at the start of an indented line or in the usage.
help_words() {
  {
    grep -oE '(^|[][ |,])--?[a-zA-Z][a-zA-Z-]*' "$1" | sed 's/^[][ |,]//' || true
    grep -oE '^  [a-z/][a-z-]*' "$1" | sed 's/^ *//' || true
  } | sort -u
}
for p in "${programs[@]}"; do
  man=$tree/usr/share/man/man1/$p.1.gz
  if ! gzip -t "$man" 2> /dev/null; then
    fail "no compressed manual page for $p"
    continue
  fi
  # The page's text as a reader sees it: roff escapes for "-" and the fonts taken off.
  zcat "$man" | sed 's/\\-/-/g; s/\\f[BIRP]//g; s/\\(aq/'"'"'/g' > "$work/$p.man"
  grep -q "^\.TH [^ ]* 1 .*\"Quorvane $version\"" "$work/$p.man" || fail "$p.1 is not the page of version $version"
  exe=$tree/usr/bin/$p
  [ -x "$exe" ] || exe=$tree/usr/libexec/quorvane/$p
  if ! env -i HOME="$work/home" PATH=/usr/bin:/bin "$exe" --help > "$work/$p.help" 2>&1; then
    fail "$p --help failed"
    continue
  fi
  help_words "$work/$p.help" > "$work/$p.words"
  [ -s "$work/$p.words" ] || fail "no options found in $p --help"
  while read -r w; do
    grep -qF -- "$w" "$work/$p.man" || fail "$p --help shows $w, its manual page does not"
  done < "$work/$p.words"
  # And the page documents no option the program does not have.
  for w in $(grep -oE -- '--[a-z][a-z-]*' "$work/$p.man" | sort -u); do
    grep -qxF -- "$w" "$work/$p.words" || fail "$p.1 shows $w, $p --help does not"
  done
done

step "unpacked: the programs with their data beside them"
# A clean environment: no data folder, configuration or weights from elsewhere.
run() { env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
mkdir -p "$work/home"
if run "$tree/usr/bin/quorvane-run" --list > "$work/list" 2>&1; then
  # Built-in words whose programs come from share/quorvane/AppPaths.conf.
  for w in mail word desktop; do
    grep -q "^$w\b" "$work/list" || fail "quorvane-run --list lacks $w"
  done
else
  fail "quorvane-run --list failed:"
  cat "$work/list" >&2
fi
if run "$tree/usr/bin/quorvane-ink" engines > "$work/engines" 2>&1; then
  # Each engine's file is beside the program: the weights in share/quorvane/, the
  # Tesseract module in lib/quorvane/.
  for e in trajectory tesseract; do
    grep -qi "$e" "$work/engines" || fail "quorvane-ink engines lacks $e:"$'\n'"$(cat "$work/engines")"
  done
else
  fail "quorvane-ink engines failed:"
  cat "$work/engines" >&2
fi

step "installed into a private dpkg root, then removed"
# Only a package without maintainer scripts: dpkg would run them outside the private root.
dr=$work/dpkg-root
mkdir -p "$dr/var/lib/dpkg/updates" "$dr/var/lib/dpkg/info" "$dr/home/user/.config/Quorvane"
touch "$dr/var/lib/dpkg/status"
echo "[Options]" > "$dr/home/user/.config/Quorvane/Options.ini"
dpkg_root() {
  dpkg --root="$dr" --force-not-root --force-bad-path --force-depends --log=/dev/null "$@" > "$work/dpkg.log" 2>&1
}
if [ $scripts = yes ]; then
  fail "not installed into a private root: the package has maintainer scripts"
elif dpkg_root --unpack "$deb" && dpkg_root --configure quorvane; then
  [ -x "$dr/usr/bin/quorvane" ] || fail "dpkg did not install /usr/bin/quorvane"
  if dpkg_root --purge quorvane; then
    left=$(cd "$dr" && find . -not -type d -not -path './var/lib/dpkg/*' | sort)
    [ "$left" = "./home/user/.config/Quorvane/Options.ini" ] || fail "removal left: $left"
  else
    fail "dpkg --purge failed:"
    cat "$work/dpkg.log" >&2
  fi
else
  fail "dpkg could not install the package in a private root:"
  cat "$work/dpkg.log" >&2
fi

if [ $failures -ne 0 ]; then
  echo "check-package: $failures checks failed for $deb" >&2
  exit 1
fi
echo "check-package: $(basename "$deb") passed"
