"""What the tests read of the system beneath the program: the call a process
is blocked in, from /proc, on every CPU the tests run on, and the reason a
message gives for an error, in the words of the program's own C library."""

import os
import re
import struct
import sys

# The kernel's numbers for the calls the tests look for, by the machine that
# os.uname() names. Under qemu's user-mode emulator these are this machine's
# whatever the program's CPU, since the emulator makes the calls. select's
# forms take the descriptors' count and sets, poll's an array of them; the
# 32-bit kernels also have each with a 64-bit time.
_GENERIC = {"read": 63, "write": 64, "rt_sigsuspend": 133, "pselect6": 72, "ppoll": 73}
_TIME64 = {"pselect6_time64": 413, "ppoll_time64": 414}
NUMBERS = {
    "x86_64": {"read": 0, "write": 1, "rt_sigsuspend": 130, "select": 23, "pselect6": 270, "poll": 7, "ppoll": 271},
    "aarch64": _GENERIC,
    "riscv64": _GENERIC,
    "arm": {"read": 3, "write": 4, "rt_sigsuspend": 179, "_newselect": 142, "pselect6": 335, "poll": 168,
            "ppoll": 336, **_TIME64},
    "i386": {"read": 3, "write": 4, "rt_sigsuspend": 179, "_newselect": 142, "pselect6": 308, "poll": 168,
             "ppoll": 309, **_TIME64},
    "ppc64le": {"read": 3, "write": 4, "rt_sigsuspend": 178, "_newselect": 142, "pselect6": 280, "poll": 167,
                "ppoll": 281},
    "s390x": {"read": 3, "write": 4, "rt_sigsuspend": 179, "select": 142, "pselect6": 301, "poll": 168,
              "ppoll": 302},
}
SELECTS = {"select", "_newselect", "pselect6", "pselect6_time64"}
POLLS = {"poll", "ppoll", "ppoll_time64"}
POLLIN = 1


def _machine():
    machine = os.uname().machine
    if re.fullmatch(r"armv\d+l", machine):
        return "arm"
    return "i386" if re.fullmatch(r"i[3-6]86", machine) else machine


_NAMES = {number: name for name, number in NUMBERS[_machine()].items()}


def blocked_call(pid):
    """The call a process is asleep in, by name, with its arguments; None
    when it runs, has gone, or sleeps in a call no test looks for."""
    try:
        with open(f"/proc/{pid}/syscall") as syscall:
            fields = syscall.read().split()
    except OSError:
        return None
    if len(fields) < 7 or int(fields[0]) not in _NAMES:  # "running", or "-1 sp pc" outside any call
        return None
    return _NAMES[int(fields[0])], [int(field, 16) for field in fields[1:7]]


def reading(pid, descriptor):
    call = blocked_call(pid)
    return call is not None and call[0] == "read" and call[1][0] == descriptor


def writing(pid, descriptor):
    call = blocked_call(pid)
    return call is not None and call[0] == "write" and call[1][0] == descriptor


def process_group(group):
    """The processes of a process group, each pid with its name and state
    (T stopped, Z ended and not yet waited for)."""
    members = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    line = stat.read()
            except OSError:  # gone meanwhile
                continue
            name, fields = line[line.index("(") + 1:line.rindex(")")], line[line.rindex(")") + 2:].split()
            if int(fields[2]) == group:
                members[int(entry)] = (name, fields[0])
    return members


def suspended(pid):
    """Asleep until a signal comes (sigsuspend)."""
    call = blocked_call(pid)
    return call is not None and call[0] == "rt_sigsuspend"


def state(pid):
    """A process's state letter: R running, S asleep, T stopped..."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def descriptors(pid):
    """A process's open descriptors, each with what it leads to."""
    folder = f"/proc/{pid}/fd"
    return {int(fd): os.readlink(os.path.join(folder, fd)) for fd in os.listdir(folder)}


def asleep_on(pid, descriptor):
    """Asleep reading a descriptor, or waiting for it to become readable."""
    return reading(pid, descriptor) or descriptor in watched_for_reading(pid)


def watched_for_reading(pid):
    """The descriptors that a process asleep in a select or a poll waits to
    become readable, read from its memory; empty when it is in no such wait."""
    call = blocked_call(pid)
    if call is None:
        return set()
    name, arguments = call
    try:
        if name in SELECTS:
            count, readable = arguments[0], arguments[1]
            return _set_members(_memory(pid, readable, (count + 7) // 8), count) if readable else set()
        if name in POLLS:
            array, count = arguments[0], arguments[1]
            entries = struct.iter_unpack("=ihh", _memory(pid, array, 8 * count))
            return {descriptor for descriptor, events, _ in entries if events & POLLIN}
    except OSError:  # it woke and went on meanwhile
        return set()
    return set()


def _memory(pid, address, size):
    with open(f"/proc/{pid}/mem", "rb") as memory:
        memory.seek(address)
        return memory.read(size)


def _set_members(data, count):
    """The descriptors below `count` in an fd_set: bit n of the machine's
    words, in the machine's byte order."""
    word = struct.calcsize("l")
    data += bytes(-len(data) % word)
    members = set()
    for index in range(0, len(data), word):
        bits = int.from_bytes(data[index:index + word], sys.byteorder)
        members |= {index * 8 + bit for bit in range(word * 8) if bits >> bit & 1}
    return {descriptor for descriptor in members if descriptor < count}


def _loads_the_systems_c_library(binary):
    """Whether a program is linked dynamically, so that its C library, and
    with it the wording of its errors, is the system's, which Python's own
    os.strerror gives; a static program brings its own."""
    with open(binary, "rb") as elf:
        header = elf.read(64)
        order = "<" if header[5] == 1 else ">"
        if header[4] == 2:  # 64-bit
            table, entry_size, entries = struct.unpack_from(order + "Q14xHH", header, 0x20)
        else:
            table, entry_size, entries = struct.unpack_from(order + "I10xHH", header, 0x1C)
        for index in range(entries):
            elf.seek(table + index * entry_size)
            if struct.unpack(order + "I", elf.read(4))[0] == 3:  # PT_INTERP: the dynamic loader's name
                return True
    return False


def failure_message(binary, what, error):
    """A pattern for the one line a program ends with when the system refuses
    `what` ("cannot read standard input") with errno `error`: the stream
    named, then the C library's reason. The reason is the system's text for
    that errno where the program shares the system's C library, and otherwise
    whatever its own says, but never missing."""
    reason = re.escape(os.strerror(error)) if _loads_the_systems_c_library(binary) else r"[^\n:][^\n]*"
    return rf"\Afurniture: {re.escape(what)}: {reason}\n\Z"
