"""Job control as real shells do it: the built program started from bash,
zsh, fish, dash and mksh, each interactive on a pseudo-terminal of its own,
typed at as a person would.

Each shell treats a stopped job's terminal mode in its own way: bash and zsh
give the terminal their own mode at `fg`; fish and mksh put back the mode the
job had when it stopped; dash never touches it. Whatever the shell does, the
program must read its lines in the mode the shell gives commands (what
`stty -g` prints at the prompt), wait for keys in raw input only while it is
in the foreground, and leave the shell's mode as it found it."""

import ctypes
import errno
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import tempfile
import termios
import time
import unittest

import system
from dialogue_texts import CONTINUE, MENU, WRONG
from pty_session import ANSWERS, BINARY, COMMAND, QUERY
from real_terminal import _poll
from test_furniture import dynamically_linked

PROMPT = "furniture-test> "
# Each shell with no start-up files of the user's, and a known prompt.
SHELLS = {
    "bash": (["bash", "--norc", "--noprofile", "-i"], "echo status=$?"),
    "zsh": (["zsh", "-f", "-i"], "echo status=$?"),
    "fish": (["fish", "--no-config", "-i", "-C", f"function fish_prompt; echo -n '{PROMPT}'; end"],
             "echo status=$status"),
    "dash": (["dash", "-i"], "echo status=$?"),
    "mksh": (["mksh", "-i"], "echo status=$?"),  # root's mksh takes PS1 from $ENV only
}
# How a stopped job is ended: bash, zsh and mksh continue the job they
# signal, so that it can act on the signal; dash and fish leave that to the user.
END_STOPPED_JOB = {"dash": "kill %1; kill -CONT %1", "fish": "kill (jobs -p %1); kill -CONT (jobs -p %1)"}
STTY = re.compile(rb"[\r\n]([0-9a-f]+(?::[0-9a-f]+){20,})\r\n")
CTRL_Z = b"\x1a"
CLEAR = b"\x1b[2J"  # written once the program's questions to the terminal are over
UNSHARE = ["unshare", "-Urpf", "--mount-proc"]
ENTER = b"\r"
PR_SET_CHILD_SUBREAPER = 36


def as_stty(mode):
    """A termios mode in `stty -g`'s form: the four flag words, then every
    control character."""
    characters = [c if isinstance(c, int) else ord(c) for c in mode[6]]
    return ":".join(f"{value:x}" for value in mode[:4] + characters)


