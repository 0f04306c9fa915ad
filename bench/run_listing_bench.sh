#!/usr/bin/env bash
# Builds the benchmarks, makes the listing folders (10,000, 100,000 and
# 1,000,000 empty files, and 4,000,000 with HFS_BENCH_LARGE=1, on ext4 and on
# tmpfs), measures every contender with repetitions, removes the folders, and
# prints the ratios and draws the plot.
#
#   [HFS_BENCH_LARGE=1] [HFS_BENCH_CPU=N] bash bench/run_listing_bench.sh [REPETITIONS] [PLOT.png]
#
# HFS_BENCH_CPU pins the benchmark (and the processes it starts) to one CPU.
# The ext4 folders go to build/bench/files-bench-data (check that it is ext4:
# df -T), the tmpfs ones to /dev/shm (or $HFS_BENCH_TMPFS_DIR). A million
# empty files on tmpfs hold about a gigabyte of memory until they are removed:
# check free and df first. Where /dev/shm has too few free inodes for the
# 4,000,000 (df -i), the script runs again, as root, in a mount namespace of
# its own with a private tmpfs that vanishes with it. The figures land in
# build/bench/files_bench.json.
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-5}
plot=${2:-docs/listing-time-per-entry.png}

if [[ ${HFS_BENCH_LARGE:-} == 1 && -z ${HFS_BENCH_TMPFS_DIR:-} ]]; then
  free_inodes=$(df --output=iavail /dev/shm | tail -1)
  if ((free_inodes < 4200000)); then
    echo "/dev/shm has $free_inodes free inodes: a private tmpfs for the 4,000,000"
    exec unshare -m --propagation private bash -c '
      mkdir -p /tmp/hfs-files-bench-tmpfs &&
      mount -t tmpfs -o size=12g,nr_inodes=6m tmpfs /tmp/hfs-files-bench-tmpfs &&
      HFS_BENCH_TMPFS_DIR=/tmp/hfs-files-bench-tmpfs/data exec bash "$0" "$@"' "$0" "$@"
  fi
fi

cmake --preset bench >/dev/null
cmake --build --preset bench

export HFS_BENCH_DIR=$PWD/build/bench/files-bench-data
export HFS_BENCH_TMPFS_DIR=${HFS_BENCH_TMPFS_DIR:-/dev/shm/hfs-files-bench-$$}
unset HFS_BENCH_KEEP
trap 'rm -rf "$HFS_BENCH_DIR" "$HFS_BENCH_TMPFS_DIR"' EXIT
mkdir -p "$HFS_BENCH_DIR" "$HFS_BENCH_TMPFS_DIR"
df -T "$HFS_BENCH_DIR" "$HFS_BENCH_TMPFS_DIR"
free -g
pin=()
[[ -n ${HFS_BENCH_CPU:-} ]] && pin=(taskset -c "$HFS_BENCH_CPU")
echo "load before: $(uptime)"

"${pin[@]}" build/bench/bin/files_bench --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
    --benchmark_out=build/bench/files_bench.json --benchmark_out_format=json

echo "load after: $(uptime)"
/usr/bin/python3 bench/plot_listing.py build/bench/files_bench.json "$plot"
