#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (GUI tests run offscreen), then runs each
# fuzz target for 20 seconds over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${ORVANE_BUILD_DIR:-build}"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" </dev/null
cd - >/dev/null
# Each fuzz target briefly over its seed corpus: a crash fails the run.
bash scripts/fuzz.sh 20
