"""Makes doc/screenshot.png: one chair order typed into the real program in
xterm on a virtual X display, photographed at the continue prompt.

    python3 scripts/screenshot.py [BINARY]    (default: build-gcc/furniture)

Run it through scripts/screenshot.sh, which installs what it needs, whenever
the dialogue changes."""

import os
import subprocess
import sys
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from real_terminal import Display, _poll, in_raw_mode  # noqa: E402

ORDER = ["1", "10", "20", "30", "4", "red", "25"]


class Window:
    def __init__(self, display, binary):
        self.env = dict(os.environ, DISPLAY=display.name)
        self.xterm = subprocess.Popen(["xterm", "-geometry", "72x30", "-b", "12", "-fa", "DejaVu Sans Mono", "-fs", "11",
                                       "-bg", "white", "-fg", "black", "-xrm", "XTerm*cursorBlink: false",
                                       "-e", binary], env=self.env)
        self.program = int(_poll(self._child, "the program's start", 30))
        self.tty = os.readlink(f"/proc/{self.program}/fd/0")
        self.window = _poll(self._find, "the window", 30)
        self.xdotool("windowfocus", "--sync", self.window)

    def _child(self):
        found = subprocess.run(["pgrep", "-P", str(self.xterm.pid)], capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def _find(self):
        found = subprocess.run(["xdotool", "search", "--pid", str(self.xterm.pid)], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[-1] if found else None

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def raw(self):
        return in_raw_mode(self.tty)

    def reading(self):
        with open(f"/proc/{self.program}/syscall") as syscall:
            return syscall.read().split()[:2] == ["0", "0x0"]

    def press(self, key):
        _poll(self.raw, "a wait", 20)
        self.xdotool("key", key)

    def enter_line(self, text):
        _poll(lambda: not self.raw(), "a read", 20)
        self.xdotool("type", "--delay", "20", text)
        self.xdotool("key", "Return")

    def photograph(self, path):
        _poll(lambda: not self.raw() and self.reading(), "the continue prompt", 20)
        time.sleep(0.5)  # xterm draws what it has read
        subprocess.run(["import", "-window", self.window, path], env=self.env, check=True)

    def close(self):
        self.xterm.kill()
        self.xterm.wait()


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-gcc", "furniture"))
    display = Display()
    try:
        window = Window(display, binary)
        try:
            window.press("k")
            for line in ORDER:
                window.enter_line(line)
            window.press("space")
            window.photograph(os.path.join(ROOT, "doc", "screenshot.png"))
        finally:
            window.close()
    finally:
        display.close()


if __name__ == "__main__":
    main()
