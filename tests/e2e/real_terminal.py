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

from dialogue_texts import MENU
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


class Run:
    """What a terminal running the program records through in_terminal.py,
    read as it goes; the terminal itself and how keys reach it are a
    subclass's."""

    def __init__(self, leave_flags=None, stdout_to_terminal=False):
        self.results = tempfile.mkdtemp(prefix="furniture-terminal-")
        self.wrapper = ["python3", os.path.join(HERE, "in_terminal.py"), self.results]
        if leave_flags is not None:
            self.wrapper += ["--leave-flags", str(leave_flags)]
        if stdout_to_terminal:
            self.wrapper += ["--stdout-to-terminal"]
        self.stdout_to_terminal = stdout_to_terminal
        self.seen = 0

    def _read(self, name):
        try:
            with open(os.path.join(self.results, name)) as file:
                return file.read()
        except FileNotFoundError:
            return None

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

    def wait_for_a_wait(self):
        """Until a wait has the terminal: raw input, and the menu written, as
        the terminal is held raw from the start while the program asks it."""
        self.wait_for_mode(raw=True)
        if not self.stdout_to_terminal:
            _poll(lambda: MENU in self.out, "the menu in the output", 20)

    def enter_line(self, text, right_behind=False):
        """Types a line once the terminal reads lines again; right_behind,
        at once, behind keys pressed at a wait that may have left one behind
        its key for the read, which then edits that line itself in raw input
        (the terminal's stream gives the wait its key first all the same)."""
        if not right_behind:
            self.wait_for_mode(raw=False)
        self.type_line(text)

    def signal(self, number):
        os.kill(self.pid, number)

    def result(self, timeout=20):
        return json.loads(_poll(lambda: self._read("result.json"), "the program's end", timeout))

    def close(self):
        shutil.rmtree(self.results, ignore_errors=True)


class TerminalRun(Run):
    """One terminal window running the program, started the way a shell
    starts it; see in_terminal.py for what it records."""

    def __init__(self, display, emulator, leave_flags=None, env=None):
        super().__init__(leave_flags)
        self.display = display
        wrapper = self.wrapper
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

    def _started(self):
        """The program's pid, once the wrapper has started it; an emulator
        that has given up says why."""
        if self.emulator.poll() is not None and self._read("pid") is None:
            raise AssertionError(f"{self.emulator.args[0]} ended ({self.emulator.returncode}) before the program"
                                 f" started: {self._read('emulator.log')!r}")
        return self._read("pid")

    def _find_window(self):
        found = subprocess.run(["xdotool", "search", "--pid", str(self.emulator.pid)], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[-1] if found else None

    def _xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, capture_output=True)

    def press(self, *keys, delay=40):
        """Presses keys (X key names, such as ctrl+c or Up) at a wait."""
        self.wait_for_a_wait()
        time.sleep(0.05)  # the terminal reads the wait's keyboard mode just after the switch
        self._xdotool("key", "--delay", str(delay), *keys)

    def type_line(self, text):
        if text:
            self._xdotool("type", "--delay", "20", text)
        self._xdotool("key", "Return")

    def close(self):
        if self.emulator.poll() is None:
            os.killpg(self.emulator.pid, signal.SIGKILL)
            self.emulator.wait()
        super().close()


XTERM_JS = os.path.join(HERE, "xterm_js")
CHROMIUM = os.environ.get("FURNITURE_CHROMIUM") or shutil.which("chromium")
# xterm.js's names for the X keys the tests press.
BROWSER_KEYS = {"space": "Space", "Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft", "Right": "ArrowRight",
                "ctrl": "Control", "shift": "Shift", "alt": "Alt", "Return": "Enter", "BackSpace": "Backspace"}


def browser_key(name):
    return "+".join(BROWSER_KEYS.get(part, part) for part in name.split("+"))


def missing_browser(package):
    lacking = [program for program in ("node",) if not shutil.which(program)]
    if not CHROMIUM:
        lacking.append("chromium")
    for needed in (package, "playwright-core", "ws"):
        if not os.path.isdir(os.path.join(XTERM_JS, "node_modules", needed)):
            lacking.append(f"npm {needed} (npm install in tests/e2e/xterm_js)")
    return lacking


class BrowserTerminalRun(Run):
    """The program in xterm.js in Chromium: a pseudo-terminal of its own,
    whose master side the driver relays to the page over a WebSocket; keys
    are the browser's own key events in the terminal's focused textarea."""

    def __init__(self, package, kitty=False, leave_flags=None, stdout_to_terminal=False):
        super().__init__(leave_flags, stdout_to_terminal)
        master, terminal = os.openpty()
        self.tty = os.ttyname(terminal)
        self.driver = subprocess.Popen(["node", os.path.join(XTERM_JS, "driver.mjs"), package, "1" if kitty else "0",
                                        str(master)], pass_fds=(master,), stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, env=dict(os.environ, FURNITURE_CHROMIUM=CHROMIUM),
                                       text=True, start_new_session=True)
        os.close(master)
        if self.driver.stdout.readline().strip() != "ready":
            raise AssertionError(f"the browser's terminal did not start ({self.driver.poll()})")
        # As VS Code starts a shell in its terminal: a session of its own, led on it.
        self.wrapper_process = subprocess.Popen(
            self.wrapper + ["--"] + COMMAND, env=dict(os.environ, TERM="xterm-256color"),
            preexec_fn=lambda: os.login_tty(os.open(self.tty, os.O_RDWR)), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(terminal)
        self.pid = int(_poll(lambda: self._read("pid"), "the program's start", 30))

    def _command(self, **command):
        self.driver.stdin.write(json.dumps(command) + "\n")
        self.driver.stdin.flush()
        return json.loads(self.driver.stdout.readline())

    def press(self, *keys, delay=40):
        """Presses keys (X key names, such as ctrl+c or Up) at a wait."""
        self.wait_for_a_wait()
        time.sleep(0.05)  # a round trip, so that the page has the wait's keyboard mode
        self._command(press=[browser_key(key) for key in keys], delay=delay)

    def type_line(self, text):
        if text:
            self._command(type=text)
        self._command(press=["Enter"])

    def screen(self):
        return self._command(screen=True)

    def screen_once(self, shows, timeout=20):
        """The first screen that `shows` accepts, or the last one read
        within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while not shows(screen := self.screen()) and time.monotonic() < deadline:
            time.sleep(0.01)
        return screen

    def close(self):
        for process in (self.wrapper_process, self.driver):
            if process.poll() is None:
                process.kill()
            process.wait()
        self.driver.stdin.close()
        self.driver.stdout.close()
        super().close()
