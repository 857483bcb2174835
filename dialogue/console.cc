/*
 * Asks for values on the console: a number is prompted for again until it parses or the input
 * ends, a word only once.
 */
#include "dialogue/console.h"

namespace dialogue {

using terminal::ReadStatus;

bool Console::ask(std::string_view prompt, std::int32_t &value) {
  ReadStatus status = ReadStatus::notANumber;
  while (status == ReadStatus::notANumber) {
    write(prompt);
    status = reader_.readNumber(value);
  }
  return status == ReadStatus::ok;
}

bool Console::ask(std::string_view prompt, std::string &word) {
  write(prompt);
  return reader_.readWord(word) == ReadStatus::ok;
}

} // namespace dialogue
