/*
 * Tests chairs and bookshelves directly, without the menu: what they ask and show, how they treat
 * unusable words and the end of input, and how the total is computed. The entry tests type
 * everything ahead through a ScriptedConsole; the total tests set the fields themselves and need
 * no console.
 */
#include "dialogue/furniture.h"

#include "dialogue/expected_texts.h"
#include "dialogue/scripted_console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using dialogue::Bookshelf;
using dialogue::Chair;

TEST(Chair, AsksAndShowsInItsOwnWords) {
  ScriptedConsole user("10 20 30\n4\nred\n25\n");
  Chair chair;
  ASSERT_TRUE(chair.enterDetails(user.console));
  chair.showDetails(user.console);
  EXPECT_EQ(user.transcript.str(), expected::chairAsked() + expected::chairShown(10, 20, 30, 4, "red", 25));
}

TEST(Bookshelf, AsksAndShowsInItsOwnWords) {
  // A leading plus is accepted, 010 is read as decimal 10 rather than octal 8, and a negative
  // price is allowed, giving a total of 7 x -5 = -35.
  ScriptedConsole user("1\n2\n3\n+7\n010\n-5\n");
  Bookshelf bookshelf;
  ASSERT_TRUE(bookshelf.enterDetails(user.console));
  bookshelf.showDetails(user.console);
  EXPECT_EQ(user.transcript.str(), expected::bookshelfAsked() + expected::bookshelfShown(1, 2, 3, 7, 10, -5));
}

TEST(Chair, AsksAgainForTextThatIsNotANumber) {
  // The word is no number and 99999999999 does not fit in 32 bits, so each costs one more quantity
  // prompt, three in all.
  ScriptedConsole user("1 2 3\nmany\n99999999999\n2\nblue\n5\n");
  Chair chair;
  ASSERT_TRUE(chair.enterDetails(user.console));
  using namespace expected;
  EXPECT_EQ(user.transcript.str(), joined(askDimensions, askLength, askWidth, askHeight, askQuantity,
                                          askQuantity, askQuantity, askColour, askChairPrice));
  EXPECT_EQ(chair.quantity, 2);
}

TEST(Chair, SecondWordOfAColourMeetsThePriceRead) {
  // The colour takes one word, so brown is tried as the price, refused, and the price asked for
  // again.
  ScriptedConsole user("1 1 1 1 dark brown\n8\n");
  Chair chair;
  ASSERT_TRUE(chair.enterDetails(user.console));
  EXPECT_EQ(chair.colour, "dark");
  EXPECT_EQ(chair.price, 8);
  EXPECT_NE(user.transcript.str().find(expected::joined(expected::askChairPrice, expected::askChairPrice)),
            std::string::npos);
}

TEST(Orders, StopAtTheEndOfInput) {
  // The inputs stop before the first dimension, the quantity, the colour and the price in turn.
  for (const char *typed : {"", "1 2 3", "1 2 3 4", "1 2 3 4 red"}) {
    ScriptedConsole user(typed);
    Chair chair;
    EXPECT_FALSE(chair.enterDetails(user.console)) << typed;
  }
  // Five of the six values a bookshelf needs; the price is missing.
  ScriptedConsole user("1 2 3 4 5");
  Bookshelf bookshelf;
  EXPECT_FALSE(bookshelf.enterDetails(user.console));
}

struct Total {
  std::int32_t quantity;
  std::int32_t price;
  std::int64_t total;
};

// The extremes need a 64-bit product: the largest square is 2^62, from the least value times
// itself, and even most x 2 is beyond 32 signed bits.
TEST(Orders, TotalIsQuantityTimesPriceWithoutOverflow) {
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
  const Total totals[] = {
      {0, 50, 0},
      {3, -5, -15},
      {4, 25, 100},
      {most, most, 4611686014132420609},
      {least, least, 4611686018427387904},
      {least, most, -4611686016279904256},
      {most, 2, 4294967294},
  };
  for (const Total &t : totals) {
    Chair chair;
    chair.quantity = t.quantity;
    chair.price = t.price;
    Bookshelf bookshelf;
    bookshelf.quantity = t.quantity;
    bookshelf.price = t.price;
    EXPECT_EQ(chair.totalPrice(), t.total) << t.quantity << " x " << t.price;
    EXPECT_EQ(bookshelf.totalPrice(), t.total) << t.quantity << " x " << t.price;
  }
}

TEST(Orders, DimensionsDoNotChangeTheTotal) {
  Chair small;
  small.length = 1;
  small.quantity = 6;
  small.price = 7;
  // Copies quantity 6 and price 7, so both totals are 42 whatever the dimensions become.
  Chair large = small;
  large.length = 900;
  large.width = -3;
  large.height = 40;
  EXPECT_EQ(small.totalPrice(), large.totalPrice());
}

} // namespace
