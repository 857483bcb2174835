"""The built program under a real pseudo-terminal, used as a person would."""

import errno
import fcntl
import os
import re
import resource
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time
import unittest

from dialogue_texts import (BOOKSHELF_PRICE, BOOKSHELF_SHOWN, CHAIR_ASKED, CHAIR_PRICE, CHAIR_SHOWN, COLOUR, CONTINUE,
                            DIMENSIONS, HEIGHT, LENGTH, MENU, QUANTITY, TOTAL, WIDTH, WRONG, bookshelf_shown,
                            chair_shown)
import system
from pty_session import (ANSWERS, BINARY, CLASSIC, CLEAR, COMMAND, DISAMBIGUATE, ENTER, KEYBOARD_MODES, POP, PUSH, QUERY,
                         Session)
BLOCK_CHECK = 0.4  # long enough that a wait which does not block would have moved on


def dynamically_linked(path):
    """The program names a dynamic loader (an ELF PT_INTERP entry), so a
    library can be preloaded into it."""
    with open(path, "rb") as elf:
        header = elf.read(64)
        wide = header[4] == 2
        order = "<" if header[5] == 1 else ">"
        offset, = struct.unpack_from(order + ("Q" if wide else "I"), header, 0x20 if wide else 0x1C)
        size, count = struct.unpack_from(order + "HH", header, 0x36 if wide else 0x2A)
        elf.seek(offset)
        table = elf.read(size * count)
    return any(struct.unpack_from(order + "I", table, size * entry)[0] == 3 for entry in range(count))


