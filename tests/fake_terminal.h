#pragma once

#include "terminal/terminal.h"

#include <ostream>

// Stands in for the terminal device: it marks each clearing and each wait in
// the transcript of standard output, so a test reads one text in order.
class FakeTerminal final : public terminal::Terminal {
public:
  explicit FakeTerminal(std::ostream &transcript) : transcript_(transcript) {}

  void clearScreen() override { transcript_ << "<clear>"; }
  int waitForKey() override {
    transcript_ << "<key>";
    return 'k';
  }

private:
  std::ostream &transcript_;
};
