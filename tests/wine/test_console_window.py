"""The Windows build in Wine's own console window (wineconsole) on a virtual
X display, keys pressed as X key events: the console makes the key records
from the X keyboard, as Windows' console makes them from a real one. The
tests in test_windows.py inject records or type bytes on a pseudo-terminal
instead, which Wine turns into records by rules of its own.

What Wine 8.0 cannot deliver is typed all the same: Ctrl+Break, where the
test reports Skipped with the reason while Wine behaves as measured, so that
a Wine that delivers it runs the check. Closing the window needs a window
manager to send the close, and Alt with keypad digits Num Lock on, which
Xvfb leaves off; both stay with the injected records of console_test.cc."""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from dialogue_texts import (BOOKSHELF_ASKED, BOOKSHELF_SHOWN, CHAIR_ASKED, CHAIR_SHOWN, CONTINUE, DIMENSIONS, LENGTH,
                            MENU, WRONG, chair_shown)
from test_windows import BUILD, ENVIRONMENT, WINE, windows_text, written_file
from test_windows import Case as InAFolder  # each test's programs in a folder of its own

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from real_terminal import Display, _poll  # noqa: E402

LIMITATION = "limitation: "  # the start of a skip's reason that CI accepts: Wine cannot do it
BLOCK_CHECK = 1.0  # long enough for a key that ended a wait to show in the output
BOOKSHELF_ORDER = "1 2 3 2 5 40"
ORDER_SHOWN = MENU + BOOKSHELF_ASKED + BOOKSHELF_SHOWN + CONTINUE + "\nno"
display = None


def setUpModule():
    global display
    lacking = [tool for tool in ("Xvfb", "xdotool", "setxkbmap") if not shutil.which(tool)]
    if lacking or not os.access(WINE, os.X_OK) or not os.path.exists(os.path.join(BUILD, "furniture.exe")):
        raise unittest.SkipTest("needs wine64, the Windows build, Xvfb, xdotool and setxkbmap")
    # A Wine session that the tests without a display left running keeps its
    # desktop, made with no display, and no window opens on it: end it first.
    wineserver = os.path.join(os.path.dirname(WINE), "wineserver")
    subprocess.run([wineserver, "-k"], env=ENVIRONMENT, capture_output=True, timeout=60, check=False)
    subprocess.run([wineserver, "-w"], env=ENVIRONMENT, capture_output=True, timeout=60, check=False)
    display = Display(reset=False)  # keeps the layout set below when the last window goes
    # German: AltGr and dead keys. Each Wine process takes the layout in force when it starts.
    subprocess.run(["setxkbmap", "-display", display.name, "de"], check=True)


def tearDownModule():
    if display:
        display.close()


def processes_in(folder):
    """The processes whose working folder is `folder`."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/cwd") == os.path.realpath(folder):
                found.append(int(entry))
        except OSError:
            pass  # gone meanwhile, or not ours to look at
    return found


class ConsoleWindow:
    """cmd running `command_line` in a wineconsole window of its own."""

    def __init__(self, folder, command_line):
        self.folder = folder
        self.env = dict(ENVIRONMENT, DISPLAY=display.name)
        self.earlier = set(self._visible_windows())  # a window left by another test is not this one
        # Wine's own messages, kept to say why a window never came.
        self.log = open(os.path.join(folder, "wineconsole.log"), "w+b")
        self.process = subprocess.Popen([WINE, "wineconsole", "cmd", "/c", command_line], cwd=folder, env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        try:
            self.window = _poll(self._find_window, "the console window", 60)
        except AssertionError as missing:
            self.log.seek(0)
            state = "still running" if self.process.poll() is None else f"ended with {self.process.returncode}"
            written = self.log.read()[-2000:]
            self.close()  # no window left behind for the next test to find
            raise AssertionError(f"{missing}; wineconsole {state}, wrote {written!r}") from None
        self.xdotool("windowfocus", "--sync", self.window)

    def _visible_windows(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=self.env,
                              capture_output=True, text=True).stdout.split()

    def _find_window(self):
        found = [window for window in self._visible_windows() if window not in self.earlier]
        return found[-1] if found else None

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, capture_output=True)

    def press(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def enter_line(self, text):
        self.xdotool("type", "--delay", "30", text)
        self.press("Return")  # typing "\n" would send Linefeed, which ends no line

    def output(self, name="out.txt"):
        return written_file(self.folder, name)

    def expect(self, text, timeout=30):
        wanted = windows_text(text)
        _poll(lambda: self.output().endswith(wanted), f"{wanted!r} at the end of the output", timeout)

    def unchanged_for(self, seconds):
        before = self.output()
        time.sleep(seconds)
        return self.output() == before

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=30):
        _poll(lambda: not self.running(), "the console's end", timeout)

    def close(self):
        """Ends the window and whatever still runs in it: Wine starts cmd and
        the programs in sessions of their own, in the window's folder."""
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        for pid in processes_in(self.folder):
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        _poll(lambda: not processes_in(self.folder), "the end of the window's programs", 30)
        self.log.close()


