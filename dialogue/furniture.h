#pragma once

#include "dialogue/console.h"

#include <cstdint>
#include <string>

namespace dialogue {

// What every kind of order holds and asks for first: the dimensions, which
// are shown back but priced at nothing, and the number of pieces.
struct Furniture {
  std::int32_t length = 0; // inches
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t quantity = 0;

  // Each returns false once the input has ended.
  bool enterDetails(Console &console);
  void showDetails(Console &console) const;
};

struct Chair : Furniture {
  std::int32_t price = 0; // of one chair
  std::string colour;

  bool enterDetails(Console &console);
  void showDetails(Console &console) const;
  [[nodiscard]] std::int64_t totalPrice() const { return std::int64_t{quantity} * price; }
};

struct Bookshelf : Furniture {
  std::int32_t shelves = 0;
  std::int32_t price = 0; // of one bookshelf

  bool enterDetails(Console &console);
  void showDetails(Console &console) const;
  [[nodiscard]] std::int64_t totalPrice() const { return std::int64_t{quantity} * price; }
};

} // namespace dialogue
