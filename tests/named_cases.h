#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

// A case of a table that carries its own `name`.
template <typename Case>
concept NamedCase = requires(const Case &tested) {
  { tested.name } -> std::convertible_to<std::string>;
};

// Names each case of a table after its own `name` field.
struct CaseName {
  template <NamedCase Case> std::string operator()(const testing::TestParamInfo<Case> &tested) const {
    return tested.param.name;
  }
};

namespace tests {
// Shows a case by its name alone where a test's description shows its
// parameter. A table's file brings it in with `using tests::PrintTo;` in the
// namespace of its cases, where GoogleTest looks for it.
template <NamedCase Case> void PrintTo(const Case &tested, std::ostream *out) { *out << tested.name; }
} // namespace tests