def cpu_seconds(pid):
    """The CPU time a process has taken so far, user and system."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """How many times a process has slept and woken so far, over its threads."""
    count = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            count += sum(int(line.split()[1]) for line in status if line.startswith("voluntary_ctxt_switches"))
    return count


class Case(unittest.TestCase):
    def start(self, **options):
        session = Session(**options)
        self.addCleanup(session.close)
        return session

    def assert_waiting(self, session):
        self.assertTrue(session.quiet_for(BLOCK_CHECK), "the wait went on without a key")
        self.assertTrue(session.in_raw_mode())
        self.assertIsNone(session.status)

    def assert_mode_restored(self, session):
        self.assertEqual(session.mode(), session.initial_mode)

    def chair_order(self, session):
        """Types the chair order of 10 x 20 x 30, 4 red chairs at 25."""
        session.expect(LENGTH)
        for line, prompt in [("10", WIDTH), ("20", HEIGHT), ("30", QUANTITY),
                             ("4", COLOUR), ("red", CHAIR_PRICE),
                             ("25", TOTAL + "100")]:
            session.enter_line(line)
            session.expect(prompt)

    def whole_chair_order(self, session):
        """The chair order from the first wait to the end, and exactly the screen it leaves."""
        session.press(b"k")
        session.enter_line("1")
        self.chair_order(session)
        session.press(b" ")
        session.enter_line("no")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.screen,
                         CLEAR + MENU + "1\n" + DIMENSIONS + LENGTH + "10\n" + WIDTH + "20\n" + HEIGHT + "30\n"
                         + QUANTITY + "4\n" + COLOUR + "red\n" + CHAIR_PRICE + "25\n" + CHAIR_SHOWN + CONTINUE
                         + "no\n\nno")


class WholeOrders(Case):
    def test_chair_order_shows_exactly_what_was_typed_and_the_total(self):
        s = self.start()
        self.whole_chair_order(s)
        self.assert_mode_restored(s)

    def test_yes_writes_the_next_menu_below_without_clearing(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("2")
        for line in ["1", "2", "3", "2", "5"]:
            s.expect(":")
            s.enter_line(line)
        s.expect(BOOKSHELF_PRICE)
        s.enter_line("40")
        s.expect(BOOKSHELF_SHOWN)
        s.press(b"k")
        s.enter_line("yes")
        s.expect(CONTINUE + "yes\n\nyes" + MENU)
        s.press(b"k")
        s.enter_line("7")
        s.expect(WRONG)
        s.press(b"k")
        s.enter_line("Yes")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.screen.endswith(CONTINUE + "Yes\n\nYes"))
        self.assertEqual(s.screen.count(CLEAR), 1)
        self.assertTrue(s.screen.startswith(CLEAR + MENU))

    def test_text_that_is_not_a_number_gets_the_prompt_again(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("1")
        s.expect(LENGTH)
        s.enter_line("ten")
        s.expect("ten\n" + LENGTH)
        s.enter_line("99999999999")
        s.expect(LENGTH)
        s.enter_line("10")
        s.expect(WIDTH)

    def test_fractional_price_ends_the_program_after_its_order(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("1 1 1 1 3 teak 12.50")
        s.expect(chair_shown(1, 1, 1, 3, "teak", 12))
        s.press(b"k")
        s.expect(CONTINUE + "\n.50")
        self.assertEqual(s.wait_exit(), 0)


class Waits(Case):
    def test_menu_is_on_screen_and_the_wait_blocks_until_a_key(self):
        s = self.start()
        s.expect(MENU)
        s.wait_for_mode(raw=True)
        self.assert_waiting(s)
        s.press(b"q")
        s.wait_for_mode(raw=False)
        self.assertTrue(s.quiet_for(0.2), "the key pressed at a wait is not echoed")
        s.enter_line("3")
        s.expect(WRONG)
        self.assert_waiting(s)

    def test_a_wait_with_nothing_typed_sleeps_until_a_key(self):
        # Nothing held back means no timer: a wait wakes for a key alone, at
        # the first wait once the replies are in and at the later ones.
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: a runner wakes the program on its own")
        s = self.start()
        for shown, answer in [(MENU, "3"), (WRONG, "no")]:
            s.expect(shown)
            s.wait_for_mode(raw=True)
            before = wakeups(s.program_pid)
            self.assertTrue(s.quiet_for(0.5))
            self.assertLessEqual(wakeups(s.program_pid) - before, 2, "the wait woke with nothing typed")
            s.press(b"k")
            s.enter_line(answer)
        self.assertEqual(s.wait_exit(), 0)

    def test_terminal_beyond_what_select_can_watch_is_asked_nothing_and_does_not_wait(self):
        def crowd_the_descriptors():  # the terminal will open past FD_SETSIZE (1024)
            soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 2048), hard))
            for fd in range(3, 1100):
                os.dup2(0, fd)

        s = self.start(prepare=crowd_the_descriptors, answers="xterm")  # whose reply would be read as typed
        s.expect(MENU)
        self.assertNotIn(QUERY, s.written, "a terminal that cannot be waited on was asked")
        for line, then in [(b"3", WRONG + CONTINUE), (b"no", "no")]:
            s.wait_until_reading_input()  # with the wait gone by
            s.type(line + ENTER)
            s.expect(then)
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.screen, CLEAR + MENU + "3\n" + WRONG + CONTINUE + "no\n\nno")
        self.assert_mode_restored(s)

    def test_key_typed_with_the_choice_is_taken_by_the_wait(self):
        s = self.start()
        s.press(b"1\r")  # 1 and Enter typed at once: the wait takes the 1
        s.wait_for_mode(raw=False)
        self.assertTrue(s.quiet_for(BLOCK_CHECK), "the empty line must not end the choice read")
        s.type(b"2\r")
        s.expect("2\n" + DIMENSIONS + LENGTH)
        self.assertNotIn("1", s.screen[len(CLEAR + MENU):])

    def test_second_wait_takes_the_first_letter_of_yes(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("4")
        s.expect(WRONG)
        s.press(b"yes\r")
        s.expect(CONTINUE + "es\n\nes")  # what came behind the wait's key shows as the read takes it
        self.assertEqual(s.wait_exit(), 0)

    def test_words_after_yes_stay_queued_for_the_next_pass(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("4")
        s.press(b"k")
        s.enter_line("yes 2")
        s.expect("yes" + MENU)
        self.assert_waiting(s)
        s.press(b"k")
        s.expect(DIMENSIONS + LENGTH)
        s.enter_line("1 1 1 1 1 9")
        s.expect(bookshelf_shown(1, 1, 1, 1, 1, 9))

    def test_reports_behind_a_key_are_taken_in_and_typing_behind_it_is_read(self):
        # Each key and what arrives right behind it in the same write: a
        # release (WezTerm's Backspace), a focus report, a colour reply, Shift
        # let go; then, for the read, what was typed after them.
        for name, behind in [
            ("backspace_release", b"\x7f\x1b[127;1:3u"),
            ("release_focus_and_reply", b"k\x1b[107;1:3u\x1b[I\x1b]11;rgb:0000/0000/0000\x1b\\"),
            ("win32_release_and_shift_up", b"\x1b[75;37;107;1;0;1_\x1b[75;37;107;0;0;1_\x1b[16;42;0;0;0;1_"),
        ]:
            for typed in [b"", b"2\r"]:
                with self.subTest(name, typed=typed):
                    s = self.start()
                    s.press(behind + typed)
                    if not typed:
                        s.enter_line("2")
                    s.expect(LENGTH)  # the choice read 2, and nothing of the reports
                    # Typed behind the key, the 2 shows as the read takes it, as when typed at the read.
                    self.assertEqual(s.screen[len(CLEAR + MENU):], "2\n" + DIMENSIONS + LENGTH)
                    s.close()

    def test_keys_typed_ahead_survive_the_switch_to_raw_input(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("4")
        s.press(b"k")
        s.expect(CONTINUE)
        s.enter_line("yes")
        s.type(b"z")  # typed before the next wait begins; its echo may fall anywhere in what follows
        s.wait_until_reading_input()  # the choice, so the wait has taken the z
        s.drain()
        self.assertTrue(s.screen.replace("z", "").endswith(CONTINUE + "yes\n\nyes" + MENU), repr(s.screen))
        s.enter_line("1")
        s.expect(DIMENSIONS)

    def test_ctrl_c_ctrl_z_ctrl_s_at_a_wait_are_ordinary_keys(self):
        for key in [b"\x03", b"\x1a", b"\x13", b"\x1c"]:
            with self.subTest(key=key):
                s = self.start()
                s.press(key)
                s.enter_line("1")
                s.expect(LENGTH)
                self.assertIsNone(s.status)
                s.close()

    # Each key, and whether its press also satisfies the wait after it.
    KEYS = [
        ("letter", b"a", False),
        ("utf8", "é".encode(), False),
        ("lone_esc", b"\x1b", False),
        ("up", b"\x1b[A", True),
        ("ctrl_right", b"\x1b[1;5C", True),
        ("ss3_f1", b"\x1bOP", True),
        ("f5_vt220", b"\x1b[15~", True),
        ("shift_delete_rxvt", b"\x1b[3$", True),
        ("linux_console_f2", b"\x1b[[B", True),
        ("alt_x", b"\x1bx", True),
        ("alt_up_by_esc_prefix", b"\x1b\x1b[A", True),
        # As terminals send them that report keys as codes.
        ("kitty_esc", b"\x1b[27u", False),
        ("kitty_ctrl_c", b"\x1b[99;5u", False),
        ("kitty_enter", b"\x1b[13u", False),
        ("kitty_alt_x", b"\x1b[120;3u", True),
        ("kitty_up_with_event_type", b"\x1b[1;1:1A", True),
        ("kitty_f5_repeat", b"\x1b[15;1:2~", True),
        ("xterm_ctrl_c", b"\x1b[27;5;99~", False),
        ("xterm_alt_x", b"\x1b[27;3;120~", True),
        # The consoles of other systems: Sun's, AIX's and the GNU Hurd's.
        ("sun_f1", b"\x1b[224z", True),
        ("aix_page_up", b"\x1b[150q", True),
        ("hurd_insert", b"\x1b[@", True),
        # Windows Terminal's win32-input-mode: Shift+Tab and Ctrl+Shift+Tab, then Shift+Backspace.
        ("win32_shift_tab", b"\x1b[9;15;9;1;16;1_", True),
        ("win32_ctrl_shift_tab", b"\x1b[9;15;0;1;24;1_", True),
        ("win32_shift_backspace", b"\x1b[8;14;8;1;16;1_", False),
    ]

    def test_each_key_ends_one_wait_and_a_special_key_two(self):
        for name, key, special in self.KEYS:
            with self.subTest(name):
                s = self.start()
                s.press(key)
                s.enter_line("3")  # a wrong number: nothing else is asked before the second wait
                s.expect(WRONG)
                if special:
                    s.expect(CONTINUE, timeout=5)
                    s.wait_for_mode(raw=False)
                else:
                    self.assert_waiting(s)
                    self.assertNotIn("Do you wish", s.screen)
                s.close()

    def test_reports_that_are_no_key_press_are_skipped(self):
        s = self.start()
        s.press(b"\x1b[I\x1b[<0;5;5M\x1b[M !!")  # focus, SGR mouse, X10 mouse
        self.assert_waiting(s)
        s.press(b"k")
        s.enter_line("1")  # had any byte of them reached standard input, this would be a wrong number
        s.expect(LENGTH)
        self.assertNotIn(WRONG, s.screen)

    def test_a_character_split_behind_a_key_is_the_next_wait_s_key_with_input_from_a_file(self):
        # Its lead byte comes with the key, the rest 10 ms later: within the
        # Esc delay of the lead byte's arrival, however long ago the replies
        # came, so no byte of it is left to end the wait after.
        lead, rest = "é".encode()[:1], "é".encode()[1:]
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as typed:
            typed.write("3\nyes\n3\nno\n")
            typed.flush()
            for _ in range(10):
                s = self.start(stdin_path=typed.name, answers="xterm")
                s.expect(MENU)
                self.assert_waiting(s)  # the replies long in
                sent = time.monotonic()
                s.type(b"a" + lead)
                time.sleep(0.01)
                s.type(rest)
                if time.monotonic() - sent < 0.02:  # else the rest came too late: try again
                    break
                s.close()
            else:
                self.fail("the rest of the character was never sent within 20 ms of its lead byte")
            s.expect(CONTINUE + "\nyes" + MENU)
            self.assert_waiting(s)
            s.press(b"k")
            s.expect(WRONG)
            s.press(b"k")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.screen, CLEAR + MENU + WRONG + CONTINUE + "\nyes" + MENU + WRONG + CONTINUE + "\nno")


class Redirection(Case):
    ORDER = "1\n10 20 30\n4\nred\n25\nno\n"

    def test_standard_input_from_a_file_still_waits_for_the_keyboard(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as typed:
            typed.write(self.ORDER)
            typed.flush()
            s = self.start(stdin_path=typed.name)
            s.expect(MENU)
            self.assert_waiting(s)
            s.press(b"k")
            s.expect(CHAIR_SHOWN)
            self.assert_waiting(s)
            s.press(b"k")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.screen, CLEAR + MENU + CHAIR_ASKED
                             + CHAIR_SHOWN + CONTINUE + "\nno")

    def test_with_input_from_a_file_keys_typed_while_the_program_asks_are_for_the_waits(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as typed:
            typed.write("3\nno\n")
            typed.flush()
            s = self.start(stdin_path=typed.name, answers="xterm", answer_after=0.3)
            s.wait_for_question()
            s.type(b"kq")  # while it asks: one key for each wait
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(s.screen.endswith(MENU + WRONG + CONTINUE + "\nno"), repr(s.screen))

    def test_with_input_from_another_terminal_keys_typed_here_stay_for_the_waits(self):
        def input_from_another_terminal():
            other, other_side = os.openpty()
            os.set_inheritable(other, True)  # held open by the program: its input never ends
            os.dup2(other_side, 0)

        s = self.start(prepare=input_from_another_terminal)
        s.press(b"k3" + ENTER)  # the 3 and Enter typed behind the key are no input of the other terminal's
        s.wait_until_reading_input()
        self.assertTrue(s.quiet_for(BLOCK_CHECK))
        self.assertEqual(s.screen, CLEAR + MENU)

    def test_output_to_a_file_still_clears_the_terminal(self):
        with tempfile.TemporaryDirectory() as folder:
            written = os.path.join(folder, "out.txt")
            s = self.start(stdout_path=written)
            s.wait_for_mode(raw=True)
            self.assertTrue(s.quiet_for(0.2))
            self.assertEqual(s.screen, CLEAR)
            s.press(b"k")
            s.enter_line("6")
            s.press(b"k")
            s.enter_line("no")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.screen, CLEAR + "6\nno\n")  # only the echo of what was typed
            with open(written) as output:
                self.assertEqual(output.read(), MENU + WRONG + CONTINUE + "\nno")

    def run_without_terminal(self, typed):
        return subprocess.run(COMMAND, input=typed.encode(), capture_output=True, start_new_session=True,
                              timeout=20, env=dict(os.environ, TERM="xterm"))

    def test_without_a_terminal_the_waits_do_not_wait(self):
        done = self.run_without_terminal(self.ORDER)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout.decode(), MENU + CHAIR_ASKED
                         + CHAIR_SHOWN + CONTINUE + "\nno")
        self.assertEqual(done.stderr, b"")

    def test_end_of_input_ends_at_once_with_status_1(self):
        for typed, last in [("", MENU), ("1\n10 20", HEIGHT), ("2", LENGTH),
                            ("1 1 1 1 1 red 1", CONTINUE), ("1 1 1 1 x", QUANTITY)]:
            with self.subTest(typed=typed):
                done = self.run_without_terminal(typed)
                self.assertEqual(done.returncode, 1)
                self.assertTrue(done.stdout.decode().endswith(last), done.stdout)

    def test_end_of_input_typed_at_the_terminal(self):
        s = self.start()
        s.press(b"k")
        s.wait_for_mode(raw=False)
        s.type(b"\x04")  # Ctrl+D on an empty line
        self.assertEqual(s.wait_exit(), 1 << 8)
        self.assertEqual(s.screen, CLEAR + MENU)
        self.assert_mode_restored(s)

    def test_dumb_terminal_gets_no_escape_sequence(self):
        s = self.start(env={"TERM": "dumb"})
        s.expect(MENU)
        self.assertEqual(s.screen, MENU)


class EchoedWords(Case):
    """A colour and an answer read from a file, with control characters
    that would retitle the window and clear the screen."""
    COLOUR, ANSWER = b"\x1b]0;owned\x07\xc2\x9b2J", b"\x1b[31m"
    TYPED = b"1\n1 1 1 1\n" + COLOUR + b"\n5\n" + ANSWER + b"\n"

    def run_order(self, **options):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        typed = os.path.join(folder, "typed")
        with open(typed, "wb") as file:
            file.write(self.TYPED)
        s = self.start(stdin_path=typed, **options)
        s.press(b"k")
        s.press(b"k")
        self.assertEqual(s.wait_exit(), 0)
        return s

    def test_on_the_terminal_control_characters_are_shown_not_obeyed(self):
        s = self.run_order()
        shown = "The colour is :^[]0;owned^GM-^[2J\nThe price is :5" + TOTAL + "5" + CONTINUE + "\n^[[31m"
        self.assertTrue(s.screen.endswith(shown), repr(s.screen))
        self.assertNotIn(b"\x1b", s.raw.replace(QUERY.encode(), b"").replace(CLEAR.encode(), b""))
        self.assertNotIn(b"\x07", s.raw)
        self.assertNotIn(b"\x9b", s.raw)

    def exact_output(self):
        return ((MENU + CHAIR_ASKED).encode() + chair_shown(1, 1, 1, 1, "{}", 5).encode().replace(b"{}", self.COLOUR)
                + CONTINUE.encode() + b"\n" + self.ANSWER)

    def test_to_a_pipe_the_words_are_written_exactly_as_read(self):
        done = subprocess.run(COMMAND, input=self.TYPED, capture_output=True, start_new_session=True, timeout=20)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, self.exact_output())

    def test_to_a_file_the_words_are_written_exactly_as_read(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        written = os.path.join(folder, "out")
        self.run_order(stdout_path=written)
        with open(written, "rb") as output:
            self.assertEqual(output.read(), self.exact_output())


class Signals(Case):
    def test_signal_during_a_wait_restores_the_terminal(self):
        for number in [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT]:
            with self.subTest(signal=number.name):
                s = self.start()
                s.expect(MENU)
                s.wait_for_mode(raw=True)
                s.signal(number)
                status = s.wait_exit()
                self.assertTrue(os.WIFSIGNALED(status))
                self.assertEqual(os.WTERMSIG(status), number)
                self.assert_mode_restored(s)
                s.close()


    def test_a_mode_set_by_another_program_after_the_last_wait_survives_the_end(self):
        s = self.start()
        s.press(b"k")
        s.enter_line("3")
        s.press(b"k")
        s.expect(CONTINUE)
        s.wait_for_mode(raw=False)
        changed = s.mode()
        changed[0] ^= termios.IXANY  # harmless to the reads: any key restarts stopped output
        termios.tcsetattr(s.master, termios.TCSANOW, changed)
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.mode(), changed)


class KeyboardModes(Case):
    def test_the_run_pushes_a_mode_each_wait_disambiguates_and_the_end_pops(self):
        s = self.start(answers="kitty")
        s.press(b"k")
        s.enter_line("3")
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        # The menu comes before the replies are read; the first wait reads
        # them and disambiguates its keys at once.
        self.assertEqual(s.written, QUERY + CLEAR + MENU + PUSH + DISAMBIGUATE + CLASSIC + "3\n" + WRONG
                         + DISAMBIGUATE + CLASSIC + CONTINUE + "no\n\nno" + POP)

    def test_a_terminal_without_the_protocol_is_asked_and_then_told_nothing_of_it(self):
        for answers in ["xterm", "report", None]:
            with self.subTest(answers or "silent"):
                s = self.start(answers=answers)
                # No tight timing: the menu comes within 200 ms even when nothing answers.
                s.expect(MENU, timeout=10)
                s.press(b"k")
                s.enter_line("3")
                s.press(b"k")
                s.enter_line("no")
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(s.written, QUERY + CLEAR + MENU + "3\n" + WRONG + CONTINUE + "no\n\nno")
                self.assert_mode_restored(s)
                s.close()

    def test_what_is_typed_while_the_program_asks_is_kept_in_order(self):
        # Before the questions (a whole bookshelf order typed with the command
        # line), and between the replies.
        for name, answers, typed in [
            ("before", "xterm", b"k2\r1 2 3 2 5 40\r"),
            ("between_the_replies", b"\x1b[?0u" + b"k2\r1 2 3 2 5 40\r" + b"\x1b[?62;c", b""),
        ]:
            with self.subTest(name):
                s = self.start(answers=answers)
                s.type(typed)
                s.expect(TOTAL + "80")
                s.press(b"k")
                s.enter_line("no")
                self.assertEqual(s.wait_exit(), 0)
                self.assertNotIn(WRONG, s.screen)
                self.assertNotIn("\x1b[?", s.screen)  # no reply echoed
                s.close()

    def test_typing_like_the_end_of_a_reply_before_the_replies_is_typing(self):
        # A colour typed ahead that ends as kitty's flags do, with no Esc
        # before it: no reply, and the terminal that then answers as xterm
        # does is told nothing of kitty's protocol.
        s = self.start(answers="xterm")
        s.type(b"k1 1 1 1 1 a[?1u 5\r")
        s.expect(chair_shown(1, 1, 1, 1, "a[?1u", 5))
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        for mode in (PUSH, DISAMBIGUATE, CLASSIC, POP):
            self.assertNotIn(mode, s.written)

    def test_while_it_asks_the_program_sleeps_and_a_reply_split_after_its_esc_counts(self):
        s = self.start()  # answers by hand below
        s.wait_for_question()
        asked_at = cpu_seconds(s.program_pid)
        s.type(b"\x1b")  # the reply's first byte, then nothing for a while
        time.sleep(0.01)
        s.type(ANSWERS["kitty"][1:])
        s.expect(MENU)
        time.sleep(1.0)  # the rest of the time a late reply is kept out for
        self.assertLess(cpu_seconds(s.program_pid) - asked_at, 0.1, "the program spun while it asked")
        s.pump()
        self.assertTrue(s.written.startswith(QUERY + CLEAR + MENU + PUSH + DISAMBIGUATE), repr(s.written))
        s.press(b"k")
        s.enter_line("3")
        s.expect(WRONG)
        self.assertNotIn("\x1b[?", s.screen)

    def key_at_the_first_wait(self, answers, key):
        """Presses `key` 0.2 s into the first wait, within the second after
        asking: the session, the seconds until the wait ended, and the CPU
        time the program took over the wait."""
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: a runner spends its own time and CPU on code the program meets first")
        s = self.start(answers=answers)
        s.expect(MENU)
        s.wait_for_mode(raw=True)
        before = cpu_seconds(s.program_pid)
        s.quiet_for(0.2)
        pressed = time.monotonic()
        s.type(key)
        s.wait_for_mode(raw=False)
        return s, time.monotonic() - pressed, cpu_seconds(s.program_pid) - before

    def test_a_lone_esc_at_the_first_wait_ends_it_at_once_and_the_wait_sleeps(self):
        s, took, cpu = self.key_at_the_first_wait("xterm", b"\x1b")
        # Held for one Esc delay (25 ms) in case a reply follows, then one more
        # in case a key's sequence does: far from the second a reply may take.
        self.assertLess(took, 0.5)
        self.assertLess(cpu, 0.03, "the program spun at the wait")
        s.enter_line("3")
        s.expect(WRONG)

    def test_a_terminal_that_answers_only_the_cursor_report_holds_no_key(self):
        # Silent to the other questions (Eterm, dvtm, Emacs' ansi-term): once
        # its report, the last reply, has come, nothing more is waited for.
        s, took, _ = self.key_at_the_first_wait("report", b"k")
        self.assertLess(took, 0.5)
        s.enter_line("3")
        s.expect(WRONG)
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.written, QUERY + CLEAR + MENU + "3\n" + WRONG + CONTINUE + "no\n\nno")

    def test_a_late_reply_reaches_no_read(self):
        # Past the 200 ms the program waits; also with its parts apart, as over a slow link.
        for pause in [0, 0.05]:
            with self.subTest(pause=pause):
                s = self.start(answers="xterm", answer_after=0.5, answer_pause=pause)
                s.expect(MENU)
                s.press(b"k")  # the wait then takes in the reply before the read
                s.enter_line("3")
                s.expect(WRONG)
                self.assertEqual(s.answered, 1)
                s.press(b"k")
                s.enter_line("no")
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(s.written, QUERY + CLEAR + MENU + "3\n" + WRONG + CONTINUE + "no\n\nno")
                s.close()

    def test_every_way_out_pops_the_mode(self):
        for name, end in [("signal_at_a_wait", lambda s: s.signal(signal.SIGTERM)),
                          ("ctrl_c_at_a_read", lambda s: (s.press(b"k"), s.enter_line("") or s.type(b"\x03")))]:
            with self.subTest(name):
                s = self.start(answers="kitty")
                s.expect(MENU)
                s.wait_for_written(DISAMBIGUATE)  # the first wait has read the replies
                end(s)
                status = s.wait_exit()
                self.assertTrue(os.WIFSIGNALED(status), status)
                self.assertTrue(s.written.endswith(POP), repr(s.written[-20:]))
                self.assertEqual(s.written.count(PUSH), s.written.count(POP))
                self.assert_mode_restored(s)
                s.close()

    def test_a_terminal_that_answers_nothing_has_its_line_input_back_once_no_reply_can_come(self):
        # Whatever the program is doing a second after asking, reading its
        # input from a pipe that stays empty or writing to one that is full,
        # the terminal echoes and reads lines as its user set it again.
        def empty_input(writers):
            reader, writer = os.pipe()
            writers.append(writer)
            return lambda: os.dup2(reader, 0)

        def full_output(writers):
            reader, writer = os.pipe()
            writers.append(reader)
            os.set_blocking(writer, False)
            try:
                while True:
                    os.write(writer, b"x" * 4096)
            except BlockingIOError:
                pass
            os.set_blocking(writer, True)
            return lambda: os.dup2(writer, 1)

        for name, streams, first_wait in [("reading_an_empty_pipe", empty_input, True),
                                          ("writing_to_a_full_pipe", full_output, False)]:
            with self.subTest(name):
                kept = []
                s = self.start(prepare=streams(kept))
                for end in kept:
                    self.addCleanup(os.close, end)
                if first_wait:
                    s.press(b"k")
                    s.wait_until_reading_input()
                else:
                    s.wait_until_writing_output()
                s.wait_for_mode(raw=False)
                self.assert_mode_restored(s)
                s.signal(signal.SIGTERM)
                s.wait_exit()
                s.close()

    def test_a_signal_while_the_program_asks_leaves_the_mode_as_it_was(self):
        s = self.start()  # nothing answers, so it asks for 200 ms
        s.wait_for_question()
        s.signal(signal.SIGTERM)
        self.assertEqual(os.WTERMSIG(s.wait_exit()), signal.SIGTERM)
        self.assert_mode_restored(s)

    def test_dumb_terminal_is_told_nothing(self):
        s = self.start(env={"TERM": "dumb"})
        s.press(b"k")
        s.enter_line("3")
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        self.assertNotIn("\x1b", s.written)

    def test_replies_pastes_releases_and_lone_modifiers_end_no_wait_and_reach_no_read(self):
        s = self.start()
        s.press(b"\x1b]11;rgb:0000/0000/0000\x07\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\"
                b"\x1b[200~3\rno\r\x1b[201~\x1b[97;1:3u\x1b[57441;2u\x1b[?1u")
        self.assert_waiting(s)
        s.press(b"k")
        s.enter_line("1")  # had any byte of them reached standard input, this would be a wrong number
        s.expect(LENGTH)
        self.assertNotIn(WRONG, s.screen)


ORDER_TEXT = "1\n10 20 30\n4\nred\n25\nno\n"


class StreamFaults(Case):
    """The standard streams failing or misbehaving: no crash, no loss, one
    line on standard error, and the terminal as it was."""

    def start_faulty(self, typed=None, **options):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        self.errors = os.path.join(folder, "errors")
        if typed is not None:
            options["stdin_path"] = os.path.join(folder, "typed")
            with open(options["stdin_path"], "w") as file:
                file.write(typed)
        return self.start(stderr_path=self.errors, **options)

    def assert_failed_with(self, session, what, error):
        """Ended with status 1 and one line on standard error: `what` failed,
        with the system's reason for errno `error`."""
        self.assertEqual(session.wait_exit(), 1 << 8)  # an exit status of 1, not a signal
        with open(self.errors) as errors:
            self.assertRegex(errors.read(), system.failure_message(BINARY, what, error))

    def test_input_that_cannot_be_read_ends_at_once(self):
        s = self.start_faulty(stdin_path="/")
        s.press(b"k")
        self.assert_failed_with(s, "cannot read standard input", errno.EISDIR)
        self.assertEqual(s.screen, CLEAR + MENU)
        self.assert_mode_restored(s)

    def test_terminal_hung_up_at_a_read_with_sighup_ignored(self):
        s = self.start_faulty(prepare=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        s.press(b"k")
        s.wait_until_reading_input()  # a hang-up before the read would be the end of input
        s.hang_up()
        self.assert_failed_with(s, "cannot read standard input", errno.EIO)

    def test_terminal_hung_up_at_a_wait_after_a_stop_at_a_read_with_sighup_ignored(self):
        # The stop interrupted a read, and a failed call since may say so no
        # more than any other: the hang-up ends the program all the same.
        if os.environ.get("FURNITURE_RUNNER"):
            self.skipTest("limitation: a runner such as valgrind delivers stop signals itself")
        s = self.start_faulty(job_control="foreground", prepare=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        s.press(b"k")
        JobControl.ctrl_z_at_the_read_then_fg(s)
        s.type(b"3" + ENTER)
        s.expect(WRONG)
        s.wait_for_mode(raw=True)  # the wait's, which the hang-up wakes
        s.hang_up()
        self.assert_failed_with(s, "cannot write standard output", errno.EIO)  # the next prompt's

    def test_non_blocking_terminal_input_is_waited_for(self):
        def non_blocking():  # the terminal's streams share one open file: all three become so
            fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)

        s = self.start_faulty(prepare=non_blocking)
        s.press(b"k")
        s.enter_line("1")
        self.chair_order(s)
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.screen.endswith(CHAIR_SHOWN + CONTINUE + "no\n\nno"))
        with open(self.errors) as errors:
            self.assertEqual(errors.read(), "")

    def test_closed_input_and_closed_streams(self):
        for name, closed, what, shown in [
            ("input", (0,), "cannot read standard input", CLEAR + MENU),
            ("input_and_output", (0, 1), "cannot write standard output", CLEAR),
        ]:
            with self.subTest(name):
                s = self.start_faulty(prepare=lambda closed=closed: [os.close(fd) for fd in closed])
                if 1 not in closed:
                    s.wait_for_mode(raw=True)
                    streams, terminal = self.descriptors(s)
                    self.assertEqual(streams, [1, 2])
                    self.assertEqual(len(terminal), 1)
                    self.assertGreater(terminal[0], 2)
                    s.press(b"k")
                self.assert_failed_with(s, what, errno.EBADF)
                self.assertEqual(s.screen, shown)  # the terminal took no stream's place
                self.assert_mode_restored(s)
                s.close()

    @staticmethod
    def descriptors(s):
        """The standard streams the program has open, and the descriptors
        it holds its terminal on."""
        folder = f"/proc/{s.program_pid}/fd"
        held = {int(fd): os.readlink(os.path.join(folder, fd)) for fd in os.listdir(folder)}
        return sorted(fd for fd in held if fd <= 2), sorted(fd for fd, path in held.items() if path == "/dev/tty")

    def test_with_descriptors_scarce_the_terminal_takes_no_stream_s_number(self):
        # With standard error closed the terminal opens on its number and is
        # moved above the three; with no room there, the program runs as it
        # does with no terminal, its waits not waiting.
        with open(BINARY, "rb") as binary:
            sanitized = b"__asan_init" in binary.read()
        if os.environ.get("FURNITURE_RUNNER") or sanitized:
            self.skipTest("limitation: a runner or a sanitizer's runtime takes descriptors of its own, "
                          "beyond a limit of 3 or 4")
        for name, closed, limit, terminal in [
            ("error_closed_limit_3", (2,), 3, []),
            ("error_closed_limit_4", (2,), 4, [3]),
            ("limit_4", (), 4, [3]),
        ]:
            with self.subTest(name):
                def scarce(closed=closed, limit=limit):
                    os.closerange(3, resource.getrlimit(resource.RLIMIT_NOFILE)[0])  # nothing inherited
                    for fd in closed:
                        os.close(fd)
                    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))

                s = self.start(prepare=scarce)
                if terminal:
                    s.wait_for_mode(raw=True)
                else:
                    s.wait_until_reading_input()
                self.assertEqual(self.descriptors(s), ([fd for fd in (0, 1, 2) if fd not in closed], terminal))
                for line, then in [("3", WRONG), ("no", "no\n\nno")]:
                    if terminal:
                        s.press(b"k")
                        s.enter_line(line)
                    else:
                        s.wait_until_reading_input()
                        s.type(line.encode() + ENTER)
                    s.expect(then)
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(s.screen, (CLEAR if terminal else "") + MENU + "3\n" + WRONG + CONTINUE + "no\n\nno")
                self.assert_mode_restored(s)
                s.close()

    @staticmethod
    def non_blocking_input():
        fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)

    def test_end_of_input_on_non_blocking_input_ends_at_once(self):
        s = self.start_faulty(prepare=self.non_blocking_input)
        s.press(b"k")
        s.wait_for_mode(raw=False)
        s.wait_until_reading_input(waiting=True)  # for the line
        s.type(b"\x04")  # Ctrl+D on an empty line
        self.assertEqual(s.wait_exit(), 1 << 8)
        self.assert_mode_restored(s)

    def test_ended_by_a_signal_while_the_menu_waits_for_a_full_pipe(self):
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        fcntl.fcntl(writer, fcntl.F_SETFL, os.O_NONBLOCK)
        try:
            while True:
                os.write(writer, b"x" * 4096)
        except BlockingIOError:
            pass
        fcntl.fcntl(writer, fcntl.F_SETFL, 0)

        def to_full_pipe():
            os.dup2(writer, 1)

        s = self.start(prepare=to_full_pipe, answers="kitty")
        os.close(writer)
        s.expect(CLEAR)
        s.wait_until_writing_output()
        s.signal(signal.SIGTERM)
        status = s.wait_exit()
        self.assertEqual(os.WTERMSIG(status), signal.SIGTERM)
        self.assert_mode_restored(s)
        # Its keys' mode was never pushed: no wait had read the replies.
        self.assertTrue(s.written.endswith(CLEAR), repr(s.written))
        self.assertNotIn(PUSH, s.written)

    def run_order_into(self, typed, stdout_fd=None, stdout_path=None):
        """One chair order from a file, keys pressed at both waits."""
        def to_pipe():
            os.dup2(stdout_fd, 1)
            fcntl.fcntl(1, fcntl.F_SETFL, fcntl.fcntl(1, fcntl.F_GETFL) | os.O_NONBLOCK)

        s = self.start_faulty(typed=typed, stdout_path=stdout_path, prepare=to_pipe if stdout_fd else None)
        s.press(b"k")
        time.sleep(0.1)
        s.press(b"k")
        return s.wait_exit(timeout=60)

    def test_non_blocking_output_with_a_slow_reader_loses_nothing(self):
        typed = "1\n10 20 30\n4\n" + "walnut" * 50000 + "\n25\nno\n"
        reference = os.path.join(tempfile.mkdtemp(), "out")
        self.addCleanup(shutil.rmtree, os.path.dirname(reference))
        self.assertEqual(self.run_order_into(typed, stdout_path=reference), 0)
        with open(reference, "rb") as file:
            expected = file.read()
        self.assertGreater(len(expected), 250000)  # far more than a pipe holds

        reader, writer = os.pipe()
        received = bytearray()

        def read_slowly():
            while chunk := os.read(reader, 8192):
                received.extend(chunk)
                time.sleep(0.002)

        thread = threading.Thread(target=read_slowly)
        thread.start()
        status = self.run_order_into(typed, stdout_fd=writer)
        os.close(writer)
        thread.join(timeout=60)
        os.close(reader)
        self.assertEqual(status, 0)
        self.assertEqual(bytes(received), expected)

    def test_output_that_cannot_be_written_ends_at_once(self):
        # Nothing of kitty's keyboard mode is set before a wait needs it, so
        # a run that ends before its first wait tells the terminal nothing of
        # it; and it takes in the replies before it goes, so that none shows
        # at the shell's prompt.
        for name, options, error in [
            ("disk_full", {"stdout_path": "/dev/full"}, errno.ENOSPC),
            ("disk_full_kitty", {"stdout_path": "/dev/full", "answers": "kitty"}, errno.ENOSPC),
            ("closed", {"prepare": lambda: os.close(1)}, errno.EBADF),
            ("pipe_closed_sigpipe_ignored", {"prepare": lambda: self.to_closed_pipe(signal.SIG_IGN)}, errno.EPIPE),
        ]:
            with self.subTest(name):
                s = self.start_faulty(**options)
                self.assert_failed_with(s, "cannot write standard output", error)
                self.assertEqual(s.screen, CLEAR)  # the menu went nowhere, not to the terminal
                self.assertEqual(s.written, QUERY + CLEAR)
                self.assert_mode_restored(s)
                s.close()

    @staticmethod
    def to_closed_pipe(sigpipe):
        reader, writer = os.pipe()
        os.close(reader)
        os.dup2(writer, 1)
        signal.signal(signal.SIGPIPE, sigpipe)

    # An address-space limit is lost on a runner such as valgrind, and one
    # that fits the program is too small for AddressSanitizer's shadow memory.
    @staticmethod
    def limitable():
        with open(BINARY, "rb") as binary:
            return not os.environ.get("FURNITURE_RUNNER") and b"__asan_init" not in binary.read()

    def test_endless_input_ends_with_status_1_and_loses_nothing(self):
        bound = rf"\A{re.escape('furniture: cannot read standard input: a word longer than 16777216 bytes')}\n\Z"
        line = rf"\A{re.escape('furniture: cannot read standard input: a line longer than 16777216 bytes')}\n\Z"
        for name, typed, asked, limit, message in [
            ("colour", "1\n1 2 3 4 ", MENU + CHAIR_ASKED[:CHAIR_ASKED.index(CHAIR_PRICE)], 400_000, bound),
            ("answer", "3\n", MENU + WRONG + CONTINUE, 400_000, bound),
            # Zeros are no number: the line they are on is discarded, and it never ends.
            ("menu_choice", "", MENU, 400_000, line),
            ("quantity", "1\n1 2 3 ", MENU + CHAIR_ASKED[:CHAIR_ASKED.index(COLOUR)], 400_000, line),
            ("colour_beyond_memory", "1\n1 2 3 4 ", MENU + CHAIR_ASKED[:CHAIR_ASKED.index(CHAIR_PRICE)], 20_000,
             system.failure_message(BINARY, "cannot read standard input", errno.ENOMEM)),
        ]:
            with self.subTest(name):
                if limit < 400_000 and not self.limitable():
                    self.skipTest("limitation: the runner takes more address space than the limit leaves")
                done = self.run_on_endless_zeros(typed, limit * 1024 if self.limitable() else None)
                self.assertEqual(done.returncode, 1)
                self.assertRegex(done.stderr.decode(), message)
                self.assertEqual(done.stdout.decode(), asked)

    @staticmethod
    def run_on_endless_zeros(typed, address_space):
        """The program with no terminal, its input `typed` and then zeros
        for as long as it reads, under that limit on its address space."""
        def limit():
            if address_space:
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

        # Unbuffered: once the program has ended, no bytes are left over for
        # closing its input to write into a broken pipe.
        with subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0,
                              start_new_session=True, preexec_fn=limit, env=dict(os.environ, TERM="xterm")) as program:
            def feed():
                try:
                    program.stdin.write(typed.encode())
                    while True:
                        program.stdin.write(bytes(1 << 16))
                except (BrokenPipeError, ValueError):
                    pass

            feeder = threading.Thread(target=feed)
            feeder.start()
            stdout, stderr = program.stdout.read(), program.stderr.read()
            program.wait(timeout=120)
            feeder.join()
            return subprocess.CompletedProcess(COMMAND, program.returncode, stdout, stderr)

    def test_closed_pipe_with_sigpipe_at_its_default_ends_as_any_command(self):
        s = self.start_faulty(prepare=lambda: self.to_closed_pipe(signal.SIG_DFL))
        status = s.wait_exit()
        self.assertTrue(os.WIFSIGNALED(status))
        self.assertEqual(os.WTERMSIG(status), signal.SIGPIPE)
        self.assert_mode_restored(s)


