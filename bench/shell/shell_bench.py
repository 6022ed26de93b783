#!/usr/bin/env python3
"""Benchmarks of the whole program on an X server of its own (llvmpipe), using the frame timings
that test builds write to STRUMVANE_TEST_FRAME_TIMES:

  start-up     from starting the process to its first drawn frame (the library), best and median
               of several starts;
  frame time   per view while the fixture song plays, at 1920 x 1080: median and 95th
               percentile of the whole frame, with the split into update+draw and present;
  idle CPU     per view while paused: the process's CPU time over wall time, with the split of
               the idle frames (an idle view is drawn again every 50 ms).

Usage: shell_bench.py <strumvane of a build with tests> [--starts N] [--seconds S]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from e2e_support import UUID, Program, StepFailed, XServer, environment, make_home, title, wait_for  # noqa: E402

VIEWS = [("Marqo25d", 4), ("Marqo2d", 5), ("Marqo3d", 3), ("Overview", 2)]
LIBRARY = 1


def frame_lines(path):
    """The data lines of the frame log as (view, render, overlay, present, frame) in µs."""
    if not os.path.exists(path):
        return []
    rows = []
    with open(path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) == 5:
                rows.append(tuple(int(f) for f in fields))
    return rows


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stop(program):
    program.send("Exit")
    try:
        program.process.wait(20)
    except Exception:
        program.process.kill()


def bench_startup(exe, root, starts):
    server = XServer(1280, 800)
    try:
        times = []
        marks = {"Worker threads available": [], "Create Main Window": [], "Initializing GL done.": []}
        for run in range(starts):
            home = make_home(os.path.join(root, f"start{run}"), 1280, 800)
            env = environment(server.display, home)
            log = os.path.join(root, f"start{run}.frames")
            env["STRUMVANE_TEST_FRAME_TIMES"] = log
            begin = time.time()
            program = Program(exe, env)
            wait_for(lambda: frame_lines(log), 30, "no frame drawn")
            times.append((time.time() - begin) * 1000)
            with program.cond:
                for stamp, line in program.lines:
                    for mark, seen in marks.items():
                        if mark in line:
                            seen.append((stamp - begin) * 1000)
            stop(program)
        print(f"start-up to first drawn frame: best {min(times):.0f} ms, median {statistics.median(times):.0f} ms "
              f"({starts} starts; goal under 300 ms)")
        for mark, seen in marks.items():
            if seen:
                print(f"  \"{mark}\" after {statistics.median(seen):.0f} ms (median)")
    finally:
        server.stop()


def bench_views(exe, root, seconds):
    server = XServer(1920, 1080)
    try:
        home = make_home(os.path.join(root, "views"), 1920, 1080)
        env = environment(server.display, home)
        log = os.path.join(root, "views.frames")
        env["STRUMVANE_TEST_FRAME_TIMES"] = log
        program = Program(exe, env)
        wait_for(lambda: frame_lines(log), 30, "no frame drawn")
        program.send(f"OpenDocUuid {UUID}")
        wait_for(lambda: title(env) == "Strumvane [e2e.svd]", 30, "the document did not open")
        print("per view at 1920 x 1080 (llvmpipe); times in ms: median / 95th percentile")
        for name, kind in VIEWS:
            program.send("Stop")
            program.send(name)
            time.sleep(1.5)
            program.send("PlayPause")
            time.sleep(0.5)
            first = len(frame_lines(log))
            time.sleep(seconds)
            playing = [row for row in frame_lines(log)[first:] if row[0] == kind]
            program.send("PlayPause")
            time.sleep(1.0)
            cpu0, wall0 = cpu_seconds(program.process.pid), time.time()
            first = len(frame_lines(log))
            time.sleep(seconds)
            cpu = (cpu_seconds(program.process.pid) - cpu0) / (time.time() - wall0) * 100
            idle = [row for row in frame_lines(log)[first:] if row[0] == kind]
            report(name, playing, idle, cpu, seconds)
        stop(program)
    finally:
        server.stop()


def report(name, playing, idle, cpu, seconds):
    def ms(values, fraction=None):
        if not values:
            return "-"
        value = statistics.median(values) if fraction is None else percentile(values, fraction)
        return f"{value / 1000:.1f}"

    frames = [row[4] for row in playing]
    print(f"  {name:9s} playing: {len(playing) / seconds:5.1f} fps, frame {ms(frames)} / {ms(frames, 0.95)}, "
          f"update+draw {ms([r[1] for r in playing])}, present {ms([r[3] for r in playing])}")
    print(f"  {name:9s} paused:  CPU {cpu:4.1f} % (goal under 2 %), {len(idle) / seconds:4.1f} frames/s, "
          f"update+draw {ms([r[1] for r in idle])}, present {ms([r[3] for r in idle])}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=4.0)
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="sv_shell_bench_")
    try:
        bench_startup(args.exe, root, args.starts)
        bench_views(args.exe, root, args.seconds)
    except StepFailed as failure:
        print(f"shell bench: FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
