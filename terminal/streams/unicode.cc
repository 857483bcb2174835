/*
 * Measures the UTF-8 character at the start of a text by decoding it and then checking the code
 * point against its length.
 */
#include "terminal/streams/unicode.h"

#include <array>

namespace terminal::unicode {

bool isValidUtf8(int codePoint, int length) {
  // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  constexpr std::array<int, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
  return codePoint >= smallest.at(static_cast<std::size_t>(length)) && isScalarValue(codePoint);
}

std::size_t validUtf8Length(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  const int continuations = continuationsAfter(lead);
  const auto length = static_cast<std::size_t>(continuations) + 1;
  if (continuations == 0 || text.size() < length) {
    return 0;
  }
  // E2 82 AC keeps 2 from the lead, then gives 0x82 and 0x20AC.
  int codePoint = lead & (0x3F >> continuations);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!isContinuation(byte)) {
      return 0;
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return isValidUtf8(codePoint, continuations + 1) ? length : 0;
}

} // namespace terminal::unicode
