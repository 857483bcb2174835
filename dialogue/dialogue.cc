/*
 * Runs the purchase loop: a pass offers the menu, fills in a chair or a bookshelf, shows it back
 * and asks whether to go on. Input that ends during a pass comes back as false and turns into
 * EXIT_FAILURE; an answer other than "yes" ends with EXIT_SUCCESS.
 */
#include "dialogue/dialogue.h"

#include "terminal/controlling_terminal.h"

#include <cstdlib>
#include <string>

namespace dialogue {

namespace {

using terminal::ReadStatus;

template <typename Order> bool takeOrder(Console &console, Order &order) {
  if (!order.enterDetails(console)) {
    return false;
  }
  order.showDetails(console);
  return true;
}

// One pass up to the second wait; false once the input has ended.
bool offerMenu(Console &console, Chair &chair, Bookshelf &bookshelf) {
  console.write("\n[1] Chair to be purchased");
  console.write("\n[2] Bookshelf to be purchased\n");
  console.waitForKey();
  std::int32_t choice = 0;
  const ReadStatus status = console.readNumber(choice);
  if (status == ReadStatus::endOfInput) {
    return false;
  }
  if (status == ReadStatus::ok && choice == 1) {
    return takeOrder(console, chair);
  }
  if (status == ReadStatus::ok && choice == 2) {
    return takeOrder(console, bookshelf);
  }
  // Text that is no number lands here too; returning true still leads to the question whether to
  // continue.
  console.write("\nYou have entered a wrong number");
  return true;
}

} // namespace

int runPurchaseDialogue(Console &console) {
  Chair chair;
  Bookshelf bookshelf;
  std::string answer;
  console.clearScreen();
  do {
    if (!offerMenu(console, chair, bookshelf)) {
      return EXIT_FAILURE;
    }
    console.waitForKey();
    if (!console.ask("\nDo you wish to continue yes/no :", answer)) {
      return EXIT_FAILURE;
    }
    console.write("\n");
    console.echo(answer);
  } while (answer == "yes");
  return EXIT_SUCCESS;
}

int runPurchaseDialogue() {
  try {
    // The order of these three matters: the console refers to the terminal and the streams, so it
    // has to be destroyed before them.
    terminal::StandardStreams streams;
    terminal::ControllingTerminal terminal(streams.input);
    Console console(terminal, streams.input, streams.output, streams.echo);
    return runPurchaseDialogue(console);
  } catch (const terminal::StreamFailure &failure) {
    // The terminal has been put back by now; all that is left is to say why.
    terminal::report(failure);
    return EXIT_FAILURE;
  }
}

} // namespace dialogue
