#pragma once

#include "terminal/bytes/csi_parameters.h"
#include "terminal/bytes/event.h"
#include "terminal/keys/keys.h"
#include "terminal/records/record_decoder.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Every form a terminal sends that a wait understands, and where it is read:
// the handler in byte_decoder.cc (ByteDecoder::), then the table in
// key_tables.cc whose rows name the keys. Where two forms share bytes, the
// table's first row that takes them is the key. The modifier m in the forms
// below is 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (xterm) or + Super 8 +
// Hyper 16 + Meta 32 + Caps Lock 64 + Num Lock 128 (kitty)
// (modifiersFromParameter); it may carry kitty's event type as m:e (1 press,
// 2 repeat, 3 release, an event of its own). What arrives right behind a key
// is sorted by InputSorter.
//
//   byte 00-7F            that character (Ctrl+C is 3,        ground
//                         Esc alone is 27)
//   UTF-8 sequence        that character; an overlong one, a  ground, inUtf8
//                         surrogate or one past U+10FFFF is
//                         U+FFFD; one cut short by another
//                         byte is dropped and that byte read
//                         afresh; one cut short by a pause
//                         is its lead byte as Latin-1
//   byte 80-C1, F5-FF     that byte as a Latin-1 character    ground
//   ESC, then nothing     Esc, once the Esc delay (25 ms)     timeOut
//                         has passed
//   ESC key               that key with Alt                   afterEscape
//   ESC ESC sequence      that key with Alt                   afterEscape
//   ESC [ A B C D         Up, Down, Right, Left               letterKey, finalRows
//   ESC [ H F E G         Home, End, keypad 5, keypad 5
//   ESC [ Z               Shift+Tab
//   ESC [ P Q R S         F1-F4
//                         each also ESC [ 1 ; m A; and for A-D, H, F the
//                         older ESC [ m A (m 2-16)
//   ESC O A-D H F E G P-S  as ESC [ with that letter,         inSs3, finalRows
//                         also ESC O m A, ESC O 1 ; m A
//   ESC O T-Z [           F5-F12 (PuTTY's VT100+; X is F9,    inSs3, finalRows
//                         not the keypad's =, and Z F11, not
//                         back-tab)
//   ESC O j-y M           keypad * + , - . / 0-9, Enter       inSs3, finalRows
//                         (characters)
//   ESC [ n ~             1 7 Home, 2 Insert, 3 Delete, 4 8   numberedKey,
//                         End, 5 Page Up, 6 Page Down, 11-15  numberedRows
//                         F1-F5 (13 is kitty's F3), 17-21
//                         F6-F10, 23 24 F11 F12, 25 26 28 29
//                         31-34 Shift+F3-F10; ESC [ n ; m ~
//   ESC [ n $ ^ @         the same keys with Shift, Ctrl,     inCsi, numberedKey,
//                         Ctrl+Shift (rxvt); $ after more     rxvtFinals
//                         than one number is an intermediate
//   ESC [ a-d             Shift+Up, Down, Right, Left (rxvt)  letterKey, finalRows
//   ESC O a-d             Ctrl+Up, Down, Right, Left (rxvt)   inSs3, finalRows
//   ESC [ [ A-E           F1-F5 (Linux console)               inLinuxFunction,
//                                                             finalRows
//   ESC [ L N T-X         Insert, F2, F8-F12 (SCO; its other  letterKey, finalRows
//                         letters are read as the keys above,
//                         O as focus), with no number
//   ESC [ Y e-j           Shift+F1, Shift+F7-F12 (SCO)
//   ESC [ M, then nothing F1 (SCO), once the Esc delay has    timeOut, finalRows
//                         passed
//   ESC [ @               Insert (GNU Hurd), with no number   letterKey, finalRows
//   ESC [ n z             Sun's consoles and xterm's Sun      otherUnixKey,
//                         function keys: 224-235 F1-F12       numberedRows
//                         (xterm's F11 F12 192 193), 214
//                         Home, 216 Page Up, 220 End, 222
//                         Page Down, 247 and 2 Insert, 3
//                         Delete, 215 217 219 221 Up Left
//                         Right Down; ESC [ n ; m z
//   ESC [ n q             AIX's aixterm and console: 001-012  otherUnixKey,
//                         F1-F12, 139 Insert, 146 End, 150    numberedRows
//                         and 159 Page Up, 154 and 153 Page
//                         Down; with no modifier field
//   ESC [ c ; m u         the key with code c (fixterms,      keyReport
//                         xterm's formatOtherKeys 1)
//   ESC [ c:s:b ; m:e ; t u  the same, kitty's full form: s
//                         the shifted code, b the base
//                         layout's, t the text (s alone is used)
//   ESC [ 27 ; m ; c ~    the same (xterm's modifyOtherKeys)
//                         A character c is that character: Ctrl gives the
//                         control character (Ctrl+C 3, Ctrl+Space 0;
//                         controlCharacter), Shift takes s, Alt is held with
//                         it; Shift+Tab is Shift+Tab, with Ctrl or Alt too.
//   ESC [ 57344- u        kitty's own numbers: 57344-57347    keyReport,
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
//   ESC [ ? flags u                   kitty's flags (flags)     finishCsi, reply
//   ESC [ ? attributes c              device attributes
//                                     (attributes)
//   ESC [ row ; column R              the cursor's position     finishCsi
//                                     (position); with row 1
//                                     also F3, m the column
//   ESC [ c ; m:3 u and the like      a release (release)       finishCsi
//   ESC [ 200 ~ ... ESC [ 201 ~       a bracketed paste, whole  finishCsi, inPaste
//                                     (paste)
//   ESC [ M and three bytes           X10 mouse (report, as     finishCsi
//                                     all below)
//   ESC [ I, ESC [ O                  focus                     letterKey
//   CSI with a private marker < = > ? or an intermediate        finishCsi, reply
//                                     (SGR mouse, mode reports)
//   ESC ] ... BEL or ESC \            OSC: a reply such as a    inString,
//                                     colour report             inStringEscape
//   ESC P, X, ^, _ ... ESC \          DCS, SOS, PM, APC
//   ESC [ c ; m u with c 57358-57363, 57428-57454 (lock,        keyReport
//                                     modifier and media keys
//                                     alone), and every other
//                                     complete CSI
//
// A sequence left unfinished when the Esc delay passes is dropped, except
// ESC [, ESC O, ESC ], ESC P, ESC X, ESC ^, ESC _ alone, which are Alt with
// that key (timeOut). A string or paste that pauses for 500 ms is dropped;
// one cut by a byte that cannot be part of it (a control key, ESC and
// anything but \) is dropped and that byte read afresh, so no key is
// swallowed (abandon, inString).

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
  [[nodiscard]] bool midSequence() const { return state_ != State::ground; }
  // The bytes of a sequence not yet finished, as they came; the decoder then
  // starts afresh, as if they had never been fed.
  std::string takeUnfinished();

