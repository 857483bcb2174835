"""Measures the program beside the floor the machine allows, in one run, and
prints one table: key-wait latency through a real pseudo-terminal, a chair
order driven through pexpect on a terminal that answers nothing beside a
program that asks nothing, one order from start to end for the ordinary and
the static build against a program that does nothing, scripted throughput
against a program that only writes, and peak memory."""

import argparse
import io
import os
import pty
import re
import select
import signal
import statistics
import subprocess
import tempfile
import termios
import time

import pexpect

CHAIR = "1\n10\n20\n30\n4\nred\n25\n"
BOOKSHELF = "2\n1\n2\n3\n2\n5\n40\n"
ESC_DELAY_MS = 25
ESC_DELAY_LIMIT_MS = ESC_DELAY_MS * 1.5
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
# How long the probe waits for the terminal's mode to change, or for the
# program's first output: far beyond any wait's bound, so that a program that
# leaves the terminal raw fails its row instead of holding the benchmark.
PROBE_BOUND = 5


class Stalled(Exception):
    """The program did not do what the probe waited for within PROBE_BOUND."""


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

    def __init__(self, binary, answering="xterm", output_shown=False):
        """`answering`: how the terminal answers the program's questions at
        the start (ANSWERS); `output_shown`: the output to the terminal too."""
        answers_read, self.answers = os.pipe()
        pid, self.master = pty.fork()
        if pid == 0:
            os.dup2(answers_read, 0)
            if not output_shown:
                os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
            os.execve(binary, [binary], dict(os.environ, TERM="xterm"))
        os.close(answers_read)
        self.pid = pid
        self.ended = False
        # Until the program has asked and gone on to clear the screen: while
        # it asks, the terminal is raw too, but no wait is reading it.
        self.written = b""
        try:
            self.read_until(QUESTIONS)
            if ANSWERS[answering]:
                os.write(self.master, ANSWERS[answering])
            self.read_until(CLEAR)
        except Stalled:
            self.kill()
            raise

    def read_until(self, text):
        deadline = time.perf_counter() + PROBE_BOUND
        while text not in self.written:
            if not select.select([self.master], [], [], max(0, deadline - time.perf_counter()))[0]:
                raise Stalled(f"the program did not write {text!r} in {PROBE_BOUND} s")
            self.written += os.read(self.master, 4096)

    def raw(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    def press(self, key):
        """Presses a key once a wait holds the terminal; the seconds from the
        key's last byte to the terminal being back in its saved mode."""
        deadline = time.perf_counter() + PROBE_BOUND
        while not self.raw():
            if time.perf_counter() > deadline:
                raise Stalled(f"no wait took the terminal in {PROBE_BOUND} s")
            time.sleep(PROBE_INTERVAL)
        os.write(self.master, key)
        sent = time.perf_counter()
        while self.raw():
            if sent + PROBE_BOUND < time.perf_counter():
                raise Stalled(f"the terminal still raw {PROBE_BOUND} s after the key")
            time.sleep(PROBE_INTERVAL)
        return time.perf_counter() - sent

    def press_until_shown(self, key, text):
        """Presses a key once a wait holds the terminal, with the line for the
        read after the wait already sent: the seconds from the key's last byte
        until the program shows `text`, which it writes only once the wait
        has ended. The terminal's mode cannot tell here: in the quiet spell
        after the questions it stays raw past the wait's end."""
        deadline = time.perf_counter() + PROBE_BOUND
        while not self.raw():
            if time.perf_counter() > deadline:
                raise Stalled(f"no wait took the terminal in {PROBE_BOUND} s")
            time.sleep(PROBE_INTERVAL)
        os.write(self.master, key)
        sent = time.perf_counter()
        self.read_until(text)
        return time.perf_counter() - sent

    def answer(self, line):
        os.write(self.answers, line.encode() + b"\n")

    def close(self):
        os.close(self.answers)
        os.waitpid(self.pid, 0)
        os.close(self.master)
        self.ended = True

    def kill(self):
        if not self.ended:
            os.kill(self.pid, signal.SIGKILL)
            self.close()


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
        limit = ESC_DELAY_LIMIT_MS if key == b"\x1b" else 1
        target = f"<= {limit:g} ms (aim {ESC_DELAY_MS})" if key == b"\x1b" else f"p99 < {limit:g} ms"
        samples, terminal = [], None
        try:
            terminal = Terminal(binary, answering)
            done = False
            while not done:
                samples.append(terminal.press(key))  # the wait after the menu
                terminal.answer("3")  # a wrong number, then the wait before the continue prompt
                if not special:  # a special key has satisfied that wait already
                    samples.append(terminal.press(key))
                done = len(samples) >= presses + (1 if answering == "silent" else 0)
                terminal.answer("no" if done else "yes")
            terminal.close()
        except Stalled as stalled:
            if terminal:
                terminal.kill()
            rows.append((f"key wait, {name}: median / p99 of {presses}", f"stalled after {len(samples)}: {stalled}",
                         target, False))
            continue
        if answering == "silent":
            del samples[0]  # the first wait, which may wait for a late reply: first_wait_esc's
        milliseconds = sorted(sample * 1000 for sample in samples)
        median = statistics.median(milliseconds)
        p99 = milliseconds[min(len(milliseconds) - 1, int(len(milliseconds) * 0.99))]
        met = p99 <= limit if key == b"\x1b" else p99 < limit
        rows.append((f"key wait, {name}: median / p99 of {len(samples)}", f"{median:.3f} / {p99:.3f} ms", target,
                     met))
    return rows


def first_wait_esc(binary, runs):
    """A lone Esc at the first wait, pressed as soon as it holds the
    terminal, within the first second after the start, timed until the
    program shows what follows the wait: whether the terminal answers the
    questions or not, it ends one Esc delay after it came."""
    rows = []
    limit = ESC_DELAY_LIMIT_MS
    for answering, name in [("xterm", "a terminal that answers like xterm"),
                            ("report", "one that answers only the cursor report"),
                            ("silent", "a silent terminal")]:
        samples = []
        try:
            for _ in range(runs):
                terminal = None
                terminal = Terminal(binary, answering, output_shown=True)
                terminal.answer("3")
                samples.append(terminal.press_until_shown(b"\x1b", b"wrong number") * 1000)
                terminal.press(b"k")
                terminal.answer("no")
                terminal.close()
        except Stalled as stalled:
            if terminal:
                terminal.kill()
            rows.append((f"key wait, lone Esc at the first wait, {name}: median / p99 of {runs}",
                         f"stalled after {len(samples)}: {stalled}", f"<= {limit:g} ms", False))
            continue
        samples.sort()
        p99 = samples[min(len(samples) - 1, int(len(samples) * 0.99))]
        rows.append((f"key wait, lone Esc at the first wait, {name}: median / p99 of {runs}",
                     f"{statistics.median(samples):.3f} / {p99:.3f} ms", f"<= {limit:g} ms", p99 <= limit))
    return rows


def on_screen(text):
    """A text as pexpect reads it: the terminal writes each line break as CR LF."""
    return text.replace("\n", "\r\n").encode()


MENU = on_screen("\n[1] Chair to be purchased\n[2] Bookshelf to be purchased\n")
LENGTH = on_screen("\nEnter length :")
TOTAL = on_screen("\nThe total price to be paid is :100")
# The chair order's answers as pexpect types them, each with its Enter, and
# what the program shows after each.
TYPED_CHAIR = [(b"10\r", on_screen("Enter width :")), (b"20\r", on_screen("Enter height :")),
               (b"30\r", on_screen("\nEnter quantity :")), (b"4\r", on_screen("\nEnter the desired colour :")),
               (b"red\r", on_screen("Enter the price :")), (b"25\r", TOTAL)]
CONTINUE = on_screen("\nDo you wish to continue yes/no :")
# The same order in one write, as a script sends it: the first wait's key, the
# choice, the six answers, the second wait's key and the answer to go on.
WHOLE_CHAIR = b"x1\n10\n20\n30\n4\nred\n25\nkno\n"
STEP_TIMEOUT = 5  # seconds; far beyond the late-reply bound, so that a hang fails the run and no more
SILENT_SLACK_MS = 5  # how far behind the program that asks nothing the program may be


class Silent:
    """The program under pexpect, whose terminal answers none of its
    questions; `screen` is all it has shown."""

    def __init__(self, command):
        self.started = time.perf_counter()
        self.child = pexpect.spawn(command, env=dict(os.environ, TERM="xterm"), timeout=STEP_TIMEOUT)
        self.child.delaybeforesend = None
        # Closing a child sleeps this long by default, which would fall on
        # the next run's start.
        self.child.delayafterclose = self.child.ptyproc.delayafterclose = 0
        self.child.logfile_read = io.BytesIO()

    def since_start(self):
        return time.perf_counter() - self.started

    def expect(self, text):
        self.child.expect_exact(text)

    def send(self, data):
        self.child.send(data)

    def end(self):
        """Waits for the end; the exit status."""
        self.child.expect(pexpect.EOF)
        return self.child.wait()

    @property
    def screen(self):
        return self.child.logfile_read.getvalue()

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
        self.child.close()


def typed_order(command):
    """The chair order typed prompt by prompt, each line once its prompt is
    on the screen: the seconds to the menu, from the first key to the length
    prompt, and to the end; with the screen. None if a step timed out, the
    program ended early or with a status other than 0."""
    run = Silent(command)
    try:
        run.expect(MENU)
        menu = run.since_start()
        run.send(b"x")
        sent = time.perf_counter()
        run.send(b"1\r")
        run.expect(LENGTH)
        key = time.perf_counter() - sent
        for line, shown in TYPED_CHAIR:
            run.send(line)
            run.expect(shown)
        run.send(b"k")
        run.expect(CONTINUE)
        run.send(b"no\r")
        if run.end() != 0:
            return None
        return {"menu": menu, "key": key, "end": run.since_start(), "screen": run.screen}
    except (pexpect.TIMEOUT, pexpect.EOF):
        return None
    finally:
        run.close()


def whole_order(command):
    """The chair order sent in one write once the menu is on the screen: the
    seconds to the end, the exit status and the screen. None if it timed out."""
    run = Silent(command)
    try:
        run.expect(MENU)
        run.send(WHOLE_CHAIR)
        status = run.end()
        return {"end": run.since_start(), "status": status, "screen": run.screen}
    except (pexpect.TIMEOUT, pexpect.EOF):
        return None
    finally:
        run.close()


def silent_terminal(binary, floor, runs):
    """The program and a program that asks nothing, each driven through
    pexpect on a terminal that answers nothing, run in turn; each row the
    median of the runs, program / C program."""
    programs = {"program": binary, "C program": floor}
    typed = {name: [] for name in programs}
    whole = {name: [] for name in programs}
    for _ in range(runs):
        for name, command in programs.items():  # in turn, so that a slow spell of the machine falls on both
            typed[name].append(typed_order(command))
            whole[name].append(whole_order(command))

    def row(measure, runs_of, figure):
        medians, failed = [], 0
        for name in programs:
            done = [run[figure] * 1000 for run in runs_of[name] if run is not None]
            failed += len(runs_of[name]) - len(done)
            medians.append(statistics.median(done) if done else None)
        shown = " / ".join("-" if median is None else f"{median:.2f}" for median in medians) + " ms"
        if failed:
            shown += f" ({failed} runs failed)"
        met = not failed and medians[0] <= medians[1] + SILENT_SLACK_MS
        return (f"silent terminal, {measure} (program / C program): median of {runs}", shown,
                f"<= C + {SILENT_SLACK_MS} ms", met)

    def ended_with_total(run):
        return run is not None and run["status"] == 0 and TOTAL in run["screen"]

    ended = [sum(map(ended_with_total, whole[name])) for name in programs]
    # Taken prompt by prompt, the program shows each line after its prompt,
    # as the terminal's echo does when the lines are typed one by one. The
    # program that asks nothing shows none of them: they come while its wait
    # has the echo off.
    as_typed = sum(done is not None and typed_run is not None and done["screen"] == typed_run["screen"]
                   for done, typed_run in zip(whole["program"], typed["program"]))
    return [row("start to the menu on the screen", typed, "menu"),
            row('the first key (x, then 1 Enter) to "Enter length :" on the screen', typed, "key"),
            row("a chair order typed prompt by prompt, start to end", typed, "end"),
            row("the chair order sent in one write after the menu, start to end", whole, "end"),
            ("silent terminal, the order in one write: runs that end with status 0 and the total (program / C program)",
             f"{ended[0]} / {ended[1]} of {runs}", "all", all(count == runs for count in ended)),
            ("silent terminal, the order in one write: runs whose screen is the order typed prompt by prompt's (program)",
             f"{as_typed} of {runs}", "all", as_typed == runs)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--floor", required=True, help="the program that only writes what the orders write")
    parser.add_argument("--static", required=True, help="the static build of the program")
    parser.add_argument("--start-floor", required=True, help="a program that does nothing, built as the static one")
    parser.add_argument("--asks-nothing", required=True,
                        help="a program that holds the chair order's dialogue and asks the terminal nothing")
    parser.add_argument("--small", action="store_true", help="small sizes, to keep the benchmark working")
    options = parser.parse_args()
    binary, floor = os.path.abspath(options.binary), os.path.abspath(options.floor)
    sizes = [1000, 10_000] if options.small else [1000, 100_000, 1_000_000]
    large = sizes[-1]
    with tempfile.TemporaryDirectory() as folder:
        rows = latency(binary, 20 if options.small else 300)
        rows += first_wait_esc(binary, 5 if options.small else 50)
        rows += silent_terminal(binary, os.path.abspath(options.asks_nothing), 3 if options.small else 10)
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
