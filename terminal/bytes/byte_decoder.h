#pragma once

#include "terminal/bytes/control_sequence.h"
#include "terminal/bytes/event.h"
#include "terminal/bytes/key_tables.h"
#include "terminal/keys/keys.h"
#include "terminal/records/record_decoder.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

// Every form a terminal sends that a wait understands, and where it is read:
// the state that gathers it in byte_decoder.cc (ByteDecoder::read), the row
// of its shape in control_sequence.cc, then the table in key_tables.cc whose
// rows name the keys. Where two forms share bytes, the first row of a table
// that accepts them is what they are. The modifier m in the forms
// below is 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (xterm) or + Super 8 +
// Hyper 16 + Meta 32 + Caps Lock 64 + Num Lock 128 (kitty)
// (modifiersFromParameter); it may carry kitty's event type as m:e (1 press,
// 2 repeat, 3 release, an event of its own). What arrives right behind a key
// is sorted by InputSorter.
//
//   byte 00-7F            that character (Ctrl+C is 3,        ground
//                         Esc alone is 27)
//   UTF-8 sequence        that character; an overlong one, a  ground, read(Utf8)
//                         surrogate or one past U+10FFFF is
//                         U+FFFD; one cut short by another
//                         byte is dropped and that byte read
//                         afresh; one cut short by a pause
//                         is its lead byte as Latin-1
//   byte 80-C1, F5-FF     that byte as a Latin-1 character    ground
//   ESC, then nothing     Esc, once the Esc delay (25 ms)     timedOut
//                         has passed
//   ESC key               that key with Alt                   afterEscape
//   ESC ESC sequence      that key with Alt                   afterEscape
//   ESC [ A B C D         Up, Down, Right, Left               letterKey, finalRows
//   ESC [ H F E G         Home, End, keypad 5, keypad 5
//   ESC [ Z               Shift+Tab
//   ESC [ P Q R S         F1-F4
//                         each also ESC [ 1 ; m A; and for A-D, H, F the
//                         older ESC [ m A (m 2-16)
//   ESC O A-D H F E G P-S  as ESC [ with that letter,         read(Ss3), finalRows
//                         also ESC O m A, ESC O 1 ; m A
//   ESC O T-Z [           F5-F12 (PuTTY's VT100+; X is F9,    read(Ss3), finalRows
//                         not the keypad's =, and Z F11, not
//                         back-tab)
//   ESC O j-y M           keypad * + , - . / 0-9, Enter       read(Ss3), finalRows
//                         (characters)
//   ESC [ n ~             1 7 Home, 2 Insert, 3 Delete, 4 8   numberedKey,
//                         End, 5 Page Up, 6 Page Down, 11-15  numberedRows
//                         F1-F5 (13 is kitty's F3), 17-21
//                         F6-F10, 23 24 F11 F12, 25 26 28 29
//                         31-34 Shift+F3-F10; ESC [ n ; m ~
//   ESC [ n $ ^ @         the same keys with Shift, Ctrl,     read(Csi), numberedKey,
//                         Ctrl+Shift (rxvt); $ after more     rxvtFinals
//                         than one number is an intermediate
//   ESC [ a-d             Shift+Up, Down, Right, Left (rxvt)  letterKey, finalRows
//   ESC O a-d             Ctrl+Up, Down, Right, Left (rxvt)   read(Ss3), finalRows
//   ESC [ [ A-E           F1-F5 (Linux console)               read(LinuxFunction),
//                                                             finalRows
//   ESC [ L N T-X         Insert, F2, F8-F12 (SCO; its other  letterKey, finalRows
//                         letters are read as the keys above,
//                         O as focus), with no number
//   ESC [ Y e-j           Shift+F1, Shift+F7-F12 (SCO)
//   ESC [ M, then nothing F1 (SCO), once the Esc delay has    timedOut, finalRows
//                         passed
//   ESC [ @               Insert (GNU Hurd), with no number   letterKey, finalRows
//   ESC [ n z             Sun's consoles and xterm's Sun      numberedKey,
//                         function keys: 224-235 F1-F12       numberedRows
//                         (xterm's F11 F12 192 193), 214
//                         Home, 216 Page Up, 220 End, 222
//                         Page Down, 247 and 2 Insert, 3
//                         Delete, 215 217 219 221 Up Left
//                         Right Down; ESC [ n ; m z
//   ESC [ n q             AIX's aixterm and console: 001-012  numberedKey,
//                         F1-F12, 139 Insert, 146 End, 150    numberedRows
//                         and 159 Page Up, 154 and 153 Page
//                         Down; with no modifier field
//   ESC [ c ; m u         the key with code c (fixterms,      kittyKey
//                         xterm's formatOtherKeys 1)
//   ESC [ c:s:b ; m:e ; t u  the same, kitty's full form: s
//                         the shifted code, b the base
//                         layout's, t the text (s alone is used)
//   ESC [ 27 ; m ; c ~    the same (xterm's modifyOtherKeys)  otherKey
//                         A character c is that character: Ctrl gives the
//                         control character (Ctrl+C 3, Ctrl+Space 0;
//                         controlCharacter), Shift gives s, Alt is held with
//                         it; Shift+Tab is Shift+Tab, with Ctrl or Alt too.
//   ESC [ 57344- u        kitty's own numbers: 57344-57347    kittyKey,
//                         Esc Enter Tab Backspace,            numberedRows
//                         57348-57357 Insert Delete Left
//                         Right Up Down Page Up Page Down
//                         Home End, 57364-57398 F1-F35 (F13
//                         is Shift+F1, F25 Ctrl+F1),
//                         57399-57416 keypad characters,
//                         57417-57427 keypad keys
//   ESC [ v;s;u;d;c;r _   a console key record (Windows           consoleRecord, then
//                         Terminal's win32-input-mode): virtual   records::RecordDecoder,
//                         key v, character u (UTF-16), d 1 down   virtualKeys
//                         0 up, control keys c; read as the
//                         console's records are, below (an
//                         empty field is 0; s, r unused)
//
// Events that are no key press, ending no wait (event.h says which is which):
//
//   ESC [ ? flags u                   kitty's flags (flags)     shapeRows
//   ESC [ ? attributes c              device attributes
//                                     (attributes)
//   ESC [ row ; column R              the cursor's position     shapeRows
//                                     (position); with row 1
//                                     also F3, m the column
//   ESC [ c ; m:3 u and the like      a release (release)       shapeRows
//   ESC [ 200 ~ ... ESC [ 201 ~       a bracketed paste, whole  shapeRows, read(Paste)
//                                     (paste)
//   ESC [ M and three bytes           X10 mouse (report, as     shapeRows
//                                     all below)
//   ESC [ I, ESC [ O                  focus                     letterKey
//   CSI with a private marker < = > ? or an intermediate        shapeRows
//                                     (SGR mouse, mode reports)
//   ESC ] ... BEL or ESC \            OSC: a reply such as a    read(String),
//                                     colour report             read(StringEscape)
//   ESC P, X, ^, _ ... ESC \          DCS, SOS, PM, APC
//   ESC [ c ; m u with c 57358-57363, 57428-57454 (lock,        kittyKey
//                                     modifier and media keys
//                                     alone), and every other
//                                     complete CSI
//
// A sequence left unfinished when the Esc delay passes is dropped, except
// ESC [, ESC O, ESC ], ESC P, ESC X, ESC ^, ESC _ alone, which are Alt with
// that key (timedOut). A string or paste that pauses for 500 ms is dropped;
// one cut by a byte that cannot be part of it (a control key, ESC and
// anything but \) is dropped and that byte read afresh, so no key is
// swallowed (abandon, read(String)).

