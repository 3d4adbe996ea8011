#!/usr/bin/env bash
# Installs what building and testing Quillmoor needs on a Debian machine, when it is missing.
set -euo pipefail

packages=(g++ cmake ninja-build qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation)
# The menu's bitmap icons are rendered from the SVG at build time.
packages+=(librsvg2-bin)
# scripts/screenshots.sh: a virtual X server, a hand on its mouse and keys, and window pictures.
packages+=(xvfb xdotool x11-apps imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
