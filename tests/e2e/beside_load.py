"""Runs one test class of this folder's as python_suite.py does, with every
CPU kept busy meanwhile (stress-ng), as on a machine loaded by other work:
tests that wait on what the program does give the same answer there.

    beside_load.py MODULE.CLASS      exit 0 passed, 1 failed, 77 skipped

Skipped where stress-ng is not installed; under CI=true, where the test
command has installed it, that is a failure.
"""

import os
import shutil
import signal
import subprocess
import sys

SKIPPED = 77
SUITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python_suite.py")


def main(target):
    if not shutil.which("stress-ng"):
        print("stress-ng is not installed", file=sys.stderr)
        return 1 if os.environ.get("CI") == "true" else SKIPPED
    # One busy worker a CPU, ended with the run, or by its own time limit
    # should this script be killed first.
    load = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count()), "--timeout", "600s", "--quiet"],
                            start_new_session=True)
    try:
        return subprocess.run([sys.executable, SUITE, "run", target]).returncode
    finally:
        os.killpg(load.pid, signal.SIGTERM)
        load.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
