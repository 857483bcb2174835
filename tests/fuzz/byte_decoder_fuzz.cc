// Feeds the byte decoder arbitrary bytes with arbitrary pauses. The input is
// read in pairs: a control byte, whose low bit says that the Esc delay passes
// first, then the byte that arrives.
#include "terminal/bytes/byte_decoder.h"

#include "fuzz/key_codes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using terminal::bytes::Event;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  terminal::bytes::ByteDecoder decoder;
  std::string fed;
  std::size_t events = 0;
  const auto check = [&](const std::optional<Event> &event) {
    if (!event) {
      return;
    }
    ++events;
    require(!decoder.midSequence()); // an event never leaves part of the next one read
    require(events <= fed.size());   // no byte makes more than one event
    // Its bytes are the last ones fed, as they came.
    require(!event->bytes.empty() && fed.ends_with(event->bytes));
    require(event->key.has_value() == (event->kind == Event::Kind::press) ||
            event->kind == Event::Kind::position);
    if (event->key) {
      requireSoundCodes(*event->key);
    }
  };
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if ((data[i] & 1U) != 0 && decoder.midSequence()) {
      check(decoder.timedOut());
      require(!decoder.midSequence());
    }
    fed += static_cast<char>(data[i + 1]);
    check(decoder.feed(data[i + 1]));
    require(!decoder.timeLimit().has_value() == !decoder.midSequence());
  }
  if (decoder.midSequence()) {
    check(decoder.timedOut());
  }
  require(!decoder.midSequence());
  return 0;
}
