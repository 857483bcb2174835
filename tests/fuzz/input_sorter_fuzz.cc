// Plays arbitrary bytes at arbitrary pauses to the sorting of a terminal's
// bytes at the waits. The first input byte says whether the terminal was
// asked the start-up questions (bit 0) and whether the line reads take what
// each wait leaves (bit 1); the rest is read in pairs: the milliseconds
// since the byte before, then the byte.
#include "terminal/bytes/input_sorter.h"

#include "fuzz/key_codes.h"
#include "terminal/bytes/timeline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool asked = (data[0] & 1U) != 0;
  const bool readsTakeWhatIsLeft = (data[0] & 2U) != 0;
  std::vector<Piece> pieces;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    pieces.push_back({data[i], std::string(1, static_cast<char>(data[i + 1]))});
  }
  Timeline terminal(pieces);
  terminal::bytes::InputSorter sorter(terminal);
  if (asked) {
    sorter.asked();
  }
  std::size_t keys = 0;
  while (const std::optional<terminal::Key> key = sorter.nextKey()) {
    requireSoundCodes(*key);
    require(++keys <= pieces.size()); // every key takes bytes of its own
    while (readsTakeWhatIsLeft && sorter.keepsTyping()) {
      // What is kept is there to take; a sequence still arriving may come to
      // nothing, but only once nothing more can come.
      if (!sorter.nextTyped()) {
        require(terminal.unread().empty());
        break;
      }
    }
  }
  require(terminal.unread().empty()); // the waits fail only once nothing more can come
  return 0;
}
