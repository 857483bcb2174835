"""Runs inside a terminal emulator: plays the shell that starts the program.

    in_terminal.py RESULTS [--leave-flags N] [--stdout-to-terminal] -- PROGRAM...

Before the program it can leave kitty's keyboard flags at N, as an earlier
program that crashed would. It asks the terminal for those flags and records
its mode before and after the program, and the cursor's place after it,
and writes to RESULTS: `tty` (the
terminal's device) and `pid` at the start, `out` (the program's standard
output, unless it goes to the terminal) as it goes, and `result.json` once
the program has ended.
"""

import json
import os
import re
import select
import signal
import subprocess
import sys
import termios
import time
import tty


def ask(terminal, question, reply):
    """Writes a question to the terminal, out of line input, and waits up to 5 s
    for the reply that matches the pattern: the replies read, and the match."""
    saved = termios.tcgetattr(terminal)
    tty.setraw(terminal)
    try:
        os.write(terminal, question)
        replies, deadline = b"", time.monotonic() + 5
        while not (found := re.search(reply, replies)) and time.monotonic() < deadline:
            if select.select([terminal], [], [], 0.1)[0]:
                replies += os.read(terminal, 256)
    finally:
        termios.tcsetattr(terminal, termios.TCSANOW, saved)
    return replies, found


def ask_flags(terminal):
    """kitty's keyboard flags, or None from a terminal without the protocol
    (it answers only the questions that follow; the cursor's position, the
    last, every terminal answers)."""
    replies, _ = ask(terminal, b"\x1b[?u\x1b[c\x1b[6n", rb"\x1b\[\d+;\d+R")
    found = re.search(rb"\x1b\[\?(\d+)u", replies)
    return int(found.group(1)) if found else None


def ask_cursor(terminal):
    """The cursor's row and column, as the terminal reports them."""
    _, found = ask(terminal, b"\x1b[6n", rb"\x1b\[(\d+);(\d+)R")
    return [int(found.group(1)), int(found.group(2))] if found else None


def main():
    results = sys.argv[1]
    rest = sys.argv[2:]
    leave_flags = None
    if rest[0] == "--leave-flags":
        leave_flags, rest = int(rest[1]), rest[2:]
    to_terminal = rest[0] == "--stdout-to-terminal"
    program = rest[rest.index("--") + 1:]
    terminal = os.open("/dev/tty", os.O_RDWR)
    with open(os.path.join(results, "tty"), "w") as file:
        file.write(os.ttyname(0))  # the device itself, not /dev/tty
    if leave_flags is not None:
        os.write(terminal, b"\x1b[>%du" % leave_flags)
    before = {"flags": ask_flags(terminal), "mode": termios.tcgetattr(terminal)}
    # As a shell does, leave the keys that signal the job to the job.
    signal.signal(signal.SIGINT, lambda *_: None)
    with open(os.path.join(results, "out"), "wb") as out:
        running = subprocess.Popen(program, stdout=None if to_terminal else out)
        with open(os.path.join(results, "pid"), "w") as file:
            file.write(str(running.pid))
        status = running.wait()
    cursor = ask_cursor(terminal)  # first: st takes the flags' question for "restore the cursor"
    after = {"flags": ask_flags(terminal), "mode": termios.tcgetattr(terminal), "cursor": cursor}
    if leave_flags is not None:
        os.write(terminal, b"\x1b[<u")
    with open(os.path.join(results, "result.part"), "w") as file:
        json.dump({"status": status, "before": before, "after": after}, file, default=repr)
    os.rename(os.path.join(results, "result.part"), os.path.join(results, "result.json"))


if __name__ == "__main__":
    main()
