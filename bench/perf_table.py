#!/usr/bin/env python3
"""Prints the performance table: every row as measured / floor / goal.

Usage: bench/perf_table.py [BUILD_DIR] [--pairs N] [--idle-seconds S]

Runs the game under its own Xvfb beside the bare SDL program of the same
build (bench/bare/bare_sdl.cpp), alternating the two so that load from other
work on the machine falls on both, and takes medians. Wall times are noisy
on a shared machine; the allocation and tick rows come from verify_bench.
"""
import json
import os
import re
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

args = sys.argv[1:]
build = args[0] if args and not args[0].startswith("--") else "build"
pairs = int(args[args.index("--pairs") + 1]) if "--pairs" in args else 5
idle_seconds = float(args[args.index("--idle-seconds") + 1]) if "--idle-seconds" in args else 10.0
game = os.path.join(build, "app", "inkway")
bare = os.path.join(build, "bench", "bare_sdl")
verify_bench = os.path.join(build, "bench", "verify_bench")


def start_xvfb():
    for n in range(90, 120):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        x = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1400x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return x, f":{n}"
            time.sleep(0.1)
        x.terminate()
    sys.exit("perf_table: no Xvfb display could start")


def run(cmd, env):
    """Wall seconds from exec to exit and peak RSS in MiB."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    return time.monotonic() - start, usage.ru_maxrss / 1024.0


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def watch(cmd, env, settle, seconds):
    """CPU share of one core over `seconds` after `settle`, and the game's own frame log."""
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    time.sleep(settle)
    c0, t0 = cpu_seconds(p.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_seconds(p.pid), time.monotonic()
    p.send_signal(signal.SIGTERM)
    out = p.communicate()[0]
    return 100.0 * (c1 - c0) / (t1 - t0), out


def data_dir(level=None):
    d = tempfile.mkdtemp(prefix="inkway_perf_")
    subprocess.run([game, "--headless", "--frames", "1", "--data-dir", d],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    db = sqlite3.connect(os.path.join(d, "prefs.sqlite3"))
    keys = {"FirstOpenKey": 0}
    if level:
        keys["CurrentLevelKey"] = level
    for k, v in keys.items():
        db.execute("DELETE FROM prefs WHERE key = ?", (k,))
        db.execute("INSERT INTO prefs (key, type, value) VALUES (?, 'int', ?)", (k, v))
    db.commit()
    db.close()
    return d


def script(events):
    f = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
    json.dump({"events": events}, f)
    f.close()
    return f.name


rows = []


def row(measure, measured, floor, goal):
    rows.append((measure, measured, floor, goal))


load_start = os.getloadavg()[0]
xvfb, display = start_xvfb()
env = dict(os.environ, DISPLAY=display)
env.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
try:
    menu = data_dir()
    level3 = data_dir(level=3)
    # The Play button of the main menu at 540x960.
    play = [{"t": 0.5, "press": [270, 637]}, {"t": 0.55, "release": [270, 637]}]

    for label, extra in (("default renderer", []), ("software", ["--software"])):
        g, b, grss, brss = [], [], [], []
        for _ in range(pairs):
            t, r = run([game, "--frames", "1", "--data-dir", menu] + extra, env)
            g.append(t * 1000), grss.append(r)
            t, r = run([bare, "--frames", "1"] + extra, env)
            b.append(t * 1000), brss.append(r)
        gm, bm = statistics.median(g), statistics.median(b)
        # The spread shows a bimodal start (a slow mode in some runs) that a median hides.
        row(f"exec -> first present and exit, {label}",
            f"{gm:.0f} ms ({gm / bm:.2f}x; runs {min(g):.0f}-{max(g):.0f} ms)",
            f"bare SDL {bm:.0f} ms (runs {min(b):.0f}-{max(b):.0f} ms)", "<= 1.5x")
        if label == "default renderer":
            gr, br = statistics.median(grss), statistics.median(brss)
            row("peak RSS windowed", f"{gr:.0f} MiB ({gr / br:.2f}x)", f"bare SDL {br:.0f} MiB",
                "<= 1.3x")

    rss = statistics.median(run([game, "--headless", "--frames", "600", "--data-dir", menu],
                                env)[1] for _ in range(3))
    row("peak RSS headless (--frames 600)", f"{rss:.0f} MiB", "-", "<= 32 MiB")

    def redraws(out):
        m = re.search(r"Drew (\d+) frames in ([\d.]+) s", out)
        return float(m.group(1)) / float(m.group(2)) if m else float("nan")

    cpu, out = watch([game, "--data-dir", menu], env, 2.0, idle_seconds)
    row("CPU of an untouched main menu, no sound device",
        f"{cpu:.1f} % ({redraws(out):.1f} frames/s over the run)", "-", "<= 5 %")
    cpu, out = watch([game, "--data-dir", level3, "--script", script(play)], env, 3.0,
                     idle_seconds)
    row("CPU of an untouched level 3 (idle animation only)",
        f"{cpu:.1f} % ({redraws(out):.1f} frames/s over the run)", "-", "<= 15 %")

    # Level 3 by its hint in a 720x1280 software window; the game logs p50/p95 frame work.
    # Script presses are window pixels, so the Play button moves with the window size.
    play720 = [{"t": 0.5, "press": [360, 849]}, {"t": 0.55, "release": [360, 849]}]
    hint = play720 + [{"t": 2.0, "action": "draw_hint"}, {"t": 7.0, "quit": True}]
    p = subprocess.run([game, "--software", "--size", "720x1280", "--data-dir", level3,
                        "--script", script(hint)], env=env, capture_output=True, text=True)
    m = re.search(r"frame work p50 ([\d.]+) ms, p95 ([\d.]+) ms", p.stdout + p.stderr)
    if "no hint line" in p.stdout + p.stderr:
        sys.exit("perf_table: the frame run never reached level 3 (Play was not pressed)")
    def bare_frame(extra_env):
        q = subprocess.run([bare, "--software", "--size", "720x1280", "--frames", "300"],
                           env=dict(env, **extra_env), capture_output=True, text=True).stdout
        return re.search(r"p50 ([\d.]+) ms, p95 ([\d.]+) ms", q)

    # SDL's own software present (through an accelerated texture), and the
    # direct surface present the game's software window uses.
    n = bare_frame({})
    d = bare_frame({"SDL_FRAMEBUFFER_ACCELERATION": "0"})
    if m and n and d:
        row("frame work, 720x1280 software window, character running",
            f"p50 {m.group(1)}, p95 {m.group(2)} ms ({float(m.group(1)) / float(n.group(1)):.2f}x "
            f"SDL's present, {float(m.group(1)) / float(d.group(1)):.1f}x the direct one)",
            f"bare clear+present p50 {n.group(1)}, p95 {n.group(2)} ms; direct present "
            f"p50 {d.group(1)} ms", "<= 1.25x")

    j = subprocess.run([verify_bench, "--benchmark_filter=ShippedLevel", "--benchmark_format=json",
                        "--benchmark_min_time=1"], capture_output=True, text=True).stdout
    bm = json.loads(j)["benchmarks"][0]
    row("whole headless tick of shipped level 3 vs its b2World::Step",
        f"{bm['tick_over_box2d_step']:.2f}x", "the step itself", "<= 1.5x")
    row("heap allocations per frame, character running (shipped level 3)",
        f"{bm['allocs_per_frame_creating_nothing']:.3f} in frames creating no object "
        f"({bm['frames_creating_nothing_that_allocate_per_run']:.1f} of "
        f"{bm['frames_per_run']:.0f} frames per run allocate; "
        f"{bm['allocs_per_frame']:.2f} over all frames)", "-", "0 in every frame creating no object")
finally:
    xvfb.terminate()
    xvfb.wait()

row("load average (1 min) at the start and the end", f"{load_start:.2f} / {os.getloadavg()[0]:.2f}",
    "-", "-")

width = [max(len(str(r[i])) for r in rows + [("measure", "measured", "floor", "goal")])
         for i in range(4)]
print(" | ".join(h.ljust(w) for h, w in zip(("measure", "measured", "floor", "goal"), width)))
print("-+-".join("-" * w for w in width))
for r in rows:
    print(" | ".join(str(c).ljust(w) for c, w in zip(r, width)))
