#pragma once

#include <cstddef>
#include <string_view>

// What makes a character valid in the encodings the program reads: UTF-8
// from a terminal and in the words it echoes, UTF-16 from the console.
namespace terminal::unicode {

inline constexpr int replacementCharacter = 0xFFFD;
inline constexpr int largestCodePoint = 0x10FFFF;

// A code point a character may have: none past U+10FFFF, and no surrogate,
// which is only ever half of a UTF-16 pair.
constexpr bool isScalarValue(int codePoint) {
  return codePoint >= 0 && codePoint <= largestCodePoint && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

constexpr bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// How many continuation bytes follow a UTF-8 lead byte, or 0 if it leads none
// (ASCII, a continuation, or a lead of overlong or impossible forms only).
constexpr int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 1;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 2;
  }
  return lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
}

// A code point decoded from `length` bytes of UTF-8 stands for a character:
// it is a scalar value, written in the shortest form.
bool isValidUtf8(int codePoint, int length);

// The length of the valid UTF-8 character that text starts with, or 0.
std::size_t validUtf8Length(std::string_view text);

constexpr bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point of a UTF-16 surrogate pair.
constexpr int fromSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

} // namespace terminal::unicode
