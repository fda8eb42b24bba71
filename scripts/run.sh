#!/usr/bin/env bash
# Installs what is missing, builds, seeds the demo store next to the client (when the store
# tool is built) and starts the client on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${ORVANE_BUILD_DIR:-build}"
if [ -x "$BUILD_DIR/orvane-store" ] && [ -f scripts/seed-demo-store.sh ]; then
  bash scripts/seed-demo-store.sh "$BUILD_DIR"
fi
exec "$BUILD_DIR/OrvaneQMRestore_100" "$@"
