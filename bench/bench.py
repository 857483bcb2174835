"""Measures the program beside the floor the machine allows, in one run, and
prints one table: key-wait latency through a real pseudo-terminal, one order
from start to end for the ordinary and the static build against a program
that does nothing, scripted throughput against a program that only writes,
and peak memory."""

import argparse
import os
import pty
import re
import statistics
import subprocess
import tempfile
import termios
import time

CHAIR = "1\n10\n20\n30\n4\nred\n25\n"
BOOKSHELF = "2\n1\n2\n3\n2\n5\n40\n"
ESC_DELAY_MS = 25
ESC_DELAY_LIMIT_MS = ESC_DELAY_MS * 1.5
LATE_REPLY_MS = 1000  # how long after asking the first wait may wait for a late reply
QUESTIONS = b"\x1b[?u\x1b[c\x1b[6n"
CLEAR = b"\x1b[H\x1b[2J"
# How terminals answer the questions: xterm all but the first; Eterm, dvtm and
# Emacs' ansi-term only the last, the cursor's position; some nothing at all.
CURSOR_REPORT = b"\x1b[24;1R"
ANSWERS = {"xterm": b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c" + CURSOR_REPORT, "report": CURSOR_REPORT,
           "silent": b""}
# How often the probe looks at the terminal's mode. Looking without a pause
# takes the terminal's lock so often that it delays the program's own switch
# back; so each figure is late by up to about this much (plus the sleep's slack).
PROBE_INTERVAL = 0.00005


def orders_file(folder, count):
    """count orders, chairs and bookshelves in turn, with yes between them."""
    path = os.path.join(folder, f"orders-{count}.txt")
    if not os.path.exists(path):
        with open(path, "w") as out:
            for order in range(count):
                out.write((CHAIR if order % 2 == 0 else BOOKSHELF) + ("yes\n" if order + 1 < count else "no\n"))
    return path


def run_scripted(command, stdin_path):
    """Runs without a terminal, output to /dev/null, and returns the seconds
    it took."""
    with open(stdin_path) as stdin:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, start_new_session=True, check=True)
        return time.perf_counter() - start


def peak_memory(command, stdin_path):
    """Peak resident memory in KiB, as GNU time reports it: it starts the
    program from a process of its own, far smaller than this one."""
    with open(stdin_path) as stdin:
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, start_new_session=True, check=True)
    return int(done.stderr.split()[-1])


def write_calls(command, stdin_path, folder):
    summary = os.path.join(folder, "strace.txt")
    with open(stdin_path) as stdin:
        subprocess.run(["strace", "-f", "-c", "-e", "trace=write", "-o", summary] + command, stdin=stdin,
                       stdout=subprocess.DEVNULL, start_new_session=True, check=True)
    match = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?write$", open(summary).read(), re.M)
    return int(match.group(1))


def output_of(command, stdin_path):
    with open(stdin_path) as stdin:
        return subprocess.run(command, stdin=stdin, capture_output=True, start_new_session=True, check=True).stdout


def throughput(binary, floor, folder, sizes, repeats):
    rows = []
    check_path = orders_file(folder, 1000)
    program_bytes, floor_bytes = output_of([binary], check_path), output_of([floor, "1000"], check_path)
    if program_bytes != floor_bytes:
        raise SystemExit("the floor does not write the program's bytes")
    per_literal = 26  # what one order writes: 26 literals, numbers and words
    program_writes = write_calls([binary], check_path, folder) / 1000
    floor_writes = write_calls([floor, "1000"], check_path, folder) / 1000
    rows.append(("write calls per order (program / floor / literals)",
                 f"{program_writes:g} / {floor_writes:g} / {per_literal}", f"= {per_literal}",
                 program_writes == per_literal == floor_writes))
    for count in sizes:
        path = orders_file(folder, count)
        program_times, floor_times, ratios = [], [], []
        for _ in range(repeats(count)):
            # Run back to back, so that a slow spell of the machine falls on both.
            program_times.append(run_scripted([binary], path))
            floor_times.append(run_scripted([floor, str(count)], path))
            ratios.append(program_times[-1] / floor_times[-1])
        program, base = statistics.median(program_times), statistics.median(floor_times)
        ratio = statistics.median(ratios)
        rows.append((f"N={count:,}: orders/s, program / floor", f"{count / program:,.0f} / {count / base:,.0f}",
                     "", None))
        rows.append((f"N={count:,}: time vs floor, median of {len(ratios)} pairs", f"{ratio:.2f}x", "<= 1.25x", ratio <= 1.25))
    return rows


