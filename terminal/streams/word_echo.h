#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

// How a word read from the input is written back. A word is echoed as read,
// but a control character in it would drive a terminal it reaches: retitle
// the window, write to the clipboard, move the cursor or clear the screen.
enum class Echo : std::uint8_t {
  exact,      // byte for byte: output to a file or a pipe
  showC0,     // C0 controls and DEL shown: a console whose code page has letters at 80-9F
  showC0AndC1 // C1 controls too, in UTF-8 or as a single byte: a terminal
};

// The word with each control character the rule names in a visible form, as
// cat -v shows them: caret notation for C0 and DEL (^[ for ESC, ^? for DEL),
// and M- before the caret form of its 7-bit twin for C1 (U+009B, CSI, as
// M-^[). Every other byte, valid UTF-8 or not, is left as it is.
std::string shownWord(std::string_view word, Echo echo);

} // namespace terminal
