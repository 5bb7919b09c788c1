#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds from its seed inputs (if any),
# keeping what it finds out of the source tree. A crash fails the run and
# leaves the input that caused it beside the target, named crash-*.
#   run_fuzz.sh <target binary> <seconds> [seed folder]
set -euo pipefail
target=$(realpath "$1")
seconds=$2
seeds=${3:+$(realpath -m "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=("$work")
[ -n "$seeds" ] && [ -d "$seeds" ] && corpus+=("$seeds")
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$(dirname "$target")/$(basename "$target")-" "${corpus[@]}"
