#!/bin/sh
# Fuzzes for a bounded time, starting from the committed corpus; new inputs
# go to a scratch copy, never into the repository. Fails on any finding.
#   run_fuzzer.sh FUZZER CORPUS SECONDS
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" -max_total_time="$3" -print_final_stats=1 -max_len=4096 -timeout=10 \
  -artifact_prefix="$work/" "$work" "$2"
