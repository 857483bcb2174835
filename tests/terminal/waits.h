#pragma once

#include "terminal/keys/keys.h"
#include "terminal/keys/second_codes.h"

#include <optional>
#include <vector>

// What the waits return for these key presses, one wait after another: a
// key that leaves a second code takes two.
inline std::vector<int> waitsFor(const std::vector<terminal::Key> &keys) {
  terminal::PendingCode pending;
  std::vector<int> waits;
  for (const terminal::Key &key : keys) {
    waits.push_back(pending.codeFor(key));
    if (const std::optional<int> second = pending.take()) {
      waits.push_back(*second);
    }
  }
  return waits;
}
