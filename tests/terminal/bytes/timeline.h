#pragma once

#include "terminal/bytes/byte_decoder.h"
#include "terminal/bytes/event.h"
#include "terminal/bytes/input_sorter.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// Bytes as a terminal delivers them: each piece arrives afterMs after the
// one before it, all its bytes at once.
struct Piece {
  int afterMs;
  std::string bytes;
};

// A terminal that plays pieces, keeping its own clock: a time limit that
// runs out before the next byte is due reports that the time passed, and
// waiting with no limit once every byte is read fails, as nothing more will
// ever be typed.
class Timeline final : public terminal::bytes::ByteSource {
public:
  explicit Timeline(const std::vector<Piece> &pieces) {
    int at = 0;
    for (const Piece &piece : pieces) {
      at += piece.afterMs;
      for (const char byte : piece.bytes) {
        bytes_.emplace_back(at, static_cast<unsigned char>(byte));
      }
    }
  }

  terminal::bytes::Arrival readByte(terminal::bytes::TimeLimit timeLimit) override {
    using terminal::bytes::Arrival;
    if (bytes_.empty() || (timeLimit && bytes_.front().first - now_ > timeLimit->count())) {
      if (!timeLimit) {
        return {Arrival::Kind::failed};
      }
      now_ += static_cast<int>(timeLimit->count());
      return {Arrival::Kind::timedOut};
    }
    const auto [at, byte] = bytes_.front();
    bytes_.pop_front();
    now_ = std::max(now_, at);
    return {Arrival::Kind::byte, byte};
  }

  Instant now() override { return Instant(std::chrono::milliseconds(now_)); }
  [[nodiscard]] int nowMs() const { return now_; }

  // What nobody has read yet.
  [[nodiscard]] std::string unread() const {
    std::string rest;
    for (const auto &[at, byte] : bytes_) {
      rest += static_cast<char>(byte);
    }
    return rest;
  }

private:
  std::deque<std::pair<int, unsigned char>> bytes_;
  int now_ = 0;
};
