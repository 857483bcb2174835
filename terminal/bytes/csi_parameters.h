#pragma once

#include <array>
#include <cstdint>

namespace terminal::bytes {

// The parameter bytes of one control sequence (ESC [ ... final), collected a
// byte at a time: fields separated by ';', each with sub-fields separated by
// ':' (kitty's keyboard protocol writes code:shifted:base and mods:event).
// Fields and sub-fields beyond those kept are counted but not stored.
class CsiParameters {
public:
  static constexpr int fieldsKept = 5; // win32-input-mode's Vk;Sc;Uc;Kd;Cs: the last field read
  static constexpr int subFieldsKept = 3;
  static constexpr int absent = -1;

  void clear();

  // Adds one byte from 0x30 to 0x3F: a digit, ':', ';', or a private
  // marker ('<' '=' '>' '?'), which only counts as the first byte.
  void add(unsigned char byte);

  // The sub-field's number, or `missing` if nothing was written for it.
  [[nodiscard]] int at(int field, int subField = 0, int missing = 0) const;

  [[nodiscard]] int fieldCount() const { return fieldCount_; }
  [[nodiscard]] bool hasMarker() const { return marker_ != 0; }
  // The private marker, or 0 for none.
  [[nodiscard]] unsigned char marker() const { return marker_; }
  [[nodiscard]] bool hasSubFields() const { return subFields_; }
  [[nodiscard]] bool malformed() const { return malformed_; }

private:
  int *current();

  std::array<std::array<int, subFieldsKept>, fieldsKept> values_{};
  int fieldCount_ = 0; // 0 until the first byte
  int subField_ = 0;
  unsigned char marker_ = 0;
  bool subFields_ = false;
  bool malformed_ = false; // a marker after the first byte
};

} // namespace terminal::bytes
