"""Steps of the end-to-end test for the platform operations: importing and saving through the
file answers, full-screen mode, web pages through a fake opener, the update check against an
HTTPS server of the test's own and the dialog test command.

`Platform` must be made before the program starts: it points "update/server" at the test's
server, hands the program the server's throwaway authority (STRUMVANE_TEST_CA_FILE), puts a
fake "xdg-open" first on PATH that records the addresses it is given, and writes the file
answers (STRUMVANE_TEST_FILE_ANSWERS) of the import and the save.
"""

import http.server
import json
import os
import re
import ssl
import subprocess
import threading
import time

from e2e_support import FIXTURES, check, run_tool, screenshot, title, wait_for


class UpdateServer:
    """HTTPS on 127.0.0.1 with a certificate of a throwaway authority; answers /update.json."""

    def __init__(self, root, reply):
        self.folder = os.path.join(root, "pki")
        os.makedirs(self.folder, exist_ok=True)
        self.ca = os.path.join(self.folder, "ca.pem")
        cert, key = self._certificates()
        body = json.dumps(reply).encode()

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                status = 200 if self.path == "/update.json" else 404
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body) if status == 200 else 0))
                self.end_headers()
                if status == 200:
                    self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def _certificates(self):
        f = lambda name: os.path.join(self.folder, name)
        run = lambda *args: subprocess.run(args, check=True, capture_output=True, timeout=60)
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=e2e test CA",
            "-keyout", f("ca.key"), "-out", self.ca)
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", f("server.key"),
            "-out", f("server.csr"))
        with open(f("ext.cnf"), "w") as ext:
            ext.write("subjectAltName=IP:127.0.0.1\n")
        run("openssl", "x509", "-req", "-in", f("server.csr"), "-CA", self.ca, "-CAkey", f("ca.key"),
            "-CAcreateserial", "-days", "1", "-extfile", f("ext.cnf"), "-out", f("server.pem"))
        return f("server.pem"), f("server.key")

    def stop(self):
        self.httpd.shutdown()


