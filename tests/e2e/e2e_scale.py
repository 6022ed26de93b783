"""The scale-2 pass of the end-to-end test: the program on a 2560 x 1600 screen with GDK_SCALE=2
(a common laptop setting). Its OpenGL area, views and mouse positions are in device pixels, so
the library fills the whole area, a click on a drawn document button opens its song and a click
on a drawn HUD button runs its command; the HUD keeps its pixel sizes.
"""

import os
import subprocess

from e2e_support import (Program, StepFailed, XServer, check, click, environment, make_home, pixel,
                         screenshot, settled_gl_area, stored_config, title, wait_for)

WIDTH, HEIGHT = 2560, 1600
MARQO2D = (250, 248, 240)  # the 2D view's clear colour
MARQO25D = (32, 36, 48)  # the 2.5D view's clear colour
# The HUD's "2D" button: 224 pixels left of the view's right edge, 48 wide, 16 down, 32 high.
VIEW_2D_BUTTON = (200, 32)


def close(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def run_scale_two(exe, root, artefacts, library_backdrop, first_button_centre):
    """Start, library corners, a click on the document button, a click on a HUD button, Exit."""
    server = XServer(WIDTH, HEIGHT)
    program = None
    try:
        home = make_home(os.path.join(root, "scale2"), WIDTH, HEIGHT)
        env = environment(server.display, home)
        env["GDK_SCALE"] = "2"
        program = Program(exe, env)
        program.wait_line(r"^Strumvane I: Initializing GL done\.$", timeout=30)

        def shot(name):
            return screenshot(env, os.path.join(artefacts, "scale2-" + name + ".png"))

        area = settled_gl_area(env, WIDTH // 2 + 1, HEIGHT // 2 + 1, "scale 2: no OpenGL window of the window's size")
        x, y, width, height = area
        corners = [(x + 3, y + 3), (x + width - 4, y + 3), (x + 3, y + height - 4), (x + width - 4, y + height - 4)]
        last = [None]

        def corners_drawn():
            picture = shot("library")
            last[0] = [pixel(picture, *corner) for corner in corners]
            return all(library_backdrop(colour) for colour in last[0])

        wait_for(corners_drawn, 20, lambda: f"scale 2: the library's corners {corners} show {last[0]}")

        bx, by = first_button_centre(width)
        wait_for(lambda: not library_backdrop(pixel(shot("library"), x + bx, y + by)), 20,
                 "scale 2: no document button at its computed place")
        click(env, x + bx, y + by)
        wait_for(lambda: title(env) == "Strumvane [e2e.svd]", 30, f"scale 2: title is {title(env)!r} after the click")
        # Bare background right of the strips (view pixels, as the scale-1 steps probe).
        probe25d, probe2d = (x + width - 3, y + 180), (x + width - 3, y + 400)
        wait_for(lambda: close(pixel(shot("25d"), *probe25d), MARQO25D), 20, "scale 2: the 2.5D view is not shown")

        # The pointer moving makes the user active, which shows the HUD's buttons.
        hx, hy = x + width - VIEW_2D_BUTTON[0], y + VIEW_2D_BUTTON[1]
        subprocess.run(["xdotool", "mousemove", str(hx - 40), str(hy + 200)], env=env, timeout=20)
        click(env, hx, hy)
        wait_for(lambda: close(pixel(shot("2d"), *probe2d), MARQO2D), 20, "scale 2: the HUD's 2D button did nothing")

        program.send("Exit")
        try:
            status = program.process.wait(30)
        except subprocess.TimeoutExpired:
            raise StepFailed("scale 2: the program did not end within 30 s of Exit")
        program.reader.join(5)
        check(status == 0, f"scale 2: exit status {status}")
        errors = [line for line in program.text() if line.startswith("Strumvane E: ")]
        check(not errors, "scale 2: error lines: " + "; ".join(errors[:5]))
        pos = stored_config(home).get("mainWindow", {}).get("pos", {})
        check(pos.get("w") == WIDTH and pos.get("h") == HEIGHT, f"scale 2: placement stored as {pos}")
    finally:
        if program is not None:
            program.end_and_keep_log(os.path.join(artefacts, "program-scale2.log"))
        server.stop()
