// The floor for scripted throughput: writes exactly the bytes the program
// writes for the benchmark's orders, in the same write calls, and does
// nothing else. The benchmark checks both against each other.
#include "dialogue/expected_texts.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

using namespace std::string_view_literals;

using namespace expected;

// What every order writes first: the menu and the shared prompts.
constexpr std::array opening{menuChair, menuBookshelf, askDimensions, askLength,
                             askWidth,  askHeight,     askQuantity};

// The rest of each kind's order, for the values the benchmark types.
constexpr std::array chairOrder{askColour,      askChairPrice, showLength,   "10"sv,  showWidth,     "20"sv,
                                showHeight,     "30"sv,        showQuantity, "4"sv,   showColour,    "red"sv,
                                showChairPrice, "25"sv,        showTotal,    "100"sv, askToContinue, "\n"sv};
constexpr std::array bookshelfOrder{askShelves,         askBookshelfPrice,
                                    showLength,         "1"sv,
                                    showWidth,          "2"sv,
                                    showHeight,         "3"sv,
                                    showQuantity,       "2"sv,
                                    showShelves,        "5"sv,
                                    showBookshelfPrice, "40"sv,
                                    showTotal,          "80"sv,
                                    askToContinue,      "\n"sv};

void put(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written <= 0) {
      std::exit(EXIT_FAILURE);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

} // namespace

int main(int argc, char **argv) {
  const long orders = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  for (long order = 0; order < orders; ++order) {
    for (const std::string_view text : opening) {
      put(text);
    }
    for (const std::string_view text : order % 2 == 0 ? chairOrder : bookshelfOrder) {
      put(text);
    }
    put(order + 1 < orders ? "yes"sv : "no"sv);
  }
  return EXIT_SUCCESS;
}