namespace terminal::bytes {

// How long a lone Esc waits to see whether a sequence follows it: long enough
// for the rest of a key's bytes to arrive, short enough to feel immediate.
inline constexpr std::chrono::milliseconds escDelay{25};
// How long a terminal string or a paste may pause before it counts as cut
// short. A reply comes in one burst; this leaves room for a slow link.
inline constexpr std::chrono::milliseconds stringPause{500};

// The one reader of a terminal's bytes: turns them, one byte at a time, into
// events (event.h), as listed above; key_tables.h names the keys. It does no
// I/O and knows no clock: the caller feeds each byte as it arrives and calls
// timedOut() when timeLimit() has passed since the last byte with no other.
// Every call yields at most one event, and an event always leaves the
// decoder idle, so a wait that stops at the first key press has read nothing
// of the next one. A sequence cut short, or broken by a byte that has no
// place in it, yields nothing.
class ByteDecoder {
public:
  std::optional<Event> feed(unsigned char byte);
  std::optional<Event> timedOut();

  // How long to wait for the next byte: none between events.
  [[nodiscard]] TimeLimit timeLimit() const;
  [[nodiscard]] bool midSequence() const { return !std::holds_alternative<Ground>(state_); }

private:
  // What has come of the event being read, with what each state keeps.
  struct Ground {};
  struct Escape {};
  struct Csi {
    ControlSequence sequence;
    bool empty = true;
  };
  struct Ss3 {
    ControlSequence sequence{.introducer = Introducer::ss3};
    bool empty = true;
  };
  struct LinuxFunction {}; // ESC [ [
  struct Mouse {
    int bytesLeft;
  };
  struct Utf8 {
    unsigned char lead;
    int length;
    int bytesLeft;
    int codePoint;
  };
  struct String {
    unsigned char introducer;
    bool empty = true;
  };
  struct StringEscape {}; // an ESC in a string, which ESC \ ends
  struct Paste {
    std::size_t endMatched = 0; // bytes of the end marker, ESC [ 201 ~
  };
  using State =
      std::variant<Ground, Escape, Csi, Ss3, LinuxFunction, Mouse, Utf8, String, StringEscape, Paste>;