class Case(InAFolder):
    def start(self):  # in its own window, not on the pseudo-terminal
        """The program between two readings of the console's input mode."""
        window = ConsoleWindow(self.folder, "console_test.exe mode > before.txt & furniture.exe > out.txt"
                                            " & console_test.exe mode > after.txt")
        self.addCleanup(window.close)
        try:
            window.expect(MENU)
        except AssertionError:
            window.close()  # at once: the next window must have the keyboard
            raise
        return window

    def assert_mode_as_before(self, window):
        window.wait_exit()
        before = window.output("before.txt")
        self.assertNotEqual(before, b"")
        self.assertEqual(window.output("after.txt"), before)

    def bookshelf_pass(self, window, keys, special):
        """The first wait takes `keys`; the choice read right after it must
        get 2 alone. The second wait returns at once exactly when the keys
        made a special key."""
        window.press(*keys)
        window.enter_line("2")
        window.expect(MENU + DIMENSIONS + LENGTH)
        window.enter_line(BOOKSHELF_ORDER)
        if special:
            window.expect(BOOKSHELF_SHOWN + CONTINUE)
        else:
            window.expect(BOOKSHELF_SHOWN)
            self.assertTrue(window.unchanged_for(BLOCK_CHECK), "the second wait did not wait")
            window.press("k")
            window.expect(CONTINUE)
        window.enter_line("no")
        window.expect(ORDER_SHOWN)
        self.assert_mode_as_before(window)


class Orders(Case):
    def test_a_chair_order_then_a_bookshelf_order_typed_at_the_keyboard(self):
        w = self.start()
        w.press("k")
        for line in ["1", "10", "20", "30", "4", "red", "25"]:
            w.enter_line(line)
        w.expect(CHAIR_SHOWN)
        w.press("space")
        w.expect(CONTINUE)
        w.enter_line("yes")
        w.expect(CONTINUE + "\nyes" + MENU)
        self.bookshelf_pass(w, ["k"], False)
        self.assertEqual(w.output(), windows_text(MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nyes"
                                                  + ORDER_SHOWN))

    def test_altgr_types_its_character_at_a_read(self):
        w = self.start()
        w.press("k")
        w.enter_line("1")
        for line in ["10", "20", "30", "4"]:
            w.enter_line(line)
        w.xdotool("type", "--delay", "30", "r")
        w.press("ISO_Level3_Shift+q", "t", "Return")  # AltGr+q is @ on a German keyboard
        w.enter_line("25")
        w.expect(chair_shown(10, 20, 30, 4, "r@t", 25))


class KeysAtAWait(Case):
    # Each: the X keys pressed at the first wait, and whether they make a
    # special key (which satisfies the second wait too).
    KEYS = [
        ("letter", ["k"], False),
        ("enter", ["Return"], False),
        ("esc", ["Escape"], False),
        ("ctrl_c", ["ctrl+c"], False),
        ("ctrl_z", ["ctrl+z"], False),
        ("altgr_q", ["ISO_Level3_Shift+q"], False),
        ("dead_circumflex_then_a", ["dead_circumflex", "a"], False),
        ("shift_alone_then_a_letter", ["shift", "k"], False),
        ("ctrl_alone_then_a_letter", ["ctrl", "k"], False),
        ("alt_alone_then_a_letter", ["alt", "k"], False),
        ("up", ["Up"], True),
        ("f1", ["F1"], True),
        ("f12", ["F12"], True),
        ("home", ["Home"], True),
        ("end", ["End"], True),
        ("delete", ["Delete"], True),
        ("insert", ["Insert"], True),
        ("keypad_home_num_lock_off", ["KP_Home"], True),
        ("keypad_end_num_lock_off", ["KP_End"], True),
        ("keypad_delete_num_lock_off", ["KP_Delete"], True),
        ("keypad_insert_num_lock_off", ["KP_Insert"], True),
        ("shift_tab", ["shift+Tab"], True),
        ("ctrl_shift_tab", ["ctrl+shift+Tab"], True),
        ("alt_x", ["alt+x"], True),
        ("alt_enter", ["alt+Return"], True),
    ]

    def test_keys_end_the_waits_they_should_and_reach_no_read(self):
        for name, keys, special in self.KEYS:
            with self.subTest(name):
                w = self.start()
                try:
                    self.bookshelf_pass(w, keys, special)
                    self.assertEqual(w.output(), windows_text(ORDER_SHOWN))
                finally:
                    w.close()  # before the next window, which must have the keyboard


class WhatWineCannotDeliver(Case):
    def test_ctrl_break_at_a_wait_puts_the_mode_back(self):
        w = self.start()
        w.press("ctrl+Break")
        if w.unchanged_for(BLOCK_CHECK) and w.running():
            # Wine 8.0 makes a VK_CANCEL key record of it, which ends no wait.
            w.press("k")
            w.enter_line("3")
            w.expect(WRONG)
            self.skipTest(LIMITATION + "Wine's console raises no CTRL_BREAK_EVENT for Ctrl+Break")
        self.assert_mode_as_before(w)


if __name__ == "__main__":
    unittest.main()
