"""The built program under a real pseudo-terminal: the descriptor it holds
its terminal on, the time limits of its waits, and what the terminal is sent."""

import errno
import fcntl
import os
import resource
import shutil
import signal
import tempfile
import time
import unittest

from dialogue_texts import LENGTH, MENU, WRONG
import system
from pty_session import BINARY, CLEAR, QUERY
from test_furniture import Case, cpu_seconds, dynamically_linked

STOP_SHIM = os.environ.get("FURNITURE_STOP_WHEN_TOLD")
REFUSE_SHIM = os.environ.get("FURNITURE_REFUSE_INPUT_WAITS")
KITTY_FLAGS_AND_ATTRIBUTES, POSITION = b"\x1b[?0u\x1b[?62;c", b"\x1b[1;1R"


def skip_unless_preloadable(case):
    if not dynamically_linked(BINARY):
        case.skipTest("limitation: a static program takes no preloaded library")


def preloading(library):
    """The environment that preloads library into the program: through the
    emulator where one runs it, which would otherwise try it itself."""
    if os.path.basename(os.environ.get("FURNITURE_RUNNER", "").split(" ")[0]).startswith("qemu-"):
        return {"QEMU_SET_ENV": f"LD_PRELOAD={library}"}
    return {"LD_PRELOAD": library}


def terminal_descriptors(pid):
    return sorted(fd for fd, path in system.descriptors(pid).items() if path == "/dev/tty")


