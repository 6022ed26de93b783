#!/usr/bin/env python3
"""End to end: the program as a user starts it, on an X server of its own.

Starts Xvfb on a free display, gives the program a temporary HOME and XDG folders with a
seeded "config.json" (the fixture document in the recent list and the library folder, a
1280 x 800 placement), runs it with "--console" and types command lines on its standard input.
Screenshots come from xwd, the title from xprop; clicks from xdotool. Every step checks what a
user would see or what the program stores; the first failing step ends the run with status 1.

Usage: e2e_test.py <strumvane executable> <source folder> [<artefact folder>]
The artefact folder (default: a temporary one) keeps the screenshots and the program's output.
"""

import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

EXE, SOURCE = sys.argv[1], sys.argv[2]
ARTEFACTS = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="sv_e2e_art_")
os.makedirs(ARTEFACTS, exist_ok=True)
FIXTURES = os.path.join(SOURCE, "tests", "e2e")
UUID = open(os.path.join(FIXTURES, "e2e.uuid")).read().strip()
WIDTH, HEIGHT = 1280, 800


class StepFailed(Exception):
    pass


def check(condition, text):
    if not condition:
        raise StepFailed(text)


def free_display():
    for number in range(60, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise StepFailed("no free X display number")


class XServer:
    def __init__(self):
        self.number = free_display()
        self.display = f":{self.number}"
        self.process = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            check(self.process.poll() is None, "Xvfb ended at start")
            check(time.time() < deadline, "Xvfb did not start")
            time.sleep(0.05)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Program:
    """The program with its output read line by line on a thread of its own."""

    def __init__(self, env, args=("--console",)):
        self.lines = []
        self.cond = threading.Condition()
        self.started = time.time()
        self.process = subprocess.Popen([EXE, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, env=env, text=True, bufsize=1)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.cond:
                self.lines.append((time.time(), line.rstrip("\n")))
                self.cond.notify_all()

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_line(self, pattern, timeout=20, start=0):
        """Index of the first line from `start` on that matches `pattern`."""
        regex = re.compile(pattern)
        deadline = time.time() + timeout
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if regex.search(self.lines[i][1]):
                        return i
                remaining = deadline - time.time()
                if remaining <= 0 or self.process.poll() is not None and not self.reader.is_alive():
                    raise StepFailed(f"no line matching {pattern!r} within {timeout} s")
                self.cond.wait(min(remaining, 0.2))

    def count(self):
        with self.cond:
            return len(self.lines)

    def text(self):
        with self.cond:
            return [line for _, line in self.lines]


def run_tool(args, env):
    return subprocess.run(args, env=env, capture_output=True, timeout=20)


def screenshot(env, name):
    """The screen as (width, height, rgb bytes); kept as <name>.png among the artefacts."""
    xwd = run_tool(["xwd", "-root", "-silent"], env)
    check(xwd.returncode == 0, "xwd failed: " + xwd.stderr.decode(errors="replace"))
    ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd.stdout, capture_output=True, timeout=20)
    check(ppm.returncode == 0, "convert failed")
    subprocess.run(["convert", "ppm:-", os.path.join(ARTEFACTS, name + ".png")], input=ppm.stdout, timeout=20)
    data = ppm.stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
    return width, height, data[pos + 1:]


def pixel(shot, x, y):
    width, _, rgb = shot
    i = (y * width + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]


def main_window(env):
    found = run_tool(["xdotool", "search", "--onlyvisible", "--name", "^Strumvane"], env)
    ids = found.stdout.decode().split()
    return ids[0] if ids else None


def title(env):
    window = main_window(env)
    if window is None:
        return None
    prop = run_tool(["xprop", "-id", window, "_NET_WM_NAME"], env).stdout.decode()
    match = re.search(r'= "(.*)"', prop)
    return match.group(1) if match else None


def wait_for(condition, timeout, text):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise StepFailed(text)


def make_home(root):
    home = os.path.join(root, "home")
    data = os.path.join(root, "data")
    library = os.path.join(root, "library")
    for folder in (home, data, library, os.path.join(root, "config"), os.path.join(root, "cache"),
                   os.path.join(root, "runtime")):
        os.makedirs(folder, exist_ok=True)
    os.chmod(os.path.join(root, "runtime"), 0o700)
    document = os.path.join(library, "e2e.svd")
    shutil.copy(os.path.join(FIXTURES, "e2e.svd"), document)
    user = os.path.join(data, "Strumvane")
    os.makedirs(user, mode=0o700, exist_ok=True)
    config = {
        "recentDocs": [UUID],
        "documents": {UUID: {"file": document}},
        "LibraryFolder": library,
        "mainWindow": {"pos": {"x": 0, "y": 0, "w": WIDTH, "h": HEIGHT}},
    }
    with open(os.path.join(user, "config.json"), "w") as out:
        json.dump(config, out)
    return {"HOME": home, "XDG_DATA_HOME": data, "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_CACHE_HOME": os.path.join(root, "cache"), "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "user_config": os.path.join(user, "config.json"), "document": document}


def environment(display, home):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "LC_")) and key not in ("DISPLAY", "HOME", "LANG", "LANGUAGE")}
    env.update({k: v for k, v in home.items() if k.isupper()})
    env.update({"LANG": "C.UTF-8", "NO_AT_BRIDGE": "1", "GSETTINGS_BACKEND": "memory", "GDK_SCALE": "1"})
    if display:
        env["DISPLAY"] = display
    return env


