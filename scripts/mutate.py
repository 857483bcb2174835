"""A small mutation pass: changes the program one token at a time, rebuilds,
and runs the fast suites, to find behaviour no test holds.

    python3 scripts/mutate.py [--suite gcc|windows] [--shard K/N] [--jobs J]
                              [--only LOG] [FILE...]

Runs in a checkout of its own, which it restores: give it a clone, not the
tree you work in. For each mutant of the code every platform builds
(--suite gcc): an incremental build of the GCC preset (a mutant that does
not build is not counted), the unit tests, then, if they pass, the
pseudo-terminal tests and the real shells' job-control tests. For each
mutant of the Windows console's own files (--suite windows): an incremental
build of the Windows preset, then its tests under Wine, which the Windows
build's preset must have been configured for. Prints each mutant's outcome
as it comes and the totals; a survivor is either a behaviour no test holds
or a change that alters nothing (an equivalent mutant), which only reading
it can tell.
Not part of CI: a full pass takes hours. --shard K/N takes the Kth of N
equal shares, so that N clones can share a pass (one share alone is a
sample); --only LOG takes just the
survivors that an earlier run printed to LOG, found by file, change and
line text, so that moved lines are still found.
"""

import argparse
import glob
import os
import re
import signal
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))


def sources(*folders):
    return sorted(file for folder in folders for file in glob.glob(f"{folder}/*.cc", root_dir=ROOT))


# Each suite: its build folder, the files it mutates, and its checks in the
# order they run, the quickest first, each with its time limit in seconds;
# {build} and {jobs} are filled in.
SUITES = {
    "gcc": ("build-gcc",
            sources("dialogue", "terminal", "terminal/keys", "terminal/streams", "terminal/bytes", "terminal/records", "terminal/posix"),
            [("{build}/tests/unit_tests --gtest_brief=1", 120),
             ("ctest --test-dir {build} -L '^e2e$' -LE terminals -j {jobs} --timeout 120", 900)]),
    "windows": ("build-windows", sources("terminal/windows"),
                [("ctest --test-dir {build} --stop-on-failure --timeout 600", 3600)]),
}
# Each: a pattern and what it becomes. Applied one match at a time.
OPERATORS = [
    (r"==", "!="), (r"!=", "=="),
    (r"(?<![<>=!-])<=", "<"), (r"(?<![<>=!-])>=", ">"),
    (r"(?<![<>=-])<(?![<=])", "<="), (r"(?<![<>=-])>(?![>=])", ">="),
    (r"&&", "||"), (r"\|\|", "&&"),
    (r"\btrue\b", "false"), (r"\bfalse\b", "true"),
    (r"(?<![\w.])([0-9]+)(?![\w.x'])", lambda m: str(int(m.group(1)) + 1)),
    (r"\(!(?!=)", "("),
    (r"\+\+", "--"), (r"(?<![-])--(?!>)", "++"),
    (r"(?<![+=])\+(?![+=])", "-"),
]
SKIP = re.compile(r"^\s*(//|#|static_assert)|\btemplate\s*<|\bstd::\w+\s*<|#include")


def mutants(path):
    with open(os.path.join(ROOT, path)) as file:
        lines = file.read().split("\n")
    for number, line in enumerate(lines):
        code = line.split("//", 1)[0]
        if SKIP.search(line) or not code.strip():
            continue
        for pattern, replacement in OPERATORS:
            for match in re.finditer(pattern, code):
                new = replacement(match) if callable(replacement) else replacement
                changed = line[:match.start()] + new + line[match.end():]
                yield number, lines[:number] + [changed] + lines[number + 1:], f"{match.group(0)} -> {new}"


def run(command, timeout):
    # A mutant may loop for ever; its own session lets the whole tree of
    # processes go at the time limit, the shell's children with it.
    with subprocess.Popen(command, cwd=ROOT, shell=isinstance(command, str), start_new_session=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as process:
        try:
            return process.wait(timeout) == 0
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return False


def passes(checks):
    return all(run(check, limit) for check, limit in checks)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--suite", choices=SUITES, default="gcc")
    parser.add_argument("--shard", default="0/1", help="K/N: take the Kth of N shares (K from 0)")
    parser.add_argument("--only", help="a log of an earlier run: take only its survivors")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    # Stopped by a signal, the pass still puts back the file it changed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    folder, files, checks = SUITES[options.suite]
    build = ["cmake", "--build", folder]
    checks = [(check.format(build=folder, jobs=options.jobs), limit) for check, limit in checks]
    shard, shares = (int(part) for part in options.shard.split("/"))
    wanted = None
    if options.only:
        with open(options.only) as log:
            survivors = (line[len("survived "):].split(": ", 1) for line in log if line.startswith("survived "))
            wanted = {(place.rsplit(":", 1)[0], key.strip()) for place, key in survivors}
    if not run(build, 600) or not passes(checks):
        sys.exit("the unmutated program must build and pass first")
    counts = {"killed": 0, "survived": 0, "not built": 0}
    index = 0
    for path in options.files or files:
        with open(os.path.join(ROOT, path)) as file:
            original = file.read()
        try:
            for number, lines, change in mutants(path):
                index += 1
                if index % shares != shard:
                    continue
                if wanted is not None and (path, f"{change}: {lines[number].strip()}") not in wanted:
                    continue
                with open(os.path.join(ROOT, path), "w") as file:
                    file.write("\n".join(lines))
                if not run(build, 600):
                    outcome = "not built"
                elif not passes(checks):
                    outcome = "killed"
                else:
                    outcome = "survived"
                print(f"{outcome} {path}:{number + 1}: {change}: {lines[number].strip()}", flush=True)
                counts[outcome] += 1
        finally:
            with open(os.path.join(ROOT, path), "w") as file:
                file.write(original)
    run(build, 600)
    built = counts["killed"] + counts["survived"]
    print(f"{built} mutants built: {counts['killed']} killed, {counts['survived']} survived "
          f"({100 * counts['killed'] / max(built, 1):.0f}% caught); {counts['not built']} did not build")


if __name__ == "__main__":
    main()
