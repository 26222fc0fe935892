"""The table of the benchmark suite: each figure, its floor from the same run, and its target."""
import json
import sys

# benchmark name prefix -> (figure, how to read it, target text, test of the target)
FIGURES = [
    ("BM_StartupToMappedBar/items:0/", "start-up to a mapped bar, 0 items (ms)", "ratio",
     "<= 1.3 x bare Qt window", lambda r: r <= 1.3),
    ("BM_StartupToMappedBar/items:500/", "start-up, 500 items, warm icon cache (ms)", "ratio",
     "<= 1.5 x bare Qt window", lambda r: r <= 1.5),
    ("BM_StartupToMappedBar/items:0/", "  for reference: a bare Qt window with one label (ms)",
     "text_floor", "(no target)", None),
    ("BM_PaintBar500Items/", "one paint of a 500-item bar (CPU ms)", "paint",
     "<= 1 ms", lambda v: v <= 1.0),
    ("BM_PaintBar500ItemsWithTitles/", "the same with titles under the icons (CPU ms)", "paint",
     "(no target)", None),
    ("BM_SaveSettings500Items/", "saveAll of 500 items (ms)", "ratio",
     "<= 1.5 x raw SQLite inserts", lambda r: r <= 1.5),
    ("BM_LoadSettings500Items/", "loading 500 items (ms)", "ratio",
     "<= 1.5 x raw SQLite reads", lambda r: r <= 1.5),
    ("BM_LaunchAgainstPosixSpawn/", "Launch to exec (us)", "ratio",
     "<= 1.2 x posix_spawn", lambda r: r <= 1.2),
    ("BM_IdleBarWithToolsAndPoll/", "idle: bar CPU a minute (ms)", "idle_bar",
     "<= 60 ms (0.1 %)", lambda v: v <= 60),
    ("BM_IdleBarWithToolsAndPoll/", "idle: companion CPU a minute (ms)", "idle_companion",
     "<= 30 ms (0.05 %)", lambda v: v <= 30),
    ("BM_IdleBarWithToolsAndPoll/", "idle: resident memory over a bare window (KiB)", "idle_rss",
     "<= 10240 KiB", lambda v: v <= 10240),
]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def main(paths):
    runs = []
    for path in paths:
        try:
            with open(path) as f:
                runs += [b for b in json.load(f).get("benchmarks", []) if b.get("run_type") == "iteration"]
        except (OSError, ValueError):
            pass
    rows = []
    for prefix, figure, kind, target, meets in FIGURES:
        run = next((b for b in runs if b["name"].startswith(prefix)), None)
        if run is None or run.get("error_occurred"):
            rows.append((figure, "-", "-", "-", target, "not run" if run is None else "error"))
            continue
        unit = TO_MS.get(run.get("time_unit", "ns"), 1.0)
        value = run["real_time"] * unit
        floor = ratio = None
        if kind == "ratio":
            ratio = run.get("ratio")
            floor = run.get("floor_ms", run.get("floor_us"))
            if "median_ms" in run:
                value = run["median_ms"]
            if "floor_us" in run and run.get("time_unit") == "us":
                value = run["real_time"]
        elif kind == "text_floor":
            value, floor = run["text_floor_ms"], run["floor_ms"]
            ratio = value / floor if floor else None
        elif kind == "paint":
            value = run["real_time"] * unit
        elif kind == "idle_bar":
            value, floor = run["bar_cpu_ms_per_min"], run["bare_cpu_ms_per_min"]
        elif kind == "idle_companion":
            value = run["companion_cpu_ms_per_min"]
        elif kind == "idle_rss":
            value, floor = run["rss_over_bare_kib"], run["bare_rss_kib"]
        checked = ratio if kind == "ratio" else value
        verdict = "" if meets is None else ("met" if meets(checked) else "NOT met")
        rows.append((figure, f"{value:.2f}", "-" if floor is None else f"{floor:.2f}",
                     "-" if ratio is None else f"{ratio:.2f}", target, verdict))
    header = ("figure", "measured", "floor", "ratio", "target", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


if __name__ == "__main__":
    main(sys.argv[1:])
