#!/usr/bin/env python3
"""End to end: the program as a user starts it, on an X server of its own.

Starts Xvfb on a free display, gives the program a temporary HOME and XDG folders with a
seeded "config.json" (the fixture document in the recent list and the library folder, a
1280 x 800 placement), runs it with "--console" and types command lines on its standard input.
Screenshots come from xwd, the title from xprop; clicks from xdotool. Every step checks what a
user would see or what the program stores; the first failing step ends the run with status 1.

Usage: e2e_test.py <strumvane executable> [<artefact folder>]
The artefact folder (default: a temporary one) keeps the screenshots and the program's output.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_keepawake import KeepAwakeBus
from e2e_platform import Platform, run_platform_steps, window_named
from e2e_scale import run_scale_two
from e2e_support import (TIMEOUT_SCALE, UUID, Program, StepFailed, XServer, check, click, environment, make_home, pixel,
                         run_tool, screenshot, settled_gl_area, stored_config, title, wait_for)

EXE = sys.argv[1]
ARTEFACTS = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="sv_e2e_art_")
os.makedirs(ARTEFACTS, exist_ok=True)
WIDTH, HEIGHT = 1280, 800

# The clear colour of each screen ("<name>.background.color" of assets/materials.mdb).
BACKGROUNDS = {"Marqo25d": (32, 36, 48), "Marqo2d": (250, 248, 240), "Marqo3d": (12, 14, 22),
               "Overview": (40, 42, 50)}


# Where each screen shows its bare background: view pixels from the right edge and the top, clear
# of the strips, strings, HUD buttons and scroll bars the screens draw at 1280 x 743.
PROBES = {"Library": (3, 700), "Marqo25d": (3, 180), "Marqo2d": (3, 400), "Marqo3d": (3, 180),
          "Overview": (3, 400)}


def library_backdrop(colour):
    """The library's backdrop: dark blue diagonal stripes over the whole view."""
    r, g, b = colour
    return b - r >= 15 and max(colour) < 110
# The library's first document button: its centre in view pixels for a view `width` wide, from the
# shipped "libraryView" sizes (left panel 240, buttons 420 x 120, gaps 20, centred columns).
PANEL, BUTTON_W, BUTTON_H, GAP = 240, 420, 120, 20


def first_button_centre(width):
    free = width - PANEL
    columns = max(1, int((free - GAP) / (BUTTON_W + GAP)))
    return int(max(PANEL + free / (2 * columns), PANEL + GAP + BUTTON_W / 2)), int(BUTTON_H / 2 + GAP)


def shot(env, name):
    return screenshot(env, os.path.join(ARTEFACTS, name + ".png"))


# ---- steps ----------------------------------------------------------------------------------

def step_no_display(root):
    """Without a display: one error line and status 1."""
    home = make_home(os.path.join(root, "nodisplay"), WIDTH, HEIGHT)
    program = Program(EXE, environment(None, home), args=())
    status = program.process.wait(20)
    program.reader.join(5)
    errors = [line for line in program.text()
              if line.startswith("Strumvane E: ") and not line.startswith(EXPECTED_ERRORS)]
    check(status == 1, f"without a display the status is {status}, not 1")
    check(len(errors) == 1, f"without a display {len(errors)} error lines, not one: {errors}")


def step_start_failure(root, server):
    """A failure escaping start-up (here: no "assets" beside the program): one error line and
    status 1. The file answers of the test build stand in for the user, so the error box is
    logged instead of waiting for OK."""
    folder = os.path.join(root, "bare")
    os.makedirs(folder)
    shutil.copy(EXE, folder)
    home = make_home(os.path.join(root, "failure"), WIDTH, HEIGHT)
    env = environment(server.display, home)
    answers = os.path.join(root, "answers.txt")
    open(answers, "w").close()
    env["STRUMVANE_TEST_FILE_ANSWERS"] = answers
    program = Program(os.path.join(folder, os.path.basename(EXE)), env, args=())
    status = program.process.wait(30)
    program.reader.join(5)
    errors = [line for line in program.text()
              if line.startswith("Strumvane E: ") and not line.startswith(EXPECTED_ERRORS)]
    check(status == 1, f"a failed start ends with status {status}, not 1")
    check(len(errors) == 1 and "could not start" in errors[0], f"a failed start logs {errors}")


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


