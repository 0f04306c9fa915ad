#!/usr/bin/env bash
# Builds the benchmarks, makes the listing folders (10,000, 100,000 and
# 1,000,000 empty files, on ext4 and on tmpfs), measures every contender with
# repetitions, removes the folders, and prints the ratios and draws the plot.
#
#   bash bench/run_listing_bench.sh [REPETITIONS] [PLOT.png]
#
# The ext4 folders go to build/bench/files-bench-data (check that it is ext4:
# df -T), the tmpfs ones to /dev/shm. A million empty files on tmpfs hold about
# a gigabyte of memory until they are removed. The figures land in
# build/bench/files_bench.json.
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-5}
plot=${2:-docs/listing-time-per-entry.png}

cmake --preset bench >/dev/null
cmake --build --preset bench

export HFS_BENCH_DIR=$PWD/build/bench/files-bench-data
export HFS_BENCH_TMPFS_DIR=/dev/shm/hfs-files-bench-$$
unset HFS_BENCH_KEEP
trap 'rm -rf "$HFS_BENCH_DIR" "$HFS_BENCH_TMPFS_DIR"' EXIT
mkdir -p "$HFS_BENCH_DIR" "$HFS_BENCH_TMPFS_DIR"
df -T "$HFS_BENCH_DIR" "$HFS_BENCH_TMPFS_DIR"
free -g
echo "load before: $(uptime)"

build/bench/bin/files_bench --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
    --benchmark_out=build/bench/files_bench.json --benchmark_out_format=json

echo "load after: $(uptime)"
/usr/bin/python3 bench/plot_listing.py build/bench/files_bench.json "$plot"
