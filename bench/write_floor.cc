// The floor for scripted throughput: writes exactly the bytes the program
// writes for the benchmark's orders, in the same write calls, and does
// nothing else. The benchmark checks both against each other.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// What every order writes first: the menu and the shared prompts.
constexpr std::array opening{"\n[1] Chair to be purchased"sv,
                             "\n[2] Bookshelf to be purchased\n"sv,
                             "\nEnter dimensions in inches"sv,
                             "\nEnter length :"sv,
                             "Enter width :"sv,
                             "Enter height :"sv,
                             "\nEnter quantity :"sv};

// The rest of each kind's order, for the values the benchmark types.
constexpr std::array chairOrder{"\nEnter the desired colour :"sv,
                                "Enter the price :"sv,
                                "\nThe length is :"sv,
                                "10"sv,
                                "\nThe wiidth is :"sv,
                                "20"sv,
                                "\nThe height is :"sv,
                                "30"sv,
                                "\nThe quantity is :"sv,
                                "4"sv,
                                "\nThe colour is :"sv,
                                "red"sv,
                                "\nThe price is :"sv,
                                "25"sv,
                                "\nThe total price to be paid is :"sv,
                                "100"sv,
                                "\nDo you wish to continue yes/no :"sv,
                                "\n"sv};

constexpr std::array bookshelfOrder{"\nEnter the no. of shelves :"sv,
                                    "\nEnter the price :"sv,
                                    "\nThe length is :"sv,
                                    "1"sv,
                                    "\nThe wiidth is :"sv,
                                    "2"sv,
                                    "\nThe height is :"sv,
                                    "3"sv,
                                    "\nThe quantity is :"sv,
                                    "2"sv,
                                    "\nThe no. of shelves are :"sv,
                                    "5"sv,
                                    "\nThe price is : "sv,
                                    "40"sv,
                                    "\nThe total price to be paid is :"sv,
                                    "80"sv,
                                    "\nDo you wish to continue yes/no :"sv,
                                    "\n"sv};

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
