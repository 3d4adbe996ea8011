#!/usr/bin/env bash
# Set up, build and make the Debian package build/quillmoor_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# dpkg-shlibdeps (dpkg-dev) names the library packages of the Debian release at hand.
if ! command -v dpkg-shlibdeps >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends dpkg-dev
fi
scripts/build.sh build
# Configured again so the package picks up dpkg-shlibdeps when it was just installed.
cmake build -UQUILLMOOR_DPKG_SHLIBDEPS >/dev/null
(cd build && cpack -G DEB)
