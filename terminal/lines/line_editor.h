#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal::lines {

// The terminal's own editing characters and echo, as its line input has
// them; a character of none is disabled.
struct LineRules {
  std::optional<unsigned char> erase{};
  std::optional<unsigned char> kill{};
  std::optional<unsigned char> wordErase{};
  std::optional<unsigned char> endOfFile{};
  std::optional<unsigned char> endOfLine{};
  std::optional<unsigned char> endOfLine2{};
  std::optional<unsigned char> interrupt{};
  std::optional<unsigned char> quit{};
  std::optional<unsigned char> suspend{};
  bool signals = true;       // the last three signal the program
  bool returnIsBreak = true; // a carriage return arrives as a line break
  bool ignoreReturn = false; // a carriage return arrives as nothing
  bool echo = true;          // what is typed is shown
  bool echoErase = true;     // an erase takes the character off the screen
  bool echoKillErase = true; // a kill takes the line off the screen
  bool echoKill = true;      // else a kill is shown and a new line begun
  bool echoNewline = false;  // a line break is shown even with echo off
  bool echoControl = true;   // control characters show as ^X
};

// The signal a signal key asks for.
enum class SignalKey : std::uint8_t { interrupt, quit, suspend };

// What one byte does to the line.
struct Edit {
  enum class Kind : std::uint8_t { typing, line, endOfInput, signal } kind = Kind::typing;
  std::string echo{};                      // to show on the terminal
  std::string line{};                      // a finished line, with its line break (none at end of file)
  SignalKey signal = SignalKey::interrupt; // to raise
};

// How many bytes a line holds, as a terminal's line input does; the rest of
// a longer line is dropped.
inline constexpr std::size_t longestLine = 4095;

// A line typed at a terminal, edited as the terminal's own line input edits
// it: fed the bytes typed, one at a time, it says what each shows and when
// the line is finished. It does no I/O: the program reads lines through it
// while the terminal is held raw and a reply to its questions may still
// come, which the terminal's own line input would show and hand to the reads.
// An erase takes off a whole UTF-8 character.
class LineEditor {
public:
  explicit LineEditor(const LineRules &rules) : rules_(rules) {}

  Edit feed(unsigned char typed);
  // Nothing of a line has been typed yet.
  [[nodiscard]] bool empty() const { return line_.empty(); }

private:
  [[nodiscard]] std::string shown(unsigned char byte) const;
  std::string eraseCharacter();
  std::string eraseWord();
  std::string killLine(unsigned char byte);
  Edit finish(const std::string &ending, std::string echo);
  [[nodiscard]] std::optional<unsigned char> translated(unsigned char byte) const;
  [[nodiscard]] std::optional<SignalKey> signalOf(unsigned char byte) const;
  Edit endLine(unsigned char byte);
  Edit edit(unsigned char byte);

  LineRules rules_;
  std::string line_;
};

} // namespace terminal::lines
