"""The chair order on terminals that answer the program's questions late or
not at all: sent whole, typed ahead before the program starts, or typed
while the replies are still on their way."""

import io
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import unittest

try:
    import pexpect
except ImportError:  # the suite says so, as for any tool that is not installed
    pexpect = None

from dialogue_texts import (CHAIR_ASKED, CHAIR_PRICE, CHAIR_SHOWN, COLOUR, CONTINUE, DIMENSIONS, HEIGHT, LENGTH, MENU,
                            QUANTITY, TOTAL, WIDTH)
from pty_session import ANSWERS, COMMAND, CLEAR, ENTER, QUERY
from test_furniture import Case
from test_terminal_io import preloading, skip_unless_preloadable

ERASE, WORD_ERASE = "\x7f", "\x17"  # Backspace and Ctrl+W, as the pseudo-terminal has them


def chair_order(colour="red", price="25"):
    """The chair order the tests type (10 x 20 x 30, four red chairs at 25)
    as the program's output and the typing alternate: what it shows, then a
    key for a wait or a line for a read. The colour and the price are typed
    as given, which may put a typo right with the terminal's erase keys."""
    return [("shown", MENU), ("key", "k"), ("line", "1"), ("shown", DIMENSIONS + LENGTH), ("line", "10"),
            ("shown", WIDTH), ("line", "20"), ("shown", HEIGHT), ("line", "30"), ("shown", QUANTITY), ("line", "4"),
            ("shown", COLOUR), ("line", colour), ("shown", CHAIR_PRICE), ("line", price), ("shown", CHAIR_SHOWN),
            ("key", " "), ("shown", CONTINUE), ("line", "no"), ("shown", "\nno")]


ORDER = chair_order()
TYPOS_ERASED = chair_order(colour="ref" + ERASE + "d", price="2x" + WORD_ERASE + "25")
TOTAL_SHOWN = TOTAL + "100"


def typed(order):
    return [step for step in order if step[0] != "shown"]


TYPED = typed(ORDER)


def keys(steps):
    """What the keyboard sends for those keys and lines."""
    return b"".join(text.encode() + (ENTER if kind == "line" else b"") for kind, text in steps)


def echo(steps):
    """What a terminal in line input shows of them as they arrive: every
    key, Enter as a line break, and each character its erase keys take back
    as backspace, blank, backspace (echoe). Ctrl+W takes back, as Linux's
    does, whatever follows the line's last word and then the word, a word
    being letters, digits and underscores."""
    shown, line = "", ""
    for character in keys(steps).decode():
        if character in (ERASE, WORD_ERASE):
            kept = line[:-1] if character == ERASE else re.sub(r"\w*\W*\Z", "", line, flags=re.ASCII)
            shown += "\b \b" * (len(line) - len(kept))
            line = kept
        elif character == "\r":
            shown, line = shown + "\n", ""
        else:
            shown, line = shown + character, line + character
    return shown


def screen_after(ahead, order=ORDER):
    """The screen the order leaves, its questions left out, when its first
    `ahead` keys and lines were typed before the program started: the
    terminal's echo of those, shown as they came, before anything of the
    program's; then from the clear on the program shows none of them again,
    every later line is echoed where it is read, after its prompt, and the
    key of a wait is not echoed at all."""
    shown, count = echo(typed(order)[:ahead]) + CLEAR, 0
    for kind, text in order:
        if kind == "shown":
            shown += text
        else:
            count += 1
            if kind == "line" and count > ahead:
                shown += echo([(kind, text)])
    return shown


AT_PROMPTS = screen_after(0)  # each key at its wait, each line at its read
OWN_OUTPUT = MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nno"  # the program's alone, as to a file


class SentWhole(Case):
    """The whole order in one write, on a terminal that answers nothing."""

    def assert_echoed_once(self, shown, order=ORDER, at_prompts=None):
        """The order's keys and lines all echoed by the terminal as they
        arrived, before the program wrote anything, and then only the
        program's own output; or exactly what the order typed at its prompts
        shows, every line echoed where it is read."""
        echoed = echo(typed(order))
        if not shown.startswith(echoed):
            self.assertEqual(shown, at_prompts or QUERY + screen_after(0, order))
        else:
            self.assertEqual(shown[len(echoed):], QUERY + CLEAR + OWN_OUTPUT)


