#!/usr/bin/env python3
"""Benchmarks of the whole program on an X server of its own (llvmpipe), using the frame log
that test builds write to STRUMVANE_TEST_FRAME_TIMES, each beside the floor program
(floor_program.c: a GTK window with a GLX context on a thread of its own, one clear and swap,
then idle), which is built here and run side by side:

  start-up     from starting the process to its first drawn frame (the library), the program and
               the floor started in turn, median of several starts each; with a cold Mesa shader
               cache (a new one per start, as at the very first start) and a warm one (shared,
               filled by a start before); the frame log is polled every 2 ms;
  playing      per view at 1920 x 1080 while the fixture song plays: frames a second, CPU, and
               the frame time (median and 95th percentile) split into update+draw and present;
  paused       per screen (library and views) while nothing happens: CPU of the process as a share
               of one core and frames drawn, beside the floor program's CPU over the same time.

Usage: shell_bench.py <strumvane of a build with tests> [--starts N] [--seconds S] [--startup-only]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from e2e_support import UUID, Program, StepFailed, XServer, environment, make_home, title, wait_for  # noqa: E402

VIEWS = [("Library", 1), ("Marqo25d", 4), ("Marqo2d", 5), ("Marqo3d", 3), ("Overview", 2)]
FLOOR_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor_program.c")
POLL = 0.002


def build_floor(root):
    exe = os.path.join(root, "floor_program")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gtk+-3.0", "gl", "x11"], capture_output=True,
                           text=True, check=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", exe, FLOOR_SOURCE, *flags, "-lpthread"], check=True)
    return exe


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


def first_frame_ms(args, env, log):
    """Milliseconds from starting `args` to the first line of its frame log, and the process."""
    begin = time.time()
    process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env)
    deadline = begin + 60
    while not frame_lines(log):
        if time.time() > deadline or process.poll() is not None:
            raise StepFailed(f"{os.path.basename(args[0])}: no frame drawn")
        time.sleep(POLL)
    return (time.time() - begin) * 1000, process


def end(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def bench_startup(exe, floor, root, starts):
    server = XServer(1280, 800)
    try:
        for cache in ("cold", "warm"):
            warm_dir = os.path.join(root, "mesa-warm")
            times = {"program": [], "floor": []}
            for run in range(starts + (1 if cache == "warm" else 0)):
                for who, args in (("program", [exe, "--console"]), ("floor", [floor, "1280", "800"])):
                    home = make_home(os.path.join(root, f"start-{cache}-{who}{run}"), 1280, 800)
                    env = environment(server.display, home)
                    env["MESA_SHADER_CACHE_DIR"] = warm_dir if cache == "warm" else os.path.join(root, f"mesa-{who}{run}")
                    log = os.path.join(root, f"start-{cache}-{who}{run}.frames")
                    env["STRUMVANE_TEST_FRAME_TIMES"] = log
                    ms, process = first_frame_ms(args, env, log)
                    end(process)
                    if cache == "warm" and run == 0:
                        continue  # this start fills the warm cache
                    times[who].append(ms)
            program, base = statistics.median(times["program"]), statistics.median(times["floor"])
            print(f"start-up to the first frame, {cache} shader cache ({starts} starts each, in turn): "
                  f"program {program:.0f} ms (best {min(times['program']):.0f}), floor {base:.0f} ms "
                  f"(best {min(times['floor']):.0f}): {program / base:.2f}x (goal at most 1.3x)")
    finally:
        server.stop()


class Cpu:
    """CPU time of a process as a share of one core over a stretch of wall time."""

    def __init__(self, pid):
        self.pid = pid
        self.cpu, self.wall = cpu_seconds(pid), time.time()

    def percent(self):
        return (cpu_seconds(self.pid) - self.cpu) / (time.time() - self.wall) * 100


def bench_views(exe, floor, root, seconds):
    server = XServer(1920, 1080)
    floor_process = None
    try:
        home = make_home(os.path.join(root, "views"), 1920, 1080)
        env = environment(server.display, home)
        log = os.path.join(root, "views.frames")
        env["STRUMVANE_TEST_FRAME_TIMES"] = log
        program = Program(exe, env)
        wait_for(lambda: frame_lines(log), 30, "no frame drawn")
        floor_env = dict(env)
        floor_log = os.path.join(root, "floor.frames")
        floor_env["STRUMVANE_TEST_FRAME_TIMES"] = floor_log
        _, floor_process = first_frame_ms([floor, "640", "480"], floor_env, floor_log)
        program.send(f"OpenDocUuid {UUID}")
        wait_for(lambda: title(env) == "Strumvane [e2e.svd]", 30, "the document did not open")
        print(f"per screen at 1920 x 1080 (llvmpipe); CPU as a share of one core; times in ms: median / 95th percentile")
        for name, kind in VIEWS:
            program.send("Stop")
            program.send(name)
            time.sleep(1.5)
            playing, playing_cpu = [], None
            if kind != 1:
                program.send("PlayPause")
                time.sleep(0.5)
                first = len(frame_lines(log))
                cpu = Cpu(program.process.pid)
                time.sleep(seconds)
                playing_cpu = cpu.percent()
                playing = [row for row in frame_lines(log)[first:] if row[0] == kind]
                program.send("PlayPause")
            time.sleep(1.5)  # the pause shows and the HUD hides
            first = len(frame_lines(log))
            cpu, floor_cpu = Cpu(program.process.pid), Cpu(floor_process.pid)
            time.sleep(seconds)
            paused_cpu, floor_paused = cpu.percent(), floor_cpu.percent()
            idle = frame_lines(log)[first:]
            report(name, playing, playing_cpu, idle, paused_cpu, floor_paused, seconds)
        stop(program)
    finally:
        if floor_process:
            end(floor_process)
        server.stop()


def report(name, playing, playing_cpu, idle, cpu, floor_cpu, seconds):
    def ms(values, fraction=None):
        if not values:
            return "-"
        value = statistics.median(values) if fraction is None else percentile(values, fraction)
        return f"{value / 1000:.1f}"

    if playing_cpu is not None:
        frames = [row[4] for row in playing]
        print(f"  {name:9s} playing: CPU {playing_cpu:5.1f} %, {len(playing) / seconds:5.1f} frames/s, "
              f"frame {ms(frames)} / {ms(frames, 0.95)}, update+draw {ms([r[1] for r in playing])}, "
              f"present {ms([r[3] for r in playing])}")
    print(f"  {name:9s} paused:  CPU {cpu:5.1f} % (floor {floor_cpu:.1f} %, goal at most 1 % above), "
          f"{len(idle)} frames in {seconds:.0f} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--starts", type=int, default=9)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--startup-only", action="store_true", help="only the start-up figures")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="sv_shell_bench_")
    try:
        print("machine load (1, 5, 15 min):", " ".join(f"{v:.1f}" for v in os.getloadavg()))
        floor = build_floor(root)
        bench_startup(args.exe, floor, root, args.starts)
        if not args.startup_only:
            bench_views(args.exe, floor, root, args.seconds)
        print("machine load (1, 5, 15 min):", " ".join(f"{v:.1f}" for v in os.getloadavg()))
    except StepFailed as failure:
        print(f"shell bench: FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
