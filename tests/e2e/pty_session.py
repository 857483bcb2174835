"""Plays a person at a real pseudo-terminal running the built program."""

import os
import pty
import resource
import select
import shlex
import signal
import termios
import time

BINARY = os.environ.get("FURNITURE_BINARY", os.path.join(os.path.dirname(__file__), "..", "..", "build", "furniture"))
# A wrapper such as valgrind may be named to run the program under it.
COMMAND = shlex.split(os.environ.get("FURNITURE_RUNNER", "")) + [BINARY]
CLEAR = "\x1b[H\x1b[2J"
# kitty's keyboard protocol: the program's own mode pushed for the run, keys
# disambiguated for each wait and classic again after it, popped at the end.
PUSH, DISAMBIGUATE, CLASSIC, POP = "\x1b[>0u", "\x1b[=1u", "\x1b[=0u", "\x1b[<u"
KEYBOARD_MODES = (PUSH, DISAMBIGUATE, CLASSIC, POP)
ENTER = b"\r"  # what the Enter key sends; the terminal turns it into a line break


class Session:
    """The program on its own terminal; `screen` is all it has shown so far,
    typed echo included, with the terminal's CR LF read as one line break and
    the keyboard-mode sequences, which show nothing, left out; `written` keeps
    them."""

    def __init__(self, stdin_path=None, stdout_path=None, env=None):
        environment = dict(os.environ, TERM="xterm")
        environment.update(env or {})
        pid, master = pty.fork()
        if pid == 0:
            try:
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                if stdin_path is not None:
                    os.dup2(os.open(stdin_path, os.O_RDONLY), 0)
                if stdout_path is not None:
                    os.dup2(os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 1)
                os.execvpe(COMMAND[0], COMMAND, environment)
            finally:
                os._exit(127)
        self.pid, self.master = pid, master
        self.initial_mode = termios.tcgetattr(master)
        self.raw = b""
        self.seen = 0
        self.status = None

    @property
    def written(self):
        return self.raw.decode("utf-8", "replace").replace("\r\n", "\n")

    @property
    def screen(self):
        shown = self.written
        for sequence in KEYBOARD_MODES:
            shown = shown.replace(sequence, "")
        return shown

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.master, 65536)
        except OSError:  # the program has gone and closed its side
            chunk = b""
        self.raw += chunk
        return bool(chunk)

    def expect(self, text, timeout=10):
        """Waits until `text` appears after what earlier calls have seen, and
        returns everything shown up to its end."""
        deadline = time.monotonic() + timeout
        while text not in self.screen[self.seen:]:
            left = deadline - time.monotonic()
            if left <= 0 or not self._read(left) and self._gone():
                raise AssertionError(f"{text!r} never appeared; screen so far:\n{self.screen!r}")
        end = self.screen.index(text, self.seen) + len(text)
        shown, self.seen = self.screen[self.seen:end], end
        return shown

    def quiet_for(self, seconds):
        """True if nothing new appears for that long, once what was already
        on its way has been read."""
        while self._read(0):
            pass
        before = len(self.raw)
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            self._read(left)
        return len(self.raw) == before

    def mode(self):
        return termios.tcgetattr(self.master)

    def in_raw_mode(self):
        return not self.mode()[3] & termios.ICANON

    def wait_for_mode(self, raw, timeout=10):
        deadline = time.monotonic() + timeout
        while self.in_raw_mode() != raw:
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal never went {'raw' if raw else 'back to lines'}")
            time.sleep(0.002)

    def press(self, key):
        """Presses one key at a wait, once the wait has the terminal."""
        self.wait_for_mode(raw=True)
        self.type(key)

    def type(self, data):
        os.write(self.master, data)

    def enter_line(self, line):
        """Types a line once the terminal is back to reading lines."""
        self.wait_for_mode(raw=False)
        self.type(line.encode() + ENTER)

    def _gone(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
        return self.status is not None

    def wait_exit(self, timeout=10):
        deadline = time.monotonic() + timeout
        while not self._gone():
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not end; screen:\n{self.screen!r}")
            self._read(0.01)
        while self._read(0.05):
            pass
        return self.status

    def signal(self, number):
        os.kill(self.pid, number)

    def close(self):
        if self.master is None:
            return
        if not self._gone():
            os.kill(self.pid, signal.SIGKILL)
            self.wait_exit()
        os.close(self.master)
        self.master = None
