#!/usr/bin/env bash
# Installs the Debian packages the trainer needs and fetches the @fontsource handwriting
# fonts it may train on (the list below is the allowed one; no other handwriting font is
# to be trained or tuned on) into ~/.cache/quorvane-inkmodel/npm.
set -euo pipefail
packages=(python3-torch libopenblas0-serial python3-numpy python3-pil python3-skimage
  hershey-fonts-data wamerican fonts-dkg-handwriting fonts-breip fonts-dancingscript
  fonts-ecolier-court fonts-kaushanscript fonts-comic-neue fonts-humor-sans fonts-rufscript
  fonts-femkeklaver fonts-bwht)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=(); [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
fi
fonts=(homemade-apple reenie-beanie rock-salt covered-by-your-grace gloria-hallelujah
  permanent-marker handlee schoolbell great-vibes allura alex-brush pacifico yellowtail
  marck-script herr-von-muellerhoff the-girl-next-door sue-ellen-francisco nanum-pen-script
  short-stack neucha swanky-and-moo-moo annie-use-your-telescope cookie parisienne
  pinyon-script italianno tangerine damion courgette itim gaegu nanum-brush-script)
dir=${QV_INKMODEL_CACHE:-$HOME/.cache/quorvane-inkmodel}/npm
mkdir -p "$dir"
cd "$dir"
for f in "${fonts[@]}"; do
  ls -d fontsource-"$f"-*/ > /dev/null 2>&1 && continue
  tgz=$(npm pack "@fontsource/$f" --silent)
  mkdir -p x && tar xzf "$tgz" -C x && mv x/package "${tgz%.tgz}" && rm -rf x "$tgz"
done
echo "fonts in $dir"
