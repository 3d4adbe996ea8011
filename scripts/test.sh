#!/usr/bin/env bash
# Set up, then build and run every test twice: a plain build, and one with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh build -DQUILLMOOR_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/build.sh build-asan -DQUILLMOOR_WERROR=ON -DQUILLMOOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