@unittest.skipIf(os.environ.get("FURNITURE_RUNNER"), "a runner such as valgrind delivers stop signals itself")
class JobControl(Case):
    def test_stopped_at_a_wait_the_terminal_is_put_back_and_taken_up_again(self):
        s = self.start(job_control="foreground", answers="kitty")
        s.expect(MENU)
        s.wait_for_mode(raw=True)
        s.wait_for_written(DISAMBIGUATE)  # the wait has set its keyboard mode too
        s.signal(signal.SIGTSTP)
        s.wait_until_stopped()
        self.assert_mode_restored(s)
        s.drain()
        self.assertTrue(s.written.endswith(DISAMBIGUATE + POP), repr(s.written[-20:]))
        s.fg()
        s.wait_for_mode(raw=True)
        s.drain()
        self.assertTrue(s.written.endswith(POP + PUSH + DISAMBIGUATE), repr(s.written[-20:]))
        s.press(b"k")
        s.enter_line("1")
        s.expect(LENGTH)
        self.assertEqual(s.written.count(PUSH), 2)

    def test_stops_at_a_wait_and_at_a_read_keep_the_keyboard_modes_balanced(self):
        # A terminal without the protocol is sent none of it, stopped or not.
        for answers, pairs in [("kitty", 3), ("xterm", 0)]:
            with self.subTest(answers):
                s = self.start(job_control="foreground", answers=answers)
                s.wait_for_mode(raw=True)
                if pairs:
                    s.wait_for_written(DISAMBIGUATE)
                s.signal(signal.SIGTSTP)  # at the wait (Ctrl+Z there is a key)
                s.wait_until_stopped()
                s.fg()
                s.press(b"k")
                self.ctrl_z_at_the_read_then_fg(s)
                s.type(b"3" + ENTER)
                s.press(b"k")
                s.enter_line("no")
                self.assertEqual(s.wait_exit(), 0)
                stack = re.findall("|".join(map(re.escape, (PUSH, POP))), s.written)
                self.assertEqual(stack, [PUSH, POP] * pairs, "each stop pops the mode it pushed, each fg pushes it")
                self.assert_mode_restored(s)
                s.close()

    def test_a_stop_at_the_very_end_of_a_wait_leaves_line_input_and_classic_keys_after_fg(self):
        # SIGTSTP raised in the program right after the wait has put line
        # input back, before the wait is over: after fg the read that follows
        # must have line input and kitty's classic keys, not the wait's.
        if not dynamically_linked(BINARY):
            self.skipTest("limitation: a static program takes no preloaded library")
        s = self.start(job_control="foreground", answers="kitty",
                       env={"LD_PRELOAD": os.environ["FURNITURE_STOP_SHIM"], "FURNITURE_STOP_AT_LINE_INPUT": "1"})
        s.expect(MENU)
        s.wait_for_written(DISAMBIGUATE)
        s.press(b"k")  # the replies came, so the terminal's first switch back is the wait's
        s.wait_until_stopped()
        self.assert_mode_restored(s)
        s.fg()
        s.wait_until_reading_input()
        self.assert_mode_restored(s)
        s.drain()
        keyboard = re.findall("|".join(map(re.escape, KEYBOARD_MODES)), s.written)
        self.assertEqual(keyboard[-1], PUSH, "the program's mode pushed again, with classic keys")
        s.enter_line("1")
        s.expect(LENGTH)

    def test_after_a_stop_at_a_wait_the_wait_has_exactly_its_raw_mode_again(self):
        s = self.start(job_control="foreground")
        s.wait_for_mode(raw=True)
        raw = s.mode()
        s.signal(signal.SIGTSTP)
        s.wait_until_stopped()
        self.assert_mode_restored(s)
        s.fg()
        s.wait_for_mode(raw=True)
        self.assertEqual(s.mode(), raw)  # every flag and character, not only line input off
        s.press(b"k")
        s.enter_line("3")
        s.expect(WRONG)

    def test_ended_at_a_wait_taken_up_after_a_stop_the_terminal_is_put_back(self):
        s = self.start(job_control="foreground")
        s.wait_for_mode(raw=True)
        s.signal(signal.SIGTSTP)
        s.wait_until_stopped()
        s.fg()
        s.wait_for_mode(raw=True)
        s.signal(signal.SIGTERM)
        self.assertEqual(os.WTERMSIG(s.wait_exit()), signal.SIGTERM)
        self.assert_mode_restored(s)

    def test_ended_while_stopped_its_mode_is_popped_once(self):
        # kill %1 at a stopped job: SIGTERM, then SIGCONT. What the stop put
        # back is not put back again on the way out.
        s = self.start(job_control="foreground", answers="kitty")
        s.wait_for_mode(raw=True)
        s.wait_for_written(DISAMBIGUATE)
        s.signal(signal.SIGTSTP)
        s.wait_until_stopped()
        s.signal(signal.SIGTERM)
        s.signal(signal.SIGCONT)
        self.assertEqual(os.WTERMSIG(s.wait_exit()), signal.SIGTERM)
        self.assertEqual(re.findall("|".join(map(re.escape, (PUSH, POP))), s.written), [PUSH, POP])
        self.assert_mode_restored(s)

    def test_a_job_that_cannot_stop_keeps_the_signals_ignored_and_finishes_from_a_fifo(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        fifo = os.path.join(folder, "order")
        os.mkfifo(fifo)

        def unstoppable():  # as nohup and a shell's `&` without job control leave a job
            for number in (signal.SIGTTIN, signal.SIGTTOU, signal.SIGHUP, signal.SIGINT):
                signal.signal(number, signal.SIG_IGN)
            os.dup2(os.open(fifo, os.O_RDWR), 0)  # a writer of its own: no end of input before the order

        s = self.start(job_control="background", prepare=unstoppable)
        with open(fifo, "w") as order:
            s.wait_until_reading_input()  # waiting for the FIFO, not stopped
            self.assertFalse(s.stopped())
            with open(f"/proc/{s.program_pid}/status") as status:
                ignored = int(re.search(r"^SigIgn:\s*([0-9a-f]+)$", status.read(), re.M).group(1), 16)
            for number in (signal.SIGTTIN, signal.SIGTTOU, signal.SIGHUP, signal.SIGINT):
                self.assertTrue(ignored & 1 << (number - 1), number.name)
            order.write("1\n10 20 30\n4\nred\n25\nno\n")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.screen.endswith(CHAIR_SHOWN + CONTINUE + "\nno"), repr(s.screen))
        self.assert_mode_restored(s)

    def test_stopped_and_continued_while_waiting_for_non_blocking_input(self):
        s = self.start(job_control="foreground", prepare=StreamFaults.non_blocking_input)
        s.press(b"k")
        s.wait_for_mode(raw=False)
        s.wait_until_reading_input(waiting=True)
        s.type(b"\x1a")  # Ctrl+Z at the read
        s.wait_until_stopped()
        s.fg()
        # Back at the same select, asleep, not spinning on a failed wait.
        s.wait_until_reading_input(waiting=True)
        s.enter_line("3")
        s.expect(WRONG)
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)

    def test_hung_up_as_it_learns_whether_it_may_take_a_terminal_that_cannot_say_it_ends_with_status_1(self):
        # As the first process of a PID namespace of its own, its job's
        # foreground lies outside, where tcgetpgrp cannot see it: the program
        # learns whether the terminal is its job's by reading and setting the
        # terminal's mode. Hung up right there, nothing is left to keep from
        # anyone: it goes on, and its first write fails.
        if not dynamically_linked(BINARY):
            self.skipTest("limitation: a static program takes no preloaded library")
        unshare = ["unshare", "-Urpf", "--mount-proc"]
        if subprocess.run(unshare + ["true"], capture_output=True).returncode != 0:
            self.skipTest("unshare cannot make a user and PID namespace here")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        held = os.path.join(folder, "held")
        os.mkfifo(held)
        s = self.start(job_control="foreground", command=unshare + COMMAND,
                       prepare=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN),
                       env={"LD_PRELOAD": os.environ["FURNITURE_PAUSE_SHIM"], "FURNITURE_PAUSE_FIFO": held,
                            "FURNITURE_PAUSE_AT_MODE_READ": "1"})
        release = os.open(held, os.O_WRONLY)  # once it is about to read the terminal's mode
        s.hang_up()
        os.close(release)
        status = s.wait_exit(timeout=20)
        self.assertTrue(os.WIFEXITED(status), status)
        self.assertEqual(os.WEXITSTATUS(status), 1)

    @staticmethod
    def ctrl_z_at_the_read_then_fg(s):
        s.wait_until_reading_input()
        s.type(b"\x1a")  # Ctrl+Z at the read
        s.wait_until_stopped()
        s.fg()
        s.wait_until_reading_input()

    def test_stopped_at_a_read_the_line_is_read_as_before_after_fg(self):
        s = self.start(job_control="foreground")
        s.press(b"k")
        self.ctrl_z_at_the_read_then_fg(s)
        self.assert_mode_restored(s)  # line input, with echo
        s.type(b"3" + ENTER)
        s.expect("3\n" + WRONG)

    def test_stopped_while_writing_to_a_full_pipe_loses_nothing(self):
        # Before any wait; with a dumb terminal, also before anything was asked.
        for env in [{}, {"TERM": "dumb"}]:
            with self.subTest(**env):
                reader, writer = os.pipe()
                self.addCleanup(os.close, reader)
                filler = b"x" * fcntl.fcntl(writer, fcntl.F_GETPIPE_SZ)
                os.write(writer, filler)  # full: the menu's write blocks

                s = self.start(job_control="foreground", prepare=lambda writer=writer: os.dup2(writer, 1), env=env)
                os.close(writer)
                s.wait_until_writing_output()
                s.signal(signal.SIGTSTP)  # the blocked write is interrupted
                s.wait_until_stopped()
                s.fg()
                s.wait_until_writing_output()
                self.assert_mode_restored(s)  # no wait's mode taken up: there was none
                received = b""
                while len(received) < len(filler) + len(MENU):  # the menu comes in two writes
                    received += os.read(reader, 65536)
                self.assertEqual(received, filler + MENU.encode())
                s.press(b"k")
                s.enter_line("3")
                s.press(b"k")
                s.enter_line("no")
                self.assertEqual(s.wait_exit(), 0)
                s.close()

    def test_stopped_before_the_first_wait_the_keys_taken_up_are_classic(self):
        # Before the first wait nothing of kitty's keyboard mode is set, nor,
        # after a stop there, taken up: the replies are read by the wait, and
        # the quiet spell they were awaited in is over once the shell has had
        # the terminal.
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        filler = b"x" * fcntl.fcntl(writer, fcntl.F_GETPIPE_SZ)
        os.write(writer, filler)  # full: the menu's write blocks
        s = self.start(job_control="foreground", answers="kitty", prepare=lambda: os.dup2(writer, 1))
        os.close(writer)
        s.wait_until_writing_output()
        s.signal(signal.SIGTSTP)
        s.wait_until_stopped()
        s.fg()
        s.wait_until_writing_output()
        s.drain()
        self.assertEqual(re.findall("|".join(map(re.escape, KEYBOARD_MODES)), s.written), [])
        self.assert_mode_restored(s)
        received = b""
        while len(received) < len(filler) + len(MENU):
            received += os.read(reader, 65536)
        s.press(b"k")
        s.enter_line("3")
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(re.findall("|".join(map(re.escape, KEYBOARD_MODES)), s.written),
                         [PUSH, DISAMBIGUATE, CLASSIC, DISAMBIGUATE, CLASSIC, POP])

    def test_started_in_the_background_it_stops_until_brought_to_the_foreground(self):
        s = self.start(job_control="background")
        s.wait_until_stopped()
        self.assertTrue(s.quiet_for(0.2))
        self.assertEqual(s.written, "")  # neither the screen nor the keyboard touched from the background
        s.fg()
        s.expect(MENU)
        s.press(b"k")
        s.enter_line("3")
        s.press(b"k")
        s.enter_line("no")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.screen, CLEAR + MENU + "3\n" + WRONG + CONTINUE + "no\n\nno")
        self.assert_mode_restored(s)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ScreenInAnEmulator(Case):
    def test_screen_is_cleared_and_the_menu_starts_on_the_second_line(self):
        server = f"furniture-test-{os.getpid()}"
        tmux = ["tmux", "-L", server, "-f", "/dev/null"]
        self.addCleanup(subprocess.run, tmux + ["kill-server"], capture_output=True)
        script = "for i in $(seq 40); do echo old text $i; done; exec " + shlex.join(COMMAND)
        subprocess.run(tmux + ["new-session", "-d", "-x", "60", "-y", "20", "sh", "-c", script], check=True,
                       env=dict(os.environ, TERM="xterm"))
        deadline = time.monotonic() + 10
        screen = []
        while time.monotonic() < deadline:
            screen = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout.split("\n")
            if MENU.splitlines()[-1] in screen:
                break
            time.sleep(0.05)
        self.assertEqual(screen[:3], MENU.splitlines())
        self.assertFalse(any("old text" in line for line in screen), screen)
        cursor = subprocess.run(tmux + ["display", "-p", "#{cursor_x},#{cursor_y}"], capture_output=True,
                                text=True).stdout.strip()
        self.assertEqual(cursor, "0,3")


if __name__ == "__main__":
    unittest.main()
