/*
 * Sends text, numbers and echoed words to a streambuf, all through the string_view write, which
 * syncs after each piece.
 */
#include "terminal/streams/text_writer.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace terminal {

void TextWriter::write(std::string_view text) {
  output_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
  output_.pubsync();
}

void TextWriter::write(std::int64_t number) {
  // 24 characters are enough, as the longest 64-bit number takes 20 with its sign.
  std::array<char, 24> digits{};
  const auto [end, error] = std::to_chars(digits.begin(), digits.end(), number);
  write(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void TextWriter::echo(std::string_view word) {
  if (echo_ == Echo::exact) {
    write(word);
  } else {
    write(shownWord(word, echo_));
  }
}

} // namespace terminal