@unittest.skipIf(pexpect is None, "pexpect is not installed")
class Pexpect(SentWhole):
    """On a bare pseudo-terminal of pexpect's."""

    def spawn(self, command):
        child = pexpect.spawn(command[0], command[1:], env=dict(os.environ, TERM="xterm"), timeout=20)
        child.logfile_read = io.BytesIO()
        self.addCleanup(child.close, force=True)
        return child

    def ended(self, child):
        """The exit status, and all the terminal showed, a line break as "\n"."""
        try:
            child.expect(pexpect.EOF, timeout=20)
        except pexpect.TIMEOUT:
            self.fail("the program never ended; the terminal showed:\n"
                      + repr(child.logfile_read.getvalue().decode(errors="replace")))
        child.close()
        return child.exitstatus, child.logfile_read.getvalue().decode().replace("\r\n", "\n")

    @staticmethod
    def wait_for_mode(child, raw, timeout=20):
        deadline = time.monotonic() + timeout
        while (termios.tcgetattr(child.child_fd)[3] & termios.ICANON == 0) != raw:
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal never went {'raw' if raw else 'back to lines'}")
            time.sleep(0.002)

    def typed_at_the_prompts(self, order):
        """A key once its wait has the terminal raw, a line once the terminal
        reads lines again, each after what comes before it has appeared."""
        child = self.spawn(COMMAND)
        for kind, text in order:
            if kind == "shown":
                child.expect_exact(text.replace("\n", "\r\n"))
            else:
                self.wait_for_mode(child, raw=kind == "key")
                child.send(keys([(kind, text)]))
        return self.ended(child)

    def sent_before_the_start(self, order):
        """Sent while a shell has yet to start the program: the terminal
        takes it in, and echoes it, before the program is there."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        gate = os.path.join(folder, "gate")
        os.mkfifo(gate)
        child = self.spawn(["sh", "-c", 'cat "$0" >/dev/null && exec "$@"', gate] + COMMAND)
        child.send(keys(typed(order)))
        child.expect_exact(echo(typed(order)).replace("\n", "\r\n"))
        with open(gate, "w"):
            pass
        return self.ended(child)

    def sent_right_after_the_start(self, order):
        child = self.spawn(COMMAND)
        child.send(keys(typed(order)))
        return self.ended(child)

    def sent_once_the_menu_is_shown(self, order):
        child = self.spawn(COMMAND)
        child.expect_exact(MENU.replace("\n", "\r\n"))
        child.send(keys(typed(order)))
        return self.ended(child)

    def test_an_order_sent_whole_shows_what_it_shows_typed_at_the_prompts(self):
        # The terminal echoes what arrives while it is in line input at once,
        # all of one write together, and nothing that arrives once the program
        # has it raw: that the program echoes itself, line by line, as its reads
        # take it, and edits as the terminal would. The program's own output is
        # the same wherever the echo falls.
        for order_name, order in [("chair_order", ORDER), ("typos_erased", TYPOS_ERASED)]:
            status, at_prompts = self.typed_at_the_prompts(order)
            self.assertEqual(status, 0)
            self.assertEqual(at_prompts, QUERY + screen_after(0, order))
            for name, send, echoed_by_the_terminal in [
                ("before_the_start", self.sent_before_the_start, True),
                ("right_after_the_start", self.sent_right_after_the_start, None),  # either, as the arrival fell
                ("once_the_menu_is_shown", self.sent_once_the_menu_is_shown, False),
            ]:
                with self.subTest(order_name, sent=name):
                    status, shown = send(order)
                    self.assertEqual(status, 0, shown)
                    if echoed_by_the_terminal is not None:
                        self.assertEqual(shown.startswith(echo(typed(order))), echoed_by_the_terminal, shown)
                    self.assert_echoed_once(shown, order, at_prompts)


@unittest.skipUnless(shutil.which("script"), "script is not installed")
class Script(SentWhole):
    """Piped into script, which hands it to the program's terminal."""

    def test_an_order_piped_into_script_ends_with_its_total(self):
        printed = keys(TYPED).decode().replace("\r", "\\r")
        command = f"printf {shlex.quote(printed)} | script -qec {shlex.quote(shlex.join(COMMAND))} /dev/null"
        with subprocess.Popen(["sh", "-c", command], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              start_new_session=True, env=dict(os.environ, TERM="xterm", SHELL="/bin/sh")) as script:
            try:
                output, errors = script.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(script.pid, signal.SIGKILL)
                script.communicate()
                self.fail("the order never ended under script")
        shown = output.decode().replace("\r\n", "\n")
        self.assertEqual(script.returncode, 0, shown)
        self.assertEqual(errors, b"")
        self.assertIn(TOTAL_SHOWN, shown)
        self.assert_echoed_once(shown)


def replies_between(steps, answer=ANSWERS["kitty"]):
    """The terminal's replies with those keys and lines typed between them,
    one behind each reply but the last."""
    pieces = [b"\x1b" + piece for piece in answer.split(b"\x1b") if piece]
    assert len(steps) < len(pieces)
    return b"".join(piece + keys(steps[number:number + 1]) for number, piece in enumerate(pieces[:-1])) + pieces[-1]


