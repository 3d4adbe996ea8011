#!/usr/bin/env bash
# Builds into build/ (or build-<name>/ with extra CMake options): scripts/build.sh [name -Dopt...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
if [ $# -gt 0 ]; then dir="build-$1"; shift; fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
