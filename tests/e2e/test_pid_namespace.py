"""The program as the first process of a PID namespace of its own
(`unshare -Urpf --mount-proc`), started from a real bash on a pseudo-terminal
of its own. Apart from the other shells' tests so that they also run with the
program under valgrind, which these tests can (they stop nothing of its own)."""

import errno
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import system
from dialogue_texts import CONTINUE, MENU, WRONG
from pty_session import BINARY, COMMAND
from real_terminal import _poll
from test_furniture import dynamically_linked
from test_shells import CTRL_Z, ENTER, PROMPT, UNSHARE, Shell

RUNNER_NOTE = "limitation: under a runner /proc shows the runner's signals, not the program's"


class PidNamespace(unittest.TestCase):
    """The program as the first process of a PID namespace of its own
    (`unshare -Urpf --mount-proc`), started from bash: tcgetpgrp answers 0
    there, since the foreground job lies outside, and the program's own
    SIGTTIN and SIGTSTP stop only the rest of its job."""

    def setUp(self):
        if subprocess.run(UNSHARE + ["true"], capture_output=True).returncode != 0:
            self.skipTest("unshare cannot make a user and PID namespace here")
        self.home = tempfile.mkdtemp(prefix="furniture-shell-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.shell = Shell("bash", self.home)
        self.addCleanup(self.shell.close)
        self.line_mode = self.shell.stty()

    def start_in_the_background(self):
        mark = len(self.shell.out)
        self.shell.command(" ".join(UNSHARE + COMMAND) + " &")
        self.shell.find_program()
        # Asleep as if stopped, with the rest of its job stopped, and nothing written.
        _poll(lambda: system.suspended(self.shell.program), "the program waiting as if stopped (sigsuspend)")
        self.shell.expect(PROMPT)
        self.shell.command("jobs")
        self.shell.expect("Stopped")
        self.shell.expect(PROMPT)
        self.assertNotIn(b"\x1b", self.shell.out[mark:].replace(b"\x1b[?2004h", b"").replace(b"\x1b[?2004l", b""))
        self.assertEqual(self.shell.stty(), self.line_mode)

    def test_in_the_foreground_keys_typed_ahead_reach_the_reads(self):
        self.shell.command(" ".join(UNSHARE + COMMAND))
        self.shell.type(b"k3" + ENTER)  # before it has started
        self.shell.expect(WRONG.lstrip("\n"))
        self.shell.find_program()
        self.shell.wait_until_waiting()
        self.shell.type(b"k")
        self.shell.expect(CONTINUE.replace("\n", "\r\n"))
        self.answer_no()

    def answer_no(self):
        """At the continue prompt: the program ends well and leaves the shell's mode."""
        self.shell.wait_until_reading()
        self.shell.type(b"no" + ENTER)
        self.shell.wait_until_gone()
        self.shell.expect(PROMPT)
        self.assertEqual(self.shell.status(), 0)
        self.assertEqual(self.shell.stty(), self.line_mode)

    def test_started_in_the_background_it_waits_untouched_and_kill_ends_it(self):
        if os.environ.get("FURNITURE_RUNNER"):
            # bash sends SIGTERM, then SIGCONT; the kernel hands the program
            # SIGTERM first, but valgrind may hand it SIGCONT first, and the
            # program, still in the background, stops the rest of its job again.
            self.skipTest("limitation: under a runner the order of bash's SIGTERM and SIGCONT may change")
        self.start_in_the_background()
        self.shell.command("kill %1")
        self.shell.wait_until_gone()
        self.shell.wait_until_job_over()  # unshare too, continued by bash only after the SIGTERM
        self.shell.expect(PROMPT)
        self.shell.command("jobs; echo done")
        self.shell.expect("Exit 143")  # as ended by SIGTERM, its first process's own way
        self.assertEqual(self.shell.stty(), self.line_mode)

    def test_started_in_the_background_then_fg(self):
        self.start_in_the_background()
        self.shell.command("fg")
        self.shell.expect(MENU.replace("\n", "\r\n"))
        self.shell.wait_until_waiting()
        self.wrong_number_then_no()

    def start_and_reach_the_first_read(self):
        """Starts the program in the foreground, presses a key at its first wait, and waits for the read."""
        self.shell.command(" ".join(UNSHARE + COMMAND))
        self.shell.find_program()
        self.shell.wait_until_waiting()
        self.shell.type(b"k")
        self.shell.wait_until_reading()

    def sigstop_then_bg(self):
        """Stops the job with SIGSTOP, which no handler sees, and sends it on in the background."""
        os.killpg(os.getpgid(self.shell.program), signal.SIGSTOP)
        self.shell.expect("Stopped")
        self.shell.expect(PROMPT)
        # The shell sees the job stopped once unshare is; woken by the signal
        # and not stopped yet, the program may still take a line typed now.
        self.shell.wait_until_stopped()
        self.shell.command("bg")
        self.shell.expect(PROMPT)

    def test_stopped_by_sigstop_at_a_wait_then_bg_kill_ends_it_and_leaves_the_terminal_to_the_shell(self):
        # SIGSTOP is seen by no handler: sent on with bg, the program waits
        # in the background in its raw mode, which the shell has replaced
        # with its own. Ended there, it must not set a mode the terminal refuses.
        self.start_and_reach_the_first_read()
        self.shell.type(b"3" + ENTER)
        self.shell.expect(WRONG.lstrip("\n"))
        self.shell.wait_until_waiting()  # the second wait, with the replies' time long over
        self.sigstop_then_bg()
        _poll(lambda: self.shell._state() == "S", "the program asleep in the background")
        self.shell.command("kill %1")
        self.shell.wait_until_gone()
        self.shell.wait_until_job_over()
        self.shell.command("jobs; echo done")
        self.shell.expect("Exit 143")
        self.shell.expect("done")
        self.shell.expect(PROMPT)
        self.assertEqual(self.shell.stty(), self.line_mode)

    def test_stopped_at_a_wait_sent_on_with_bg_then_ended_nothing_of_its_job_stays_stopped(self):
        # In the background the program may stop the rest of its job on its
        # own account: a mode set there is refused with SIGTTOU to the whole
        # job, and a namespace's first process stops the others itself. Ended
        # there, it leaves nothing stopped: the job ends, and the shell says how.
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: under a runner the program's own stops are the runner's, seen otherwise")
        pipeline = "sh -c '" + " ".join(COMMAND) + " | cat'"  # the program not the first process
        for name, job, stop, ending, report in [
            ("its_first_process_sigtstp_then_sigterm_to_it", " ".join(COMMAND), signal.SIGTSTP, None, "Exit 143"),
            ("in_a_pipeline_sigstop_then_sigterm_to_it", pipeline, signal.SIGSTOP, None, "Done"),
            ("in_a_pipeline_sigtstp_then_kill_%1", pipeline, signal.SIGTSTP, "kill %1", "Exit 143"),
        ]:
            with self.subTest(name):
                shell = Shell("bash", self.home)
                self.addCleanup(shell.close)
                shell.command(" ".join(UNSHARE) + " " + job)
                shell.find_program()
                shell.wait_until_waiting()
                os.killpg(shell.job_group, stop)
                shell.expect("Stopped")
                shell.expect(PROMPT)
                _poll(lambda: shell._state() == "T" or system.suspended(shell.program), "the program's stop")
                shell.command("bg")
                shell.expect(PROMPT)
                if self.wait_until_settled_in_the_background(shell) == "stopped" and ending:
                    # kill %1 continues a job only once the shell has seen it stopped.
                    _poll(lambda: self.jobs_say(shell, "Stopped"), "the shell seeing the job stopped again")
                if ending:
                    shell.command(ending)
                else:
                    os.kill(shell.program, signal.SIGTERM)
                shell.wait_until_gone()
                shell.wait_until_job_over()
                shell.command("jobs; echo done")
                shell.expect(report)
                shell.expect("\ndone")

    def test_continued_before_it_has_stopped_the_rest_of_its_job_it_goes_on(self):
        # A SIGTSTP to the job stops the rest of it at once, and the shell
        # sees the job stopped; the program, which its own SIGTSTP cannot
        # stop, puts the terminal back and only then stops the others
        # itself. A fg or a kill %1 typed in between continues the job first:
        # the stop that comes after it must not be made, or must be undone.
        if not dynamically_linked(BINARY) or os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: the program is held by a library preloaded into it")
        held = os.path.join(self.home, "held")
        os.mkfifo(held)
        environment = (f"LD_PRELOAD={os.environ['FURNITURE_PAUSE_SHIM']} FURNITURE_PAUSE_FIFO={held} "
                       "FURNITURE_PAUSE_AT_JOB_STOP=1")
        with open(BINARY, "rb") as binary:
            sanitized = b"__asan_init" in binary.read()
        for continuing in ["fg", "kill %1"]:
            with self.subTest(continuing):
                if continuing == "fg" and sanitized:
                    # Seen there, once in a few runs beside other tests: after
                    # the shell saw the job stop, it was listed neither waiting
                    # nor stopped for the terminal; not understood yet.
                    self.skipTest("limitation: under a sanitizer the shell may see the job stop before the "
                                  "program undoes it, and what follows is not yet understood")
                self.shell = Shell("bash", self.home)
                self.addCleanup(self.shell.close)
                # Preloaded into the program alone, which env's exec keeps the namespace's first process.
                self.shell.command(" ".join(UNSHARE) + f" env {environment} " + " ".join(COMMAND))
                self.shell.find_program()
                self.shell.wait_until_waiting()
                os.killpg(self.shell.job_group, signal.SIGTSTP)
                self.shell.expect("Stopped")
                self.shell.expect(PROMPT)
                release = _poll(lambda: self.open_to_release(held), "the program about to stop the rest of its job")
                self.shell.command(continuing)
                leader = self.shell.job_group
                _poll(lambda: system.process_group(leader).get(leader, ("", "gone"))[1] != "T"
                      and (continuing != "fg" or self.shell.in_foreground()), "the job continued")
                mark = len(self.shell.out)
                os.close(release)
                if continuing == "fg":
                    self.fg_once_more_if_seen_stopped(mark)
                    self.shell.wait_until_waiting()
                    self.wrong_number_then_no()
                else:
                    self.shell.wait_until_gone()
                    self.shell.wait_until_job_over()
                    self.shell.command("jobs; echo done")
                    self.shell.expect("Exit 143")

    def fg_once_more_if_seen_stopped(self, mark):
        """On a busy machine the shell may see the job stop in the instant
        between the program's stop of it and its undoing, and take the
        terminal back: the program then waits for it as a reader in the
        background does (Stopped (tty input) or (tty output)), never as if
        still stopped by its own stop (Stopped (signal)), and fg brings it back."""
        def settled():
            if self.shell.waiting():
                return "waiting"
            return b"Stopped" in self.shell.out[mark:] and "stopped"

        if _poll(settled, "the job waiting, or seen stopped") == "stopped":
            _poll(lambda: self.jobs_say(self.shell, "Stopped (tty"), "the job stopped for the terminal")
            self.shell.command("fg")

    @staticmethod
    def open_to_release(held):
        """The FIFO that holds the program, opened to write once the program holds it open to read."""
        try:
            return os.open(held, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:
            if error.errno == errno.ENXIO:  # no reader yet
                return None
            raise

    @staticmethod
    def wait_until_settled_in_the_background(shell):
        """After bg: until the program waits for a key there, or its job has
        been stopped again (bg first continues every process of the job)."""
        def settled():
            if shell._state() == "S" and system.watched_for_reading(shell.program):
                return "waiting"
            leader = system.process_group(shell.job_group).get(shell.job_group, ("", "gone"))[1]
            return leader == "T" and (shell._state() == "T" or system.suspended(shell.program)) and "stopped"

        return _poll(settled, "the program settled in the background")

    @staticmethod
    def jobs_say(shell, state):
        """Whether `jobs` shows the job so."""
        mark = len(shell.out)
        shell.command("jobs; echo listed")
        shell.expect("\nlisted")
        shell.expect(PROMPT)
        return state.encode() in shell.out[mark:]

    def test_stopped_by_sigstop_at_a_read_then_bg_it_sleeps_as_if_stopped_until_fg(self):
        # Read from the background, the terminal stops the rest of the job
        # (SIGTTIN) and refuses the read, which the kernel would retry for
        # ever at full CPU: the program waits as if stopped instead.
        self.start_and_reach_the_first_read()
        self.sigstop_then_bg()
        _poll(lambda: system.suspended(self.shell.program), "the program waiting as if stopped (sigsuspend)")
        self.shell.command("jobs")
        self.shell.expect("Stopped")
        self.shell.expect(PROMPT)
        self.shell.command("fg")
        self.shell.wait_until_reading()
        self.shell.type(b"3" + ENTER)
        self.shell.expect(WRONG.lstrip("\n"))
        self.shell.wait_until_waiting()
        self.shell.type(b"k")
        self.answer_no()

    def test_stopped_at_a_read_the_shell_sees_the_job_stopped_and_fg_takes_the_read_up(self):
        # Its own SIGTSTP cannot stop the program: it stops the rest of its
        # job, so that the shell sees the job stopped, and waits as if
        # stopped. Ctrl+Z stops the job itself; a SIGTSTP sent to the
        # program alone is passed on.
        for name, stop in [("ctrl_z", lambda: self.shell.type(CTRL_Z)),
                           ("sigtstp_to_the_program", lambda: os.kill(self.shell.program, signal.SIGTSTP))]:
            with self.subTest(name):
                self.start_and_reach_the_first_read()
                stop()
                self.shell.expect("Stopped")
                self.shell.expect(PROMPT)
                # The shell sees the job stopped once unshare is; woken from its
                # read by the signal and not run yet, the program may still take
                # a line typed now.
                _poll(lambda: system.suspended(self.shell.program), "the program waiting as if stopped (sigsuspend)")
                self.assertEqual(self.shell.stty(), self.line_mode)
                self.shell.command("fg")
                self.wrong_number_then_no(at_the_wait=False)

    def wrong_number_then_no(self, at_the_wait=True):
        """From the first wait, or the read after it: a pass with choice 3, then no."""
        if at_the_wait:
            self.shell.type(b"k")
        self.shell.wait_until_reading()
        self.shell.type(b"3" + ENTER)
        self.shell.expect(WRONG.lstrip("\n"))
        self.shell.wait_until_waiting()
        self.shell.type(b"k")
        self.answer_no()

    def signals(self, line):
        """A set of signals from the program's /proc status (SigBlk, SigCgt)."""
        with open(f"/proc/{self.shell.program}/status") as status:
            mask = int(next(row for row in status if row.startswith(line + ":")).split()[1], 16)
        return {number for number in range(1, 65) if mask & 1 << (number - 1)}

    def test_a_signal_blocked_at_the_start_stays_blocked(self):
        # Whether the job may take the terminal is asked with SIGTTOU let
        # through for that one call.
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest(RUNNER_NOTE)
        self.shell.command(" ".join(["env", "--block-signal=TTOU"] + UNSHARE + COMMAND))
        self.shell.find_program()
        self.shell.wait_until_waiting()
        self.assertIn(signal.SIGTTOU, self.signals("SigBlk"))
        self.wrong_number_then_no()

    def test_once_the_terminal_is_let_go_no_handler_is_left(self):
        # Its output fails, and it says why on a standard error that is full:
        # it waits there, with the terminal let go.
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest(RUNNER_NOTE)
        errors = os.path.join(self.home, "errors")
        os.mkfifo(errors)
        full = os.open(errors, os.O_RDWR | os.O_NONBLOCK)
        self.addCleanup(os.close, full)
        try:
            while True:
                os.write(full, bytes(4096))
        except BlockingIOError:
            pass
        self.shell.command(" ".join(UNSHARE + COMMAND) + f" >/dev/full 2>{errors}")
        self.shell.find_program()
        _poll(lambda: system.writing(self.shell.program, 2), "the program writing to its standard error")
        # SIGTTOU is caught only for the call that asks whether the job may take the terminal,
        # SIGTTIN only while the terminal is held.
        handled = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGTSTP, signal.SIGCONT,
                   signal.SIGTTOU, signal.SIGTTIN}
        self.assertEqual(self.signals("SigCgt") & handled, set())
        said = b""
        deadline = time.monotonic() + 20
        while not said.endswith(b"\n") and select.select([full], [], [], deadline - time.monotonic())[0]:
            said += os.read(full, 65536)
        self.assertRegex(said.lstrip(b"\0").decode(),
                         system.failure_message(BINARY, "cannot write standard output", errno.ENOSPC))
        self.shell.wait_until_gone()
        self.shell.expect(PROMPT)
        self.assertEqual(self.shell.status(), 1)
        self.assertEqual(self.shell.stty(), self.line_mode)


if __name__ == "__main__":
    unittest.main()