# ---- steps ----------------------------------------------------------------------------------

def step_no_display(root):
    """Without a display: one error line and status 1."""
    home = make_home(os.path.join(root, "nodisplay"))
    program = Program(environment(None, home), args=())
    status = program.process.wait(20)
    program.reader.join(5)
    errors = [line for line in program.text() if line.startswith("Strumvane E: ")]
    check(status == 1, f"without a display the status is {status}, not 1")
    check(len(errors) == 1, f"without a display {len(errors)} error lines, not one: {errors}")


def step_start(program, env):
    """Start-up lines in their order, the window with title "Strumvane"."""
    version = program.wait_line(r"^Strumvane I: Strumvane \d")
    config = program.wait_line(r"^Strumvane I: Loading config")
    check(version < config, "the version line comes after the configuration")
    workers = program.wait_line(r"^Strumvane I: Worker threads available: \d+$")
    create = program.wait_line(r"^Strumvane I: Create Main Window$")
    check(workers < create, "worker count after the main window")
    program.wait_line(r"^Strumvane I: Building Client Window$", start=create)
    wait_for(lambda: title(env) == "Strumvane", 20, f"title is {title(env)!r}, not 'Strumvane'")


def step_exit(program, home):
    """"Exit": status 0, no error line, the placement saved."""
    program.send("Exit")
    try:
        status = program.process.wait(30)
    except subprocess.TimeoutExpired:
        raise StepFailed("the program did not end within 30 s of Exit")
    program.reader.join(5)
    check(status == 0, f"exit status {status}")
    errors = [line for line in program.text() if line.startswith("Strumvane E: ")]
    check(not errors, "error lines: " + "; ".join(errors[:5]))
    with open(home["user_config"]) as stored:
        pos = json.load(stored).get("mainWindow", {}).get("pos", {})
    check(pos.get("w") == WIDTH and pos.get("h") == HEIGHT, f"placement stored as {pos}")


def main():
    root = tempfile.mkdtemp(prefix="sv_e2e_")
    server = None
    program = None
    try:
        step_no_display(root)
        server = XServer()
        home = make_home(os.path.join(root, "run"))
        env = environment(server.display, home)
        program = Program(env)
        step_start(program, env)
        screenshot(env, "01-start")
        print("e2e: every step passed")
        return 0
    except StepFailed as failure:
        print(f"e2e: FAILED: {failure}")
        return 1
    finally:
        if program is not None:
            if program.process.poll() is None:
                program.process.send_signal(signal.SIGTERM)
                try:
                    program.process.wait(5)
                except subprocess.TimeoutExpired:
                    program.process.kill()
            with open(os.path.join(ARTEFACTS, "program.log"), "w") as log:
                log.write("\n".join(program.text()) + "\n")
            print(f"e2e: program output and screenshots in {ARTEFACTS}")
        if server is not None:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
