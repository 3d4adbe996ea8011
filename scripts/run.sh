#!/usr/bin/env bash
# Set up, build, install the demo sets when no set is installed, and start Quillmoor in the
# folder that holds the compiled set files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build --target quillmoor --target quillmoor-sets --target quillmoor_demo_sets
sets_dir="$PWD/build/sets"
if [ -x build/tools/sets/quillmoor-sets ] && [ -z "$(build/tools/sets/quillmoor-sets list)" ]; then
  for source in data/sets/*.json; do
    build/tools/sets/quillmoor-sets register "$(build/tools/sets/quillmoor-sets name "$source")"
  done
fi
mkdir -p "$sets_dir"
cd "$sets_dir"
exec ../app/quillmoor "$@"
