"""The static build's release archive: what it holds, and the program in it
taking an order in an empty root that holds nothing but the archive's files
and a terminal."""

import os
import re
import shlex
import shutil
import stat
import struct
import subprocess
import tarfile
import tempfile
import unittest

from chair_order import CHAIR_ORDER_SCREEN, take_chair_order

BUILD = os.environ.get("FURNITURE_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build-musl-x86_64"))
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
# The GCC build, whose program the archive's must match byte for byte.
REFERENCE = os.environ.get("FURNITURE_REFERENCE_BINARY", os.path.join(SOURCE, "build-gcc", "furniture"))
# Another CPU's program runs under qemu's static emulator, started from
# outside the root, which holds nothing of it.
RUNNER = shlex.split(os.environ.get("FURNITURE_RUNNER", ""))
CPUS = {62: "x86_64", 183: "aarch64"}  # the archive's name for each CPU, by its ELF machine number
SHIPPED = {"furniture", "furniture.1", "LICENSE", "README.md"}
PT_INTERP = 3  # the program header that names a dynamic loader
TTY = os.makedev(5, 0)  # /dev/tty, which opens the process's controlling terminal


def project_version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)


def elf_headers(path):
    """ELF's machine, the types of the program headers, and the names of the sections."""
    with open(path, "rb") as elf:
        data = elf.read()
    if data[4] != 2 or data[5] != 1:
        raise AssertionError(f"{path} is no 64-bit little-endian ELF file")
    machine, = struct.unpack_from("<H", data, 0x12)
    program_headers, section_headers = struct.unpack_from("<QQ", data, 0x20)
    program_size, programs, section_size, sections, names = struct.unpack_from("<HHHHH", data, 0x36)
    types = {struct.unpack_from("<I", data, program_headers + index * program_size)[0] for index in range(programs)}
    section = [struct.unpack_from("<IIQQQQ", data, section_headers + index * section_size) for index in range(sections)]
    table = section[names][4]
    return machine, types, {data[table + entry[0]:data.index(b"\0", table + entry[0])].decode() for entry in section}


class ReleaseArchive(unittest.TestCase):
    """The archive, made afresh for the class's tests, and unpacked."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        subprocess.run(["cpack", "-B", cls.folder], cwd=BUILD, check=True, capture_output=True)
        cls.machine = elf_headers(os.path.join(BUILD, "furniture"))[0]
        cls.top = f"furniture-{project_version()}-linux-{CPUS[cls.machine]}"
        cls.archive = os.path.join(cls.folder, cls.top + ".tar.gz")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def unpacked(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        subprocess.run(["tar", "-xzf", self.archive, "-C", root], check=True)
        return root

    def test_holds_the_stripped_static_program_its_manual_the_licence_and_the_readme(self):
        with tarfile.open(self.archive) as archive:
            files = {member.name for member in archive.getmembers() if member.isfile()}
        self.assertEqual(files, {f"{self.top}/{name}" for name in SHIPPED})
        root = self.unpacked()
        for name, source in [("furniture.1", "doc/furniture.1"), ("LICENSE", "LICENSE"), ("README.md", "README.md")]:
            with open(os.path.join(root, self.top, name), "rb") as shipped:
                with open(os.path.join(SOURCE, source), "rb") as kept:
                    self.assertEqual(shipped.read(), kept.read(), name)
        program = os.path.join(root, self.top, "furniture")
        self.assertTrue(os.stat(program).st_mode & stat.S_IXOTH)
        machine, program_headers, sections = elf_headers(program)
        self.assertEqual(machine, self.machine)
        self.assertNotIn(PT_INTERP, program_headers)  # loads no library: static
        self.assertIn(".text", sections)
        self.assertFalse({".symtab", ".debug_info"} & sections, sections)  # stripped

    def order_in_an_empty_root(self):
        """The chair order, typed at the archive's program in a root of its
        own that holds only what the archive holds and /dev/tty."""
        if os.geteuid() != 0:
            self.skipTest("entering a root of its own needs root")
        root = self.unpacked()
        os.mkdir(os.path.join(root, "dev"))
        os.mknod(os.path.join(root, "dev", "tty"), 0o666 | stat.S_IFCHR, TTY)
        below = {os.path.relpath(os.path.join(folder, name), root)
                 for folder, _, names in os.walk(root) for name in names}
        self.assertEqual(below, {f"{self.top}/{name}" for name in SHIPPED} | {"dev/tty"})
        program = f"/{self.top}/furniture"
        emulator = os.open(RUNNER[0], os.O_RDONLY) if RUNNER else None
        if emulator is not None:
            self.addCleanup(os.close, emulator)

        def enter_root():
            os.chroot(root)
            os.chdir("/")
            if emulator is not None:  # started from what was opened outside
                os.execve(emulator, RUNNER + [program], dict(os.environ, TERM="xterm"))

        return take_chair_order(self, [program], prepare=enter_root, answers="kitty")

    def test_takes_an_order_in_an_empty_root(self):
        self.assertEqual(self.order_in_an_empty_root().screen, CHAIR_ORDER_SCREEN)

    def test_writes_there_byte_for_byte_what_the_gcc_build_writes(self):
        if not os.path.exists(REFERENCE):
            self.fail(f"the GCC build's program is not there to compare with ({REFERENCE}): cmake --build --preset gcc")
        self.assertEqual(self.order_in_an_empty_root().raw, take_chair_order(self, [REFERENCE], answers="kitty").raw)

if __name__ == "__main__":
    unittest.main()
