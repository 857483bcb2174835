"""One chair order typed at a packaged program on a pseudo-terminal, as the
package tests take it wherever the package put the program."""

from dialogue_texts import (CHAIR_PRICE, CHAIR_SHOWN, COLOUR, CONTINUE, DIMENSIONS, HEIGHT, LENGTH, MENU, QUANTITY,
                            TOTAL, WIDTH)
from e2e.pty_session import CLEAR, Session

# All the order shows, typed echo included.
CHAIR_ORDER_SCREEN = (CLEAR + MENU + "1\n" + DIMENSIONS + LENGTH + "10\n" + WIDTH + "20\n" + HEIGHT + "30\n"
                      + QUANTITY + "4\n" + COLOUR + "red\n" + CHAIR_PRICE + "25\n" + CHAIR_SHOWN + CONTINUE
                      + "no\n\nno")


def take_chair_order(test, command, **options):
    """Types the order at `command` (Session's `options`: how the terminal
    answers, what to prepare) and returns the ended session."""
    session = Session(command=command, **options)
    test.addCleanup(session.close)
    session.press(b"k")
    session.enter_line("1")
    session.expect(LENGTH)
    for line, prompt in [("10", WIDTH), ("20", HEIGHT), ("30", QUANTITY), ("4", COLOUR), ("red", CHAIR_PRICE),
                         ("25", TOTAL + "100")]:
        session.enter_line(line)
        session.expect(prompt)
    session.press(b" ")
    session.enter_line("no")
    test.assertEqual(session.wait_exit(), 0)
    return session
