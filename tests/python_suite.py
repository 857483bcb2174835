"""Lists the test classes of a unittest module, or runs one of them as a CTest entry.

    python_suite.py list MODULE          the classes with tests, one a line
    python_suite.py run MODULE.CLASS     runs them; exit 0 passed, 1 failed, 77 skipped

An entry whose every test was skipped could not run here, so it reports
Skipped rather than Passed. Under CI=true, where the test command has
installed everything, a skip is a failure, a broken install must not pass,
unless its reason starts with "limitation: " (what a tool cannot do).
"""

import os
import signal
import sys
import unittest

SKIPPED = 77


def classes(module):
    names = []
    for suite in unittest.defaultTestLoader.loadTestsFromName(module):
        for test in suite:
            name = type(test).__name__
            if name not in names:
                names.append(name)
    return names


def run(name):
    # However the suite itself was started (`bash scripts/test.sh &` ignores
    # SIGINT and SIGQUIT), every program the tests start inherits the signals
    # a shell gives a command: at their defaults, none blocked. SIGPIPE stays
    # Python's own; the tests' children get it back at its default.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    for number in (signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
        signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromName(name))
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        # A limitation of a tool's own (Wine's console cannot deliver a key)
        # is no install gone wrong.
        missing = [reason for _, reason in result.skipped if not reason.startswith("limitation: ")]
        if missing and os.environ.get("CI") == "true":
            print(f"{len(missing)} skipped under CI=true, where everything should be installed", file=sys.stderr)
            return 1
        if result.testsRun - len(result.skipped) <= 0:
            return SKIPPED
    return 0


if __name__ == "__main__":
    command, target = sys.argv[1:3]
    sys.path.insert(0, os.getcwd())
    if command == "list":
        print("\n".join(classes(target)))
    else:
        sys.exit(run(target))
