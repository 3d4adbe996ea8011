#!/usr/bin/env bash
# Set up, build and make the Debian package build-package/quillmoor_<version>_<arch>.deb, then
# check it as Debian checks its packages: lintian must find nothing, and the metainfo and the
# systemd unit inside it must pass appstreamcli and systemd-analyze.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# dpkg-shlibdeps and dpkg-buildflags (dpkg-dev) name the library packages and the hardening
# flags of the Debian release at hand; the checkers come from their own packages.
tools=(dpkg-shlibdeps:dpkg-dev lintian:lintian appstreamcli:appstream systemd-analyze:systemd)
missing=()
for tool in "${tools[@]}"; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A build of its own, laid out for /usr with the programs in /usr/games, without the tests,
# and with Debian's compiler and linker flags.
dir=build-package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
      "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
      -UQUILLMOOR_DPKG_SHLIBDEPS >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/quillmoor_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/quillmoor_*.deb)

# --fail-on makes any error or warning fail the script; information tags are only shown.
lintian --fail-on error,warning --display-info "$deb"

# The installed files, checked where the package puts them.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
# systemd-analyze needs the system's own targets beside the unit to resolve its dependencies;
# a unit it only warns about fails here too.
units=$root/usr/lib/systemd/system
cp -an /usr/lib/systemd/system/. "$units/" 2>/dev/null || cp -an /lib/systemd/system/. "$units/"
verified=$(systemd-analyze verify --man=no --root="$root" quillmoor-host@table.service 2>&1) || {
  echo "$verified" >&2
  exit 1
}
if [ -n "$verified" ]; then
  echo "$verified" >&2
  exit 1
fi
for page in quillmoor quillmoor-desktop quillmoor-sets quillmoor-bot quillmoor-deck quillmoor-host; do
  [ -f "$root/usr/share/man/man6/$page.6.gz" ] || { echo "no manual page for $page" >&2; exit 1; }
done
echo "$deb: lintian, appstreamcli and systemd-analyze found nothing"
