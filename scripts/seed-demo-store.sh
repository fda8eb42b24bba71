#!/usr/bin/env bash
# Seeds the demo store for the local engine: BUILD_DIR/OrvaneStore (or STORE_DIR when given)
# with the account "demo" (password "demo1234", quota 2 GB) and a small generated tree, one of
# whose files has an earlier version. Only an account that does not exist yet is seeded:
# running it again changes nothing, so files deleted from the demo account stay deleted.
#
#   scripts/seed-demo-store.sh BUILD_DIR [STORE_DIR]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [STORE_DIR]" >&2
  exit 2
fi
BUILD_DIR="$1"
STORE="${2:-$BUILD_DIR/OrvaneStore}"
TOOL="$BUILD_DIR/orvane-store"
if [ ! -x "$TOOL" ]; then
  echo "seed-demo-store: $TOOL is missing; build first" >&2
  exit 1
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The demo tree, with fixed contents and times so that every run makes the same files.
make_tree() {  # make_tree DIR STAGE
  local d="$1" stage="$2"
  mkdir -p "$d/Documents/Reports" "$d/Documents/Letters" "$d/Pictures" "$d/Music" "$d/Empty folder"
  printf 'Quarterly report\n\nSales rose in every region.\n' > "$d/Documents/Reports/Q1 report.txt"
  printf 'Quarterly report\n\nThe second quarter was steady.\n' > "$d/Documents/Reports/Q2 report.txt"
  printf 'Dear reader,\n\nthank you for your letter.\n' > "$d/Documents/Letters/reply.txt"
  printf 'Shopping list\n- bread\n- milk\n' > "$d/Documents/todo.txt"
  printf 'Holiday pictures go here.\n' > "$d/Pictures/README.txt"
  printf 'Playlist\n1. Morning\n2. Evening\n' > "$d/Music/playlist.m3u"
  : > "$d/Documents/empty note.txt"
  if [ "$stage" = 1 ]; then
    printf 'Budget 2024\nRent 900\nFood 300\n' > "$d/Documents/budget.txt"
    touch -d '2024-01-15 09:30:00 UTC' "$d/Documents/budget.txt"
  else
    printf 'Budget 2024 (revised)\nRent 950\nFood 320\nSavings 200\n' > "$d/Documents/budget.txt"
    touch -d '2024-03-01 18:00:00 UTC' "$d/Documents/budget.txt"
  fi
  find "$d" -type f ! -name budget.txt -exec touch -d '2024-02-01 12:00:00 UTC' {} +
}

"$TOOL" create "$STORE" >/dev/null
if ! "$TOOL" has-account "$STORE" demo; then
  printf 'demo1234\n' | "$TOOL" add-account "$STORE" demo --email demo@orvane-quillmere.example \
    --quota 2G --status active --edition Standard --password-stdin >/dev/null
  # First the older tree, then the current one: the budget file keeps its earlier version.
  make_tree "$WORK/v1" 1
  "$TOOL" import "$STORE" demo "$WORK/v1" >/dev/null
  make_tree "$WORK/v2" 2
  "$TOOL" import "$STORE" demo "$WORK/v2" >/dev/null
fi
echo "Demo store ready: $STORE (account demo)"
