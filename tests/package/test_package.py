"""The program as installed from source, as a Debian package and as an RPM package."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

from chair_order import CHAIR_ORDER_SCREEN, take_chair_order
from dialogue_texts import CHAIR_ASKED, CHAIR_SHOWN, CONTINUE, MENU

BUILD = os.environ.get("FURNITURE_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build-gcc"))
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
MANUAL = os.path.join(SOURCE, "doc", "furniture.1")
PROGRAM = {"bin/furniture", "share/man/man1/furniture.1.gz"}
DEBIAN_LICENCE = {"share/doc/furniture/copyright", "share/doc/furniture/changelog.gz"}
RPM_LICENCE = {"share/licenses/furniture/LICENSE"}
INSTALLED = PROGRAM | DEBIAN_LICENCE | RPM_LICENCE
# The build's programs run under an emulator where the preset names one.
RUNNER = shlex.split(os.environ.get("FURNITURE_RUNNER", ""))
ELF_MACHINES = {"amd64": 62, "arm64": 183}
ORDER = "1\n10 20 30\n4\nred\n25\nno\n"
SHOWN = MENU + CHAIR_ASKED + CHAIR_SHOWN + CONTINUE + "\nno"


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options)


def project_version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)


def files_below(root):
    return {os.path.relpath(os.path.join(folder, name), root) for folder, _, names in os.walk(root) for name in names}


def cpack_setting(name):
    with open(os.path.join(BUILD, "CPackConfig.cmake")) as config:
        found = re.search(rf'^set\({name} "(.*)"\)$', config.read(), re.M)
    return found.group(1) if found else None


def elf_machine(path):
    with open(path, "rb") as binary:
        return int.from_bytes(binary.read(20)[18:20], "little")


def order_without_terminal(binary):
    return subprocess.run(RUNNER + [binary], input=ORDER, capture_output=True, text=True, start_new_session=True,
                          timeout=60)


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
        # The target's, where the build is for another machine.
        cls.architecture = (cpack_setting("CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
                            or run("dpkg", "--print-architecture").stdout.strip())
        cls.deb = os.path.join(cls.folder, f"furniture_{project_version()}_{cls.architecture}.deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)


class DebianPackage(BuiltPackage):
    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_holds_exactly_the_binary_the_manual_and_the_copyright(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        files = {line.split()[-1] for line in listing if line.startswith("-")}
        self.assertEqual(files, {"./usr/" + path for path in PROGRAM | DEBIAN_LICENCE})

    def test_its_program_is_this_build_for_its_architecture(self):
        with tempfile.TemporaryDirectory() as unpacked:
            run("dpkg-deb", "-x", self.deb, unpacked)
            packed = os.path.join(unpacked, "usr", "bin", "furniture")
            self.assertEqual(elf_machine(packed), ELF_MACHINES[self.architecture])
            self.assertEqual(elf_machine(packed), elf_machine(os.path.join(BUILD, "furniture")))
            done = order_without_terminal(packed)
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, SHOWN, ""))

    def test_metadata(self):
        self.assertEqual(self.field("Package"), "furniture")
        self.assertEqual(self.field("Architecture"), self.architecture)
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


@unittest.skipUnless(shutil.which("rpmbuild"), "rpmbuild is not installed (Debian: rpm)")
class RpmPackage(unittest.TestCase):
    """The RPM package, made afresh for the class's tests."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        run("cpack", "-G", "RPM", "-B", cls.folder, cwd=BUILD)
        architecture = cpack_setting("CPACK_RPM_PACKAGE_ARCHITECTURE") or os.uname().machine
        cls.rpm = os.path.join(cls.folder, f"furniture-{project_version()}-1.{architecture}.rpm")
        # Another machine's package is unpacked here only to be run under its emulator.
        cls.foreign = ["--ignorearch"] if architecture != os.uname().machine else []

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def query(self, *what):
        return run("rpm", "-qp", *what, self.rpm).stdout

    def test_holds_the_program_its_manual_and_its_licence_where_fedora_keeps_them(self):
        # Beside them, the build-id links that Fedora's packages carry too.
        files = {path for path in self.query("-l").splitlines() if not path.startswith("/usr/lib/.build-id")}
        self.assertEqual(files, {"/usr/" + path for path in PROGRAM | RPM_LICENCE} | {"/usr/share/licenses/furniture"})
        self.assertEqual(self.query("--licensefiles").split(), ["/usr/share/licenses/furniture/LICENSE"])
        with open(os.path.join(SOURCE, "LICENSE")) as licence, tempfile.TemporaryDirectory() as root:
            self.install(root)
            with open(os.path.join(root, "usr/share/licenses/furniture/LICENSE")) as installed:
                self.assertEqual(installed.read(), licence.read())

    def test_metadata_and_changelog(self):
        fields = dict(re.findall(r"^(\w[\w ]*?)\s*: (.*)$", self.query("-i"), re.M))
        self.assertEqual((fields["Name"], fields["Version"], fields["Release"], fields["License"]),
                         ("furniture", project_version(), "1", "MIT"))
        self.assertEqual(fields["Summary"], "Price a purchase of chairs or bookshelves")
        self.assertNotIn("Relocations", {name for name, value in fields.items() if value != "(not relocatable)"})
        self.assertIn("Description :\nAn interactive terminal program: pick chairs or bookshelves", self.query("-i"))
        changelog = self.query("--changelog")
        self.assertRegex(changelog, rf"^\* \w{{3}} \w{{3}} \d\d \d{{4}} .+ <.+> - {re.escape(project_version())}-1\n- ")
        self.assertIn("libstdc++.so.6()(64bit)", self.query("--requires"))

    @unittest.skipUnless(shutil.which("rpmlint"), "rpmlint is not installed")
    def test_checker_with_fedoras_settings_finds_only_what_is_left_to_the_packager(self):
        accepted = {
            "no-signature",  # signing is for whoever publishes the package
            "no-packager-tag",  # so is naming the packager
            "no-url-tag",  # the project has no home address; FURNITURE_HOMEPAGE sets one
            "no-manual-page-for-binary",  # rpmlint 2.4 says so whatever the package holds
        }
        done = subprocess.run(["rpmlint", "-c", os.path.join(SOURCE, "tests", "package", "rpmlint.toml"), self.rpm],
                              capture_output=True, text=True)
        found = set(re.findall(r"^furniture\.\w+: [EW]: (\S+)", done.stdout, re.M))
        self.assertEqual(found - accepted, set(), done.stdout)
        self.assertIn("1 packages and 0 specfiles checked", done.stdout)

    def install(self, root):
        run("rpm", "--root", root, "--dbpath", "/var/lib/rpm", "-i", "--nodeps", *self.foreign, self.rpm)

    def test_installed_into_a_scratch_root_takes_a_chair_order_on_a_terminal(self):
        with tempfile.TemporaryDirectory() as root:
            self.install(root)
            self.assertIn("furniture-" + project_version(),
                          run("rpm", "--root", root, "--dbpath", "/var/lib/rpm", "-qa").stdout)
            installed = os.path.join(root, "usr", "bin", "furniture")
            self.assertEqual(elf_machine(installed), elf_machine(os.path.join(BUILD, "furniture")))
            self.assertEqual(take_chair_order(self, RUNNER + [installed]).screen, CHAIR_ORDER_SCREEN)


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
        for path in PROGRAM | DEBIAN_LICENCE:
            self.assertFalse(os.path.exists("/usr/" + path), path)


if __name__ == "__main__":
    unittest.main()
