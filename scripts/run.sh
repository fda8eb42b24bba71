#!/usr/bin/env bash
# Installs what is missing, builds the client, RestoreHalt and the store tool (not the tests),
# seeds the demo store next to the client (once: an existing demo account is left as it is) and
# starts the client on it. The client opens windows: run it in a graphical session, or under a
# virtual display (xvfb-run -a bash scripts/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh OrvaneQMRestore_100 RestoreHalt orvane-store
BUILD_DIR="${ORVANE_BUILD_DIR:-build}"
bash scripts/seed-demo-store.sh "$BUILD_DIR"
exec "$BUILD_DIR/OrvaneQMRestore_100" "$@"
