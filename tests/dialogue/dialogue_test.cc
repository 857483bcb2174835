/*
 * Plays whole purchase dialogues from typed-ahead input and compares everything written, in order,
 * with a transcript built from the expected texts. The table covers complete runs and input that
 * ends early, each with its exit status. A last test looks only for the reports of three orders
 * made in one run.
 */
#include "dialogue/dialogue.h"

#include "dialogue/expected_texts.h"
#include "dialogue/scripted_console.h"

#include "named_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using tests::PrintTo;

using expected::bookshelfShown;
using expected::chairShown;

// The transcript marks each wait for a key with <key>.
const std::string menu = expected::menu() + "<key>";
// These strings must stay above the table: objects in one source file are initialised from top to
// bottom, and the cases are built from them.
const std::string chairPrompts = expected::chairAsked();
const std::string bookshelfPrompts = expected::bookshelfAsked();
const std::string wrongNumber(expected::wrongNumber);
// The wait comes before the question, so the user can read a report or an error first.
const std::string askToContinue = "<key>" + std::string(expected::askToContinue);

// The transcript is the entire output, including the echoed answer, so one extra or missing write
// fails the case.
struct Case {
  const char *name;
  std::string typed;
  std::string transcript;
  int status;
};

class PurchaseDialogue : public testing::TestWithParam<Case> {};

TEST_P(PurchaseDialogue, PlaysTheDialogue) {
  ScriptedConsole user(GetParam().typed);
  const int status = dialogue::runPurchaseDialogue(user.console);
  EXPECT_EQ(user.transcript.str(), GetParam().transcript);
  EXPECT_EQ(status, GetParam().status);
}

// The screen is cleared once, before the first menu, and not again after a yes. In the fractional
// price case 12.50 is read as 12, and the .50 left over becomes the answer to the question, which
// ends the run. In the bad text case x is refused as a quantity, so that prompt appears twice
// before the input runs out and the status is a failure.
const Case cases[] = {
    {"one_chair_then_no", "1\n10\n20\n30\n4\nred\n25\nno\n",
     "<clear>" + menu + chairPrompts + chairShown(10, 20, 30, 4, "red", 25) + askToContinue + "\nno",
     EXIT_SUCCESS},
    {"bookshelf_then_yes_then_wrong_number", "2\n1 2 3\n2\n5\n40\nyes\n3\nYes\n",
     "<clear>" + menu + bookshelfPrompts + bookshelfShown(1, 2, 3, 2, 5, 40) + askToContinue + "\nyes" +
         menu + wrongNumber + askToContinue + "\nYes",
     EXIT_SUCCESS},
    {"wrong_numbers_zero_negative_three", "0 yes -1 yes 3 no",
     "<clear>" + menu + wrongNumber + askToContinue + "\nyes" + menu + wrongNumber + askToContinue + "\nyes" +
         menu + wrongNumber + askToContinue + "\nno",
     EXIT_SUCCESS},
    {"text_for_a_choice_is_a_wrong_number", "chair please\nno\n",
     "<clear>" + menu + wrongNumber + askToContinue + "\nno", EXIT_SUCCESS},
    {"answers_unlike_yes_end_it", "5 y", "<clear>" + menu + wrongNumber + askToContinue + "\ny",
     EXIT_SUCCESS},
    {"yes_with_a_full_stop_ends_it", "5 yes.", "<clear>" + menu + wrongNumber + askToContinue + "\nyes.",
     EXIT_SUCCESS},
    {"fractional_price_ends_after_the_order", "1\n1 1 1\n3\nteak\n12.50\n",
     "<clear>" + menu + chairPrompts + chairShown(1, 1, 1, 3, "teak", 12) + askToContinue + "\n.50",
     EXIT_SUCCESS},
    {"words_queued_after_yes_feed_the_next_pass", "4 yes 2 1 1 1 1 1 1 no",
     "<clear>" + menu + wrongNumber + askToContinue + "\nyes" + menu + bookshelfPrompts +
         bookshelfShown(1, 1, 1, 1, 1, 1) + askToContinue + "\nno",
     EXIT_SUCCESS},
    {"input_ends_at_the_menu", "", "<clear>" + menu, EXIT_FAILURE},
    {"input_ends_in_an_order", "1 10 20",
     "<clear>" + menu +
         expected::joined(expected::askDimensions, expected::askLength, expected::askWidth,
                          expected::askHeight),
     EXIT_FAILURE},
    {"input_ends_at_the_continue_prompt", "9", "<clear>" + menu + wrongNumber + askToContinue, EXIT_FAILURE},
    {"input_ends_after_bad_text", "1 1 1 1 x",
     "<clear>" + menu +
         expected::joined(expected::askDimensions, expected::askLength, expected::askWidth,
                          expected::askHeight, expected::askQuantity, expected::askQuantity),
     EXIT_FAILURE},
};

// CaseName turns each name into part of the test's name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PurchaseDialogue, testing::ValuesIn(cases), CaseName());

TEST(PurchaseDialogue, EachKindKeepsItsOwnRecord) {
  // Three orders in one input: a chair totalling 2 x 9 = 18, a bookshelf totalling 3 x 11 = 33,
  // and a second chair totalling 1 x 2 = 2.
  ScriptedConsole user("1 5 5 5 2 oak 9 yes 2 7 7 7 3 4 11 yes 1 6 6 6 1 elm 2 no");
  dialogue::runPurchaseDialogue(user.console);
  const std::string out = user.transcript.str();
  EXPECT_NE(out.find(chairShown(5, 5, 5, 2, "oak", 9)), std::string::npos);
  EXPECT_NE(out.find(bookshelfShown(7, 7, 7, 3, 4, 11)), std::string::npos);
  // The second chair order asks for every value again and shows only the new ones.
  EXPECT_NE(out.find(chairShown(6, 6, 6, 1, "elm", 2)), std::string::npos);
}

} // namespace
