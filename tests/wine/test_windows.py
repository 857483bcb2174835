"""The Windows build under Wine, on a console that Wine makes from a real
pseudo-terminal: the bytes typed there reach the program as key records."""

import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

from dialogue_texts import (BOOKSHELF_ASKED, BOOKSHELF_PRICE, BOOKSHELF_SHOWN, CHAIR_ASKED, CHAIR_PRICE, CHAIR_SHOWN,
                            COLOUR, CONTINUE, HEIGHT, LENGTH, MENU, QUANTITY, SHELVES, TOTAL, WIDTH, WRONG)

WINE = os.environ.get("FURNITURE_WINE", "/usr/lib/wine/wine64")
CPACK = os.environ.get("FURNITURE_CPACK", "cpack")
BUILD = os.environ.get("FURNITURE_WINDOWS_BUILD", os.path.join(os.path.dirname(__file__), "..", "..",
                                                                "build-windows"))
PREFIX = os.path.join(os.path.abspath(BUILD), "wineprefix")
ENVIRONMENT = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=PREFIX, WINEDLLOVERRIDES="mscoree,mshtml=",
                   TERM="xterm")

UP = b"\x1b[A"
BLOCK_CHECK = 1.0  # Wine turns typed bytes into records within this


def written_file(folder, name):
    """What the program has written to the file so far: nothing before it exists."""
    try:
        with open(os.path.join(folder, name), "rb") as written:
            return written.read()
    except FileNotFoundError:
        return b""


def windows_text(text):
    """Text as the program writes it on Windows, where a line break is CR LF."""
    return text.replace("\n", "\r\n").encode()


class WineConsole:
    """`command` run by Wine in `folder` with the pseudo-terminal as its
    console. What it shows there is Wine's painting of the console, so the
    checks read the files the command writes instead."""

    def __init__(self, command, folder, stdout_name=None):
        self.folder = folder
        pid, master = pty.fork()
        if pid == 0:
            try:
                os.chdir(folder)
                if stdout_name:
                    os.dup2(os.open(stdout_name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 1)
                os.execvpe(WINE, [WINE] + command, ENVIRONMENT)
            finally:
                os._exit(127)
        self.pid, self.master = pid, master
        self.status = None

    def _pump(self, timeout):
        """Takes what Wine paints, so that it never blocks writing it."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                os.read(self.master, 65536)
            except OSError:
                time.sleep(timeout)

    def output(self, name):
        return written_file(self.folder, name)

    def expect(self, name, text, timeout=30):
        """Waits until the file `name` ends with `text`."""
        wanted = windows_text(text)
        deadline = time.monotonic() + timeout
        while not self.output(name).endswith(wanted):
            if time.monotonic() > deadline:
                raise AssertionError(f"{name} does not end with {wanted!r}: {self.output(name)[-300:]!r}")
            self._pump(0.05)

    def unchanged_for(self, name, seconds):
        before = self.output(name)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._pump(0.05)
        return self.output(name) == before

    def settle(self, name):
        """Gives the wait that follows `name`'s last text time to take the
        console: Wine's console on a pseudo-terminal shows no input mode, and
        what is typed before the wait has switched it goes to its line
        editor, out of the wait's reach. False if the output moved meanwhile."""
        return self.unchanged_for(name, BLOCK_CHECK)

    def type(self, data):
        os.write(self.master, data)

    def enter_line(self, line):
        self.type(line.encode() + b"\r")

    def wait_exit(self, timeout=60):
        deadline = time.monotonic() + timeout
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
            elif time.monotonic() > deadline:
                raise AssertionError("the program did not end")
            else:
                self._pump(0.05)
        return self.status

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)


def setUpModule():
    if not (os.access(WINE, os.X_OK) and os.path.exists(os.path.join(BUILD, "furniture.exe"))):
        raise unittest.SkipTest("needs wine64 and the Windows build")
    # The first start makes Wine's prefix, which takes a few seconds.
    subprocess.run([WINE, "cmd", "/c", "exit"], env=ENVIRONMENT, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)


