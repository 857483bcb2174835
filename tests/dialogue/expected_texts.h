/*
 * Builds the output that the dialogue tests expect. The constants are strung together by joined,
 * which also writes the numbers; the asked functions give an order's prompts and the shown
 * functions its report. A test puts these pieces one after another in the order the program should
 * write them, so line breaks belong to the constants and are never added in between.
 */
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

// The dialogue's texts as its user must see them, written out apart from
// the program's own so that a slip in either fails the tests; one constant
// a write.
namespace expected {

inline constexpr std::string_view menuChair = "\n[1] Chair to be purchased";
inline constexpr std::string_view menuBookshelf = "\n[2] Bookshelf to be purchased\n";
inline constexpr std::string_view wrongNumber = "\nYou have entered a wrong number";
inline constexpr std::string_view askToContinue = "\nDo you wish to continue yes/no :";

inline constexpr std::string_view askDimensions = "\nEnter dimensions in inches";
inline constexpr std::string_view askLength = "\nEnter length :";
// Width and height have no line break in front, unlike length, and the same difference separates
// the chair's price prompt from the bookshelf's.
inline constexpr std::string_view askWidth = "Enter width :";
inline constexpr std::string_view askHeight = "Enter height :";
inline constexpr std::string_view askQuantity = "\nEnter quantity :";
inline constexpr std::string_view askColour = "\nEnter the desired colour :";
inline constexpr std::string_view askChairPrice = "Enter the price :";
inline constexpr std::string_view askShelves = "\nEnter the no. of shelves :";
inline constexpr std::string_view askBookshelfPrice = "\nEnter the price :";

inline constexpr std::string_view showLength = "\nThe length is :";
inline constexpr std::string_view showWidth = "\nThe wiidth is :";
inline constexpr std::string_view showHeight = "\nThe height is :";
inline constexpr std::string_view showQuantity = "\nThe quantity is :";
inline constexpr std::string_view showColour = "\nThe colour is :";
inline constexpr std::string_view showChairPrice = "\nThe price is :";
inline constexpr std::string_view showShelves = "\nThe no. of shelves are :";
// Ends in a space, which the chair's price line does not, so the two cannot share a constant.
inline constexpr std::string_view showBookshelfPrice = "\nThe price is : ";
inline constexpr std::string_view showTotal = "\nThe total price to be paid is :";

// The parts one after another: texts, and numbers as the program writes them.
template <typename... Parts> std::string joined(const Parts &...parts) {
  std::string text;
  // The parameter is a reference to const, and is_arithmetic is false for references, so the type
  // is decayed first. A char counts as arithmetic too and would come out as its number: pass 'a'
  // and the text gains 97.
  const auto add = [&text](const auto &part) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(part)>>) {
      text += std::to_string(part);
    } else {
      text += part;
    }
  };
  (add(parts), ...);
  return text;
}

inline std::string menu() { return joined(menuChair, menuBookshelf); }

// Every prompt of an order, as they come when the answers are typed ahead.
inline std::string chairAsked() {
  // The order of the arguments is the order of the questions; colour and price come last for a
  // chair, shelves and price for a bookshelf.
  return joined(askDimensions, askLength, askWidth, askHeight, askQuantity, askColour, askChairPrice);
}
inline std::string bookshelfAsked() {
  return joined(askDimensions, askLength, askWidth, askHeight, askQuantity, askShelves, askBookshelfPrice);
}

// The part of the report that both kinds share; each adds its own lines after the quantity.
inline std::string furnitureShown(long long length, long long width, long long height, long long quantity) {
  return joined(showLength, length, showWidth, width, showHeight, height, showQuantity, quantity);
}
inline std::string chairShown(long long length, long long width, long long height, long long quantity,
                              std::string_view colour, long long price) {
  // The total is worked out here rather than passed in: 4 chairs at 25 end in 100. With long long
  // parameters, the product of two 32-bit values cannot overflow.
  return joined(furnitureShown(length, width, height, quantity), showColour, colour, showChairPrice, price,
                showTotal, quantity * price);
}
inline std::string bookshelfShown(long long length, long long width, long long height, long long quantity,
                                  long long shelves, long long price) {
  return joined(furnitureShown(length, width, height, quantity), showShelves, shelves, showBookshelfPrice,
                price, showTotal, quantity * price);
}

} // namespace expected
