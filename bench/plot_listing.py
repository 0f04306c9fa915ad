#!/usr/bin/python3
"""Ratios and a plot from the JSON output of files_bench.

Usage: plot_listing.py RESULTS.json [PLOT.png]

Reads the medians of the repetitions (run files_bench with
--benchmark_repetitions and --benchmark_out), prints the ratios of the
listing and status figures as Markdown tables, and draws the time per entry
against the folder size for every contender, in this process and as a fresh
process, on each file system.
"""

import json
import sys
from collections import defaultdict


# The seconds of each repetition, by benchmark and repetition index, when the
# run kept them (no --benchmark_report_aggregates_only).
ROUNDS = defaultdict(dict)


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians = {}
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("error_occurred"):
            continue
        name = run["run_name"] if run.get("run_type") == "aggregate" else run["name"]
        name = name.replace("/manual_time", "").replace("/real_time", "")
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
        if run.get("run_type") == "iteration" and "repetition_index" in run:
            ROUNDS[name][run["repetition_index"]] = run["real_time"] * scale
            if name in medians:  # the median came first
                continue
        medians[name] = dict(run, seconds=run["real_time"] * scale)
    return data.get("context", {}), medians


def worst(a, b):
    """The largest ratio of a round of a to the same round of b, or None."""
    rounds = [ROUNDS[a][i] / ROUNDS[b][i] for i in ROUNDS.get(a, {}) if i in ROUNDS.get(b, {})]
    return max(rounds) if rounds else None


def split(name):
    """kind, contender, file system, entries of a listing benchmark, else None."""
    parts = name.split("/")
    if len(parts) != 4 or parts[0] not in ("list", "listprt", "process"):
        return None
    return parts[0], parts[1], parts[2], int(parts[3])


def ratio(medians, a, b, field="seconds"):
    if a not in medians or b not in medians or not medians[b].get(field):
        return None
    return medians[a][field] / medians[b][field]


def fmt(value, digits=2):
    return "n/a" if value is None else f"{value:.{digits}f}"


