/*
 * Rewrites a word so that its control characters become visible text. The loop takes one character
 * at a time off the front, a whole UTF-8 character where it is valid and a single byte otherwise,
 * and either replaces it or copies it.
 */
#include "terminal/streams/word_echo.h"

#include "terminal/streams/unicode.h"

#include <cstddef>

namespace terminal {

namespace {

constexpr unsigned char delete_ = 0x7F;
constexpr unsigned char c1First = 0x80;
constexpr unsigned char c1Last = 0x9F;
constexpr unsigned char utf8C1Lead = 0xC2;
constexpr unsigned char caretOffset = 0x40;

bool isC0(unsigned char byte) { return byte < 0x20 || byte == delete_; }
bool isC1(unsigned char byte) { return byte >= c1First && byte <= c1Last; }

void appendCaret(std::string &shown, unsigned char control) {
  shown += '^';
  // ESC, 0x1B, plus 0x40 is 0x5B, the letter [.
  shown += control == delete_ ? '?' : static_cast<char>(control + caretOffset);
}

void appendC1(std::string &shown, unsigned char control) {
  shown += "M-";
  appendCaret(shown, static_cast<unsigned char>(control - c1First));
}

} // namespace

std::string shownWord(std::string_view word, Echo echo) {
  if (echo == Echo::exact) {
    return std::string(word);
  }
  const bool showC1 = echo == Echo::showC0AndC1;
  std::string shown;
  shown.reserve(word.size());
  while (!word.empty()) {
    const auto byte = static_cast<unsigned char>(word[0]);
    // ASCII counts as 1 here because validUtf8Length gives 0 for it; 0 is thus left to mean a byte
    // that starts no valid character.
    const std::size_t length = byte < c1First ? 1 : unicode::validUtf8Length(word);
    if (isC0(byte)) {
      appendCaret(shown, byte);
    } else if (showC1 && length == 2 && byte == utf8C1Lead && isC1(static_cast<unsigned char>(word[1]))) {
      appendC1(shown, static_cast<unsigned char>(word[1]));
    } else if (showC1 && length == 0 && isC1(byte)) {
      appendC1(shown, byte);
    } else {
      shown.append(word.substr(0, length == 0 ? 1 : length));
    }
    word.remove_prefix(length == 0 ? 1 : length);
  }
  return shown;
}

} // namespace terminal