def start_to_end(programs, folder, runs):
    """One order piped in, its output thrown away, each program started
    `runs` times: the median time of a run, from the start to the end."""
    path = orders_file(folder, 1)
    times = {name: [] for name in programs}
    for _ in range(runs):
        for name, command in programs.items():  # in turn, so that a slow spell of the machine falls on all
            times[name].append(run_scripted(command, path))
    figure = " / ".join(f"{statistics.median(times[name]) * 1000:.2f}" for name in programs)
    return [(f"one order, start to end ({' / '.join(programs)}): median of {runs} runs", f"{figure} ms", "", None)]


def memory(binary, folder, large):
    small_rss = max(peak_memory([binary], orders_file(folder, 1)) for _ in range(3))
    large_rss = max(peak_memory([binary], orders_file(folder, large)) for _ in range(3))
    growth = large_rss / small_rss - 1
    return [(f"peak RSS N=1 / N={large:,}", f"{small_rss} KiB / {large_rss} KiB", "", None),
            ("peak RSS growth", f"{growth:+.1%}", "within 5%", abs(growth) <= 0.05)]


class Terminal:
    """The program on a pseudo-terminal of its own, its answers fed through a
    pipe and its output thrown away, so that the terminal carries only the
    waits."""

    def __init__(self, binary, answering="xterm"):
        """`answering`: how the terminal answers the program's questions at
        the start (ANSWERS)."""
        answers_read, self.answers = os.pipe()
        pid, self.master = pty.fork()
        if pid == 0:
            os.dup2(answers_read, 0)
            os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
            os.execve(binary, [binary], dict(os.environ, TERM="xterm"))
        os.close(answers_read)
        self.pid = pid
        # Until the program has asked and gone on to clear the screen: while
        # it asks, the terminal is raw too, but no wait is reading it.
        written = b""
        while QUESTIONS not in written:
            written += os.read(self.master, 4096)
        if ANSWERS[answering]:
            os.write(self.master, ANSWERS[answering])
        while CLEAR not in written:
            written += os.read(self.master, 4096)

    def raw(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    def press(self, key):
        """Presses a key once a wait holds the terminal; the seconds from the
        key's last byte to the terminal being back in its saved mode."""
        while not self.raw():
            time.sleep(PROBE_INTERVAL)
        os.write(self.master, key)
        sent = time.perf_counter()
        while self.raw():
            time.sleep(PROBE_INTERVAL)
        return time.perf_counter() - sent

    def answer(self, line):
        os.write(self.answers, line.encode() + b"\n")

    def close(self):
        os.close(self.answers)
        os.waitpid(self.pid, 0)
        os.close(self.master)


def latency(binary, presses):
    """Every wait of a run on a terminal that answers the program's
    questions; and a lone Esc on a silent one, after the first wait, which
    first_wait_esc times."""
    keys = [("plain key", b"k", False, "xterm"), ("UTF-8 character", "é".encode(), False, "xterm"),
            ("Ctrl+Up (ESC [ 1 ; 5 A)", b"\x1b[1;5A", True, "xterm"),
            ("F5 (ESC [ 1 5 ~)", b"\x1b[15~", True, "xterm"), ("Alt+x (ESC x)", b"\x1bx", True, "xterm"),
            ("lone Esc, classic (the Esc delay)", b"\x1b", False, "xterm"),
            ("lone Esc, classic, a silent terminal, after the first wait", b"\x1b", False, "silent"),
            ("lone Esc as kitty reports it (ESC [ 27 u)", b"\x1b[27u", False, "xterm")]
    rows = []
    for name, key, special, answering in keys:
        terminal = Terminal(binary, answering)
        samples = []
        done = False
        while not done:
            samples.append(terminal.press(key))  # the wait after the menu
            terminal.answer("3")  # a wrong number, then the wait before the continue prompt
            if not special:  # a special key has satisfied that wait already
                samples.append(terminal.press(key))
            done = len(samples) >= presses + (1 if answering == "silent" else 0)
            terminal.answer("no" if done else "yes")
        terminal.close()
        if answering == "silent":
            del samples[0]  # the first wait, which may wait for a late reply: first_wait_esc's
        milliseconds = sorted(sample * 1000 for sample in samples)
        median = statistics.median(milliseconds)
        p99 = milliseconds[min(len(milliseconds) - 1, int(len(milliseconds) * 0.99))]
        if key == b"\x1b":
            target, met = f"<= {ESC_DELAY_LIMIT_MS:g} ms (aim {ESC_DELAY_MS})", p99 <= ESC_DELAY_LIMIT_MS
        else:
            target, met = "p99 < 1 ms", p99 < 1
        rows.append((f"key wait, {name}: median / p99 of {len(samples)}", f"{median:.3f} / {p99:.3f} ms", target,
                     met))
    return rows


def first_wait_esc(binary, runs):
    """A lone Esc at the first wait, pressed as soon as it holds the
    terminal, within the first second after the start: on a terminal that
    answers the last question, the cursor's position, it ends one Esc delay
    after it came; on a silent one the wait may hold on until the late-reply
    bound."""
    rows = []
    for answering, name, limit in [("xterm", "a terminal that answers like xterm", ESC_DELAY_LIMIT_MS),
                                   ("report", "one that answers only the cursor report", ESC_DELAY_LIMIT_MS),
                                   ("silent", "a silent terminal", LATE_REPLY_MS + ESC_DELAY_LIMIT_MS)]:
        samples = []
        for _ in range(runs):
            terminal = Terminal(binary, answering)
            samples.append(terminal.press(b"\x1b") * 1000)
            terminal.answer("3")
            terminal.press(b"k")
            terminal.answer("no")
            terminal.close()
        samples.sort()
        p99 = samples[min(len(samples) - 1, int(len(samples) * 0.99))]
        rows.append((f"key wait, lone Esc at the first wait, {name}: median / p99 of {runs}",
                     f"{statistics.median(samples):.3f} / {p99:.3f} ms", f"<= {limit:g} ms", p99 <= limit))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--floor", required=True, help="the program that only writes what the orders write")
    parser.add_argument("--static", required=True, help="the static build of the program")
    parser.add_argument("--start-floor", required=True, help="a program that does nothing, built as the static one")
    parser.add_argument("--small", action="store_true", help="small sizes, to keep the benchmark working")
    options = parser.parse_args()
    binary, floor = os.path.abspath(options.binary), os.path.abspath(options.floor)
    sizes = [1000, 10_000] if options.small else [1000, 100_000, 1_000_000]
    large = sizes[-1]
    with tempfile.TemporaryDirectory() as folder:
        rows = latency(binary, 20 if options.small else 300)
        rows += first_wait_esc(binary, 5 if options.small else 50)
        rows += start_to_end({"GCC build": [binary], "static build": [os.path.abspath(options.static)],
                              "a program that does nothing": [os.path.abspath(options.start_floor)]}, folder,
                             20 if options.small else 200)
        rows += throughput(binary, floor, folder, sizes, lambda n: 3 if n >= 1_000_000 else 7 if n >= 100_000 else 21)
        rows += memory(binary, folder, large)
    width = max(len(row[0]) for row in rows)
    print(f"| {'measure':<{width}} | figure | target | met |")
    print(f"|{'-' * (width + 2)}|---|---|---|")
    for measure, figure, target, met in rows:
        verdict = "" if met is None else ("yes" if met else "NO")
        print(f"| {measure:<{width}} | {figure} | {target} | {verdict} |")


if __name__ == "__main__":
    main()