class TakingOrders(Case):
    """The order taken on the fake terminal of pty_session.py."""

    def take_order(self, answers, late, pause, ahead, early, carried):
        """The order, its first `ahead` keys and lines typed before the
        program starts, the next `early` at once as their prompts appear, the
        next `carried` sent with the replies, and the rest once all the
        replies have gone out, each key at its wait and each line once the
        terminal reads lines (so too the early ones, on a machine so slow that
        the replies went out before them): it ends with exactly the screen of
        the order typed at its prompts, but for what was typed before the
        start, which the terminal echoed at once."""
        s = self.start_after_typing(TYPED[:ahead], answers=answers, answer_after=late, answer_pause=pause)
        count = 0
        for kind, text in ORDER:
            if kind == "shown":
                s.expect(text)
                continue
            count += 1
            if count <= ahead:
                continue
            if count <= ahead + early and not s.answered:
                s.type(keys([(kind, text)]))  # ahead of the last reply, not gone out yet
                continue
            # The fake terminal answers only as it is read, which an
            # expectation does not do until something is shown.
            s.wait_until(lambda: s.answered, "the terminal never answered")
            if count <= ahead + early + carried:
                continue
            if kind == "key":
                s.press(text.encode())
            else:
                s.enter_line(text)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIn(TOTAL_SHOWN, s.screen)
        self.assertEqual(s.screen, screen_after(ahead))
        s.close()

    def start_after_typing(self, steps, **options):
        """Starts the program once those keys and lines have been typed and
        the terminal has echoed them, as when they are typed while a shell
        is still busy; with none, at once."""
        if not steps:
            return self.start(**options)
        gate, release = os.pipe()
        try:
            s = self.start(prepare=lambda: os.read(gate, 1), **options)
            s.type(keys(steps))
            s.expect(echo(steps))
            os.write(release, b"g")
        finally:
            os.close(gate)
            os.close(release)
        return s


class LateReplies(TakingOrders):
    """A terminal whose replies come late, whole or in pieces, while the
    order is typed: ahead of the program's start, or within the first second."""

    def test_no_late_reply_ends_a_wait_reaches_a_read_or_shows(self):
        # The terminal's replies, how late they come and the pause between
        # their pieces (seconds), and how many of the order's keys and lines
        # are typed before the program starts, then at once as their prompts
        # appear, then between the replies' pieces. The last reply comes 0.8 s
        # after the test has seen the questions, with room to spare before the
        # second after asking, from which on what comes is typing.
        for name, answers, late, pause, ahead, early, between in [
            ("late_300ms_whole_typing_in_the_first_second", "kitty", 0.3, 0, 0, 4, 0),
            ("late_500_to_800ms_in_pieces_across_the_first_wait", replies_between(TYPED[0:2]), 0.5, 0.15, 0, 0, 2),
            ("late_500_to_800ms_in_pieces_across_the_typing", replies_between(TYPED[2:4]), 0.5, 0.15, 0, 2, 2),
            ("late_300ms_whole_typed_ahead_before_the_start", "kitty", 0.3, 0, 4, 0, 0),
            ("late_500_to_800ms_in_pieces_at_the_last_wait_typed_ahead_before_the_start", "kitty", 0.5, 0.15, 8, 0,
             0),
        ]:
            with self.subTest(name):
                self.take_order(answers, late, pause, ahead, early, between)


class NoWaitForReplies(Case):
    def test_with_the_program_s_clock_standing_still_it_waits_for_no_reply(self):
        # On a terminal that answers nothing, with no time passing for the
        # program: a reply may come at any moment, for ever. Had the program
        # waited for the replies, or for the time they may take, before the
        # menu, after the first key or at the end, it would never go on. It
        # edits every line itself, with the terminal raw all along.
        skip_unless_preloadable(self)
        s = self.start(env=preloading(os.environ["FURNITURE_FROZEN_CLOCK"]))
        for kind, text in ORDER:
            if kind == "shown":
                s.expect(text, timeout=20)
            else:
                self.assertTrue(s.in_raw_mode())
                s.type(keys([(kind, text)]))
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertEqual(s.screen, AT_PROMPTS)
        self.assert_mode_restored(s)


class QueuedAsRawInputEnds(TakingOrders):
    """What is typed while the terminal is raw and is still queued when no
    reply can come any more: the edited reads take it, a line at a time, and
    show it, before the terminal's own line input takes over."""

    def test_lines_typed_right_behind_the_last_reply_are_echoed_as_they_are_read(self):
        self.take_order(ANSWERS["kitty"] + keys(TYPED[2:4]), 0.3, 0, 0, 2, 2)

    def test_an_order_sent_whole_at_the_first_wait_once_the_replies_are_in_ends(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        output = os.path.join(folder, "output")
        s = self.start(answers="xterm", stdout_path=output)
        s.wait_for_mode(raw=True)
        s.wait_until(lambda: s.answered, "the terminal never answered")
        s.type(keys(TYPED))
        self.assertEqual(s.wait_exit(), 0)
        with open(output) as program:
            self.assertEqual(program.read(), OWN_OUTPUT)


if __name__ == "__main__":
    unittest.main()