def tables(medians):
    sites = sorted({split(n)[2] for n in medians if split(n)})
    sizes = sorted({split(n)[3] for n in medians if split(n)})
    rows = [
        ("`GetFileNames`, no filter / raw `getdents64`", "list/GetFileNames", "list/getdents64", "seconds"),
        ("`GetFileNames` into the same list again / raw `getdents64`", "list/GetFileNames-same-list", "list/getdents64", "seconds"),
        ("`GetFileNames`, filter `prt` / raw `getdents64`", "listprt/GetFileNames", "list/getdents64", "seconds"),
        ("arena of names / raw `getdents64`", "list/arena-of-names", "list/getdents64", "seconds"),
        ("`GetFileNames` / arena of names", "list/GetFileNames", "list/arena-of-names", "seconds"),
        ("`readdir` into `u16string` / raw `getdents64`", "list/readdir-u16string", "list/getdents64", "seconds"),
        ("`GetFileNames` / `readdir` into `u16string`", "list/GetFileNames", "list/readdir-u16string", "seconds"),
        ("`directory_iterator` / `GetFileNames`, no filter", "list/directory_iterator", "list/GetFileNames", "seconds"),
        ("`directory_iterator` / `GetFileNames`, filter", "listprt/directory_iterator", "listprt/GetFileNames", "seconds"),
        ("fresh process: `GetFileNames` / raw `getdents64`", "process/GetFileNames", "process/getdents64", "seconds"),
        ("fresh process: `GetFileNames` / arena of names", "process/GetFileNames", "process/arena-of-names", "seconds"),
        ("fresh process: `os.listdir` / `GetFileNames`", "process/os.listdir", "process/GetFileNames", "seconds"),
        ("fresh process: `os.scandir` / `GetFileNames`", "process/os.scandir", "process/GetFileNames", "seconds"),
        ("`halvexfs ls` / `ls -f`, time", "process/halvexfs-ls", "process/ls-f", "seconds"),
        ("peak RSS: `GetFileNames` / `readdir` into `u16string`", "process/GetFileNames", "process/readdir-u16string", "maxrss_KiB"),
        ("peak RSS: `GetFileNames` process / arena-of-names process", "process/GetFileNames", "process/arena-of-names", "maxrss_KiB"),
        ("peak RSS: `halvexfs ls` / `GetFileNames` process", "process/halvexfs-ls", "process/GetFileNames", "maxrss_KiB"),
        ("peak RSS: `halvexfs ls` / `ls -f`", "process/halvexfs-ls", "process/ls-f", "maxrss_KiB"),
    ]
    out = []
    for site in sites:
        out.append(f"\n#### {site}\n")
        out.append("| measure | " + " | ".join(f"{n:,}" for n in sizes) + " |")
        out.append("|---|" + "---|" * len(sizes))
        for label, a, b, field in rows:
            cells = [fmt(ratio(medians, f"{a}/{site}/{n}", f"{b}/{site}/{n}", field)) for n in sizes]
            if field == "seconds":  # the worst round beside the median
                cells = [c if w is None else f"{c} [{w:.2f}]"
                         for c, w in zip(cells, (worst(f"{a}/{site}/{n}", f"{b}/{site}/{n}") for n in sizes))]
            out.append(f"| {label} | " + " | ".join(cells) + " |")
        out.append("\nHeap allocations per listed name, and peak RSS (MiB) of each fresh process:\n")
        out.append("| contender | " + " | ".join(f"{n:,}" for n in sizes) + " |")
        out.append("|---|" + "---|" * len(sizes))
        for kind in ("list", "listprt"):
            for c in ("getdents64", "readdir-u16string", "directory_iterator", "GetFileNames", "arena-of-names"):
                cells = [medians.get(f"{kind}/{c}/{site}/{n}", {}).get("allocs_per_name") for n in sizes]
                if any(v is not None for v in cells):
                    label = c + (", filter" if kind == "listprt" else "")
                    out.append(f"| allocations, {label} | " + " | ".join(fmt(v, 3) for v in cells) + " |")
        for c in ("GetFileNames", "arena-of-names"):
            cells = [medians.get(f"list/{c}/{site}/{n}", {}).get("storage_per_name") for n in sizes]
            if any(v is not None for v in cells):
                out.append(f"| storage bytes per name, {c} | " + " | ".join(fmt(v, 1) for v in cells) + " |")
        for c in ("getdents64", "readdir-u16string", "GetFileNames", "arena-of-names", "os.listdir", "os.scandir",
                  "halvexfs-ls", "ls-f", "python3-startup", "empty-process"):
            cells = [medians.get(f"process/{c}/{site}/{n}", {}).get("maxrss_KiB") for n in sizes]
            if any(v is not None for v in cells):
                out.append(f"| RSS MiB, {c} | " + " | ".join(
                    "n/a" if v is None else f"{v / 1024:.1f}" for v in cells) + " |")
    out.append("\n#### status\n")
    out.append("| measure | ratio |")
    out.append("|---|---|")
    for label, a in (("`IsFileAlreadyExist`, fresh path objects / raw `stat`", "stat/IsFileAlreadyExist-fresh-paths"),
                     ("`IsFileAlreadyExist`, the same path objects / raw `stat`", "stat/IsFileAlreadyExist")):
        out.append(f"| {label} | {fmt(ratio(medians, a, 'stat/raw-stat'))} |")
    fresh = medians.get("stat/IsFileAlreadyExist-fresh-paths", {}).get("allocations_per_query")
    out.append(f"| heap allocations per query, fresh path objects | {fmt(fresh, 3)} |")
    return "\n".join(out)


def plot(medians, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    series = defaultdict(list)
    for name, run in medians.items():
        parsed = split(name)
        # The floors of a process and of Python list nothing: they stay in the tables.
        if parsed and parsed[1] not in ("empty-process", "python3-startup"):
            kind, contender, site, entries = parsed
            series[(kind == "process", site, contender + (" (filter prt)" if kind == "listprt" else ""))].append(
                (entries, run["seconds"] / entries * 1e9))
    sites = sorted({key[1] for key in series})
    names = sorted({key[2] for key in series})
    palette = plt.get_cmap("tab20").colors  # one colour each, for up to 20 contenders
    colours = {name: palette[i % len(palette)] for i, name in enumerate(names)}
    fig, axes = plt.subplots(2, len(sites), figsize=(6.5 * len(sites), 9), squeeze=False)
    for row, fresh in enumerate((False, True)):
        for col, site in enumerate(sites):
            ax = axes[row][col]
            for (is_process, s, contender), points in sorted(series.items()):
                if is_process != fresh or s != site:
                    continue
                points.sort()
                style = "--" if "filter" in contender else "-"
                ax.plot([p[0] for p in points], [p[1] for p in points], style, marker="o",
                        color=colours[contender], label=contender)
            ax.set_xscale("log")
            ax.set_yscale("log")
            ax.set_xlabel("entries in the folder")
            ax.set_ylabel("ns per entry (median)")
            ax.set_title(f"{site}, {'fresh process' if fresh else 'in process'}")
            ax.grid(True, which="both", alpha=0.3)
            ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    context, medians = load(sys.argv[1])
    print(f"load average {context.get('load_avg')}, {context.get('num_cpus')} CPUs, "
          f"{context.get('date')}")
    print(tables(medians))
    if len(sys.argv) > 2:
        plot(medians, sys.argv[2])
        print(f"\nplot: {sys.argv[2]}")


if __name__ == "__main__":
    main()
