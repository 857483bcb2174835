"""The built program in kitty, xterm, urxvt, konsole, st, pterm and dvtm, keys
pressed at the keyboard, and in xterm.js (VS Code's terminal) in Chromium, keys pressed
as the browser's key events.

kitty speaks its keyboard protocol and is run with the protocol left on
(flags 11: disambiguate, report event types, all keys as escape codes) by an
earlier program; xterm runs with modifyOtherKeys 2; urxvt sends rxvt's own
forms for modified keys; konsole and st take some of the protocol's
sequences for "restore the cursor", so they must be sent none. Standard output goes to a file, so the waits and the
typed lines are all that happen on the terminal itself."""

import json
import signal
import time
import unittest

from dialogue_texts import CHAIR_ASKED, CHAIR_SHOWN, CONTINUE, DIMENSIONS, LENGTH, MENU, TOTAL, WRONG
from real_terminal import BrowserTerminalRun, Display, TerminalRun, missing, missing_browser

CHAIR_ORDER = MENU + CHAIR_ASKED + CHAIR_SHOWN
LEFT_BY_AN_EARLIER_PROGRAM = 11
# Keys pressed with no pause between them, in milliseconds.
AT_ONCE = 1
display = None


def setUpModule():
    global display
    if not missing():
        display = Display()


def tearDownModule():
    if display:
        display.close()


class InTerminal(unittest.TestCase):
    EMULATOR = None
    LEAVE_FLAGS = None

    @classmethod
    def setUpClass(cls):
        lacking = missing(cls.EMULATOR[0])
        if lacking:
            raise unittest.SkipTest("not installed: " + ", ".join(lacking))

    ENV = {}

    def start(self):
        run = TerminalRun(display, self.EMULATOR, leave_flags=self.LEAVE_FLAGS, env=self.ENV)
        self.addCleanup(run.close)
        return run

    def assert_terminal_as_before(self, result):
        for what in ("flags", "mode"):
            self.assertEqual(json.dumps(result["after"][what]), json.dumps(result["before"][what]), what)

    def wrong_number_pass(self, run, first_keys, second_is_free, delay=40):
        """A pass with choice 3: the first wait takes first_keys; the second
        wait returns at once exactly when they made a special key."""
        run.press(*first_keys, delay=delay)
        run.enter_line("3", right_behind=delay == AT_ONCE)
        run.expect(WRONG)
        if second_is_free:
            run.expect(CONTINUE)
        else:
            self.assertTrue(run.quiet_for(0.5), "the second wait did not wait")
            run.press("k")
            run.expect(CONTINUE)

    def finish(self, run):
        run.enter_line("no")
        result = run.result()
        self.assertEqual(result["status"], 0)
        self.assert_terminal_as_before(result)
        return result

    def test_a_whole_chair_order_typed_at_the_keyboard(self):
        run = self.start()
        run.press("k")
        for line in ["1", "10", "20", "30", "4", "red", "25"]:
            run.enter_line(line)
        run.expect(TOTAL + "100")
        run.press("space")
        run.expect(CONTINUE)
        self.finish(run)
        self.assertEqual(run.out, CHAIR_ORDER + CONTINUE + "\nno")

    def test_keys_at_a_wait(self):
        # Each: the keys pressed, and whether they count twice (special).
        for name, keys, special, *delay in self.KEYS:
            with self.subTest(name):
                run = self.start()
                self.wrong_number_pass(run, keys, special, *delay)
                self.finish(run)
                run.close()

    KEYS = [
        ("letter", ["k"], False),
        ("ctrl_c_is_a_key", ["ctrl+c"], False),
        ("alt_x", ["alt+x"], True),
        ("cursor_up", ["Up"], True),
        ("shift_alone_then_a_letter", ["shift", "k"], False),
    ]

    def test_signal_at_a_wait_leaves_the_terminal_as_before(self):
        run = self.start()
        run.expect(MENU)
        run.wait_for_mode(raw=True)
        run.signal(signal.SIGTERM)
        result = run.result()
        self.assertEqual(result["status"], -signal.SIGTERM)
        self.assert_terminal_as_before(result)


class NothingShowsAfter:
    """For terminals without the protocol (kitty here runs with an earlier
    program's flags that report key releases, and Enter's release may come
    after the program has ended)."""

    def test_nothing_of_the_program_shows_after_it(self):
        # The cursor where the program's text left it: after the clear, the
        # echo of the two lines typed (standard output goes to a file). A
        # terminal that took a keyboard-mode sequence for "restore the
        # cursor" would have moved it.
        run = self.start()
        self.wrong_number_pass(run, ["k"], False)
        result = self.finish(run)
        self.assertEqual(result["after"]["cursor"], [3, 1])


