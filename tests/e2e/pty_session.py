"""Plays a person at a real pseudo-terminal running the built program."""

import fcntl
import os
import resource
import select
import shlex
import signal
import struct
import termios
import time

import system

BINARY = os.environ.get("FURNITURE_BINARY", os.path.join(os.path.dirname(__file__), "..", "..", "build", "furniture"))
# A wrapper such as valgrind may be named to run the program under it.
COMMAND = shlex.split(os.environ.get("FURNITURE_RUNNER", "")) + [BINARY]
CLEAR = "\x1b[H\x1b[2J"
# kitty's keyboard protocol: the program's own mode pushed for the run, keys
# disambiguated for each wait and classic again after it, popped at the end.
PUSH, DISAMBIGUATE, CLASSIC, POP = "\x1b[>0u", "\x1b[=1u", "\x1b[=0u", "\x1b[<u"
KEYBOARD_MODES = (PUSH, DISAMBIGUATE, CLASSIC, POP)
# What the program asks at the start: kitty's flags, the device attributes,
# then the cursor's position; and how terminals answer: Eterm, dvtm and
# Emacs' ansi-term only the last question, a silent one nothing.
QUERY = "\x1b[?u\x1b[c\x1b[6n"
ANSWERS = {"kitty": b"\x1b[?0u\x1b[?62;c\x1b[1;1R", "xterm": b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[24;1R",
           "report": b"\x1b[24;80R", None: b""}
ENTER = b"\r"  # what the Enter key sends; the terminal turns it into a line break


class Session:
    """The program on its own terminal; `screen` is all it has shown so far,
    typed echo included, with the terminal's CR LF read as one line break and
    the keyboard-mode sequences, which show nothing, left out; `written` keeps
    them."""

    def __init__(self, stdin_path=None, stdout_path=None, stderr_path=None, env=None, prepare=None,
                 job_control=None, answers=None, answer_after=0, answer_pause=0, command=None):
        """`prepare` runs in the child just before the program starts, to
        set up its streams and signals. With `job_control` ("foreground" or
        "background") the program runs as a job of a small shell that leads
        the session, as under an interactive shell; `fg()` brings it to the
        foreground and continues it. `answers` ("kitty", "xterm", "report" for
        one that answers only the cursor report, None for
        a terminal that answers nothing, or the bytes themselves) is how the
        terminal answers the program's questions, each time it sees them,
        `answer_after` seconds later, each of its replies `answer_pause`
        seconds after the one before. `command` is the program to run, by
        default the built one."""
        command = command or COMMAND
        environment = dict(os.environ, TERM="xterm")
        environment.update(env or {})
        self.asks = environment.get("TERM", "") not in ("", "dumb")  # the program asks its questions
        program_pipe = os.pipe()
        control_pipe = os.pipe()
        master, terminal = os.openpty()
        # Read before the program exists, so it cannot have changed the mode yet.
        self.initial_mode = termios.tcgetattr(terminal)
        self.tty = os.ttyname(terminal)  # for another reader of the same terminal
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.login_tty(terminal)  # a session of its own, led on this terminal
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # as a shell starts a command
                if stdin_path is not None:
                    os.dup2(os.open(stdin_path, os.O_RDONLY), 0)
                if stdout_path is not None:
                    os.dup2(os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 1)
                if stderr_path is not None:
                    os.dup2(os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 2)
                if job_control:
                    _lead_job(job_control, command, program_pipe[1], control_pipe[0], environment, prepare)
                if prepare:
                    prepare()
                os.execvpe(command[0], command, environment)
            finally:
                os._exit(127)
        os.close(terminal)
        os.close(program_pipe[1])
        os.close(control_pipe[0])
        self.control = control_pipe[1]
        self.program_pid = int(os.read(program_pipe[0], 64)) if job_control else pid
        os.close(program_pipe[0])
        self.pid, self.master = pid, master
        self.raw = b""
        self.seen = 0
        self.status = None
        self.answer = answers if isinstance(answers, bytes) else ANSWERS[answers]
        self.answer_after = answer_after
        self.answer_pause = answer_pause
        self.asked_at = []  # when each question was seen
        self.due = []  # the replies not written yet: when, the bytes, and whether the answer's last
        self.answered = 0

    @property
    def written(self):
        return self.raw.decode("utf-8", "replace").replace("\r\n", "\n")

    @property
    def screen(self):
        shown = self.written
        for sequence in KEYBOARD_MODES + (QUERY,):
            shown = shown.replace(sequence, "")
        return shown

    def _read(self, timeout):
        if self.master is None:  # hung up: nothing more can be shown
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            self._answer()  # a late answer falls due with nothing to read
            return False
        try:
            chunk = os.read(self.master, 65536)
        except OSError:  # the program has gone and closed its side
            chunk = b""
        self.raw += chunk
        self._answer()
        return bool(chunk)

    def _answer(self):
        while len(self.asked_at) < self.raw.count(QUERY.encode()):
            asked = time.monotonic()
            self.asked_at.append(asked)
            replies = [b"\x1b" + reply for reply in self.answer.split(b"\x1b") if reply]
            if not self.answer_pause:
                replies = [b"".join(replies)] if replies else []
            self.due += [(asked + self.answer_after + number * self.answer_pause, reply, number == len(replies) - 1)
                         for number, reply in enumerate(replies)]
        while self.due and time.monotonic() >= self.due[0][0]:
            _, reply, last = self.due.pop(0)
            os.write(self.master, reply)
            self.answered += last

    def pump(self):
        """Takes in what the program has written, answering its questions."""
        while self._read(0):
            pass

    def wait_for_written(self, ending, timeout=10):
        """Until what the program has written, shown or not, ends so."""
        deadline = time.monotonic() + timeout
        while not self.written.endswith(ending):
            if time.monotonic() > deadline:
                raise AssertionError(f"{ending!r} was never written last: {self.written[-40:]!r}")
            self.pump()
            time.sleep(0.002)

    def wait_for_question(self, timeout=10):
        deadline = time.monotonic() + timeout
        while QUERY.encode() not in self.raw:
            if time.monotonic() > deadline:
                raise AssertionError("the program asked nothing")
            self.pump()
            time.sleep(0.002)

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
        before = len(self.screen)  # a keyboard mode set late shows nothing
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            self._read(left)
        return len(self.screen) == before

    def drain(self, seconds=0.1):
        """Reads whatever arrives within that long."""
        self.quiet_for(seconds)

    def mode(self):
        return termios.tcgetattr(self.master)

    def in_raw_mode(self):
        return not self.mode()[3] & termios.ICANON

    def asked(self):
        """The program has asked its questions and gone on (what it asks
        with is raw input too, but no wait)."""
        query = QUERY.encode()
        return not self.asks or (query in self.raw and not self.raw.endswith(query))

    def wait_for_mode(self, raw, timeout=10):
        deadline = time.monotonic() + timeout
        while self.in_raw_mode() != raw or not self.asked():
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal never went {'raw' if raw else 'back to lines'}")
            self.pump()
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
        os.kill(self.program_pid, number)

    def stopped(self):
        with open(f"/proc/{self.program_pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "T"

    def wait_until_stopped(self, timeout=10):
        deadline = time.monotonic() + timeout
        while not self.stopped():
            if time.monotonic() > deadline:
                raise AssertionError("the program never stopped")
            self.pump()
            time.sleep(0.005)

    def fg(self):
        """Brings the job to the foreground and continues it, as `fg` does."""
        os.write(self.control, b"f")

    def wait_until_reading_input(self, timeout=20, waiting=False):
        """Until the program is asleep reading standard input, or with
        `waiting` asleep waiting for it to become readable (in a select, a
        pselect6 or a poll, whichever its C library makes of the wait)."""
        if waiting:
            self._wait_until(lambda: 0 in system.watched_for_reading(self.program_pid), "never read its input", timeout)
        else:
            self._wait_until(lambda: system.reading(self.program_pid, 0), "never read its input", timeout)

    def wait_until_writing_output(self, timeout=20):
        """Until the program is blocked writing standard output."""
        self._wait_until(lambda: system.writing(self.program_pid, 1), "never blocked writing its output", timeout)

    def _wait_until(self, condition, failure, timeout):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("the program " + failure)
            self.pump()
            time.sleep(0.005)

    def wait_until(self, condition, failure, timeout=20):
        """Until `condition()` holds, taking in what the program writes
        meanwhile; `failure` says what never happened."""
        self._wait_until(condition, failure, timeout)

    def wait_until_asleep_on_the_terminal(self, timeout=20):
        """Until the program sleeps reading its terminal or waiting for it
        to become readable, having taken in what was sent."""
        self._wait_until(self.asleep_on_the_terminal, "never slept on its terminal", timeout)

    def queued(self):
        """How many bytes the terminal holds that nobody has read yet."""
        terminal = os.open(self.tty, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return struct.unpack("i", fcntl.ioctl(terminal, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(terminal)

    def wait_until_replies_taken(self, timeout=20):
        """Until the terminal has sent all its replies and the program, asleep
        on its terminal again, has read them: the first wait reads them among
        its keys, so a key typed before then may come before some of them."""
        self._wait_until(lambda: self.answered and not self.queued() and self.asleep_on_the_terminal(),
                         "never took in the replies", timeout)

    def asleep_on_the_terminal(self):
        tty, = [fd for fd, path in system.descriptors(self.program_pid).items() if path == "/dev/tty"]
        return system.asleep_on(self.program_pid, tty)

    def ended(self):
        return self._gone()

    def hang_up(self):
        """Closes the terminal as a closed window or a dropped line does."""
        os.close(self.master)
        self.master = None

    def close(self):
        if self.control is not None:
            os.close(self.control)
            self.control = None
        if not self._gone():
            for pid in {self.pid, self.program_pid}:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:  # the program may end before the job's leader
                    pass
            self.wait_exit()
        if self.master is not None:
            os.close(self.master)
            self.master = None


def _lead_job(placement, command, program_out, control_in, environment, prepare):
    """Runs in the session leader: starts the program as a job in a process
    group of its own, in the foreground or the background, tells its pid,
    does `fg` when told, and ends as the program ends."""
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # a shell may hand the terminal over from anywhere
    ready = os.pipe()
    program = os.fork()
    if program == 0:
        os.setpgid(0, 0)
        os.close(ready[1])
        os.read(ready[0], 1)  # until the shell has placed the job
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        if prepare:
            prepare()
        os.execvpe(command[0], command, environment)
    os.setpgid(program, program)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)  # outlives a hang-up, to tell how the program ended
    if placement == "foreground":
        os.tcsetpgrp(0, program)
    os.write(program_out, str(program).encode())
    os.close(ready[1])
    while True:
        done, status = os.waitpid(program, os.WNOHANG)
        if done:
            break
        readable, _, _ = select.select([control_in], [], [], 0.01)
        if readable and os.read(control_in, 1) == b"f":
            os.tcsetpgrp(0, program)
            os.killpg(program, signal.SIGCONT)
    if os.WIFSIGNALED(status):
        signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
        os.kill(os.getpid(), os.WTERMSIG(status))
    os._exit(os.WEXITSTATUS(status))
