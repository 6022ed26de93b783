"""What the end-to-end test and the shell benchmarks share: an X server of their own, the program
with its output read line by line, a user folder seeded with the fixture document, screenshots
(xwd), the title (xprop) and clicks (xdotool).
"""

import json
import os
import re
import signal
import shutil
import subprocess
import threading
import time

FIXTURES = os.path.dirname(os.path.abspath(__file__))
UUID = open(os.path.join(FIXTURES, "e2e.uuid")).read().strip()
# Every wait ends as soon as its condition holds; its timeout only bounds a failure. The steps
# name what an idle machine needs, and this factor leaves room for a loaded machine and for the
# sanitizer builds, which run the program several times slower.
TIMEOUT_SCALE = 4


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
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.number = free_display()
        self.display = f":{self.number}"
        self.process = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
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

    def __init__(self, exe, env, args=("--console",)):
        self.lines = []
        self.cond = threading.Condition()
        self.started = time.time()
        self.process = subprocess.Popen([exe, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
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
        deadline = time.time() + timeout * TIMEOUT_SCALE
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if regex.search(self.lines[i][1]):
                        return i
                remaining = deadline - time.time()
                if remaining <= 0 or self.process.poll() is not None and not self.reader.is_alive():
                    raise StepFailed(f"no line matching {pattern!r} within {timeout * TIMEOUT_SCALE} s")
                self.cond.wait(min(remaining, 0.2))

    def count(self):
        with self.cond:
            return len(self.lines)

    def text(self):
        with self.cond:
            return [line for _, line in self.lines]

    def end_and_keep_log(self, path):
        """Ends the program if it still runs (SIGTERM, then SIGKILL after 5 s) and writes its
        output to `path`."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        self.reader.join(5)  # the last lines (a sanitizer's report at exit) are read to the end
        with open(path, "w") as log:
            log.write("\n".join(self.text()) + "\n")


def run_tool(args, env):
    return subprocess.run(args, env=env, capture_output=True, timeout=20)


def screenshot(env, path=None):
    """The screen as (width, height, rgb bytes); kept as a PNG file at `path` when given."""
    xwd = run_tool(["xwd", "-root", "-silent"], env)
    check(xwd.returncode == 0, "xwd failed: " + xwd.stderr.decode(errors="replace"))
    ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd.stdout, capture_output=True, timeout=20)
    check(ppm.returncode == 0, "convert failed")
    if path:
        subprocess.run(["convert", "ppm:-", path], input=ppm.stdout, timeout=20)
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


def gl_area(env):
    """The OpenGL window's (x, y, width, height) on the screen: the largest shown child window
    without a name (the full-screen window, built at start-up, stays unmapped until it is used)."""
    tree = run_tool(["xwininfo", "-root", "-tree"], env).stdout.decode()
    found = []
    for match in re.finditer(r"(0x[0-9a-f]+) \(has no name\): \(\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)",
                             tree):
        width, height = int(match.group(2)), int(match.group(3))
        x, y = int(match.group(6)), int(match.group(7))
        found.append((width * height, match.group(1), (x, y, width, height)))
    for _, window, area in sorted(found, key=lambda item: -item[0]):
        state = run_tool(["xwininfo", "-id", window], env).stdout.decode()
        if "IsViewable" in state:
            return area
    return None


def click(env, x, y):
    run_tool(["xdotool", "mousemove", str(x), str(y), "click", "1"], env)


def stored_config(home):
    with open(home["user_config"]) as stored:
        return json.load(stored)


def settled_gl_area(env, min_width, min_height, text):
    """The OpenGL window's area once it is at least that large and two looks 0.2 s apart agree:
    the window is shown before its placement is applied, so the first size seen may be a passing
    one."""
    last = [None]

    def settled():
        area = gl_area(env)
        previous, last[0] = last[0], area
        if area is None or area != previous or area[2] < min_width or area[3] < min_height:
            time.sleep(0.1)
            return None
        return area

    return wait_for(settled, 10, lambda: f"{text} (the OpenGL window is {last[0]})")


def wait_for(condition, timeout, text):
    deadline = time.time() + timeout * TIMEOUT_SCALE
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise StepFailed(text() if callable(text) else text)


def make_home(root, width, height):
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
        "mainWindow": {"pos": {"x": 0, "y": 0, "w": width, "h": height}},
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


