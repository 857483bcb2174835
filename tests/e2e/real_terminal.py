"""The built program in a real terminal emulator on an X display, with keys
pressed as X key events, as a person at the keyboard presses them."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import termios
import time

from pty_session import COMMAND

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = ("Xvfb", "xdotool")


def missing(*programs):
    return [program for program in TOOLS + programs if not shutil.which(program)]


class Display:
    """A virtual X display of its own."""

    def __init__(self, reset=True):
        """Without `reset` the server keeps its settings (a keyboard layout)
        when its last client leaves."""
        self.server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"]
                                       + ([] if reset else ["-noreset"]),
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.name = ":" + self.server.stdout.readline().decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


def in_raw_mode(tty):
    """The terminal device `tty` is out of line input."""
    terminal = os.open(tty, os.O_RDWR | os.O_NOCTTY)
    try:
        return not termios.tcgetattr(terminal)[3] & termios.ICANON
    finally:
        os.close(terminal)


def _poll(condition, what, timeout=20):
    deadline = time.monotonic() + timeout
    while not (found := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen within {timeout} s")
        time.sleep(0.01)
    return found


class TerminalRun:
    """One terminal window running the program, started the way a shell
    starts it; see in_terminal.py for what it records."""

    def __init__(self, display, emulator, leave_flags=None, env=None):
        self.display = display
        self.results = tempfile.mkdtemp(prefix="furniture-terminal-")
        wrapper = ["python3", os.path.join(HERE, "in_terminal.py"), self.results]
        if leave_flags is not None:
            wrapper += ["--leave-flags", str(leave_flags)]
        home = os.path.join(self.results, "home")
        os.mkdir(home, 0o700)
        self.env = dict(os.environ, DISPLAY=display.name, LIBGL_ALWAYS_SOFTWARE="1", XDG_RUNTIME_DIR=home,
                        XDG_CONFIG_HOME=home, **(env or {}))
        self.env.pop("TERM", None)  # each emulator sets its own
        with open(os.path.join(self.results, "emulator.log"), "wb") as log:
            self.emulator = subprocess.Popen(emulator + wrapper + ["--"] + COMMAND, env=self.env,
                                             stdout=log, stderr=log, start_new_session=True)
        self.pid = int(_poll(self._started, "the program's start", 60))
        self.tty = self._read("tty")
        self.window = _poll(self._find_window, "the terminal's window", 30)
        self._xdotool("windowfocus", "--sync", self.window)
        self.seen = 0

    def _started(self):
        """The program's pid, once the wrapper has started it; an emulator
        that has given up says why."""
        if self.emulator.poll() is not None and self._read("pid") is None:
            raise AssertionError(f"{self.emulator.args[0]} ended ({self.emulator.returncode}) before the program"
                                 f" started: {self._read('emulator.log')!r}")
        return self._read("pid")

    def _read(self, name):
        try:
            with open(os.path.join(self.results, name)) as file:
                return file.read()
        except FileNotFoundError:
            return None

    def _find_window(self):
        found = subprocess.run(["xdotool", "search", "--pid", str(self.emulator.pid)], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[-1] if found else None

    def _xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, capture_output=True)

    @property
    def out(self):
        return self._read("out") or ""

    def expect(self, text, timeout=20):
        """Waits until `text` is in standard output after what was seen."""
        _poll(lambda: text in self.out[self.seen:], f"{text!r} in the output (so far {self.out!r})", timeout)
        self.seen = self.out.index(text, self.seen) + len(text)

    def quiet_for(self, seconds):
        before = self.out
        time.sleep(seconds)
        return self.out == before

    def in_raw_mode(self):
        return in_raw_mode(self.tty)

    def wait_for_mode(self, raw):
        _poll(lambda: self.in_raw_mode() == raw, "the switch to " + ("raw input" if raw else "lines"), 20)

    def press(self, *keys, delay=40):
        """Presses keys (X key names, such as ctrl+c or Up) at a wait."""
        self.wait_for_mode(raw=True)
        time.sleep(0.05)  # the terminal reads the wait's keyboard mode just after the switch
        self._xdotool("key", "--delay", str(delay), *keys)

    def enter_line(self, text):
        """Types a line once the terminal reads lines again."""
        self.wait_for_mode(raw=False)
        if text:
            self._xdotool("type", "--delay", "20", text)
        self._xdotool("key", "Return")

    def signal(self, number):
        os.kill(self.pid, number)

    def result(self, timeout=20):
        return json.loads(_poll(lambda: self._read("result.json"), "the program's end", timeout))

    def close(self):
        if self.emulator.poll() is None:
            os.killpg(self.emulator.pid, signal.SIGKILL)
            self.emulator.wait()
        shutil.rmtree(self.results, ignore_errors=True)
