#!/usr/bin/env bash
# Reliability of the download job: 1000 jobs in virtual time against the
# simulated station with seeded random faults, a damaged data block among them
# (--no-yappc fetches without checksums, to show what that lets through).
# Prints the counts and the seed; fails when a local file was lost or shortened
# or a fetched file differs.
# Usage: bench/job_reliability.sh [--jobs N] [--seed S] [--no-yappc]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" -j4 --target skydrift_job_reliability >/dev/null
exec "$root/build-release/skydrift_job_reliability" "$@"