class Case(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="furniture-wine-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for program in ("furniture.exe", "console_test.exe"):
            shutil.copy(os.path.join(BUILD, program), self.folder)

    def start(self, command_line):
        """Runs a command line of cmd's, as a person at a Windows prompt would."""
        console = WineConsole(["cmd", "/c", command_line], self.folder)
        self.addCleanup(console.close)
        return console

    def chair_order(self, console, name):
        console.enter_line("1")
        for line, asked in [("10", LENGTH), ("20", WIDTH), ("30", HEIGHT),
                            ("4", QUANTITY), ("red", COLOUR),
                            ("25", CHAIR_PRICE)]:
            console.expect(name, asked)
            console.enter_line(line)


class Orders(Case):
    def test_a_chair_and_a_bookshelf_byte_for_byte_with_the_mode_as_before(self):
        c = self.start("console_test.exe mode > before.txt & furniture.exe > out.txt"
                       " & console_test.exe mode > after.txt")
        c.expect("out.txt", MENU)
        self.assertTrue(c.settle("out.txt"), "the first wait went on without a key")
        c.type(UP)  # satisfies this wait and the one after the chair's details
        self.chair_order(c, "out.txt")
        c.expect("out.txt", CHAIR_SHOWN + CONTINUE)
        c.enter_line("yes")
        c.expect("out.txt", MENU)
        self.assertTrue(c.settle("out.txt"))
        c.type(b"k")
        c.enter_line("2")
        for line, asked in [("1", LENGTH), ("2", WIDTH), ("3", HEIGHT),
                            ("2", QUANTITY), ("5", SHELVES),
                            ("40", BOOKSHELF_PRICE)]:
            c.expect("out.txt", asked)
            c.enter_line(line)
        c.expect("out.txt", BOOKSHELF_SHOWN)
        self.assertTrue(c.unchanged_for("out.txt", BLOCK_CHECK), "the second wait went on without a key")
        c.type(b" ")
        c.expect("out.txt", CONTINUE)
        c.enter_line("no")
        self.assertEqual(c.wait_exit(), 0)
        self.assertEqual(c.output("out.txt"),
                         windows_text(MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nyes" + MENU +
                                      BOOKSHELF_ASKED + BOOKSHELF_SHOWN + CONTINUE + "\nno"))
        self.assertNotEqual(c.output("before.txt"), b"")
        self.assertEqual(c.output("after.txt"), c.output("before.txt"))

    def test_a_colour_beyond_ascii_comes_back_in_the_consoles_code_page(self):
        c = self.start("chcp > page.txt & furniture.exe > out.txt")
        c.expect("out.txt", MENU)
        self.assertTrue(c.settle("out.txt"))
        c.type(b"k")
        c.enter_line("1 1 2 3 4")
        c.expect("out.txt", COLOUR)
        c.enter_line("gr\u00fcn")  # typed on the terminal in UTF-8
        c.expect("out.txt", CHAIR_PRICE)
        c.enter_line("5")
        c.expect("out.txt", TOTAL + "20")
        c.type(b"k")
        c.expect("out.txt", CONTINUE)
        c.enter_line("no")
        self.assertEqual(c.wait_exit(), 0)
        page = c.output("page.txt").decode().split(":")[-1].strip()
        self.assertIn("\r\nThe colour is :".encode() + "gr\u00fcn".encode(f"cp{page}") + b"\r\n",
                      c.output("out.txt"))

    def test_input_from_a_file_and_the_waits_still_wait_for_the_keyboard(self):
        with open(os.path.join(self.folder, "order.txt"), "wb") as order:
            order.write(b"1\r\n10 20 30\r\n4\r\nred\r\n25\r\nno\r\n")
        c = self.start("furniture.exe < order.txt > out.txt")
        c.expect("out.txt", MENU)
        self.assertTrue(c.settle("out.txt"), "the first wait went on without a key")
        c.type(b"q")
        c.expect("out.txt", CHAIR_SHOWN)
        self.assertTrue(c.unchanged_for("out.txt", BLOCK_CHECK), "the second wait went on without a key")
        c.type(b"q")
        self.assertEqual(c.wait_exit(), 0)
        self.assertEqual(c.output("out.txt"), windows_text(MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nno"))

    def test_ctrl_c_typed_at_a_wait_is_a_key_and_at_a_read_ends_the_program(self):
        # Wine raises typed Ctrl+C as a console event whatever the input mode.
        # Not under cmd: Wine's cmd and its start.exe end on that event, and
        # the console with them.
        c = WineConsole(["furniture.exe"], self.folder, stdout_name="out.txt")
        self.addCleanup(c.close)
        c.expect("out.txt", MENU)
        self.assertTrue(c.settle("out.txt"))
        c.type(b"\x03")
        self.assertTrue(c.unchanged_for("out.txt", BLOCK_CHECK), "the program went on without a choice")
        c.enter_line("3")
        c.expect("out.txt", WRONG)
        self.assertTrue(c.settle("out.txt"))  # before the second wait has the console, Ctrl+C would end it
        c.type(b"\x03")
        c.expect("out.txt", CONTINUE)
        c.type(b"\x03")  # at the read of the answer, Ctrl+C ends the program as usual
        c.wait_exit()
        self.assertEqual(c.output("out.txt"), windows_text(MENU + WRONG + CONTINUE))

    def test_without_a_console_nothing_is_cleared_and_no_wait_waits(self):
        order = b"1\r\n10 20 30\r\n4\r\nred\r\n25\r\nno\r\n"
        # No standard stream on a terminal: Wine makes no console.
        done = subprocess.run([WINE, "furniture.exe"], cwd=self.folder, env=ENVIRONMENT, input=order,
                              capture_output=True, start_new_session=True, timeout=60, check=False)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, windows_text(MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nno"))

    def test_a_full_disk_ends_the_program_with_one_line_on_standard_error(self):
        with open(os.devnull, "rb") as nothing, open("/dev/full", "wb") as full:
            done = subprocess.run([WINE, "furniture.exe"], cwd=self.folder, env=ENVIRONMENT, stdin=nothing,
                                  stdout=full, stderr=subprocess.PIPE, start_new_session=True, timeout=60,
                                  check=False)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"furniture: cannot write standard output: No space left on device\r\n")


class ConsoleRecords(unittest.TestCase):
    def test_records_put_into_the_console_and_the_clear(self):
        folder = tempfile.mkdtemp(prefix="furniture-wine-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(os.path.join(BUILD, "console_test.exe"), folder)
        c = WineConsole(["console_test.exe"], folder, stdout_name="checks.txt")
        self.addCleanup(c.close)
        status = c.wait_exit()
        checks = c.output("checks.txt").decode()
        self.assertNotIn("FAILED", checks)
        self.assertIn("ok clear: every cell blank", checks)
        self.assertIn("ok echo: the console shows the word's controls in caret notation", checks)
        self.assertIn("ok ctrl_c_event: taken as the wait's key", checks)
        self.assertIn("ok ctrl_break_event: ended the program at the wait, not as its key", checks)
        self.assertEqual(status, 0, checks)


class Launcher(unittest.TestCase):
    """scripts/wine.sh, the way doc/packaging.md gives to start the Windows build."""

    SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "wine.sh")

    def shown(self, environment):
        """What the launcher shows on a terminal up to the menu's end."""
        pid, master = pty.fork()
        if pid == 0:
            try:
                os.execvpe("bash", ["bash", self.SCRIPT], environment)
            finally:
                os._exit(127)
        shown = b""
        try:
            deadline = time.monotonic() + 120
            while MENU.splitlines()[-1].encode() not in shown:
                self.assertLess(time.monotonic(), deadline, f"no menu; shown: {shown[-500:]!r}")
                if select.select([master], [], [], 1)[0]:
                    shown += os.read(master, 65536)
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(master)
        return shown

    def test_a_fresh_prefix_shows_the_menu_and_nothing_of_wine(self):
        prefix = tempfile.mkdtemp(prefix="furniture-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        environment = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
        shown = self.shown(dict(environment, WINEPREFIX=os.path.join(prefix, "new"), TERM="xterm"))
        self.assertIn(MENU.splitlines()[1].encode(), shown)  # a line: Wine may draw the rest with escapes
        self.assertNotIn(b"wine", shown.lower())

    def test_the_home_folder_is_left_alone(self):
        home = tempfile.mkdtemp(prefix="furniture-home-")
        self.addCleanup(shutil.rmtree, home, True)
        environment = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
        self.shown(dict(environment, HOME=home, TERM="xterm"))
        self.assertEqual(os.listdir(home), [])


class Package(unittest.TestCase):
    def test_zip_holds_the_program_its_licence_and_manual_and_the_program_runs(self):
        folder = tempfile.mkdtemp(prefix="furniture-zip-")
        self.addCleanup(shutil.rmtree, folder, True)
        subprocess.run([CPACK, "-G", "ZIP", "-B", folder], cwd=BUILD, check=True, capture_output=True, timeout=120)
        [archive] = [name for name in os.listdir(folder) if name.endswith(".zip")]
        with zipfile.ZipFile(os.path.join(folder, archive)) as package:
            names = {os.path.basename(name) for name in package.namelist()}
            self.assertEqual(names, {"furniture.exe", "LICENSE.txt", "furniture.html"})
            top = os.path.commonpath(package.namelist())
            package.extractall(folder)
        unpacked = os.path.join(folder, top)
        with open(os.path.join(unpacked, "LICENSE.txt"), "rb") as licence:
            text = licence.read()
        self.assertTrue(text.startswith(b"MIT License\r\n\r\nCopyright (c) 2026 The furniture developers\r\n\r\nPermission is hereby"))
        self.assertNotIn(b"\n ", text)
        with open(os.path.join(unpacked, "furniture.html"), encoding="utf-8") as manual:
            self.assertIn(CONTINUE.strip(), manual.read())
        with open(os.path.join(unpacked, "order.txt"), "wb") as order:
            order.write(b"2\r\n1 2 3 2 5 40\r\nno\r\n")
        c = WineConsole(["cmd", "/c", "furniture.exe < order.txt > out.txt"], unpacked)
        self.addCleanup(c.close)
        c.expect("out.txt", MENU)
        self.assertTrue(c.settle("out.txt"))
        c.type(b"k")
        c.expect("out.txt", BOOKSHELF_SHOWN)
        c.type(b"k")
        self.assertEqual(c.wait_exit(), 0)
        self.assertEqual(c.output("out.txt"), windows_text(MENU + BOOKSHELF_ASKED + BOOKSHELF_SHOWN + CONTINUE + "\nno"))


if __name__ == "__main__":
    unittest.main()
