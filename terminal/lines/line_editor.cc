#include "terminal/lines/line_editor.h"

#include <utility>

namespace terminal::lines {

namespace {

constexpr unsigned char del = 0x7F;

bool isControl(unsigned char byte) { return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == del; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool isBlank(char character) { return character == ' ' || character == '\t'; }

} // namespace

std::string LineEditor::shown(unsigned char byte) const {
  if (!rules_.echo) {
    return {};
  }
  if (rules_.echoControl && isControl(byte)) {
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

Edit LineEditor::finish(std::string ending, std::string echo) {
  Edit edit{.kind = Edit::Kind::line, .echo = std::move(echo), .line = std::move(line_)};
  edit.line += ending;
  line_.clear();
  return edit;
}

// A byte the terminal took in while it was not the program's, or another's
// raw input, still carries its carriage return.
Edit LineEditor::feed(unsigned char byte) {
  if (byte == '\r' && rules_.ignoreReturn) {
    return {};
  }
  if (byte == '\r' && rules_.returnIsBreak) {
    byte = '\n';
  }
  if (rules_.signals && (is(rules_.interrupt, byte) || is(rules_.quit, byte) || is(rules_.suspend, byte))) {
    line_.clear(); // a signal key flushes what was typed, as the terminal does
    const int signal = is(rules_.interrupt, byte) ? SIGINT : is(rules_.quit, byte) ? SIGQUIT : SIGTSTP;
    return {.kind = Edit::Kind::signal, .echo = shown(byte), .signal = signal};
  }
  if (byte == '\n' || is(rules_.endOfLine, byte) || is(rules_.endOfLine2, byte)) {
    const bool shownBreak = rules_.echo || (rules_.echoNewline && byte == '\n');
    return finish({static_cast<char>(byte)}, byte == '\n' ? (shownBreak ? "\n" : "") : shown(byte));
  }
  if (is(rules_.endOfFile, byte)) {
    if (line_.empty()) {
      return {.kind = Edit::Kind::endOfInput};
    }
    return finish({}, {});
  }
  if (is(rules_.erase, byte)) {
    return {.echo = eraseCharacter()};
  }
  if (is(rules_.kill, byte)) {
    return {.echo = killLine(byte)};
  }
  if (is(rules_.wordErase, byte)) {
    return {.echo = eraseWord()};
  }
  if (line_.size() >= longestLine) {
    return {};
  }
  line_.push_back(static_cast<char>(byte));
  return {.echo = shown(byte)};
}

} // namespace terminal::lines
