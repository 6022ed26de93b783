"""The keep-awake request end to end: a session bus of the test's own (dbus-daemon) serving as
the program's session and system bus, with the counting screen saver and logind of
tests/e2e/FakeScreenSaverMain.cpp on it. After "Exit" nothing may still be held."""

import os
import subprocess

from e2e_support import StepFailed, check


def fake_service_path(exe):
    """The fake service: $SV_FAKE_SCREENSAVER (set by CTest), else beside the test build's tests."""
    return os.environ.get("SV_FAKE_SCREENSAVER") or os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(exe))), "tests", "fake_screensaver")


class KeepAwakeBus:
    def __init__(self, exe):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                       stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise StepFailed("dbus-daemon gave no address (scripts/setup.sh installs it)")
        self.service = subprocess.Popen([fake_service_path(exe), self.address], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.service.stdout.readline().strip() != "ready":
            self.stop()
            raise StepFailed("the fake screen saver did not start on the test's bus")

    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "DBUS_SYSTEM_BUS_ADDRESS": self.address}

    def check_nothing_held(self):
        """After the program ended: it inhibited while playing and let everything go."""
        summary, _ = self.service.communicate(timeout=10)
        counts = dict(item.split("=") for item in summary.split())
        print(f"e2e: keep awake: {summary.strip()}")
        check(int(counts["inhibits"]) >= 1, f"playback never inhibited the screen saver ({summary.strip()})")
        check(counts["active"] == "0" and counts["inhibits"] == counts["uninhibits"],
              f"a screen saver inhibition was left after Exit ({summary.strip()})")
        check(counts["held"] == "0", f"a sleep lock was left after Exit ({summary.strip()})")

    def stop(self):
        for process in (getattr(self, "service", None), self.daemon):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