@unittest.skipIf(missing("kitty"), "kitty is not installed")
class Kitty(InTerminal):
    EMULATOR = ["kitty", "--config", "NONE", "-o", "confirm_os_window_close=0", "--class", "furniture-test"]
    LEAVE_FLAGS = LEFT_BY_AN_EARLIER_PROGRAM
    KEYS = InTerminal.KEYS + [
        ("esc", ["Escape"], False),
        # With the protocol Esc is a key of its own at once, so the x pressed
        # right after it is not taken with it as Alt+x.
        ("esc_then_x_at_once_are_two_keys", ["Escape", "x"], False, AT_ONCE),
        ("f5", ["F5"], True),
        ("keypad_enter", ["KP_Enter"], False),
    ]

    def test_flags_left_on_by_an_earlier_program_are_in_force_after(self):
        run = self.start()
        self.wrong_number_pass(run, ["k"], False)
        result = self.finish(run)
        self.assertEqual(result["before"]["flags"], LEFT_BY_AN_EARLIER_PROGRAM)

    def test_ctrl_c_at_a_read_still_interrupts(self):
        run = self.start()
        run.press("k")
        run.wait_for_mode(raw=False)
        run._xdotool("key", "ctrl+c")
        result = run.result()
        self.assertEqual(result["status"], -signal.SIGINT)
        self.assert_terminal_as_before(result)


@unittest.skipIf(missing("xterm"), "xterm is not installed")
class XtermModifyOtherKeys(NothingShowsAfter, InTerminal):
    EMULATOR = ["xterm", "-xrm", "XTerm*modifyOtherKeys: 2", "-e"]


@unittest.skipIf(missing("urxvt"), "rxvt-unicode is not installed")
class Urxvt(NothingShowsAfter, InTerminal):
    EMULATOR = ["urxvt", "-e"]
    KEYS = InTerminal.KEYS + [
        ("shift_up", ["shift+Up"], True),
        ("ctrl_up", ["ctrl+Up"], True),
        ("shift_delete", ["shift+Delete"], True),
        ("f1", ["F1"], True),
    ]


@unittest.skipIf(missing("konsole"), "konsole is not installed")
class Konsole(NothingShowsAfter, InTerminal):
    EMULATOR = ["konsole", "--nofork", "--separate", "--hide-menubar", "--hide-tabbar", "-p", "TerminalColumns=80",
                "-p", "TerminalRows=24", "-p", "BlinkingCursorEnabled=false", "-e"]
    ENV = {"QT_QPA_PLATFORM": "xcb"}  # with a runtime and configuration folder of its own, made by the run


@unittest.skipIf(missing("stterm"), "stterm is not installed")
class St(NothingShowsAfter, InTerminal):
    EMULATOR = ["stterm", "-g", "80x24+0+0", "-e"]


PUTTY_FUNCTION_KEYS = [f"F{number}" for number in range(1, 13)]


def pterm(function_keys):
    """pterm with PuTTY's setting of its function keys: 0 ESC [ n ~, 4 VT100+, 5 SCO."""
    return ["pterm", "-geometry", "80x24", "-xrm", f"LinuxFunctionKeys: {function_keys}", "-e"]


@unittest.skipIf(missing("pterm"), "pterm is not installed")
class Pterm(NothingShowsAfter, InTerminal):
    """PuTTY's own terminal, with the terminal and keyboard code of PuTTY on
    Windows, in its default keyboard mode."""
    EMULATOR = pterm(0)
    SPECIAL_KEYS = PUTTY_FUNCTION_KEYS + ["Insert"]

    def test_each_function_key_ends_two_waits_and_leaves_nothing_for_the_reads(self):
        # Each key at the wait before the question to continue, the next wait
        # left to its second code: had any byte of it reached the answer,
        # the answer would not be yes and the program would end.
        run = self.start()
        run.press("k")
        run.enter_line("3")
        run.expect(WRONG)
        for key in self.SPECIAL_KEYS:
            with self.subTest(key):
                run.press(key)
                run.expect(CONTINUE)
                run.enter_line("yes")
                run.expect(MENU)
                run.enter_line("3")  # the first wait has returned the key's second code
                run.expect(WRONG)
        run.press("k")
        run.expect(CONTINUE)
        self.finish(run)
        self.assertEqual(run.out, MENU + WRONG + (CONTINUE + "\nyes" + MENU + WRONG) * len(self.SPECIAL_KEYS)
                         + CONTINUE + "\nno")


class PtermVt100Plus(Pterm):
    EMULATOR = pterm(4)  # F5-F12 ESC O T to ESC O [


class PtermSco(Pterm):
    EMULATOR = pterm(5)  # F1-F12 ESC [ M to ESC [ X, Insert ESC [ L
    # F3 is ESC [ O, byte for byte the focus-out report, and is read as that.
    SPECIAL_KEYS = [key for key in Pterm.SPECIAL_KEYS if key != "F3"]
    KEYS = InTerminal.KEYS + [("f3_is_read_as_focus_out", ["F3", "k"], False)]