class TerminalIO(Case):
    def errors_file(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        return os.path.join(folder, "errors")

    def assert_errors(self, path, pattern):
        with open(path) as errors:
            self.assertRegex(errors.read(), pattern)


class SecondReader:
    """The test as a second reader of the program's terminal, as another
    program in the foreground reading it too would be: it has the program
    stop at an exact point (shim/stop_when_told.cc) and takes a byte from the
    terminal before the program goes on."""

    def __init__(self, case):
        skip_unless_preloadable(case)
        if os.environ.get("FURNITURE_RUNNER"):
            case.skipTest("limitation: a runner such as valgrind delivers stop signals itself")
        folder = tempfile.mkdtemp()
        case.addCleanup(shutil.rmtree, folder)
        self.told = os.path.join(folder, "stop")
        self.env = {"LD_PRELOAD": STOP_SHIM, "FURNITURE_STOP_FILE": self.told}

    def stop_at(self, point):
        """"wait": right before a wait for the terminal with a time limit;
        "ready": once a wait has found the terminal readable."""
        with open(self.told + ".new", "w") as file:
            file.write(point)
        os.rename(self.told + ".new", self.told)  # whole, never half written

    @staticmethod
    def take_byte(s):
        """Once the program has stopped: takes the byte it was about to
        read, then lets it go on."""
        s.wait_until_stopped()
        terminal = os.open(s.tty, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            taken = os.read(terminal, 1)
        finally:
            os.close(terminal)
        s.signal(signal.SIGCONT)
        return taken


class TakenByAnotherReader(TerminalIO):
    """Another reader takes the byte that woke a wait of the program's."""

    def while_it_asks(self, reader):
        # The first byte of a reply, taken by another reader as the first
        # wait reads the replies among its keys: the wait goes on.
        s = self.start(env=reader.env)
        reader.stop_at("ready")
        s.wait_for_question()
        s.type(b"\x1b")
        self.assertEqual(reader.take_byte(s), b"\x1b")
        s.expect(MENU, timeout=5)
        return s

    def after_an_esc(self, reader):
        # Alt+x, its x taken: the Esc alone is the key once its delay is up.
        s = self.start(env=reader.env, answers="xterm")
        s.wait_until_replies_taken()
        reader.stop_at("wait")  # for what may follow the Esc
        s.type(b"\x1b")
        s.wait_until_stopped()
        reader.stop_at("ready")
        s.type(b"x")
        s.signal(signal.SIGCONT)
        self.assertEqual(reader.take_byte(s), b"x")
        s.wait_for_mode(raw=False, timeout=5)
        return s

    def test_the_wait_still_ends_when_its_time_is_up(self):
        for name, taken in [("a_reply_while_it_asks", self.while_it_asks), ("after_an_esc", self.after_an_esc)]:
            with self.subTest(name):
                s = taken(SecondReader(self))
                if taken == self.while_it_asks:
                    self.assert_waiting(s)
                    s.press(b"k")
                s.enter_line("3")
                s.expect("3\n" + WRONG)
                self.assert_waiting(s)
                self.assertNotIn("x", s.screen[len(CLEAR + MENU):])
                s.close()



class StoppedAfterAnotherReader(TerminalIO):
    def test_the_wait_goes_on_after_a_stop_and_fg_and_the_next_key_ends_it(self):
        # Another reader takes the key that woke the wait, so the program is
        # still waiting for one when it is stopped and brought back.
        reader = SecondReader(self)
        s = self.start(env=reader.env, answers="xterm", job_control="foreground")
        s.wait_until_replies_taken()
        reader.stop_at("ready")
        s.type(b"k")
        self.assertEqual(reader.take_byte(s), b"k")
        s.wait_until_asleep_on_the_terminal()
        s.signal(signal.SIGTSTP)
        s.wait_until_stopped()
        self.assert_mode_restored(s)
        s.fg()
        s.wait_for_mode(raw=True)
        s.wait_until_asleep_on_the_terminal()
        self.assert_waiting(s)
        s.press(b"q")
        s.enter_line("3")
        s.expect("3\n" + WRONG)
        self.assertEqual(s.screen, CLEAR + MENU + "3\n" + WRONG)
        self.assert_waiting(s)


class Descriptors(TerminalIO):
    @unittest.skipIf(os.environ.get("FURNITURE_RUNNER"), "limitation: a runner takes descriptors of its own")
    def test_a_terminal_on_the_last_descriptor_select_can_watch_takes_a_whole_order(self):
        # Descriptors 3 to 1022 inherited: the terminal opens on 1023, the
        # last one select can watch. The one above it, inherited too, is
        # always readable, and no wait may take it for the terminal.
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        limit = 2048 if hard == resource.RLIM_INFINITY else min(hard, 2048)
        if limit <= 1024:
            self.skipTest(f"limitation: no more than {hard} descriptors are allowed")

        def crowd_the_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit, hard))
            os.dup2(os.open(os.devnull, os.O_RDONLY), 1024)
            for fd in range(3, 1023):
                os.dup2(0, fd)

        s = self.start(prepare=crowd_the_descriptors, answers="xterm")
        s.expect(MENU)
        s.wait_for_mode(raw=True)
        self.assertEqual(terminal_descriptors(s.program_pid), [1023])
        self.assert_waiting(s)
        self.whole_chair_order(s)
        self.assert_mode_restored(s)

    def test_with_input_and_errors_closed_the_terminal_takes_neither_number(self):
        # The read that then fails says so on standard error, which is
        # closed: nothing of it may reach the terminal.
        s = self.start(prepare=lambda: (os.close(0), os.close(2)))
        s.wait_for_mode(raw=True)
        held = system.descriptors(s.program_pid)
        self.assertEqual(sorted(fd for fd in held if fd <= 2), [1])
        terminal = terminal_descriptors(s.program_pid)
        self.assertEqual(len(terminal), 1)
        self.assertGreater(terminal[0], 2)
        s.press(b"k")
        self.assertEqual(s.wait_exit(), 1 << 8)
        self.assertEqual(s.screen, CLEAR + MENU)
        self.assert_mode_restored(s)