class Shell:
    """One interactive shell leading the session on a fresh pseudo-terminal."""

    def __init__(self, name, home, options=(), answers=None):
        """answers: how the terminal answers the program's questions, as in
        pty_session.ANSWERS; none, a terminal that answers nothing."""
        self.answer = ANSWERS[answers] if answers else b""
        self.answered = 0
        argv, self.status_command = SHELLS[name]
        argv = argv[:1] + list(options) + argv[1:]  # e.g. bash's --posix, which must come first
        rc = os.path.join(home, "rc")
        with open(rc, "w") as file:
            file.write(f"PS1='{PROMPT}'\n")
        environment = {"PATH": os.environ["PATH"], "TERM": "xterm", "HOME": home, "PS1": PROMPT, "ENV": rc,
                       "XDG_CONFIG_HOME": home, "XDG_DATA_HOME": home, "XDG_CACHE_HOME": home,
                       "LANG": "C.UTF-8"}
        self.master, terminal = os.openpty()
        # Wide, so that no command line wraps, whatever the folder the build is in:
        # a shell redraws a wrapped line with cursor movements.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 400, 0, 0))
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(self.master)
                os.login_tty(terminal)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)
        os.close(terminal)
        self.out = b""
        self.seen = 0
        self.program = None
        self.typed_at = 0  # where the output stood when the last command line was typed
        self.started_at = 0  # and when the one that started the program was
        self.job_group = None
        self.expect(PROMPT)

    def _read(self, timeout):
        if select.select([self.master], [], [], timeout)[0]:
            try:
                self.out += os.read(self.master, 65536)
            except OSError:
                time.sleep(timeout)
        while self.answer and self.answered < self.out.count(QUERY.encode()):
            self.answered += 1
            os.write(self.master, self.answer)

    def expect(self, text, timeout=20):
        """Waits for `text` after what was seen, and moves past it."""
        wanted = text.encode() if isinstance(text, str) else text
        deadline = time.monotonic() + timeout
        while wanted not in self.out[self.seen:]:
            if time.monotonic() > deadline:
                raise AssertionError(f"{wanted!r} never appeared; lately: {self.out[-600:]!r}")
            self._read(0.05)
        self.seen = self.out.index(wanted, self.seen) + len(wanted)

    def type(self, data):
        os.write(self.master, data)

    def command(self, line):
        """Types a command line at the prompt."""
        self.typed_at = len(self.out)
        self.type(line.encode() + ENTER)

    def stty(self):
        """The mode the shell gives a command, as `stty -g` prints it."""
        start = len(self.out)
        self.command("stty -g")
        _poll(lambda: self._read(0.05) or STTY.search(self.out, start), "stty -g's answer")
        found = STTY.search(self.out, start)
        self.seen = found.end()
        self.expect(PROMPT)
        return found.group(1).decode()

    def status(self):
        self.command(self.status_command)
        found = None

        def answered():
            nonlocal found
            self._read(0.05)
            found = re.search(rb"status=(\d+)\r\n", self.out[self.seen:])
            return found

        _poll(answered, "the exit status")
        self.expect(PROMPT)
        return int(found.group(1))

    # What the program is doing, seen from outside.
    def find_program(self):
        # The process that runs the program, under its runner if it has one
        # (valgrind's keeps the program's command line), not a command that
        # starts it; one that has ended already keeps only its name.
        def runs_the_program(entry):
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                argv = cmdline.read().decode().split("\0")[:-1]
            if not argv:
                with open(f"/proc/{entry}/comm") as comm:
                    return comm.read().strip() == os.path.basename(COMMAND[-1])[:15]
            return argv[-1] == COMMAND[-1] and argv[0] not in ("unshare", "env")

        def found():
            for entry in os.listdir("/proc"):
                if entry.isdigit():
                    try:
                        with open(f"/proc/{entry}/stat") as stat:
                            fields = stat.read().rsplit(")", 1)[1].split()
                        in_session = int(fields[3]) == self.pid  # the shell leads the session
                        if in_session and runs_the_program(entry):
                            self.program = int(entry)
                            return True
                    except OSError:
                        continue
            return False

        _poll(found, "the program's start")
        self.started_at = self.typed_at
        self.job_group = os.getpgid(self.program)  # to follow its job once it has gone

    def _state(self):
        try:
            with open(f"/proc/{self.program}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return "gone"

    def mode(self):
        return termios.tcgetattr(self.master)

    def in_foreground(self):
        return os.tcgetpgrp(self.master) == os.getpgid(self.program)

    def wait_until_stopped(self):
        _poll(lambda: self._state() == "T", "the program's stop")

    def wait_until_reading(self):
        _poll(lambda: self._state() != "T" and system.reading(self.program, 0) and self.in_foreground(),
              "a read of the program's in the foreground")

    def waiting(self):
        """A wait of the program's watches the terminal in raw input. Its
        questions at the start are raw input watched too, and no wait: the
        screen it clears once they are over tells them apart."""
        self._read(0)
        return (CLEAR in self.out[self.started_at:] and self._state() != "T"
                and system.watched_for_reading(self.program) and self.in_foreground()
                and not self.mode()[3] & termios.ICANON)

    def wait_until_waiting(self):
        _poll(self.waiting, "a wait of the program's in the foreground")

    def wait_until_gone(self):
        _poll(lambda: self._state() in ("gone", "Z"), "the program's end")  # Z: ended, its parent not told yet

    def wait_until_job_over(self):
        """Until every process of the program's job has ended and the shell
        has been told (none is left, not even a zombie), as when the shell
        reports the job done; the failure names what is left, and its states."""
        deadline = time.monotonic() + 20
        while left := system.process_group(self.job_group):
            if time.monotonic() > deadline:
                raise AssertionError(f"the job never ended; left of it: {left}")
            self._read(0.01)

    def close(self):
        for pid in (self.program, self.pid):
            if pid:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        os.waitpid(self.pid, 0)
        os.close(self.master)


class InShell(unittest.TestCase):
    SHELL = None

    def setUp(self):
        if not shutil.which(self.SHELL):
            self.skipTest(f"{self.SHELL} is not installed")
        self.home = tempfile.mkdtemp(prefix="furniture-shell-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.shell = Shell(self.SHELL, self.home)
        self.addCleanup(self.shell.close)
        self.line_mode = self.shell.stty()

    def start(self, background=False):
        self.shell.command(" ".join(COMMAND) + (" &" if background else ""))
        self.shell.find_program()

    def assert_line_mode_at_a_read(self):
        self.shell.wait_until_reading()
        self.assertEqual(as_stty(self.shell.mode()), self.line_mode)

    def press_at_the_wait(self):
        self.shell.wait_until_waiting()
        self.shell.type(b"k")

    def stop_at_the_wait(self):
        """SIGTSTP from outside: a wait takes Ctrl+Z typed as a key."""
        self.shell.wait_until_waiting()
        os.kill(self.shell.program, signal.SIGTSTP)
        self.shell.wait_until_stopped()
        self.shell.expect(PROMPT)

    def stop_at_the_read(self):
        self.assert_line_mode_at_a_read()
        self.shell.type(CTRL_Z)
        self.shell.wait_until_stopped()
        self.shell.expect(PROMPT)

    def fg(self):
        self.shell.command("fg")

    def bg_then_fg(self):
        self.shell.command("bg")
        self.shell.expect(PROMPT)
        self.shell.wait_until_stopped()  # the terminal stops it again
        self.fg()

    def finish(self):
        """A wrong-number pass from the read of the choice to the end: the
        typed choice is echoed, and the shell's mode is as before."""
        self.assert_line_mode_at_a_read()
        self.shell.type(b"3" + ENTER)
        self.shell.expect("3\r\n\r\n" + WRONG.lstrip("\n"))
        self.press_at_the_wait()
        self.shell.expect(CONTINUE.replace("\n", "\r\n"))
        self.assert_line_mode_at_a_read()
        self.shell.type(b"no" + ENTER)
        self.shell.expect("no\r\n\r\nno")
        self.shell.wait_until_gone()
        self.shell.expect(PROMPT)
        self.assertEqual(self.shell.status(), 0)
        self.assertEqual(self.shell.stty(), self.line_mode)

    def test_started_in_the_background_then_fg(self):
        mark = len(self.shell.out)
        self.start(background=True)
        self.shell.wait_until_stopped()
        self.shell.expect(PROMPT)
        self.assertNotIn(b"\x1b[2J", self.shell.out[mark:])  # nothing written from the background
        self.fg()
        self.shell.expect(MENU.replace("\n", "\r\n"))
        self.press_at_the_wait()
        self.finish()

    def test_the_mode_changed_while_it_waits_in_the_background(self):
        # What counts is the mode at fg, not the one it was started under.
        self.shell.command("stty -echo")
        self.shell.expect(PROMPT)
        self.start(background=True)
        self.shell.wait_until_stopped()
        self.shell.expect(PROMPT)
        self.shell.command("stty echo")
        self.shell.expect(PROMPT)
        self.fg()
        self.press_at_the_wait()
        self.finish()

    def test_an_orphaned_job_leaves_the_terminal_alone_and_ends(self):
        # Started in the background by a script that has ended, its job can
        # never be brought to the foreground. A stop would never end, so it
        # does not stop: it leaves the terminal alone, and its first read of
        # the terminal fails.
        go = os.path.join(self.home, "go")
        os.mkfifo(go)
        self.shell.command(f"sh -c '(read x < {go}; exec {' '.join(COMMAND)} < /dev/tty) &'")
        self.shell.expect(PROMPT)
        mark = len(self.shell.out)
        with open(go, "w") as fifo:  # once the script has gone
            fifo.write("go\n")
        self.shell.find_program()
        self.shell.wait_until_gone()
        self.shell.expect(b"furniture: ")
        start = self.shell.seen - len(b"furniture: ")
        self.shell.expect(b"\r\n")
        said = self.shell.out[start:self.shell.seen].decode().replace("\r\n", "\n")
        self.assertRegex(said, system.failure_message(BINARY, "cannot read standard input", errno.EIO))
        self.assertNotIn(b"\x1b[2J", self.shell.out[mark:])
        self.assertNotIn(b"\x1b[>0u", self.shell.out[mark:])

    def test_stopped_at_a_read_then_fg_twice(self):
        self.start()
        self.press_at_the_wait()
        for _ in range(2):
            self.stop_at_the_read()
            self.fg()
        self.finish()

    def test_stopped_at_a_read_then_bg_then_fg(self):
        self.start()
        self.press_at_the_wait()
        self.stop_at_the_read()
        mark = len(self.shell.out)
        self.bg_then_fg()
        self.assert_line_mode_at_a_read()
        self.assertNotIn(b"\x1b[>0u", self.shell.out[mark:])  # the keyboard mode only in the foreground
        self.finish()

    def test_stopped_at_a_wait_then_fg_twice(self):
        self.start()
        for _ in range(2):
            self.stop_at_the_wait()
            self.assertEqual(self.shell.stty(), self.line_mode)  # commands typed meanwhile run as before
            self.fg()
        self.press_at_the_wait()
        self.finish()

    def test_stopped_at_a_wait_from_outside_then_killed(self):
        # SIGTERM, then SIGCONT: the program ends in the background, where a
        # change to the terminal's mode, even to the mode it has, stops it again.
        self.start()
        self.stop_at_the_wait()
        self.shell.command(END_STOPPED_JOB.get(self.SHELL, "kill %1"))
        self.shell.wait_until_gone()
        self.shell.expect(PROMPT)
        self.assertEqual(self.shell.stty(), self.line_mode)

    def test_stopped_at_a_wait_then_bg_then_fg(self):
        self.start()
        self.stop_at_the_wait()
        self.bg_then_fg()
        self.press_at_the_wait()
        self.finish()


class BashPosix(unittest.TestCase):
    """Under `bash --posix`, whose job reports name the signal that stopped
    a job, the program stopped by a signal no handler sees (SIGSTOP) at the
    end of a wait and sent on with bg: it stops again only where it next
    needs the terminal, and takes up the mode the user has set meanwhile."""

    def setUp(self):
        if not dynamically_linked(BINARY) or os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: the stop is made by a library preloaded into the program itself")
        self.home = tempfile.mkdtemp(prefix="furniture-shell-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.order = os.path.join(self.home, "order")
        os.mkfifo(self.order)

    def start(self, input_from_the_terminal, before):
        """A fresh bash --posix running the program, which stops itself with
        SIGSTOP at the first wait's switch back to line input, right before
        it or right after it; the key that ends that wait is pressed. Its
        terminal answers the questions, so that the first wait has read the
        replies by then, and its switch back is the terminal's first."""
        shell = Shell("bash", self.home, options=["--posix"], answers="xterm")
        self.addCleanup(shell.close)
        environment = (f"LD_PRELOAD={os.environ['FURNITURE_STOP_SHIM']} FURNITURE_STOP_AT_LINE_INPUT=1 "
                       f"FURNITURE_STOP_SIGNAL={int(signal.SIGSTOP)} FURNITURE_STOP_BEFORE={int(before)}")
        shell.command(f"env {environment} {' '.join(COMMAND)}" + ("" if input_from_the_terminal else f" <{self.order}"))
        shell.find_program()
        shell.wait_until_waiting()
        shell.type(b"k")
        shell.wait_until_stopped()
        shell.expect("Stopped(SIGSTOP)")
        shell.expect(PROMPT)
        return shell

    @staticmethod
    def stopped_by(shell):
        """The signal that stopped the job, as `jobs` names it, once the job is stopped."""
        shell.wait_until_stopped()
        found = None

        def reported():
            nonlocal found
            mark = len(shell.out)
            shell.command("jobs; echo listed")
            shell.expect("\nlisted")
            shell.expect(PROMPT)
            found = re.search(rb"Stopped\((\w+)\)", shell.out[mark:])
            return found

        _poll(reported, "the job reported stopped")
        return found.group(1).decode()

    def test_stopped_at_the_end_of_a_wait_then_bg_it_stops_where_it_next_needs_the_terminal(self):
        # With its input the terminal, its next need is the read of the
        # choice (SIGTTIN); with its input a FIFO, the next wait's (SIGTTIN
        # too: a wait in the background must not take the mode the shell has
        # then for the one to put back). Stopped before line input is back,
        # that switch is its next need, refused from the background (SIGTTOU).
        # The mode set at the prompt meanwhile is the one it reads lines in
        # after fg, once line input is its own again.
        for name, from_terminal, before, stop in [
                ("input_from_the_terminal_stopped_after_line_input_is_back", True, False, "SIGTTIN"),
                ("input_from_a_fifo_stopped_after_line_input_is_back", False, False, "SIGTTIN"),
                ("input_from_a_fifo_stopped_before_line_input_is_back", False, True, "SIGTTOU")]:
            with self.subTest(name):
                order = os.open(self.order, os.O_RDWR)  # a writer the whole run: no end of input
                self.addCleanup(os.close, order)
                shell = self.start(from_terminal, before)
                if not from_terminal:
                    os.write(order, b"3\n")
                shell.command("bg")
                shell.expect(PROMPT)
                self.assertEqual(self.stopped_by(shell), stop)
                shell.command("stty -echo")
                shell.expect(PROMPT)
                users_mode = shell.stty()
                shell.command("fg")
                if from_terminal:
                    shell.wait_until_reading()
                    self.assertEqual(as_stty(shell.mode()), users_mode)
                    shell.type(b"3" + ENTER)
                # From a FIFO the choice may have been read in the background already.
                _poll(lambda: shell._read(0) or WRONG.lstrip("\n").encode() in shell.out[shell.started_at:],
                      "the answer to the choice")
                shell.wait_until_waiting()
                shell.type(b"k")
                shell.expect(CONTINUE.replace("\n", "\r\n"))
                if from_terminal:
                    shell.wait_until_reading()
                    shell.type(b"no" + ENTER)
                else:
                    _poll(lambda: system.reading(shell.program, 0), "the program reading its FIFO")
                    if not before:  # stopped before, it puts back the mode from before the wait
                        self.assertEqual(as_stty(shell.mode()), users_mode)
                    os.write(order, b"no\n")
                shell.wait_until_gone()
                shell.expect(PROMPT)
                self.assertEqual(shell.status(), 0)


class ShellGoneMidWait(unittest.TestCase):
    """The program as a job of a job-control shell (dash with `set -m`) that
    is itself a job of bash's, and is killed while the program begins a wait."""

    def setUp(self):
        if not dynamically_linked(BINARY) or os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: the program is held by a library preloaded into it")
        if not shutil.which("dash"):
            self.skipTest("dash is not installed")
        self.home = tempfile.mkdtemp(prefix="furniture-shell-")
        self.addCleanup(shutil.rmtree, self.home, True)
        # The program's parent gone, it is this process's to wait for.
        libc = ctypes.CDLL(None, use_errno=True)
        self.assertEqual(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0)
        self.addCleanup(libc.prctl, PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)

    def test_orphaned_between_the_foreground_check_and_the_mode_change_it_ends_with_status_1(self):
        # Its shell gone, bash takes the terminal back, and the job is an
        # orphaned one in the background, which no shell will bring back: the
        # wait's raw input is refused (EIO), and so is the read after it.
        held = os.path.join(self.home, "held")
        os.mkfifo(held)
        shell = Shell("bash", self.home)
        self.addCleanup(shell.close)
        line_mode = shell.stty()
        environment = (f"LD_PRELOAD={os.environ['FURNITURE_PAUSE_SHIM']} FURNITURE_PAUSE_FIFO={held} "
                       "FURNITURE_PAUSE_AT_RAW_INPUT=1")  # the questions' quiet spell, the first
        shell.command(f"dash -c 'set -m; env {environment} {' '.join(COMMAND)}; :'")
        shell.find_program()
        with open(f"/proc/{shell.program}/stat") as stat:
            job_shell = int(stat.read().rsplit(")", 1)[1].split()[1])
        release = os.open(held, os.O_WRONLY)  # once the program is held, its wait checked in the foreground
        self.assertTrue(shell.in_foreground())
        os.kill(job_shell, signal.SIGKILL)
        _poll(lambda: not shell.in_foreground(), "bash taking the terminal back")
        os.close(release)
        status = _poll(lambda: os.waitpid(shell.program, os.WNOHANG)[1] if shell._state() == "Z" else None,
                       "the program's end")
        self.assertEqual(os.waitstatus_to_exitcode(status), 1)
        shell.expect(b"furniture: ")
        start = shell.seen - len(b"furniture: ")
        shell.expect(b"\r\n")
        said = shell.out[start:shell.seen].decode().replace("\r\n", "\n")
        self.assertRegex(said, system.failure_message(BINARY, "cannot read standard input", errno.EIO))
        self.assertEqual(shell.stty(), line_mode)


for _name in SHELLS:
    globals()[_name.capitalize()] = type(_name.capitalize(), (InShell,), {"SHELL": _name})
del InShell, _name

if __name__ == "__main__":
    unittest.main()