@unittest.skipIf(missing("xterm", "dvtm"), "xterm or dvtm is not installed")
class DvtmInXterm(InTerminal):
    """dvtm's own terminal, inside xterm: it answers the cursor report, and
    neither kitty's question nor the device attributes."""
    EMULATOR = ["xterm", "-xrm", "XTerm*metaSendsEscape: true", "-e", "sh", "-c", 'exec dvtm "$*"', "dvtm"]

    def test_a_key_soon_after_the_start_ends_the_first_wait_at_once(self):
        run = self.start()
        run.wait_for_mode(raw=True)
        time.sleep(0.2)  # within the second a late reply from a silent terminal may take
        run.press("k")
        pressed = time.monotonic()
        run.wait_for_mode(raw=False)
        self.assertLess(time.monotonic() - pressed, 0.5)
        run.enter_line("3")
        run.expect(WRONG)
        run.press("k")
        self.finish(run)
        self.assertEqual(run.out, MENU + WRONG + CONTINUE + "\nno")


class InBrowser(NothingShowsAfter, InTerminal):
    """xterm.js in Debian's Chromium; PACKAGE names its version's folder."""
    PACKAGE = None
    KITTY = False
    KEYS = InTerminal.KEYS + [
        ("esc", ["Escape"], False),
        ("f5", ["F5"], True),
        ("ctrl_up", ["ctrl+Up"], True),
        ("home", ["Home"], True),
        ("backspace", ["BackSpace"], False),
    ]

    @classmethod
    def setUpClass(cls):
        lacking = missing_browser(cls.PACKAGE)
        if lacking:
            raise unittest.SkipTest("not installed: " + ", ".join(lacking))

    def start(self, **options):
        run = BrowserTerminalRun(self.PACKAGE, kitty=self.KITTY, leave_flags=self.LEAVE_FLAGS, **options)
        self.addCleanup(run.close)
        return run

    def test_nothing_of_a_key_reaches_the_read_after_it(self):
        for name, keys, _, *delay in self.KEYS:
            if "two_keys" in name:
                continue  # the second key is typing, the read's
            with self.subTest(name):
                run = self.start()
                run.press(*keys, **({"delay": delay[0]} if delay else {}))
                run.enter_line("1")  # a byte of the keys left over would make this no number
                run.expect(DIMENSIONS + LENGTH)
                self.assertEqual(run.out, MENU + DIMENSIONS + LENGTH)
                run.close()

    def test_the_screen_after_the_start_shows_the_menu_alone(self):
        run = self.start(stdout_to_terminal=True)
        run.wait_for_mode(raw=True)
        # The menu may still be on its way through the relay when the mode has switched.
        menu = {"lines": [""] + MENU.strip("\n").split("\n") + [""] * 21,
                "cursor": [4, 1]}  # where the menu's last line break left it
        self.assertEqual(run.screen_once(lambda screen: screen == menu), menu)


@unittest.skipIf(missing_browser("xterm-6.0"), "xterm.js 6.0 is not installed")
class XtermJs60(InBrowser):
    PACKAGE = "xterm-6.0"


@unittest.skipIf(missing_browser("xterm-6.1"), "xterm.js 6.1 is not installed")
class XtermJs61(InBrowser):
    PACKAGE = "xterm-6.1"


@unittest.skipIf(missing_browser("xterm-6.1"), "xterm.js 6.1 is not installed")
class XtermJs61KittyKeyboard(InBrowser):
    """VS Code's terminal with its kitty keyboard option on."""
    PACKAGE = "xterm-6.1"
    KITTY = True
    KEYS = InBrowser.KEYS + [("esc_then_x_at_once_are_two_keys", ["Escape", "x"], False, AT_ONCE)]

    def test_flags_are_as_found_after(self):
        run = self.start()
        self.wrong_number_pass(run, ["k"], False)
        result = self.finish(run)
        self.assertEqual(result["before"]["flags"], 0)  # the protocol is on, at no flags

    def test_esc_ends_a_wait_as_fast_as_a_letter(self):
        # With the protocol Esc is ESC [ 27 u, no prefix of anything: it waits
        # for no Esc delay (25 ms).
        def fastest(key):
            times = []
            for _ in range(3):
                run = self.start()
                run.press(key)
                pressed = time.monotonic()
                run.wait_for_mode(raw=False)
                times.append(time.monotonic() - pressed)
                run.close()
            return min(times)

        self.assertLess(fastest("Escape"), fastest("k") + 0.015)


del InTerminal, InBrowser  # bases, not terminals of their own

if __name__ == "__main__":
    unittest.main()
