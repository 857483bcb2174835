#include "dialogue/dialogue.h"

#include "dialogue/dialogue_fixture.h"

#include "named_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using tests::PrintTo;

const std::string menu = "\n[1] Chair to be purchased\n[2] Bookshelf to be purchased\n<key>";
const std::string chairPrompts = "\nEnter dimensions in inches\nEnter length :Enter width :Enter height :"
                                 "\nEnter quantity :\nEnter the desired colour :Enter the price :";
const std::string bookshelfPrompts = "\nEnter dimensions in inches\nEnter length :Enter width :Enter height :"
                                     "\nEnter quantity :\nEnter the no. of shelves :\nEnter the price :";
const std::string wrongNumber = "\nYou have entered a wrong number";
const std::string askToContinue = "<key>\nDo you wish to continue yes/no :";

std::string shown(int length, int width, int height, int quantity) {
  return "\nThe length is :" + std::to_string(length) + "\nThe wiidth is :" + std::to_string(width) +
         "\nThe height is :" + std::to_string(height) + "\nThe quantity is :" + std::to_string(quantity);
}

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

const Case cases[] = {
    {"one_chair_then_no", "1\n10\n20\n30\n4\nred\n25\nno\n",
     "<clear>" + menu + chairPrompts + shown(10, 20, 30, 4) +
         "\nThe colour is :red\nThe price is :25\nThe total price to be paid is :100" + askToContinue +
         "\nno",
     EXIT_SUCCESS},
    {"bookshelf_then_yes_then_wrong_number", "2\n1 2 3\n2\n5\n40\nyes\n3\nYes\n",
     "<clear>" + menu + bookshelfPrompts + shown(1, 2, 3, 2) +
         "\nThe no. of shelves are :5\nThe price is : 40\nThe total price to be paid is :80" + askToContinue +
         "\nyes" + menu + wrongNumber + askToContinue + "\nYes",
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
     "<clear>" + menu + chairPrompts + shown(1, 1, 1, 3) +
         "\nThe colour is :teak\nThe price is :12\nThe total price to be paid is :36" + askToContinue +
         "\n.50",
     EXIT_SUCCESS},
    {"words_queued_after_yes_feed_the_next_pass", "4 yes 2 1 1 1 1 1 1 no",
     "<clear>" + menu + wrongNumber + askToContinue + "\nyes" + menu + bookshelfPrompts + shown(1, 1, 1, 1) +
         "\nThe no. of shelves are :1\nThe price is : 1\nThe total price to be paid is :1" + askToContinue +
         "\nno",
     EXIT_SUCCESS},
    {"input_ends_at_the_menu", "", "<clear>" + menu, EXIT_FAILURE},
    {"input_ends_in_an_order", "1 10 20",
     "<clear>" + menu +
         "\nEnter dimensions in inches\nEnter length :"
         "Enter width :Enter height :",
     EXIT_FAILURE},
    {"input_ends_at_the_continue_prompt", "9", "<clear>" + menu + wrongNumber + askToContinue, EXIT_FAILURE},
    {"input_ends_after_bad_text", "1 1 1 1 x",
     "<clear>" + menu +
         "\nEnter dimensions in inches\nEnter length :"
         "Enter width :Enter height :\nEnter quantity :"
         "\nEnter quantity :",
     EXIT_FAILURE},
};

INSTANTIATE_TEST_SUITE_P(Table, PurchaseDialogue, testing::ValuesIn(cases), CaseName());

TEST(PurchaseDialogue, EachKindKeepsItsOwnRecord) {
  ScriptedConsole user("1 5 5 5 2 oak 9 yes 2 7 7 7 3 4 11 yes 1 6 6 6 1 elm 2 no");
  dialogue::runPurchaseDialogue(user.console);
  const std::string out = user.transcript.str();
  EXPECT_NE(out.find(shown(5, 5, 5, 2) +
                     "\nThe colour is :oak\nThe price is :9\nThe total price to be paid is :18"),
            std::string::npos);
  EXPECT_NE(out.find(shown(7, 7, 7, 3) + "\nThe no. of shelves are :4\nThe price is : 11"
                                         "\nThe total price to be paid is :33"),
            std::string::npos);
  // The second chair order asks for every value again and shows only the new ones.
  EXPECT_NE(
      out.find(shown(6, 6, 6, 1) + "\nThe colour is :elm\nThe price is :2\nThe total price to be paid is :2"),
      std::string::npos);
}

} // namespace
