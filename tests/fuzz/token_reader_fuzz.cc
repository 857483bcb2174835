// Reads arbitrary standard input as numbers and words. The first byte picks
// the kind of each read in turn, bit by bit; the rest is the input. Every
// result is checked against the text it consumed.
#include "terminal/streams/token_reader.h"

#include "fuzz/require.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using terminal::ReadStatus;

std::size_t position(std::stringbuf &buffer) {
  return static_cast<std::size_t>(buffer.pubseekoff(0, std::ios::cur, std::ios::in));
}

std::string withoutLeadingWhitespace(const std::string &text) {
  std::size_t start = 0;
  while (start < text.size() && terminal::isWhitespace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  return text.substr(start);
}

void checkNumber(const std::string &consumed, ReadStatus status, std::int32_t value, bool atEnd) {
  if (status == ReadStatus::notANumber) {
    require(value == -7); // untouched
    require(atEnd || consumed.back() == '\n');
    return;
  }
  std::string token = withoutLeadingWhitespace(consumed);
  if (!token.empty() && token.front() == '+') {
    token.erase(0, 1);
  }
  std::int32_t expected = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), expected);
  require(error == std::errc() && end == token.data() + token.size() && value == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const unsigned plan = data[0];
  const std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
  std::stringbuf buffer(input);
  terminal::TokenReader reader(buffer);
  for (unsigned read = 0;; ++read) {
    const std::size_t before = position(buffer);
    const bool number = ((plan >> (read % 8)) & 1U) != 0;
    std::int32_t value = -7;
    std::string word;
    const ReadStatus status = number ? reader.readNumber(value) : reader.readWord(word);
    const std::size_t after = position(buffer);
    const std::string consumed = input.substr(before, after - before);
    if (status == ReadStatus::endOfInput) {
      require(withoutLeadingWhitespace(consumed).empty() && after == input.size());
      return 0;
    }
    require(after > before); // every read that is not the end makes progress
    if (number) {
      checkNumber(consumed, status, value, after == input.size());
    } else {
      require(status == ReadStatus::ok && !word.empty() && word == withoutLeadingWhitespace(consumed));
    }
  }
}
