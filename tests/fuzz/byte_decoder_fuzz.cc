// Feeds the key decoder arbitrary bytes with arbitrary pauses. The input is
// read in pairs: a control byte, whose low bit says that the Esc delay passes
// first, then the byte that arrives.
#include "terminal/bytes/byte_decoder.h"

#include "fuzz/key_codes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

using terminal::Key;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  terminal::bytes::ByteDecoder decoder;
  std::size_t bytesFed = 0;
  std::size_t keys = 0;
  const auto check = [&](const std::optional<Key> &key) {
    if (!key) {
      return;
    }
    ++keys;
    require(!decoder.midKey()); // a key never leaves part of the next one read
    requireSoundCodes(*key);
    require(keys <= bytesFed); // no byte makes more than one key
  };
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if ((data[i] & 1U) != 0 && decoder.midKey()) {
      check(decoder.timeOut());
      require(!decoder.midKey());
    }
    ++bytesFed;
    check(decoder.feed(data[i + 1]));
    require((decoder.timeLimit() == terminal::bytes::noTimeLimit) == !decoder.midKey());
  }
  if (decoder.midKey()) {
    check(decoder.timeOut());
  }
  require(!decoder.midKey());
  return 0;
}
