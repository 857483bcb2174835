/*
 * Parses parameter bytes one at a time into a fixed table: add() writes digits through current(),
 * and at() reads them back by field and sub-field.
 */
#include "terminal/bytes/csi_parameters.h"

#include <algorithm>
#include <cstddef>

namespace terminal::bytes {

namespace {

// Above every key number and Unicode code point, so a longer run of digits
// names nothing.
constexpr int largestValue = 9'999'999;

} // namespace

void CsiParameters::clear() { *this = CsiParameters{}; }

int *CsiParameters::current() {
  if (fieldCount_ > fieldsKept || subField_ >= subFieldsKept) {
    return nullptr;
  }
  return &values_.at(static_cast<std::size_t>(fieldCount_ - 1)).at(static_cast<std::size_t>(subField_));
}

void CsiParameters::add(unsigned char byte) {
  const bool first = fieldCount_ == 0;
  // The table starts as zeros, so the first byte marks it absent; before that, at() sees no
  // fields.
  if (first) {
    for (auto &field : values_) {
      field.fill(absent);
    }
    fieldCount_ = 1;
  }
  if (byte >= '<' && byte <= '?') {
    if (first) {
      marker_ = byte;
    }
    malformed_ = malformed_ || !first;
    return;
  }
  if (byte == ';') {
    // Stops at 6, one past the last kept field, where current() gives null and digits are dropped.
    fieldCount_ = std::min(fieldCount_ + 1, fieldsKept + 1);
    subField_ = 0;
    return;
  }
  if (byte == ':') {
    subFields_ = true;
    subField_ = std::min(subField_ + 1, subFieldsKept);
    return;
  }
  // The first digit lifts absent (-1) to 0, so '1' then '2' gives 1, then 12.
  if (int *value = current()) {
    *value = std::min(std::max(*value, 0) * 10 + (byte - '0'), largestValue);
  }
}

int CsiParameters::at(int field, int subField, int missing) const {
  if (field < 0 || field >= std::min(fieldCount_, fieldsKept) || subField < 0 || subField >= subFieldsKept) {
    return missing;
  }
  const int value = values_.at(static_cast<std::size_t>(field)).at(static_cast<std::size_t>(subField));
  // A written 0 stays 0.
  return value == absent ? missing : value;
}

} // namespace terminal::bytes
