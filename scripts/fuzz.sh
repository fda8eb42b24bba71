#!/usr/bin/env bash
# Builds the fuzz targets (clang, with coverage and the address and undefined-behaviour
# sanitizers) into build-fuzz/ (or $ORVANE_FUZZ_BUILD_DIR) and runs each over its seed corpus
# in fuzz/corpus/<target>/ for SECONDS seconds (default 20). A crash, a leak, a hang or an
# abort fails the script; the input that caused it is kept as build-fuzz/fuzz/<target>-crash-*.
# New inputs found on the way go to a temporary folder, never into the repository's corpus.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
shift || true
BUILD_DIR="${ORVANE_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVANE_BUILD_FUZZ=ON -DORVANE_BUILD_TESTS=OFF \
  -DORVANE_BUILD_BENCH=OFF >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
failed=()
for t in "${targets[@]}"; do
  work="$(mktemp -d)"
  echo "== $t: ${secs} s over fuzz/corpus/$t"
  if ! QT_QPA_PLATFORM=offscreen "$BUILD_DIR/fuzz/$t" -max_total_time="$secs" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$BUILD_DIR/fuzz/$t-" "$work" "fuzz/corpus/$t" </dev/null; then
    failed+=("$t")
  fi
  rm -rf "$work"
done
if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
