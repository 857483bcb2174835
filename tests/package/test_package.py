"""The program as installed from source and as a Debian package."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from dialogue_texts import CHAIR_ASKED, CHAIR_SHOWN, CONTINUE, MENU

BUILD = os.environ.get("FURNITURE_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build-gcc"))
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
MANUAL = os.path.join(SOURCE, "doc", "furniture.1")
INSTALLED = {"bin/furniture", "share/man/man1/furniture.1.gz", "share/doc/furniture/copyright",
             "share/doc/furniture/changelog.gz"}
ORDER = "1\n10 20 30\n4\nred\n25\nno\n"
SHOWN = MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nno"


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options)


def project_version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)


def files_below(root):
    return {os.path.relpath(os.path.join(folder, name), root) for folder, _, names in os.walk(root) for name in names}


def order_without_terminal(binary):
    return subprocess.run([binary], input=ORDER, capture_output=True, text=True, start_new_session=True, timeout=20)


class InstallFromSource(unittest.TestCase):
    def test_installs_the_program_and_its_manual_and_runs_an_order(self):
        with tempfile.TemporaryDirectory() as prefix:
            run("cmake", "--install", BUILD, "--prefix", prefix)
            self.assertEqual(files_below(prefix), INSTALLED)
            done = order_without_terminal(os.path.join(prefix, "bin", "furniture"))
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, SHOWN, ""))


class Manual(unittest.TestCase):
    @unittest.skipUnless(shutil.which("mandoc"), "mandoc is not installed")
    def test_mandoc_finds_nothing_to_warn_about(self):
        done = subprocess.run(["mandoc", "-Tlint", "-W", "warning", MANUAL], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_groff_renders_it_without_warnings(self):
        done = run("groff", "-ww", "-man", "-Tutf8", MANUAL)
        self.assertEqual(done.stderr, "")
        self.assertIn("price a purchase of chairs or bookshelves", done.stdout)


class BuiltPackage(unittest.TestCase):
    """The Debian package, made afresh for the class's tests."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        run("cpack", "-B", cls.folder, cwd=BUILD)
        architecture = run("dpkg", "--print-architecture").stdout.strip()
        cls.deb = os.path.join(cls.folder, f"furniture_{project_version()}_{architecture}.deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)


class DebianPackage(BuiltPackage):
    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_holds_exactly_the_binary_the_manual_and_the_copyright(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        files = {line.split()[-1] for line in listing if line.startswith("-")}
        self.assertEqual(files, {"./usr/" + path for path in INSTALLED})

    def test_metadata(self):
        self.assertEqual(self.field("Package"), "furniture")
        self.assertEqual(self.field("Version"), project_version())
        self.assertRegex(self.field("Maintainer"), r".+ <.+>")
        self.assertTrue(self.field("Description").startswith("price a purchase of chairs or bookshelves\n "))
        depends = self.field("Depends")
        for library in ["libc6", "libstdc++6"]:
            self.assertIn(library, depends)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_debian_checker_finds_nothing_but_the_placeholder_maintainer(self):
        # The default maintainer's address is a placeholder by design, and
        # lintian reports unfortified functions whenever no call in the
        # program has a buffer size known when compiling.
        accepted = {"bogus-mail-host", "bogus-mail-host-in-debian-changelog", "hardening-no-fortify-functions"}
        done = subprocess.run(["lintian", "--pedantic", "-I", "--suppress-tags", ",".join(sorted(accepted)),
                               self.deb], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


@unittest.skipUnless(os.environ.get("FURNITURE_SYSTEM_INSTALL") == "1" and os.geteuid() == 0,
                     "installs into the system only when FURNITURE_SYSTEM_INSTALL=1 and run as root")
class SystemInstall(BuiltPackage):
    def test_apt_installs_and_removes_it_cleanly(self):
        run("apt-get", "install", "-y", self.deb)
        try:
            done = order_without_terminal("/usr/bin/furniture")
            self.assertEqual((done.returncode, done.stdout), (0, SHOWN))
            self.assertEqual(run("man", "-w", "furniture").stdout.strip(), "/usr/share/man/man1/furniture.1.gz")
        finally:
            run("apt-get", "remove", "-y", "furniture")
        for path in INSTALLED:
            self.assertFalse(os.path.exists("/usr/" + path), path)


if __name__ == "__main__":
    unittest.main()