def close(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def is_background(name, colour):
    return library_backdrop(colour) if name == "Library" else close(colour, BACKGROUNDS[name])


def wait_background(env, name, area):
    """Waits until the OpenGL area shows the screen's background where nothing is drawn over it."""
    x, y, width, _ = area
    probe = (x + width - PROBES[name][0], y + PROBES[name][1])
    last = [None]

    def shows():
        last[0] = pixel(shot(env, name), *probe)
        return is_background(name, last[0])

    wait_for(shows, 20, lambda: f"{name}: {probe} shows {last[0]}, not the screen's background")


def step_library(program, env):
    """The library first: its background and the document button at its computed place."""
    done = program.wait_line(r"^Strumvane I: Initializing GL done\.$")
    check(done > program.wait_line(r"^Strumvane I: Create Main Window$"), "the GL set-up ends before the main window")
    area = settled_gl_area(env, WIDTH // 2 + 1, HEIGHT // 2 + 1, "no OpenGL window of the window's size")
    wait_background(env, "Library", area)
    bx, by = first_button_centre(area[2])
    # The button's face at its centre; the backdrop just outside its four sides.
    wait_for(lambda: not library_backdrop(pixel(shot(env, "02-library"), area[0] + bx, area[1] + by)), 20,
             "no document button at its computed place")
    # The library may still be laying its buttons out when the first face shows: the picture is
    # taken again until the backdrop shows around the button.
    beside = ((0, BUTTON_H // 2 + 6), (0, -BUTTON_H // 2 - 6), (BUTTON_W // 2 + 6, 0), (-BUTTON_W // 2 - 6, 0))
    found = {}

    def settled():
        picture = shot(env, "02-library")
        found.update({side: pixel(picture, area[0] + bx + side[0], area[1] + by + side[1]) for side in beside})
        return all(library_backdrop(colour) for colour in found.values())

    wait_for(settled, 20, lambda: "beside the document button the library shows " +
             ", ".join(f"{side}: {colour}" for side, colour in found.items() if not library_backdrop(colour)))
    return area


def step_open_by_uuid(program, env, area):
    """"OpenDocUuid <uuid>": the document's name in the title and the 2.5D view."""
    program.send(f"OpenDocUuid {UUID}")
    wait_for(lambda: title(env) == "Strumvane [e2e.svd]", 30, f"title is {title(env)!r} after OpenDocUuid")
    wait_background(env, "Marqo25d", area)


def step_open_by_click(program, env, area):
    """Back in the library, a click on the document button opens it the same way."""
    program.send("Library")
    wait_background(env, "Library", area)
    bx, by = first_button_centre(area[2])
    click(env, area[0] + bx, area[1] + by)
    wait_for(lambda: title(env) == "Strumvane [e2e.svd]", 30, f"title is {title(env)!r} after the click")
    wait_background(env, "Marqo25d", area)


def step_views(program, env, area, home):
    """Each screen shows its background; the document remembers the last one."""
    for name in ("Marqo2d", "Marqo3d", "Library", "Overview"):
        program.send(name)
        wait_background(env, name, area)
    wait_for(lambda: stored_config(home).get("documents", {}).get(UUID, {}).get("view") == "Overview", 10,
             "documents/<uuid>/view is not saved as Overview")


POSITION_MARKER = (234, 76, 41)  # the overview's playback position
START_MARKER = (85, 202, 113)  # the start marker, at the song's beginning here
PIXELS_PER_SECOND = 20  # "overview/pixelsPerSecond/default"


def played_pixels(env, area, name):
    """How far the position marker stands right of the start marker in the overview's row at
    view y 400 (the view scrolls, so only the distance tells the time), and when the screenshot
    was taken; None when a marker is missing."""
    taken = time.time()
    picture = shot(env, name)
    x, y, width, _ = area
    found = {}
    for column in range(width):
        colour = pixel(picture, x + column, y + 400)
        for key, marker in (("position", POSITION_MARKER), ("start", START_MARKER)):
            if key not in found and close(colour, marker, 10):
                found[key] = column
    if len(found) < 2:
        return None, taken
    return found["position"] - found["start"], taken


def step_overview_playback(program, env, area):
    """In the overview "PlayPause" plays on the null device; the marker moves at the view's
    pixels per second and stands still after the next "PlayPause"."""
    start = program.count()
    program.send("PlayPause")
    program.wait_line(r"^Strumvane W: No sound device could be opened", start=start)
    time.sleep(0.5)
    x1, t1 = played_pixels(env, area, "Overview-play-1")
    time.sleep(2.0)
    x2, t2 = played_pixels(env, area, "Overview-play-2")
    check(x1 is not None and x2 is not None, f"the overview's markers are missing ({x1}, {x2})")
    speed = (x2 - x1) / (t2 - t1)
    print(f"e2e: the position marker moved {x2 - x1} px in {t2 - t1:.2f} s")
    check(abs(speed - PIXELS_PER_SECOND) <= 0.2 * PIXELS_PER_SECOND,
          f"the marker moved {x2 - x1} px in {t2 - t1:.2f} s, not {PIXELS_PER_SECOND} px/s")
    program.send("PlayPause")
    time.sleep(0.5)
    x3, _ = played_pixels(env, area, "Overview-paused-1")
    time.sleep(1.0)
    x4, _ = played_pixels(env, area, "Overview-paused-2")
    check(x3 is not None and x3 == x4, f"the marker moved after the second PlayPause ({x3} then {x4})")


def step_lyric_line(program, env):
    """"SelectLyricLine 1" marks the document modified; "Undo" takes it back."""
    program.send("SelectLyricLine 1")
    wait_for(lambda: title(env) == "Strumvane [e2e.svd] [M]", 10, f"title is {title(env)!r} after SelectLyricLine")
    program.send("Undo")
    wait_for(lambda: title(env) == "Strumvane [e2e.svd]", 10, f"title is {title(env)!r} after Undo")


# The one error line a step asks for: "TestUi ../x" is refused.
EXPECTED_ERRORS = ("Strumvane E: TestUi failed: ",)


def step_exit_with_question(root, server):
    """Without file answers the real chooser asks, under its own title. "Exit" ends the program
    within 3 s after the chooser was cancelled, and also while it is still open."""
    for cancel_first in (True, False):
        home = make_home(os.path.join(root, f"question-{int(cancel_first)}"), WIDTH, HEIGHT)
        env = environment(server.display, home)
        program = Program(EXE, env)
        try:
            program.wait_line(r"^Strumvane I: Create Main Window$")
            wait_for(lambda: title(env) == "Strumvane", 20, f"title is {title(env)!r}, not 'Strumvane'")
            program.send("AddLibrary")
            wait_for(lambda: window_named(env, "^Choose library folder$"), 20, "no library folder chooser")
            if cancel_first:
                chooser = window_named(env, "^Choose library folder$")
                run_tool(["xdotool", "windowfocus", "--sync", chooser], env)
                run_tool(["xdotool", "key", "--window", chooser, "Escape"], env)
                wait_for(lambda: not window_named(env, "^Choose library folder$"), 20, "the chooser stayed open")
            program.send("Exit")
            try:
                # 3 s on a quiet machine; the scale leaves room for the sanitizer builds' slower exit.
                status = program.process.wait(3 * TIMEOUT_SCALE)
            except subprocess.TimeoutExpired:
                state = "cancelled" if cancel_first else "open"
                raise StepFailed(f"the program did not end within {3 * TIMEOUT_SCALE} s of Exit with the chooser {state}")
            check(status == 0, f"exit status {status}")
        finally:
            # A sanitizer's report at exit is in this output, not in the main run's.
            program.end_and_keep_log(os.path.join(ARTEFACTS, f"exit-question-{int(cancel_first)}.log"))


def step_exit(program, home):
    """"Exit": status 0, no error line but the expected ones, the placement saved."""
    program.send("Exit")
    try:
        status = program.process.wait(30)
    except subprocess.TimeoutExpired:
        raise StepFailed("the program did not end within 30 s of Exit")
    program.reader.join(5)
    check(status == 0, f"exit status {status}")
    errors = [line for line in program.text()
              if line.startswith("Strumvane E: ") and not line.startswith(EXPECTED_ERRORS)]
    check(not errors, "error lines: " + "; ".join(errors[:5]))
    pos = stored_config(home).get("mainWindow", {}).get("pos", {})
    check(pos.get("w") == WIDTH and pos.get("h") == HEIGHT, f"placement stored as {pos}")


def main():
    root = tempfile.mkdtemp(prefix="sv_e2e_")
    server = None
    program = None
    platform = None
    keep_awake = None
    try:
        step_no_display(root)
        server = XServer(WIDTH, HEIGHT)
        step_start_failure(root, server)
        home = make_home(os.path.join(root, "run"), WIDTH, HEIGHT)
        env = environment(server.display, home)
        keep_awake = KeepAwakeBus(EXE)
        env.update(keep_awake.environment())
        platform = Platform(root, home, env)
        program = Program(EXE, env)
        step_start(program, env)
        shot(env, "01-start")
        area = step_library(program, env)
        step_open_by_uuid(program, env, area)
        step_open_by_click(program, env, area)
        step_views(program, env, area, home)
        step_overview_playback(program, env, area)
        step_lyric_line(program, env)
        run_platform_steps(program, env, platform, WIDTH, HEIGHT, shot)
        step_exit(program, home)
        keep_awake.check_nothing_held()
        step_exit_with_question(root, server)
        run_scale_two(EXE, root, ARTEFACTS, library_backdrop, first_button_centre)
        print("e2e: every step passed")
        return 0
    except StepFailed as failure:
        print(f"e2e: FAILED: {failure}")
        return 1
    finally:
        if keep_awake is not None:
            keep_awake.stop()
        if platform is not None:
            platform.stop()
        if program is not None:
            program.end_and_keep_log(os.path.join(ARTEFACTS, "program.log"))
            print(f"e2e: program output and screenshots in {ARTEFACTS}")
        if server is not None:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