class SleepingWaits(TerminalIO):
    """A wait with a time limit sleeps until a byte comes or the time is up."""

    def watch(self, s, seconds):
        """The CPU time the program takes over that long, and the share of
        that time it was running or ready to run rather than asleep."""
        before = cpu_seconds(s.program_pid)
        states = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            s.pump()
            states.append(system.state(s.program_pid))
            time.sleep(0.01)
        return cpu_seconds(s.program_pid) - before, states.count("R") / len(states)

    def test_limits_under_a_second_are_slept_through(self):
        # A terminal that answers nothing: replies are waited for 200 ms, and
        # a late one is taken in up to a second after asking. A paste that
        # pauses at a wait: dropped after 500 ms.
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: a runner spends CPU of its own")
        for name, answers, typed, seconds in [("silent_terminal", None, b"", 1.2),
                                              ("paused_paste", "xterm", b"\x1b[200~3\r", 0.8)]:
            with self.subTest(name):
                s = self.start(answers=answers)
                if typed:
                    s.wait_for_mode(raw=True)
                    s.wait_until_asleep_on_the_terminal()
                    s.type(typed)
                else:
                    s.wait_for_question()
                cpu, running = self.watch(s, seconds)
                self.assertLess(cpu, 0.1, "the program spun")
                self.assertLess(running, 0.5, "the program ran instead of sleeping")
                self.assert_waiting(s)
                s.press(b"k")
                s.enter_line("1")
                s.expect(LENGTH)  # nothing of the paste reached the read
                s.close()


class KeyboardModesAtTheEnd(TerminalIO):
    def test_a_run_ended_by_its_output_takes_in_the_replies_and_tells_nothing_of_the_keys_mode(self):
        # A terminal that speaks kitty's protocol answers its flags and
        # attributes at once and the cursor's position late, or never; with
        # the output a full disk the program ends at the menu, having read
        # nothing of its terminal: it takes in the late reply in its quiet
        # spell on its way out, and tells the terminal nothing of its keys'
        # mode, which only what it reads would need.
        for name, late_report in [("report_during_the_end", True), ("no_report", False)]:
            with self.subTest(name):
                errors = self.errors_file()
                s = self.start(stdout_path="/dev/full", stderr_path=errors)
                s.wait_for_question()
                s.type(KITTY_FLAGS_AND_ATTRIBUTES)
                if late_report:
                    # Sent once the quiet spell has the terminal raw, else
                    # line input would echo it.
                    s.wait_until(lambda: s.in_raw_mode() and CLEAR in s.written or s.ended(),
                                 "never took the terminal for the late reply")
                    if not s.ended():
                        s.type(POSITION)
                self.assertEqual(s.wait_exit(), 1 << 8)
                self.assert_errors(errors, system.failure_message(BINARY, "cannot write standard output",
                                                                  errno.ENOSPC))
                sent = QUERY + CLEAR
                self.assertEqual(s.written[:len(sent)], sent)
                # What may follow is the echo of a reply that came too late to be taken in, and no sequence.
                self.assertNotIn("\x1b", s.written[len(sent):])
                self.assert_mode_restored(s)
                s.close()


class InputWaits(TerminalIO):
    def test_a_failed_wait_for_input_ends_with_its_reason(self):
        # Standard input an empty pipe, non-blocking, its writer open: the
        # read waits for it, and that wait fails for want of memory.
        skip_unless_preloadable(self)
        reader, writer = os.pipe()
        self.addCleanup(os.close, writer)

        def empty_non_blocking_input():
            os.dup2(reader, 0)
            fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)

        errors = self.errors_file()
        s = self.start(prepare=empty_non_blocking_input, stderr_path=errors, env=preloading(REFUSE_SHIM))
        os.close(reader)
        s.press(b"k")
        self.assertEqual(s.wait_exit(), 1 << 8)
        self.assert_errors(errors, system.failure_message(BINARY, "cannot read standard input", errno.ENOMEM))
        self.assertEqual(s.screen, CLEAR + MENU)
        self.assert_mode_restored(s)


if __name__ == "__main__":
    unittest.main()