class Platform:
    """What the platform steps set up around one run of the program."""

    def __init__(self, root, home, env):
        # The running version: the silent check at start-up shows nothing (no dialog in the way of
        # the other steps); the explicit check shows the dialog all the same.
        self.server = UpdateServer(root, {"update-v1": {"linux64": {"version": "5.0",
                                                                    "url": "https://example.org/download"}}})
        with open(home["user_config"]) as stored:
            config = json.load(stored)
        config["update"] = {"server": f"127.0.0.1:{self.server.port}"}
        with open(home["user_config"], "w") as out:
            json.dump(config, out)
        env["STRUMVANE_TEST_CA_FILE"] = self.server.ca

        bin_folder = os.path.join(root, "fakebin")
        os.makedirs(bin_folder, exist_ok=True)
        self.opened = os.path.join(root, "opened.txt")
        opener = os.path.join(bin_folder, "xdg-open")
        with open(opener, "w") as script:
            script.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self.opened}'\n")
        os.chmod(opener, 0o755)
        env["PATH"] = bin_folder + os.pathsep + env.get("PATH", "")

        # The import asks for the tablature file, the save for the new document's name.
        self.saved = os.path.join(root, "saved", "imported.svd")
        os.makedirs(os.path.dirname(self.saved), exist_ok=True)
        answers = os.path.join(root, "file-answers.txt")
        with open(answers, "w") as out:
            out.write(os.path.join(FIXTURES, "e2e.gp5") + "\n" + self.saved + "\n")
        env["STRUMVANE_TEST_FILE_ANSWERS"] = answers
        self.user_config = home["user_config"]

    def opened_addresses(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as record:
            return record.read().splitlines()

    def stop(self):
        self.server.stop()


def stored_views(user_config):
    """The "view" values of the documents in the saved user configuration."""
    try:
        with open(user_config) as stored:
            documents = json.load(stored).get("documents", {})
    except (OSError, ValueError):
        return {}
    return {uuid: values.get("view") for uuid, values in documents.items() if isinstance(values, dict)}


def window_named(env, name):
    found = run_tool(["xdotool", "search", "--onlyvisible", "--name", name], env)
    ids = found.stdout.decode().split()
    return ids[0] if ids else None


def step_import_and_save(program, env, platform, known_uuids):
    """"ImportTab" shows the overview and stores "view" = "Overview" for the new document;
    "SaveAs" writes the file and the title shows its name."""
    start = program.count()
    program.send("ImportTab")
    program.wait_line(r"^Strumvane I: File answer: .*e2e\.gp5", start=start)
    wait_for(lambda: any(uuid not in known_uuids and view == "Overview"
                         for uuid, view in stored_views(platform.user_config).items()),
             30, f"no imported document with the view Overview: {stored_views(platform.user_config)}")
    program.send("SaveAs")
    wait_for(lambda: os.path.exists(platform.saved), 30, "SaveAs wrote no file")
    wait_for(lambda: "[imported.svd]" in (title(env) or ""), 20, f"title is {title(env)!r}")


def full_screen_window(env, width, height):
    """A shown top-level window without a title over the whole screen, when there is one."""
    tree = run_tool(["xwininfo", "-root", "-children"], env).stdout.decode(errors="replace")
    for line in tree.splitlines():
        match = re.match(r'\s+(0x[0-9a-f]+) (\(has no name\)|""):.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if not match or (int(match.group(3)), int(match.group(4))) != (width, height):
            continue
        state = run_tool(["xwininfo", "-id", match.group(1)], env).stdout.decode(errors="replace")
        if "IsViewable" in state:
            return match.group(1)
    return None


def step_full_screen(program, env, width, height):
    """"FullScreen" fills the screen with the view (the main window hidden), the library's
    shortcut key switches the view there, and "FullScreen" again brings the main window back."""
    program.send("FullScreen")
    wait_for(lambda: title(env) is None, 20, "the main window is still shown in full-screen mode")
    wait_for(lambda: full_screen_window(env, width, height), 20, "no window covers the screen")
    time.sleep(0.5)
    before = screenshot(env)
    run_tool(["xdotool", "key", "F2"], env)  # the library's shortcut
    wait_for(lambda: screenshot(env) != before, 20, "the shortcut did not switch the view in full-screen mode")
    program.send("FullScreen")
    wait_for(lambda: title(env) is not None, 20, "the main window did not come back")
    wait_for(lambda: full_screen_window(env, width, height) is None, 20, "the full-screen window is still shown")


def step_test_ui(program, env):
    """"TestUi ../x" logs its error and shows nothing; "TestUi about" shows the description as it
    stands (its title is the text key itself)."""
    start = program.count()
    program.send("TestUi ../x")
    program.wait_line(r"^Strumvane E: TestUi failed: ", start=start)
    program.send("TestUi about")
    wait_for(lambda: window_named(env, "^d_about_title$"), 20, "TestUi about showed no dialog")


def step_open_in_browser(program, platform):
    """"OpenInBrowser <https address>" reaches the opener first on PATH; a file: address does not."""
    start = program.count()
    program.send("OpenInBrowser file:///etc/passwd")
    program.wait_line(r"^Strumvane W: Not opening \"file:///etc/passwd\"", start=start)
    program.send("OpenInBrowser https://example.org/e2e")
    wait_for(lambda: "https://example.org/e2e" in platform.opened_addresses(), 20,
             f"the opener got {platform.opened_addresses()}")
    check("file:///etc/passwd" not in platform.opened_addresses(), "a file: address reached the opener")


def step_check_update(program, env):
    """"CheckUpdate showNoUpdateDlg" asks the test's server and shows the upgrade dialog."""
    start = program.count()
    program.send("CheckUpdate showNoUpdateDlg")
    program.wait_line(r"^Strumvane I: Check for update: Version found: 5\.0$", start=start)
    wait_for(lambda: window_named(env, "^Update$"), 20, "no upgrade dialog")


def run_platform_steps(program, env, platform, width, height, shot):
    """The platform steps in order; the dialogs last, since they are modal to the main window."""
    step_import_and_save(program, env, platform, set(stored_views(platform.user_config)))
    shot(env, "20-imported-and-saved")
    step_full_screen(program, env, width, height)
    shot(env, "21-windowed-again")
    step_open_in_browser(program, platform)
    step_check_update(program, env)
    shot(env, "22-upgrade-dialog")
    step_test_ui(program, env)
    shot(env, "23-test-ui")