private:
  enum class State : std::uint8_t {
    ground,
    escape,
    csi,
    linuxFunction,
    ss3,
    mouse,
    utf8,
    string,
    stringEscape,
    paste
  };

  // Each handler ends an event with finish() or finishAs(), or drops a
  // sequence with drop(); the key it returns is the event's.
  std::optional<Key> read(unsigned char byte);
  std::optional<Key> ground(unsigned char byte);
  std::optional<Key> afterEscape(unsigned char byte);
  std::optional<Key> inCsi(unsigned char byte);
  std::optional<Key> inLinuxFunction(unsigned char byte);
  std::optional<Key> inSs3(unsigned char byte);
  std::optional<Key> inUtf8(unsigned char byte);
  std::optional<Key> inString(unsigned char byte);
  std::optional<Key> inStringEscape(unsigned char byte);
  std::optional<Key> inPaste(unsigned char byte);
  std::optional<Key> finishCsi(unsigned char final);
  std::optional<Key> reply(unsigned char final);
  std::optional<Key> keyReport(int code, int shiftedCode);
  [[nodiscard]] Modifiers heldModifiers() const;
  std::optional<Key> numberedKey(unsigned char final);
  std::optional<Key> letterKey(unsigned char final);
  std::optional<Key> otherUnixKey(std::optional<Key> numbered, int mostFields);
  std::optional<Key> consoleRecord();
  std::optional<Key> abandon(unsigned char byte);
  std::optional<Key> readAfresh(unsigned char byte);
  std::optional<Key> expire();
  std::optional<Key> character(int codePoint);
  // A key press, or with no key a report.
  std::optional<Key> finish(std::optional<Key> key);
  std::optional<Key> finishAs(Event::Kind kind, std::optional<Key> key = std::nullopt);
  std::optional<Key> drop();
  void startSequence(State state, unsigned char introducer);

  State state_ = State::ground;
  std::string bytes_; // of the event being read
  std::optional<Event> finished_;
  Modifiers leadingEsc_;       // Alt, when an Esc came before the key
  bool intermediate_ = false;  // the CSI has a byte no key press carries
  bool emptySequence_ = false; // nothing has come after the introducer yet
  unsigned char introducer_ = 0;
  CsiParameters parameters_;
  int ss3Modifier_ = 0;
  int mouseBytesLeft_ = 0;
  int pasteEndMatched_ = 0;
  int utf8BytesLeft_ = 0;
  int utf8Length_ = 0;
  int codePoint_ = 0;
  unsigned char leadByte_ = 0;
  records::RecordDecoder consoleKeys_; // holds the first half of a surrogate pair
};

} // namespace terminal::bytes