  // Each reads one byte in its state, and ends there with the event it
  // finishes, or none.
  std::optional<Event> read(Ground &ground, unsigned char byte);
  std::optional<Event> read(Escape &escape, unsigned char byte);
  std::optional<Event> read(Csi &csi, unsigned char byte);
  std::optional<Event> read(Ss3 &ss3, unsigned char byte);
  std::optional<Event> read(LinuxFunction &linuxFunction, unsigned char byte);
  std::optional<Event> read(Mouse &mouse, unsigned char byte);
  std::optional<Event> read(Utf8 &utf8, unsigned char byte);
  std::optional<Event> read(String &string, unsigned char byte);
  std::optional<Event> read(StringEscape &stringEscape, unsigned char byte);
  std::optional<Event> read(Paste &paste, unsigned char byte);
  // What the Esc delay or the string pause running out in a state makes.
  std::optional<Event> timedOut(Escape &escape);
  std::optional<Event> timedOut(Csi &csi);
  std::optional<Event> timedOut(Ss3 &ss3);
  std::optional<Event> timedOut(Utf8 &utf8);
  std::optional<Event> timedOut(Mouse &mouse);
  std::optional<Event> timedOut(String &string);
  template <typename Other> std::optional<Event> timedOut(Other & /*other*/) { return drop(); }

  std::optional<Event> ground(unsigned char byte);
  std::optional<Event> afterEscape(unsigned char byte);
  std::optional<Event> complete(const ControlSequence &sequence);
  std::optional<Event> abandon(unsigned char byte);
  std::optional<Event> readAfresh(unsigned char byte);
  std::optional<Event> character(int codePoint);
  std::optional<Event> altWith(unsigned char introducer);
  // A key press, or with no key a report.
  std::optional<Event> pressOrReport(std::optional<Key> key);
  std::optional<Event> finish(Event::Kind kind, std::optional<Key> key = std::nullopt);
  std::optional<Event> drop();

  State state_;
  std::string bytes_;                  // of the event being read
  Modifiers leadingEsc_;               // Alt, when an Esc came before the key
  records::RecordDecoder consoleKeys_; // holds the first half of a surrogate pair
};

} // namespace terminal::bytes
