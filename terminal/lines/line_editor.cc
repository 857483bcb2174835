/*
 * Edits a line in memory from single typed bytes and returns the text to echo for each. feed()
 * first maps a carriage return, then tests the byte for a signal key, a line end and end of file,
 * in that order, and passes the rest to edit(), which erases, kills or appends. They share line_,
 * which finish() hands out and leaves empty for the next line.
 */
#include "terminal/lines/line_editor.h"

#include <utility>

namespace terminal::lines {

namespace {

constexpr unsigned char del = 0x7F;

bool isControl(unsigned char byte) { return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == del; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool isBlank(char character) { return character == ' ' || character == '\t'; }
bool is(const std::optional<unsigned char> &key, unsigned char byte) { return key && *key == byte; }

} // namespace

std::string LineEditor::shown(unsigned char byte) const {
  if (!rules_.echo) {
    return {};
  }
  if (rules_.echoControl && isControl(byte)) {
    // Flipping bit 0x40 gives the character after the caret: 0x03 becomes C and 0x7F becomes ?.
    return {'^', static_cast<char>(byte ^ 0x40)};
  }
  return {static_cast<char>(byte)};
}

// What a character took on the screen comes off it: one column, or two for
// a control character shown as ^X.
std::string LineEditor::eraseCharacter() {
  if (line_.empty()) {
    return {};
  }
  // Steps back over UTF-8 continuation bytes to the lead byte: in a line of C3 A9, start goes from
  // 1 to 0 and both bytes are erased together.
  std::size_t start = line_.size() - 1;
  while (start > 0 && isContinuation(static_cast<unsigned char>(line_[start]))) {
    --start;
  }
  const auto first = static_cast<unsigned char>(line_[start]);
  line_.erase(start);
  if (!rules_.echo || !rules_.echoErase) {
    return {};
  }
  const std::string once = "\b \b";
  return rules_.echoControl && isControl(first) ? once + once : once;
}

// Blanks at the end go first, then the word before them: "ab cd " becomes "ab ", keeping the blank
// between.
std::string LineEditor::eraseWord() {
  std::string echo;
  while (!line_.empty() && isBlank(line_.back())) {
    echo += eraseCharacter();
  }
  while (!line_.empty() && !isBlank(line_.back())) {
    echo += eraseCharacter();
  }
  return echo;
}

std::string LineEditor::killLine(unsigned char byte) {
  if (rules_.echo && rules_.echoKillErase) {
    std::string echo;
    // Going character by character gathers the right number of columns, as one shown as ^X takes
    // two.
    while (!line_.empty()) {
      echo += eraseCharacter();
    }
    return echo;
  }
  line_.clear();
  if (rules_.echo && rules_.echoKill) {
    return shown(byte) + "\n";
  }
  return {};
}

Edit LineEditor::finish(const std::string &ending, std::string echo) {
  Edit edit{.kind = Edit::Kind::line, .echo = std::move(echo), .line = std::move(line_)};
  edit.line += ending;
  // A moved-from string has an unspecified value, so clearing it is what makes empty() true for
  // the next line.
  line_.clear();
  return edit;
}

// A byte the terminal took in while another program's raw input held it
// still carries its carriage return, untranslated.
std::optional<unsigned char> LineEditor::translated(unsigned char byte) const {
  if (byte != '\r') {
    return byte;
  }
  if (rules_.ignoreReturn) {
    return std::nullopt;
  }
  return rules_.returnIsBreak ? '\n' : '\r';
}

std::optional<SignalKey> LineEditor::signalOf(unsigned char byte) const {
  if (!rules_.signals) {
    return std::nullopt;
  }
  if (is(rules_.interrupt, byte)) {
    return SignalKey::interrupt;
  }
  if (is(rules_.quit, byte)) {
    return SignalKey::quit;
  }
  if (is(rules_.suspend, byte)) {
    return SignalKey::suspend;
  }
  return std::nullopt;
}

Edit LineEditor::endLine(unsigned char byte) {
  std::string echo;
  if (byte != '\n') {
    echo = shown(byte);
  } else if (rules_.echo || rules_.echoNewline) {
    echo = "\n";
  }
  return finish({static_cast<char>(byte)}, echo);
}

Edit LineEditor::feed(unsigned char typed) {
  const std::optional<unsigned char> arrived = translated(typed);
  if (!arrived) {
    return {};
  }
  const unsigned char byte = *arrived;
  if (const std::optional<SignalKey> signal = signalOf(byte)) {
    line_.clear(); // a signal key flushes what was typed, as the terminal does
    return {.kind = Edit::Kind::signal, .echo = shown(byte), .signal = *signal};
  }
  if (byte == '\n' || is(rules_.endOfLine, byte) || is(rules_.endOfLine2, byte)) {
    return endLine(byte);
  }
  if (is(rules_.endOfFile, byte)) {
    // With text typed, the key ends the line without a break and is neither stored nor shown; on
    // an empty line it reports the end of input.
    return line_.empty() ? Edit{.kind = Edit::Kind::endOfInput} : finish({}, {});
  }
  return edit(byte);
}

Edit LineEditor::edit(unsigned char byte) {
  if (is(rules_.erase, byte)) {
    return {.echo = eraseCharacter()};
  }
  if (is(rules_.kill, byte)) {
    return {.echo = killLine(byte)};
  }
  if (is(rules_.wordErase, byte)) {
    return {.echo = eraseWord()};
  }
  // Tested after the editing keys, so a full line can still be erased; feed() takes line ends
  // earlier, so it can also be finished, at 4096 bytes with its break.
  if (line_.size() >= longestLine) {
    return {};
  }
  line_.push_back(static_cast<char>(byte));
  return {.echo = shown(byte)};
}

} // namespace terminal::lines
